// platform/windows/remove_and_rename.cpp: what takes a file away from a
// held directory: the delete, the replace by a move, and the delete of the
// file this program created. Each judges the entry by its own kind, and
// goes only while the name is still the file it judged.
#include <windows.h>

#include <optional>

#include "platform/windows/directory.h"
#include "platform/windows/errors.h"
#include "platform/windows/file.h"
#include "platform/windows/text.h"
#include "run/failure.h"

namespace tarnvek {

namespace {

// The Windows file `file` is; 52 for one of another host.
WindowsFile& ownFile(File& file, const char* doing,
                     const std::string& dosName) {
  auto* own = dynamic_cast<WindowsFile*>(&file);
  if (own == nullptr) {
    raiseFailure(failures::kBadFileNameOrNumber, doing, dosName);
  }
  return *own;
}

// What the entry at `path` itself is now, a reparse point not followed:
// its information, or nothing when there is no such name. Opened to read
// its attributes only, which takes no part in the sharing checks.
std::optional<BY_HANDLE_FILE_INFORMATION> entryInformation(
    const std::wstring& path, const char* doing, const std::string& dosName) {
  HANDLE handle = ::CreateFileW(
      path.c_str(), FILE_READ_ATTRIBUTES,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
      nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    if (isMissingError(::GetLastError())) {
      return std::nullopt;
    }
    raiseLastError(doing, dosName);
  }
  BY_HANDLE_FILE_INFORMATION information{};
  bool got = ::GetFileInformationByHandle(handle, &information);
  DWORD error = ::GetLastError();
  ::CloseHandle(handle);
  if (!got) {
    raiseFailure(failureNumberForWindowsError(error), doing, dosName);
  }
  return information;
}

// Whether the entry at `path` itself is the file `number`, and how many
// names that file has.
bool isFileAt(const std::wstring& path, const FileNumber& number,
              const char* doing, const std::string& dosName, DWORD* names) {
  std::optional<BY_HANDLE_FILE_INFORMATION> information =
      entryInformation(path, doing, dosName);
  constexpr DWORD kNoFile =
      FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY;
  if (!information || (information->dwFileAttributes & kNoFile) != 0 ||
      !(numberOf(*information) == number)) {
    return false;
  }
  *names = information->nNumberOfLinks;
  return true;
}

// The attributes a new file takes from the old one it replaces: all it may
// be given but the read-only one, which refuses the replace.
constexpr DWORD kTakenAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
    FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

}  // namespace

void WindowsDirectory::remove(const std::string& name,
                              const std::string& dosName) {
  const char* doing = "deleting";
  std::wstring path = windowsPath(childPath(path_, name));
  // The entry's own kind counts: DeleteFileW takes a file or a link to one
  // itself; a link to a directory goes with RemoveDirectoryW, which leaves
  // what it points at. A real directory is refused (75).
  DWORD attributes = ::GetFileAttributesW(path.c_str());
  constexpr DWORD kDirectoryLink =
      FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
  bool removed = attributes != INVALID_FILE_ATTRIBUTES &&
                         (attributes & kDirectoryLink) == kDirectoryLink
                     ? ::RemoveDirectoryW(path.c_str())
                     : ::DeleteFileW(path.c_str());
  if (!removed) {
    raiseLastError(doing, dosName);
  }
}

void WindowsDirectory::checkRemovable(const std::string& name,
                                      const std::string& dosName) {
  const char* doing = "deleting";
  std::wstring path = windowsPath(childPath(path_, name));
  DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    raiseLastError(doing, dosName);
  }
  constexpr DWORD kDirectoryLink =
      FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
  if ((attributes & kDirectoryLink) == kDirectoryLink) {
    return;  // RemoveDirectoryW takes the link itself
  }
  // DeleteFileW refuses a directory and a read-only file.
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) !=
      0) {
    raiseFailure(failureNumberForWindowsError(ERROR_ACCESS_DENIED), doing,
                 dosName);
  }
  // A delete is refused while another open does not share deleting; an
  // open that asks to delete is refused the same way, and deletes nothing.
  HANDLE handle = ::CreateFileW(
      path.c_str(), DELETE,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    raiseLastError(doing, dosName);
  }
  ::CloseHandle(handle);
}

std::optional<DWORD> WindowsDirectory::checkReplaced(
    const std::string& name, const char* doing, const std::string& dosName) {
  std::wstring path = windowsPath(childPath(path_, name));
  DWORD attributes = ::GetFileAttributesW(path.c_str());
  // Nothing there, or a reparse point, which the move replaces itself.
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return std::nullopt;
  }
  if (kindOfAttributes(attributes) != HostKind::kFile) {
    raiseFailure(
        failures::kPathFileAccessError, doing,
        dosName + ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? kDirectoryWhy
                                                                : kNoFileWhy));
  }
  // DOS refuses to delete a read-only file, and so does Windows.
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    raiseFailure(failures::kPathFileAccessError, "replacing",
                 dosName + kReadOnlyWhy);
  }
  // An old file another program holds refuses the replace as it refuses a
  // delete: an open that shares nothing finds it held (70).
  HANDLE old = ::CreateFileW(
      path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (old != INVALID_HANDLE_VALUE) {
    ::CloseHandle(old);
  } else if (::GetLastError() == ERROR_SHARING_VIOLATION) {
    raiseLastError(doing, dosName);
  }
  return attributes;
}

void WindowsDirectory::rename(File& held, const std::string& from,
                              const std::string& to, const std::string& dosFrom,
                              const std::string& dosTo) {
  const char* doing = "replacing";
  WindowsFile& file = ownFile(held, doing, dosFrom);
  if (file.handle() == INVALID_HANDLE_VALUE) {
    raiseFailure(failures::kBadFileNameOrNumber, doing, dosFrom);
  }
  std::optional<DWORD> old = checkReplaced(to, doing, dosTo);
  // While the file is held, sharing no deleting, nobody can rename it or
  // put another file at its name: what is there now is what moves, once
  // the handle is closed (the move opens the file for deleting itself).
  std::wstring fromPath = windowsPath(childPath(path_, from));
  DWORD names = 0;
  if (!isFileAt(fromPath, file.number(), doing, dosFrom, &names)) {
    raiseFailure(failures::kPathFileAccessError, doing,
                 dosFrom + kNotTheCreatedFileWhy);
  }
  if (names != 1) {
    raiseFailure(failures::kPathFileAccessError, doing,
                 dosFrom + kCreatedFileLinkedWhy);
  }
  // By name, while the name is still the file: XP sets no attributes
  // through a handle.
  if (old &&
      !::SetFileAttributesW(fromPath.c_str(), (*old & kTakenAttributes) != 0
                                                  ? *old & kTakenAttributes
                                                  : FILE_ATTRIBUTE_NORMAL)) {
    raiseLastError(doing, dosFrom);
  }
  held.close();
  // One call: a failure means the file was not moved. In one directory the
  // move is a rename, which either takes place or does not.
  if (!::MoveFileExW(fromPath.c_str(),
                     windowsPath(childPath(path_, to)).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    raiseLastError(doing, dosTo);
  }
}

void WindowsDirectory::removeHeld(File& held, const std::string& name,
                                  const std::string& dosName) {
  const char* doing = "deleting";
  WindowsFile& file = ownFile(held, doing, dosName);
  std::wstring path = windowsPath(childPath(path_, name));
  DWORD names = 0;
  bool ours = isFileAt(path, file.number(), doing, dosName, &names);
  // This program's open shares no deleting: closed first.
  held.close();
  if (ours && !::DeleteFileW(path.c_str()) &&
      !isMissingError(::GetLastError())) {
    raiseLastError(doing, dosName);
  }
}

}  // namespace tarnvek
