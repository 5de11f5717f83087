// platform/windows/file_open.cpp: the opens of files in a held directory:
// each mode's access, disposition and share flags, the checks of what was
// opened (a file on a disk; no reparse point and one name where it is
// written), and the removal of a file created by an open that then fails.
#include <windows.h>

#include <memory>
#include <new>

#include "platform/windows/device_names.h"
#include "platform/windows/directory.h"
#include "platform/windows/errors.h"
#include "platform/windows/file.h"
#include "platform/windows/text.h"
#include "run/failure.h"

namespace tarnvek {

namespace {

struct ModeTraits {
  DWORD access = 0;
  DWORD disposition = 0;
  const char* doing = "";  // as failures say it: doingText(mode)
  bool writes() const { return access != GENERIC_READ; }
};

// Writing opens ask for writing only, so that a reader who denies reading
// does not keep out a program that only appends, as on DOS.
ModeTraits traitsOf(OpenMode mode) {
  const char* doing = doingText(mode);
  switch (mode) {
    case OpenMode::kRead:
      return {GENERIC_READ, OPEN_EXISTING, doing};
    case OpenMode::kReadOrCreate:
      return {GENERIC_READ, OPEN_ALWAYS, doing};
    case OpenMode::kAppend:
      return {GENERIC_WRITE, OPEN_ALWAYS, doing};
    case OpenMode::kCreateNew:
      return {GENERIC_WRITE, CREATE_NEW, doing};
    case OpenMode::kCreate:
      break;
  }
  return {GENERIC_WRITE, OPEN_ALWAYS, doing};
}

// What the others may still do. Deleting is never shared: a file this
// program holds cannot be deleted under it, as DOS with sharing refuses.
DWORD shareFlagsOf(Deny deny) {
  switch (deny) {
    case Deny::kNone:
      return FILE_SHARE_READ | FILE_SHARE_WRITE;
    case Deny::kWrite:
      return FILE_SHARE_READ;
    case Deny::kReadWrite:
      break;
  }
  return 0;
}

// A file an open created, deleted again unless the open succeeds. The
// open's own handle, which shares no deleting, is closed by then: it is
// declared after this.
class CreatedFile {
 public:
  /// `path`: the file just created; empty when the open created nothing.
  explicit CreatedFile(std::wstring path) : path_(std::move(path)) {}
  ~CreatedFile() {
    if (!path_.empty()) {
      ::DeleteFileW(path_.c_str());
    }
  }
  CreatedFile(const CreatedFile&) = delete;
  CreatedFile& operator=(const CreatedFile&) = delete;
  /// The open succeeded: the file stays.
  void keep() { path_.clear(); }

 private:
  std::wstring path_;
};

// A writing open's own checks, on what it opened: a reparse point is not
// written through, and a file with other names (hard links) is not written
// either: one of them may be another user's file. The file's number is
// kept for the replace and the delete of a file this program created.
void checkWritable(WindowsFile& file, const char* doing,
                   const std::string& dosName) {
  BY_HANDLE_FILE_INFORMATION information{};
  if (!::GetFileInformationByHandle(file.handle(), &information)) {
    raiseLastError(doing, dosName);
  }
  if ((information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    raiseFailure(failures::kPathFileAccessError, doing, dosName + kLinkWhy);
  }
  if (information.nNumberOfLinks > 1) {
    raiseFailure(failures::kPathFileAccessError, doing, dosName + kHardLinkWhy);
  }
  file.keepNumber(numberOf(information));
}

// An open handle taken as the file of an open with `traits` in the
// directory of `directory`'s facts: only files on a disk are files (NUL, CON or
// a pipe opened by name is refused as DOS refuses a directory), and a writing
// open makes its own checks (checkWritable).
std::unique_ptr<WindowsFile> takeOpened(
    HANDLE handle, const ModeTraits& traits, const std::string& dosName,
    const std::shared_ptr<DirectoryFacts>& directory) {
  std::unique_ptr<WindowsFile> file;
  try {
    file = std::make_unique<WindowsFile>(handle, dosName, directory);
  } catch (const std::bad_alloc&) {
    ::CloseHandle(handle);
    throw;
  }
  if (::GetFileType(handle) != FILE_TYPE_DISK) {
    raiseFailure(failures::kPathFileAccessError, traits.doing, dosName);
  }
  if (traits.writes()) {
    checkWritable(*file, traits.doing, dosName);
  }
  return file;
}

}  // namespace

std::unique_ptr<File> WindowsDirectory::open(const std::string& name,
                                             OpenMode mode, Deny deny,
                                             const std::string& dosName) {
  ModeTraits traits = traitsOf(mode);
  // Before any call that opens: Windows would open the device itself.
  refuseDeviceName(name, traits.doing, dosName);
  std::wstring path = windowsPath(childPath(path_, name));
  // Whether the open that succeeded made the file: CREATE_NEW always,
  // OPEN_ALWAYS unless it tells an existing one (ERROR_ALREADY_EXISTS).
  bool created = false;
  auto create = [&](DWORD disposition, DWORD flags) {
    ::SetLastError(ERROR_SUCCESS);
    HANDLE opened =
        ::CreateFileW(path.c_str(), traits.access, shareFlagsOf(deny), nullptr,
                      disposition, FILE_ATTRIBUTE_NORMAL | flags, nullptr);
    created = opened != INVALID_HANDLE_VALUE &&
              (disposition == CREATE_NEW ||
               (disposition == OPEN_ALWAYS &&
                ::GetLastError() != ERROR_ALREADY_EXISTS));
    return opened;
  };
  HANDLE handle = INVALID_HANDLE_VALUE;
  if (traits.writes()) {
    // A write never follows a reparse point: it opens the point itself,
    // which is refused below.
    handle = create(traits.disposition, FILE_FLAG_OPEN_REPARSE_POINT);
  } else {
    // A read follows a link; a file it creates is created new, so that no
    // link that leads nowhere makes one where it points.
    handle = create(OPEN_EXISTING, 0);
    if (handle == INVALID_HANDLE_VALUE &&
        ::GetLastError() == ERROR_FILE_NOT_FOUND &&
        traits.disposition == OPEN_ALWAYS) {
      handle = create(CREATE_NEW, FILE_FLAG_OPEN_REPARSE_POINT);
    }
  }
  if (handle == INVALID_HANDLE_VALUE) {
    raiseLastError(traits.doing, dosName);
  }
  // A file this open made goes again when the open fails after all: no end
  // of the run would know of it.
  CreatedFile made(created ? path : std::wstring());
  std::unique_ptr<WindowsFile> file =
      takeOpened(handle, traits, dosName, facts_);
  // Emptied only once the open is granted, so a refused open destroys
  // nothing another open holds.
  if (mode == OpenMode::kCreate && !::SetEndOfFile(handle)) {
    raiseLastError(traits.doing, dosName);
  }
  made.keep();
  return file;
}

std::unique_ptr<File> WindowsDirectory::openWithoutChanging(
    const std::string& name, OpenMode mode, Deny deny,
    const std::string& dosName) {
  ModeTraits traits = traitsOf(mode);
  refuseDeviceName(name, traits.doing, dosName);
  std::wstring path = windowsPath(childPath(path_, name));
  HANDLE handle = INVALID_HANDLE_VALUE;
  DWORD error = ERROR_FILE_NOT_FOUND;
  // Only what is there is opened; an exclusive create is refused by any
  // entry of the name.
  if (traits.disposition == CREATE_NEW) {
    if (::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
      error = ERROR_FILE_EXISTS;
    }
  } else {
    handle = ::CreateFileW(
        path.c_str(), traits.access, shareFlagsOf(deny), nullptr, OPEN_EXISTING,
        FILE_ATTRIBUTE_NORMAL |
            (traits.writes() ? DWORD{FILE_FLAG_OPEN_REPARSE_POINT} : 0),
        nullptr);
    error = ::GetLastError();
  }
  if (handle != INVALID_HANDLE_VALUE) {
    return takeOpened(handle, traits, dosName, facts_);
  }
  if (error == ERROR_FILE_NOT_FOUND && traits.disposition != OPEN_EXISTING &&
      ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
    // A link that leads nowhere, which the create finds there.
    error = ERROR_FILE_EXISTS;
  }
  if (error != ERROR_FILE_NOT_FOUND || traits.disposition == OPEN_EXISTING) {
    raiseFailure(failureNumberForWindowsError(error), traits.doing, dosName);
  }
  return nullptr;
}

}  // namespace tarnvek
