// platform/windows_host_file_system.cpp: host files through CreateFileW and
// friends; the sharing modes are Windows' own.
#include "platform/windows_host_file_system.h"

#include <windows.h>

#include <algorithm>

#include "platform/windows_errors.h"
#include "platform/windows_text.h"
#include "run/failure.h"

namespace tarnvek {

namespace {

// Reaches host files and directories through Win32 and turns its error codes into the program's
// failures. open() picks access and disposition in traitsOf() and sharing in shareFlagsOf(), then
// hands the handle to a WindowsFile, which owns it until close() or destruction. Paths go through
// windowsPath() on the way in, while failures carry the DOS name the caller gave, except in
// list(), which names the host directory. raiseLastError() reads the thread's last error, so it
// has to follow the failed call before another Win32 call can change it.
[[noreturn]] void raiseLastError(const char* doing, const std::string& name) {
  raiseFailure(failureNumberForWindowsError(::GetLastError()), doing, name);
}

HostKind kindOfAttributes(DWORD attributes) {
  if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) {
    return HostKind::kOther;
  }
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? HostKind::kDirectory
                                                      : HostKind::kFile;
}

struct ModeTraits {
  DWORD access = 0;
  DWORD disposition = 0;
  const char* doing = "";
};

// Writing opens ask for writing only, so that a reader who denies reading
// does not keep out a program that only appends, as on DOS.
ModeTraits traitsOf(OpenMode mode) {
  switch (mode) {
    case OpenMode::kRead:
      return {GENERIC_READ, OPEN_EXISTING, "opening for reading"};
    case OpenMode::kReadOrCreate:
      return {GENERIC_READ, OPEN_ALWAYS, "opening for reading"};
    case OpenMode::kAppend:
      return {GENERIC_WRITE, OPEN_ALWAYS, "opening for appending"};
    case OpenMode::kCreateNew:
      return {GENERIC_WRITE, CREATE_NEW, "creating"};
    case OpenMode::kCreate:
      break;
  }
  // kCreate does not use CREATE_ALWAYS, which would empty the file during the open itself; open()
  // cuts it to nothing afterwards.
  return {GENERIC_WRITE, OPEN_ALWAYS, "creating"};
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

// One open file with a single position. read() and seek() work with it, readAt() puts it back, and
// write() first moves it to the end, so a write appends whatever seek() has set. After close(),
// the operations that need the handle fail in openHandle().
class WindowsFile : public File {
 public:
  WindowsFile(HANDLE handle, std::string name)
      : handle_(handle), name_(std::move(name)) {}
  ~WindowsFile() override {
    if (handle_ != INVALID_HANDLE_VALUE) {
      ::CloseHandle(handle_);
    }
  }
  WindowsFile(const WindowsFile&) = delete;
  WindowsFile& operator=(const WindowsFile&) = delete;

  std::size_t read(char* buffer, std::size_t size) override {
    DWORD got = 0;
    if (!::ReadFile(openHandle("reading"), buffer, chunk(size), &got,
                    nullptr)) {
      raiseLastError("reading", name_);
    }
    return got;
  }

  // A synchronous handle moves its position with every read, so the
  // position is put back afterwards.
  std::size_t readAt(std::uint64_t offset, char* buffer,
                     std::size_t size) override {
    HANDLE handle = openHandle("reading");
    LARGE_INTEGER zero{};
    LARGE_INTEGER position{};
    if (!::SetFilePointerEx(handle, zero, &position, FILE_CURRENT)) {
      raiseLastError("reading", name_);
    }
    OVERLAPPED at{};
    // The 64-bit offset is split into halves: 0x100000010 becomes OffsetHigh 1 and Offset 0x10.
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    bool read = ::ReadFile(handle, buffer, chunk(size), &got, &at);
    // Kept before the position is restored, since that call can overwrite the last error.
    DWORD error = ::GetLastError();
    ::SetFilePointerEx(handle, position, nullptr, FILE_BEGIN);
    // Given an OVERLAPPED, a synchronous read that starts at or past the end fails with
    // ERROR_HANDLE_EOF instead of succeeding with 0 bytes; here it becomes a plain 0, as read()
    // gives.
    if (!read && error != ERROR_HANDLE_EOF) {
      raiseFailure(failureNumberForWindowsError(error), "reading", name_);
    }
    return read ? got : 0;
  }

  void seek(std::uint64_t offset) override {
    LARGE_INTEGER to{};
    to.QuadPart = static_cast<LONGLONG>(offset);
    if (!::SetFilePointerEx(openHandle("seeking"), to, nullptr, FILE_BEGIN)) {
      raiseLastError("seeking", name_);
    }
  }

  void write(const char* data, std::size_t size) override {
    HANDLE handle = openHandle("writing");
    LARGE_INTEGER zero{};
    LARGE_INTEGER start{};
    // start is the file's length before this write: where the data goes and where cutBack()
    // returns to. A later piece that fails takes the earlier ones back too: with a length of 100
    // and a failure after 40 bytes, the file is cut to 100 again.
    if (!::SetFilePointerEx(handle, zero, &start, FILE_END)) {
      raiseLastError("writing", name_);
    }
    std::size_t written = 0;
    while (written < size) {
      DWORD count = 0;
      if (!::WriteFile(handle, data + written, chunk(size - written), &count,
                       nullptr) ||
          count == 0) {
        // A write that takes nothing and reports nothing is a full disk.
        DWORD error = ::GetLastError();
        int failure = count == 0 && error == ERROR_SUCCESS
                          ? failures::kDiskFull
                          : failureNumberForWindowsError(error);
        cutBack(handle, start);
        raiseFailure(failure, "writing", name_);
      }
      written += count;
    }
  }

  FileIdentity identity() override {
    BY_HANDLE_FILE_INFORMATION information{};
    if (!::GetFileInformationByHandle(openHandle("examining"), &information)) {
      raiseLastError("examining", name_);
    }
    FileIdentity identity;
    identity.size = (std::uint64_t{information.nFileSizeHigh} << 32) |
                    information.nFileSizeLow;
    std::uint64_t ticks =
        (std::uint64_t{information.ftLastWriteTime.dwHighDateTime} << 32) |
        information.ftLastWriteTime.dwLowDateTime;
    identity.modifiedNanoseconds = static_cast<std::int64_t>(ticks) * 100;
    identity.device = information.dwVolumeSerialNumber;
    identity.inode = (std::uint64_t{information.nFileIndexHigh} << 32) |
                     information.nFileIndexLow;
    return identity;
  }

  // FlushFileBuffers is Windows' fsync.
  void makeDurable() override {
    if (!::FlushFileBuffers(openHandle("writing"))) {
      raiseLastError("writing", name_);
    }
  }

  void close() override {
    if (handle_ == INVALID_HANDLE_VALUE) {
      return;
    }
    HANDLE handle = handle_;
    // Forgotten before the call, so that after a failed close the destructor does not close the
    // same handle again; a second close() does nothing.
    handle_ = INVALID_HANDLE_VALUE;
    if (!::CloseHandle(handle)) {
      raiseLastError("closing", name_);
    }
  }

  const std::string& name() const override { return name_; }

 private:
  HANDLE openHandle(const char* doing) const {
    if (handle_ == INVALID_HANDLE_VALUE) {
      raiseFailure(failures::kBadFileNameOrNumber, doing, name_);
    }
    return handle_;
  }

  // ReadFile and WriteFile take a 32-bit count.
  static DWORD chunk(std::size_t size) {
    // Held to 1 GiB, well within a DWORD; a bare cast would turn 4 GiB into 0. write() loops over
    // the pieces, so 3 GiB take at least three calls.
    return static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
  }

  // A failed write leaves nothing of itself: the file ends where it began.
  static void cutBack(HANDLE handle, LARGE_INTEGER start) {
    // SetEndOfFile cuts at the current position, so it runs only once that is back at start. A
    // failure here is passed over; the caller raises the write's own.
    if (::SetFilePointerEx(handle, start, nullptr, FILE_BEGIN)) {
      ::SetEndOfFile(handle);
    }
  }

  HANDLE handle_;
  std::string name_;
};

}  // namespace

// FILE_ADD_FILE is write access to a directory, and FILE_SHARE_WRITE is left out, so a second
// claim on the same directory is refused while this one is held. FILE_FLAG_BACKUP_SEMANTICS is
// what lets CreateFileW open a directory at all. When the open fails the constructor raises, and
// the destructor then does not run.
WindowsDirectoryClaim::WindowsDirectoryClaim(const std::string& hostDirectory,
                                             const std::string& dosName)
    : handle_(::CreateFileW(windowsPath(hostDirectory).c_str(), FILE_ADD_FILE,
                            FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                            nullptr)) {
  if (handle_ == INVALID_HANDLE_VALUE) {
    raiseLastError("claiming the directory", dosName);
  }
}

WindowsDirectoryClaim::~WindowsDirectoryClaim() {
  ::CloseHandle(handle_);
}

std::unique_ptr<DirectoryClaim> WindowsHostFileSystem::claimDirectory(
    const std::string& hostDirectory, const std::string& dosName) {
  return std::make_unique<WindowsDirectoryClaim>(hostDirectory, dosName);
}

HostKind WindowsHostFileSystem::kind(const std::string& hostPath) {
  DWORD attributes = ::GetFileAttributesW(windowsPath(hostPath).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    return kindOfAttributes(attributes);
  }
  DWORD error = ::GetLastError();
  // These errors say that the path leads nowhere, be it a malformed name or a drive without a
  // disk. Others, such as access denied, leave open that something is there, hence kOther.
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
      error == ERROR_INVALID_NAME || error == ERROR_BAD_PATHNAME ||
      error == ERROR_NOT_READY || error == ERROR_INVALID_DRIVE ||
      error == ERROR_BAD_NETPATH || error == ERROR_BAD_NET_NAME) {
    return HostKind::kMissing;
  }
  return HostKind::kOther;
}

std::optional<std::vector<HostEntry>> WindowsHostFileSystem::list(
    const std::string& hostDirectory) {
  std::string pattern = hostDirectory;
  if (pattern.empty() || pattern.back() != '/') {
    pattern += '/';
  }
  WIN32_FIND_DATAW found{};
  HANDLE search =
      ::FindFirstFileExW(windowsPath(pattern + "*").c_str(), FindExInfoStandard,
                         &found, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) {
    DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
        error == ERROR_DIRECTORY || error == ERROR_INVALID_NAME ||
        error == ERROR_NOT_READY) {
      return std::nullopt;
    }
    raiseFailure(failureNumberForWindowsError(error), "listing", hostDirectory);
  }
  std::vector<HostEntry> entries;
  do {
    std::wstring_view wide(found.cFileName);
    if (wide == L"." || wide == L"..") {
      continue;
    }
    std::optional<std::string> name = wideToCp437(wide);
    // A name that code page 437 cannot spell is left out, since the program would have no way to
    // write it.
    if (name) {
      entries.push_back(
          {std::move(*name), kindOfAttributes(found.dwFileAttributes)});
    }
  } while (::FindNextFileW(search, &found));
  // FindNextFileW returns false both at the end and on a failure; only the last error tells them
  // apart, and it is read before FindClose can change it.
  DWORD error = ::GetLastError();
  ::FindClose(search);
  if (error != ERROR_NO_MORE_FILES) {
    raiseFailure(failureNumberForWindowsError(error), "listing", hostDirectory);
  }
  // The search returns names in the file system's own order; sorting by byte value makes it
  // predictable, with 0x81 after 'z'.
  std::sort(
      entries.begin(), entries.end(),
      [](const HostEntry& a, const HostEntry& b) { return a.name < b.name; });
  return entries;
}

std::unique_ptr<File> WindowsHostFileSystem::open(const std::string& hostPath,
                                                  OpenMode mode, Deny deny,
                                                  const std::string& dosName) {
  ModeTraits traits = traitsOf(mode);
  HANDLE handle = ::CreateFileW(windowsPath(hostPath).c_str(), traits.access,
                                shareFlagsOf(deny), nullptr, traits.disposition,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    raiseLastError(traits.doing, dosName);
  }
  // The file owns the handle from here on, so the failures raised below close it.
  auto file = std::make_unique<WindowsFile>(handle, dosName);
  // Only files on a disk are files: NUL, CON or a pipe opened by name is
  // refused as DOS refuses a directory.
  if (::GetFileType(handle) != FILE_TYPE_DISK) {
    raiseFailure(failures::kPathFileAccessError, traits.doing, dosName);
  }
  // Emptied only once the open is granted, so a refused open destroys
  // nothing another open holds.
  if (mode == OpenMode::kCreate && !::SetEndOfFile(handle)) {
    raiseLastError(traits.doing, dosName);
  }
  return file;
}

void WindowsHostFileSystem::remove(const std::string& hostPath,
                                   const std::string& dosName) {
  if (!::DeleteFileW(windowsPath(hostPath).c_str())) {
    raiseLastError("deleting", dosName);
  }
}

void WindowsHostFileSystem::rename(const std::string& hostFrom,
                                   const std::string& hostTo,
                                   const std::string& dosTo) {
  const char* doing = "replacing";
  // An old file another program holds refuses the replace as it refuses a
  // delete: an open that shares nothing finds it held (70).
  HANDLE old =
      ::CreateFileW(windowsPath(hostTo).c_str(), GENERIC_READ, 0, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // Opened only as a test and closed at once, since a handle that shares nothing would itself
  // block the move. An error other than a sharing violation, such as there being no old file, is
  // left for MoveFileExW to meet.
  if (old != INVALID_HANDLE_VALUE) {
    ::CloseHandle(old);
  } else if (::GetLastError() == ERROR_SHARING_VIOLATION) {
    raiseLastError(doing, dosTo);
  }
  // Without MOVEFILE_COPY_ALLOWED a move to another volume fails rather than turning into a copy;
  // MOVEFILE_WRITE_THROUGH holds the return until the move has reached the disk.
  if (!::MoveFileExW(windowsPath(hostFrom).c_str(), windowsPath(hostTo).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    raiseLastError(doing, dosTo);
  }
}

}  // namespace tarnvek
