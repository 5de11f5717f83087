// platform/windows/host_file_system.cpp: host files through CreateFileW and
// friends; the sharing modes are Windows' own.
#include "platform/windows/host_file_system.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <string_view>

#include "platform/change_time.h"
#include "platform/dos_names.h"
#include "platform/windows/errors.h"
#include "platform/windows/text.h"
#include "run/failure.h"

namespace tarnvek {

bool isWindowsDeviceName(const std::string& name) {
  // Windows reads the name up to its first dot or colon, blanks at its end
  // dropped.
  std::string base = dosUpper(name.substr(0, name.find_first_of(".:")));
  base.erase(base.find_last_not_of(' ') + 1);
  if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL") {
    return true;
  }
  return base.size() == 4 &&
         (base.starts_with("COM") || base.starts_with("LPT")) &&
         base[3] >= '1' && base[3] <= '9';
}

namespace {

// Before any call that opens: Windows would open the device itself.
void refuseDeviceName(const std::string& name, const char* doing,
                      const std::string& dosName) {
  if (isWindowsDeviceName(name)) {
    raiseFailure(failures::kPathFileAccessError, doing,
                 dosName + ": a device on Windows, not a file");
  }
}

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

// A Windows time (100 ns ticks since 1601) in nanoseconds since 1970,
// within the years that 64 bits of nanoseconds hold (1678 to 2262).
std::int64_t nanosecondsOf(std::int64_t ticks) {
  constexpr std::int64_t kTicksBefore1970 = 116'444'736'000'000'000;
  constexpr std::int64_t kLimit = INT64_MAX / 100;
  return std::clamp(ticks - kTicksBefore1970, -kLimit, kLimit) * 100;
}

std::int64_t nanosecondsOf(const FILETIME& time) {
  return nanosecondsOf(static_cast<std::int64_t>(
      (ULONGLONG{time.dwHighDateTime} << 32) | time.dwLowDateTime));
}

// ntdll's queries of an open handle. Kernel32 has the file index and the
// file system's name only from calls that also ask for the volume's serial
// number, which Wine answers through its mount manager: a round trip to
// another process for every lookup. Both exist since Windows NT.
struct IoStatusBlock {
  union {
    LONG status;
    void* pointer;
  };
  ULONG_PTR information;
};
using NtQuery = LONG(WINAPI*)(HANDLE, IoStatusBlock*, void*, ULONG, int);
constexpr int kFileBasicInformation = 4;
constexpr int kFileInternalInformation = 6;
constexpr int kFileFsAttributeInformation = 5;

// FILE_BASIC_INFORMATION: the times of a file or directory, in ticks.
struct BasicInformation {
  LARGE_INTEGER created;
  LARGE_INTEGER accessed;
  LARGE_INTEGER written;
  LARGE_INTEGER changed;
  ULONG attributes;
};

// `what` of `handle` through the ntdll call `name`; false when it fails.
bool queried(const char* name, HANDLE handle, void* into, ULONG size,
             int what) {
  HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  FARPROC found = ntdll != nullptr ? ::GetProcAddress(ntdll, name) : nullptr;
  auto call = reinterpret_cast<NtQuery>(reinterpret_cast<void (*)()>(found));
  IoStatusBlock status{};
  return call != nullptr && call(handle, &status, into, size, what) >= 0;
}

// Whether the file system of `handle` sets a directory's write time at
// every entry added, removed or renamed in it. NTFS and ReFS do; FAT keeps
// no times at all for a root directory.
bool setsDirectoryWriteTimes(HANDLE handle) {
  struct {
    ULONG attributes;
    LONG longestName;
    ULONG nameBytes;
    WCHAR name[32];
  } system{};
  if (!queried("NtQueryVolumeInformationFile", handle, &system, sizeof system,
               kFileFsAttributeInformation)) {
    return false;
  }
  std::wstring_view name(system.name,
                         std::min<std::size_t>(system.nameBytes / sizeof(WCHAR),
                                               std::size(system.name)));
  return name == L"NTFS" || name == L"ReFS";
}

// What a directory's stamps are read through and its files' identities
// take from it, looked at on first need and then kept: a handle that reads
// attributes only, which takes no part in sharing, the volume's serial
// number and the directory's index, and whether its write times can be
// trusted. Looked at through the directory's path, which is its own while
// the directory is held; a file that first asks after its directory has
// been let go gets what the path names then (only the nodelist's
// identities are compared, and its directory is the held current one).
class DirectoryFacts {
 public:
  explicit DirectoryFacts(std::string path) : path_(std::move(path)) {}
  ~DirectoryFacts() {
    if (handle_ != INVALID_HANDLE_VALUE) {
      ::CloseHandle(handle_);
    }
  }
  DirectoryFacts(const DirectoryFacts&) = delete;
  DirectoryFacts& operator=(const DirectoryFacts&) = delete;

  /// The attributes handle; INVALID_HANDLE_VALUE when it cannot be had.
  HANDLE handle() {
    lookAt();
    return handle_;
  }
  std::uint64_t volume() {
    lookAt();
    return volume_;
  }
  std::uint64_t index() {
    lookAt();
    return index_;
  }
  bool setsWriteTimes() {
    lookAt();
    return setsWriteTimes_;
  }

 private:
  void lookAt() {
    if (looked_) {
      return;
    }
    looked_ = true;
    handle_ = ::CreateFileW(
        windowsPath(path_).c_str(), FILE_READ_ATTRIBUTES,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    BY_HANDLE_FILE_INFORMATION information{};
    if (handle_ == INVALID_HANDLE_VALUE ||
        !::GetFileInformationByHandle(handle_, &information)) {
      return;
    }
    volume_ = information.dwVolumeSerialNumber;
    index_ = (std::uint64_t{information.nFileIndexHigh} << 32) |
             information.nFileIndexLow;
    setsWriteTimes_ = setsDirectoryWriteTimes(handle_);
  }

  std::string path_;
  bool looked_ = false;
  HANDLE handle_ = INVALID_HANDLE_VALUE;
  std::uint64_t volume_ = 0;
  std::uint64_t index_ = 0;
  bool setsWriteTimes_ = false;
};

struct ModeTraits {
  DWORD access = 0;
  DWORD disposition = 0;
  const char* doing = "";
  bool writes() const { return access != GENERIC_READ; }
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

// Which file a handle is open on: its volume and its number there.
struct FileNumber {
  DWORD volume = 0;
  DWORD high = 0;
  DWORD low = 0;
  bool operator==(const FileNumber&) const = default;
};

FileNumber numberOf(const BY_HANDLE_FILE_INFORMATION& information) {
  return {information.dwVolumeSerialNumber, information.nFileIndexHigh,
          information.nFileIndexLow};
}

class WindowsFile : public File {
 public:
  /// `directory`: the facts of the directory it was opened in.
  WindowsFile(HANDLE handle, std::string name,
              std::shared_ptr<DirectoryFacts> directory)
      : handle_(handle),
        name_(std::move(name)),
        directory_(std::move(directory)) {}
  /// The file this open is on, kept for when the handle is closed.
  void keepNumber(FileNumber number) { number_ = number; }
  const FileNumber& number() const { return number_; }
  HANDLE handle() const { return handle_; }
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
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    bool read = ::ReadFile(handle, buffer, chunk(size), &got, &at);
    DWORD error = ::GetLastError();
    ::SetFilePointerEx(handle, position, nullptr, FILE_BEGIN);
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

  // The device is the volume of the directory the name is in, known once
  // for that directory.
  FileIdentity identity() override {
    HANDLE handle = openHandle("examining");
    LARGE_INTEGER size{};
    FILETIME written{};
    LARGE_INTEGER index{};
    if (!::GetFileSizeEx(handle, &size) ||
        !::GetFileTime(handle, nullptr, nullptr, &written)) {
      raiseLastError("examining", name_);
    }
    FileIdentity identity;
    if (!queried("NtQueryInformationFile", handle, &index, sizeof index,
                 kFileInternalInformation)) {
      BY_HANDLE_FILE_INFORMATION information{};
      if (!::GetFileInformationByHandle(handle, &information)) {
        raiseLastError("examining", name_);
      }
      index.HighPart = static_cast<LONG>(information.nFileIndexHigh);
      index.LowPart = information.nFileIndexLow;
    }
    identity.size = static_cast<std::uint64_t>(size.QuadPart);
    identity.modifiedNanoseconds = nanosecondsOf(written);
    identity.device = directory_ ? directory_->volume() : 0;
    identity.inode = static_cast<std::uint64_t>(index.QuadPart);
    return identity;
  }

  // FlushFileBuffers is Windows' fsync; as there, a failure is an I/O
  // error whatever the cause.
  void makeDurable() override {
    if (!::FlushFileBuffers(openHandle("syncing"))) {
      raiseFailure(failures::kDeviceIoError, "syncing", name_);
    }
  }

  void close() override {
    if (handle_ == INVALID_HANDLE_VALUE) {
      return;
    }
    HANDLE handle = handle_;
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
    return static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
  }

  // A failed write leaves nothing of itself: the file ends where it began.
  static void cutBack(HANDLE handle, LARGE_INTEGER start) {
    if (::SetFilePointerEx(handle, start, nullptr, FILE_BEGIN)) {
      ::SetEndOfFile(handle);
    }
  }

  HANDLE handle_;
  std::string name_;
  FileNumber number_;
  std::shared_ptr<DirectoryFacts> directory_;
};

}  // namespace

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

namespace {

bool isMissing(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
         error == ERROR_INVALID_NAME || error == ERROR_BAD_PATHNAME ||
         error == ERROR_NOT_READY || error == ERROR_INVALID_DRIVE ||
         error == ERROR_BAD_NETPATH || error == ERROR_BAD_NET_NAME ||
         error == ERROR_DIRECTORY;
}

std::string childPath(const std::string& directory, const std::string& name) {
  return !directory.empty() && directory.back() == '/' ? directory + name
                                                       : directory + "/" + name;
}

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
    raiseFailure(failures::kPathFileAccessError, doing,
                 dosName + ": a link, which no write follows");
  }
  if (information.nNumberOfLinks > 1) {
    raiseFailure(failures::kPathFileAccessError, doing, dosName + kHardLinkWhy);
  }
  file.keepNumber(numberOf(information));
}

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
    if (isMissing(::GetLastError())) {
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

class WindowsDirectory : public HostDirectory {
 public:
  WindowsDirectory(std::string path, std::shared_ptr<const Pin> pin)
      : path_(std::move(path)),
        pin_(std::move(pin)),
        facts_(std::make_shared<DirectoryFacts>(path_)) {}

  HostKind kind(const std::string& name) override;
  std::vector<HostEntry> list() override;
  std::unique_ptr<HostDirectory> openDirectory(
      const std::string& name, const std::string& dosName) override;
  std::unique_ptr<File> open(const std::string& name, OpenMode mode, Deny deny,
                             const std::string& dosName) override;
  std::unique_ptr<File> openWithoutChanging(
      const std::string& name, OpenMode mode, Deny deny,
      const std::string& dosName) override;
  void remove(const std::string& name, const std::string& dosName) override;
  void checkRemovable(const std::string& name,
                      const std::string& dosName) override;
  void checkReplaceable(const std::string& name,
                        const std::string& dosName) override {
    checkReplaced(name, "opening for reading", dosName);
  }
  void rename(File& held, const std::string& from, const std::string& to,
              const std::string& dosFrom, const std::string& dosTo) override;
  void removeHeld(File& held, const std::string& name,
                  const std::string& dosName) override;
  // The move itself is written through (MOVEFILE_WRITE_THROUGH), and XP
  // has no call that syncs a directory: nothing is left that could be done.
  void makeDurable(const std::string&) override {}
  std::unique_ptr<DirectoryClaim> claim(const std::string& dosName) override {
    return std::make_unique<WindowsDirectoryClaim>(path_, dosName);
  }
  std::optional<DirectoryStamp> stamp() override;

 private:
  /// Judges the old `name` as a replace over it does, by its own kind;
  /// the attributes of a file there, none for a link or no entry.
  std::optional<DWORD> checkReplaced(const std::string& name, const char* doing,
                                     const std::string& dosName);

  std::string path_;
  std::shared_ptr<const Pin> pin_;
  std::shared_ptr<DirectoryFacts> facts_;
};

// The directory at `path`, held below `parent`; a reparse point there is
// followed and held itself. Null when there is none.
std::unique_ptr<HostDirectory> pinnedDirectory(
    const std::string& path, std::shared_ptr<const Pin> parent,
    const std::string& dosName) {
  const char* doing = "opening the directory";
  std::wstring wide = windowsPath(path);
  DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    if (isMissing(::GetLastError())) {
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
    if (isMissing(::GetLastError())) {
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
  return isMissing(::GetLastError()) ? HostKind::kMissing : HostKind::kOther;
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
    if (isMissing(error)) {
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
  std::sort(
      entries.begin(), entries.end(),
      [](const HostEntry& a, const HostEntry& b) { return a.name < b.name; });
  return entries;
}

std::unique_ptr<HostDirectory> WindowsDirectory::openDirectory(
    const std::string& name, const std::string& dosName) {
  return pinnedDirectory(childPath(path_, name), pin_, dosName);
}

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
    raiseFailure(failures::kPathFileAccessError, doing,
                 dosName + ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                                ? ": a directory, not a file"
                                : ": not a regular file"));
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
  if (ours && !::DeleteFileW(path.c_str()) && !isMissing(::GetLastError())) {
    raiseLastError(doing, dosName);
  }
}

// The root of a host path: "C:/", or "//server/share/" for a share; the
// whole path when it has neither.
std::size_t rootLength(const std::string& hostPath) {
  if (hostPath.size() >= 3 && hostPath[1] == ':' && hostPath[2] == '/') {
    return 3;
  }
  if (hostPath.starts_with("//")) {
    std::size_t server = hostPath.find('/', 2);
    std::size_t share =
        server == std::string::npos ? server : hostPath.find('/', server + 1);
    return share == std::string::npos ? hostPath.size() : share + 1;
  }
  return hostPath.size();
}

}  // namespace

HostKind WindowsHostFileSystem::kind(const std::string& hostPath) {
  return kindOfPath(hostPath);
}

std::unique_ptr<HostDirectory> WindowsHostFileSystem::openDirectory(
    const std::string& hostPath, const std::string& dosName) {
  std::size_t end = rootLength(hostPath);
  std::unique_ptr<HostDirectory> directory =
      pinnedDirectory(hostPath.substr(0, end), nullptr, dosName);
  while (directory && end < hostPath.size()) {
    std::size_t next = hostPath.find('/', end);
    if (next == std::string::npos) {
      next = hostPath.size();
    }
    if (next > end) {
      directory =
          directory->openDirectory(hostPath.substr(end, next - end), dosName);
    }
    end = next + 1;
  }
  return directory;
}

}  // namespace tarnvek
