// platform/windows/directory.cpp: a held directory's pins, its entries and
// their kinds, its subdirectories and its stamp.
#include "platform/windows/directory.h"

#include <cstdint>
#include <string_view>

#include "platform/change_time.h"
#include "platform/windows/device_names.h"
#include "platform/windows/errors.h"
#include "platform/windows/file_times.h"
#include "platform/windows/nt_queries.h"
#include "platform/windows/text.h"
#include "run/failure.h"

namespace tarnvek {

// The handles that keep a directory where it is: its own, the reparse
// point it was reached through (when it was), and its parent's pin. None
// shares deleting, so none of them can be renamed or removed meanwhile.
struct Pin {
  HANDLE directory = INVALID_HANDLE_VALUE;
  HANDLE link = INVALID_HANDLE_VALUE;
  std::shared_ptr<const Pin> parent;
  Pin() = default;
  ~Pin() {
    for (HANDLE handle : {directory, link}) {
      if (handle != INVALID_HANDLE_VALUE) {
        ::CloseHandle(handle);
      }
    }
  }
  Pin(const Pin&) = delete;
  Pin& operator=(const Pin&) = delete;
};

HostKind kindOfAttributes(DWORD attributes) {
  if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) {
    return HostKind::kOther;
  }
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? HostKind::kDirectory
                                                      : HostKind::kFile;
}

std::string childPath(const std::string& directory, const std::string& name) {
  return !directory.empty() && directory.back() == '/' ? directory + name
                                                       : directory + "/" + name;
}

std::unique_ptr<HostDirectory> pinnedDirectory(
    const std::string& path, std::shared_ptr<const Pin> parent,
    const std::string& dosName) {
  const char* doing = "opening the directory";
  std::wstring wide = windowsPath(path);
  DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    if (isMissingError(::GetLastError())) {
      return nullptr;
    }
    raiseLastError(doing, dosName);
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return nullptr;
  }
  auto pin = std::make_shared<Pin>();
  pin->parent = std::move(parent);
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    // Shared for reading only: nobody may point it elsewhere either.
    pin->link = ::CreateFileW(
        wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (pin->link == INVALID_HANDLE_VALUE) {
      raiseLastError(doing, dosName);
    }
  }
  // An access that takes part in the sharing checks (listing, passing
  // through), so that the missing FILE_SHARE_DELETE keeps renames out.
  for (DWORD access :
       {DWORD{FILE_LIST_DIRECTORY | FILE_TRAVERSE}, DWORD{FILE_TRAVERSE}}) {
    pin->directory = ::CreateFileW(
        wide.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (pin->directory != INVALID_HANDLE_VALUE ||
        ::GetLastError() != ERROR_ACCESS_DENIED) {
      break;
    }
  }
  if (pin->directory == INVALID_HANDLE_VALUE) {
    if (isMissingError(::GetLastError())) {
      return nullptr;
    }
    raiseLastError(doing, dosName);
  }
  return std::make_unique<WindowsDirectory>(path, std::move(pin));
}

HostKind kindOfPath(const std::string& hostPath) {
  DWORD attributes = ::GetFileAttributesW(windowsPath(hostPath).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    return kindOfAttributes(attributes);
  }
  return isMissingError(::GetLastError()) ? HostKind::kMissing
                                          : HostKind::kOther;
}

HostKind WindowsDirectory::kind(const std::string& name) {
  // Not even asked: what Windows finds there is the device.
  if (isWindowsDeviceName(name)) {
    return HostKind::kOther;
  }
  return kindOfPath(childPath(path_, name));
}

std::vector<HostEntry> WindowsDirectory::list() {
  WIN32_FIND_DATAW found{};
  HANDLE search = ::FindFirstFileExW(windowsPath(childPath(path_, "*")).c_str(),
                                     FindExInfoStandard, &found,
                                     FindExSearchNameMatch, nullptr, 0);
  std::vector<HostEntry> entries;
  if (search == INVALID_HANDLE_VALUE) {
    DWORD error = ::GetLastError();
    // A held directory removed meanwhile holds nothing.
    if (isMissingError(error)) {
      return entries;
    }
    raiseFailure(failureNumberForWindowsError(error), "listing", path_);
  }
  do {
    std::wstring_view wide(found.cFileName);
    if (wide == L"." || wide == L"..") {
      continue;
    }
    std::optional<std::string> name = wideToCp437(wide);
    if (name) {
      // A file stored under a device's name cannot be opened by it.
      HostKind kind = isWindowsDeviceName(*name)
                          ? HostKind::kOther
                          : kindOfAttributes(found.dwFileAttributes);
      entries.push_back(
          {std::move(*name), kind,
           (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0});
    }
  } while (::FindNextFileW(search, &found));
  DWORD error = ::GetLastError();
  ::FindClose(search);
  if (error != ERROR_NO_MORE_FILES) {
    raiseFailure(failureNumberForWindowsError(error), "listing", path_);
  }
  sortByName(entries);
  return entries;
}

std::unique_ptr<HostDirectory> WindowsDirectory::openDirectory(
    const std::string& name, const std::string& dosName) {
  return pinnedDirectory(childPath(path_, name), pin_, dosName);
}

// The write and change times, in one query; only the write time, which
// every entry added, removed or renamed sets, decides when they are
// trusted.
std::optional<DirectoryStamp> WindowsDirectory::stamp() {
  BasicInformation times{};
  if (!facts_->setsWriteTimes() ||
      !queried("NtQueryInformationFile", facts_->handle(), &times, sizeof times,
               kFileBasicInformation)) {
    return std::nullopt;
  }
  FILETIME now{};
  ::GetSystemTimeAsFileTime(&now);
  std::int64_t modified = nanosecondsOf(times.written.QuadPart);
  if (!isSettledChangeTime(modified, nanosecondsOf(now))) {
    return std::nullopt;
  }
  return DirectoryStamp{facts_->volume(), facts_->index(), modified,
                        nanosecondsOf(times.changed.QuadPart)};
}

}  // namespace tarnvek
