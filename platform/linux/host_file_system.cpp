// platform/linux/host_file_system.cpp: host files through POSIX calls, and
// the sharing protocol of the platform contract on top of open-file-
// description locks.
#include "platform/linux/host_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <new>
#include <string_view>

#include "platform/change_time.h"
#include "platform/linux/errors.h"
#include "run/failure.h"

namespace tarnvek {

namespace {

[[noreturn]] void raiseHostError(int error, const char* doing,
                                 const std::string& name) {
  raiseFailure(failureNumberForErrno(error), doing, name);
}

HostKind kindOfMode(mode_t mode) {
  if (S_ISREG(mode)) {
    return HostKind::kFile;
  }
  if (S_ISDIR(mode)) {
    return HostKind::kDirectory;
  }
  return HostKind::kOther;
}

// When an open may create its file. A file is only ever created with
// O_CREAT | O_EXCL, which never follows a link at the name.
enum class Creation { kNever, kWhenMissing, kAlways };

struct ModeTraits {
  int flags = 0;  // for opening the entry that is there
  bool reads = false;
  bool writes = false;
  Creation creation = Creation::kNever;
  const char* doing = "";
};

// Writing opens are read-write, so that they can take the shared locks, and
// append, so that every write lands at the end. They never follow a link at
// the name (O_NOFOLLOW); reads may.
ModeTraits traitsOf(OpenMode mode) {
  constexpr int kWriting = O_RDWR | O_APPEND | O_NOFOLLOW;
  switch (mode) {
    case OpenMode::kRead:
      return {O_RDONLY, true, false, Creation::kNever, "opening for reading"};
    case OpenMode::kReadOrCreate:
      return {O_RDONLY, true, false, Creation::kWhenMissing,
              "opening for reading"};
    case OpenMode::kAppend:
      return {kWriting, false, true, Creation::kWhenMissing,
              "opening for appending"};
    case OpenMode::kCreateNew:
      return {kWriting, false, true, Creation::kAlways, "creating"};
    case OpenMode::kCreate:
      break;
  }
  return {kWriting, false, true, Creation::kWhenMissing, "creating"};
}

struct flock sharingLock(short type, int byte) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = static_cast<off_t>(kSharingLockBase + byte);
  lock.l_len = 1;
  lock.l_pid = 0;  // required for open-file-description locks
  return lock;
}

// Returns the errno of a failed lock call, 0 on success. Claims `count`
// neighbouring bytes from `byte` on in one call.
int claimBytes(int fd, int byte, int count) {
  struct flock lock = sharingLock(F_RDLCK, byte);
  lock.l_len = count;
  return ::fcntl(fd, F_OFD_SETLK, &lock) == 0 ? 0 : errno;
}

// Whether an open other than `fd`'s holds one of `count` bytes from `byte`
// on; sets *error on failure.
bool heldByOther(int fd, int byte, int count, int* error) {
  struct flock lock = sharingLock(F_WRLCK, byte);
  lock.l_len = count;
  if (::fcntl(fd, F_OFD_GETLK, &lock) != 0) {
    *error = errno;
    return false;
  }
  return lock.l_type != F_UNLCK;
}

// The bytes of `wanted` (indexed by byte) as runs of neighbours, each run
// given to `each` as (first byte, count) until it returns non-zero.
template <typename Each>
int forEachRun(const bool (&wanted)[4], Each each) {
  for (int byte = 0; byte < 4;) {
    if (!wanted[byte]) {
      ++byte;
      continue;
    }
    int count = 1;
    while (byte + count < 4 && wanted[byte + count]) {
      ++count;
    }
    if (int result = each(byte, count); result != 0) {
      return result;
    }
    byte += count;
  }
  return 0;
}

// Takes this open's sharing locks, or gives the failure that refuses it
// (0 when the open may go on).
//
// The bytes are claimed first and checked second. Checking first would
// leave a window in which two processes both see no conflict and both
// claim; claiming first means that of two racing opens at least the later
// check sees the other's claim. The cost is that both may be refused, which
// is safe. The check asks as if for a write lock, which any shared lock of
// another open blocks; the locks of this open's own description never
// conflict with it, so only other opens are seen, in this process or not.
int takeSharing(int fd, const ModeTraits& traits, Deny deny) {
  bool deniesRead = deny == Deny::kReadWrite;
  bool deniesWrite = deny != Deny::kNone;
  bool claims[4] = {};
  claims[kReadsByte] = traits.reads;
  claims[kWritesByte] = traits.writes;
  claims[kDeniesReadByte] = deniesRead;
  claims[kDeniesWriteByte] = deniesWrite;
  // Neighbouring bytes are claimed and checked in one call each: a lock
  // call on a range is the same as on each of its bytes.
  int refusal = forEachRun(claims, [fd](int byte, int count) {
    int error = claimBytes(fd, byte, count);
    if (error == EAGAIN || error == EACCES) {
      // Someone holds a write lock there: outside the protocol, but a
      // refusal all the same.
      return static_cast<int>(failures::kPermissionDenied);
    }
    return error != 0 ? failureNumberForErrno(error) : 0;
  });
  if (refusal != 0) {
    return refusal;
  }
  // What another open must not hold: the deny byte of each access wanted,
  // the access byte of each deny made.
  bool conflicts[4] = {};
  conflicts[kDeniesReadByte] = traits.reads;
  conflicts[kDeniesWriteByte] = traits.writes;
  conflicts[kReadsByte] = deniesRead;
  conflicts[kWritesByte] = deniesWrite;
  return forEachRun(conflicts, [fd](int byte, int count) {
    int error = 0;
    if (heldByOther(fd, byte, count, &error)) {
      return static_cast<int>(failures::kPermissionDenied);
    }
    return error != 0 ? failureNumberForErrno(error) : 0;
  });
}

// A directory `path` relative to `base`, opened with `flags`; -1 and errno
// when the host refuses. O_DIRECTORY: a FIFO there is refused unopened.
int openDirectoryFd(int base, const char* path, int flags) {
  int fd = -1;
  do {
    fd = ::openat(base, path, flags | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// fsync, again after a signal. EINVAL comes only from a file system that
// has no way to sync at all: it keeps no such promise for anyone, so
// nothing is owed and nothing was lost (a lost write shows as EIO). Every
// other failure is one.
bool synced(int fd) {
  int result = 0;
  do {
    result = ::fsync(fd);
  } while (result != 0 && errno == EINTR);
  return result == 0 || errno == EINVAL;
}

// A directory held without read access (O_PATH) cannot be synced itself:
// it is synced through a descriptor of its own, where this user may have
// one.
bool directorySynced(int fd) {
  if (synced(fd)) {
    return true;
  }
  if (errno != EBADF) {
    return false;
  }
  int own = openDirectoryFd(fd, ".", O_RDONLY);
  if (own < 0) {
    return false;
  }
  bool done = synced(own);
  ::close(own);
  return done;
}

class LinuxFile : public File {
 public:
  LinuxFile(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  /// The status taken at the open stands for identity() while nobody may
  /// write the file (this open reads and denies writing).
  void keepStatus(const struct stat& status) {
    status_ = status;
    statusKept_ = true;
  }
  /// This open created the file: its name is durable only once `directory`
  /// (a descriptor of the directory that holds it, owned from now on) is
  /// synced too, which makeDurable does.
  void syncDirectoryWhenDurable(int directory) { directory_ = directory; }
  ~LinuxFile() override {
    if (fd_ >= 0) {
      ::close(fd_);
    }
    dropDirectory();
  }
  LinuxFile(const LinuxFile&) = delete;
  LinuxFile& operator=(const LinuxFile&) = delete;

  std::size_t read(char* buffer, std::size_t size) override {
    for (;;) {
      ssize_t count = ::read(openFd("reading"), buffer, size);
      if (count >= 0) {
        return static_cast<std::size_t>(count);
      }
      if (errno != EINTR) {
        raiseHostError(errno, "reading", name_);
      }
    }
  }

  std::size_t readAt(std::uint64_t offset, char* buffer,
                     std::size_t size) override {
    for (;;) {
      ssize_t count =
          ::pread(openFd("reading"), buffer, size, static_cast<off_t>(offset));
      if (count >= 0) {
        return static_cast<std::size_t>(count);
      }
      if (errno != EINTR) {
        raiseHostError(errno, "reading", name_);
      }
    }
  }

  void seek(std::uint64_t offset) override {
    if (::lseek(openFd("seeking"), static_cast<off_t>(offset), SEEK_SET) ==
        -1) {
      raiseHostError(errno, "seeking", name_);
    }
  }

  void write(const char* data, std::size_t size) override {
    int fd = openFd("writing");
    std::size_t written = 0;
    while (written < size) {
      ssize_t count = ::write(fd, data + written, size - written);
      if (count > 0) {
        written += static_cast<std::size_t>(count);
        continue;
      }
      if (count < 0 && errno == EINTR) {
        continue;
      }
      // A write that takes nothing and reports nothing is a full disk too.
      int failure =
          count < 0 ? failureNumberForErrno(errno) : failures::kDiskFull;
      cutBack(fd, written);
      raiseFailure(failure, "writing", name_);
    }
    startWriteBack(fd, size);
  }

  FileIdentity identity() override {
    struct stat status = status_;
    if (!statusKept_ && ::fstat(openFd("examining"), &status) != 0) {
      raiseHostError(errno, "examining", name_);
    }
    FileIdentity identity;
    identity.size = static_cast<std::uint64_t>(status.st_size);
    identity.modifiedNanoseconds =
        static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 +
        status.st_mtim.tv_nsec;
    identity.device = static_cast<std::uint64_t>(status.st_dev);
    identity.inode = static_cast<std::uint64_t>(status.st_ino);
    return identity;
  }

  void makeDurable() override {
    if (!synced(openFd("syncing"))) {
      raiseFailure(failures::kDeviceIoError, "syncing", name_);
    }
    if (directory_ >= 0) {
      if (!directorySynced(directory_)) {
        raiseFailure(failures::kDeviceIoError, "syncing the directory of",
                     name_);
      }
      dropDirectory();
    }
  }

  void close() override {
    if (fd_ < 0) {
      return;
    }
    int fd = fd_;
    fd_ = -1;
    dropDirectory();
    // On EINTR the descriptor is gone all the same; retrying could close
    // someone else's.
    if (::close(fd) != 0 && errno != EINTR) {
      raiseHostError(errno, "closing", name_);
    }
  }

  const std::string& name() const override { return name_; }
  int descriptor() const { return fd_; }

 private:
  void dropDirectory() {
    if (directory_ >= 0) {
      ::close(directory_);
      directory_ = -1;
    }
  }

  int openFd(const char* doing) const {
    if (fd_ < 0) {
      raiseFailure(failures::kBadFileNameOrNumber, doing, name_);
    }
    return fd_;
  }

  // Writes append, and each leaves the position at the end of what it
  // wrote; so the bytes of a failed call are the `written` bytes before the
  // position, whatever the file held when the call began.
  static void cutBack(int fd, std::size_t written) {
    if (written == 0) {
      return;
    }
    off_t end = ::lseek(fd, 0, SEEK_CUR);
    if (end < static_cast<off_t>(written)) {
      return;
    }
    // When this fails too, the write's own failure is still the one raised.
    int ignored = ::ftruncate(fd, end - static_cast<off_t>(written));
    (void)ignored;
  }

  // The fsync at the close waits for every byte not yet on the disk: the
  // disk is set to work on each MiB written as soon as it is there, so the
  // close waits for the last one only. A host without the call (or a file
  // system that refuses it) simply waits longer at the close.
  void startWriteBack(int fd, std::size_t size) {
    unsynced_ += size;
    if (unsynced_ < kWriteBackStep) {
      return;
    }
    off_t end = ::lseek(fd, 0, SEEK_CUR);
    if (end >= static_cast<off_t>(unsynced_)) {
      ::sync_file_range(fd, end - static_cast<off_t>(unsynced_),
                        static_cast<off_t>(unsynced_), SYNC_FILE_RANGE_WRITE);
    }
    unsynced_ = 0;
  }

  static constexpr std::size_t kWriteBackStep = std::size_t{1024} * 1024;
  std::size_t unsynced_ = 0;
  int fd_;
  int directory_ = -1;
  std::string name_;
  struct stat status_ {};
  bool statusKept_ = false;
};

}  // namespace

namespace {

// Opens without waiting for a partner process (O_NONBLOCK: a FIFO opens at
// once); -1 and errno when the host refuses.
int openWithoutWaiting(int directory, const std::string& name, int flags) {
  int fd = -1;
  do {
    fd = ::openat(directory, name.c_str(),
                  flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Opens the entry `name` as `traits` say; sets *created when this open made
// the file. A name that turns up between the look and the create (or a
// dangling link, which a read finds missing and O_EXCL finds there) is
// looked at once more, then refused.
int openEntry(int directory, const std::string& name, const ModeTraits& traits,
              bool* created) {
  constexpr int kNew = O_CREAT | O_EXCL;
  if (traits.creation == Creation::kAlways) {
    int fd = openWithoutWaiting(directory, name, traits.flags | kNew);
    *created = fd >= 0;
    return fd;
  }
  for (int attempt = 0; attempt < 2; ++attempt) {
    int fd = openWithoutWaiting(directory, name, traits.flags);
    if (fd >= 0 || errno != ENOENT || traits.creation == Creation::kNever) {
      return fd;
    }
    fd = openWithoutWaiting(directory, name, traits.flags | kNew);
    if (fd >= 0 || errno != EEXIST) {
      *created = fd >= 0;
      return fd;
    }
  }
  errno = EEXIST;
  return -1;
}

// A socket refuses every open (ENXIO); it is no file, so it is refused as
// a directory is, not as a drive that is not ready. A link met by a write
// (ELOOP under O_NOFOLLOW) is said to be one.
[[noreturn]] void raiseOpenError(int error, int directory,
                                 const std::string& name, bool writes,
                                 const char* doing,
                                 const std::string& dosName) {
  struct stat status {};
  if (error == ENXIO && ::fstatat(directory, name.c_str(), &status, 0) == 0 &&
      !S_ISREG(status.st_mode)) {
    raiseFailure(failures::kPathFileAccessError, doing, dosName);
  }
  if (error == ELOOP && writes) {
    raiseFailure(failures::kPathFileAccessError, doing,
                 dosName + ": a link, which no write follows");
  }
  raiseHostError(error, doing, dosName);
}

// An open descriptor, owned from now on; closed again when even that
// cannot be had (no memory).
std::unique_ptr<LinuxFile> adopted(int fd, const std::string& dosName) {
  try {
    return std::make_unique<LinuxFile>(fd, dosName);
  } catch (const std::bad_alloc&) {
    ::close(fd);
    throw;
  }
}

// Takes an open file as a file: anything but a regular file is refused, and
// then reads and writes may block again as they do on files. The type is
// checked on the descriptor, so a FIFO put in place after the name was
// resolved is refused too.
// A read of a regular file never waits for a partner, O_NONBLOCK or not, so
// only a writing open (once per run, not once per lookup) clears it.
void checkRegular(const LinuxFile& file, bool writes, const char* doing,
                  const std::string& dosName, struct stat& status) {
  int fd = file.descriptor();
  if (::fstat(fd, &status) != 0) {
    raiseHostError(errno, doing, dosName);
  }
  // DOS refuses a directory here, and a FIFO, socket or device is treated
  // as one.
  if (!S_ISREG(status.st_mode)) {
    raiseFailure(failures::kPathFileAccessError, doing, dosName);
  }
  if (writes) {
    int fileFlags = ::fcntl(fd, F_GETFL);
    if (fileFlags == -1 || ::fcntl(fd, F_SETFL, fileFlags & ~O_NONBLOCK) != 0) {
      raiseHostError(errno, doing, dosName);
    }
  }
}

// Whether the entry `name` of `directory` itself (a link not followed) is
// the file `fd` is open on; *named gets the entry's status.
bool isOpenFileAt(int directory, const std::string& name, int fd,
                  struct stat* named) {
  struct stat own {};
  return ::fstat(fd, &own) == 0 &&
         ::fstatat(directory, name.c_str(), named, AT_SYMLINK_NOFOLLOW) == 0 &&
         named->st_dev == own.st_dev && named->st_ino == own.st_ino;
}

// A file an open made goes again when that open fails after all (no
// descriptor left for its directory, no memory, a lock refused): no end of
// the run would know of it. It goes only while its name is still that file.
class CreatedEntry {
 public:
  /// `fd`: the descriptor of the file just created at `name` in
  /// `directory`; -1 when the open created nothing.
  CreatedEntry(int directory, const std::string& name, int fd)
      : directory_(directory), name_(name) {
    struct stat status {};
    if (fd >= 0 && ::fstat(fd, &status) == 0) {
      device_ = status.st_dev;
      inode_ = status.st_ino;
      armed_ = true;
    }
  }
  ~CreatedEntry() {
    struct stat named {};
    if (armed_ &&
        ::fstatat(directory_, name_.c_str(), &named, AT_SYMLINK_NOFOLLOW) ==
            0 &&
        named.st_dev == device_ && named.st_ino == inode_) {
      ::unlinkat(directory_, name_.c_str(), 0);
    }
  }
  CreatedEntry(const CreatedEntry&) = delete;
  CreatedEntry& operator=(const CreatedEntry&) = delete;
  /// The open succeeded: the file stays.
  void keep() { armed_ = false; }

 private:
  int directory_;
  const std::string& name_;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  bool armed_ = false;
};

// An open descriptor taken as the file of an open with `traits` and
// `deny`: a regular file of one name when it is written, with the open's
// sharing locks. A refusal closes the file, and the close ends every lock
// this open claimed.
std::unique_ptr<LinuxFile> takeOpened(int opened, const ModeTraits& traits,
                                      Deny deny, const std::string& dosName) {
  std::unique_ptr<LinuxFile> file = adopted(opened, dosName);
  struct stat status {};
  checkRegular(*file, traits.writes, traits.doing, dosName, status);
  // A hard link is as much another name's file as a symbolic one: a user
  // who may write this directory could link a file of someone else's here.
  if (traits.writes && status.st_nlink > 1) {
    raiseFailure(failures::kPathFileAccessError, traits.doing,
                 dosName + kHardLinkWhy);
  }
  if (!traits.writes && deny != Deny::kNone) {
    file->keepStatus(status);
  }
  if (int failure = takeSharing(file->descriptor(), traits, deny);
      failure != 0) {
    raiseFailure(failure, traits.doing, dosName);
  }
  return file;
}

// What the create of the missing `name` would meet, judged without making
// it: a name there all the same (a dangling link, which an open without
// O_CREAT finds missing, and O_EXCL refuses), or a directory this user may
// not write in.
void judgeCreate(int directory, const std::string& name,
                 const ModeTraits& traits, const std::string& dosName) {
  struct stat own {};
  int error = 0;
  if (::fstatat(directory, name.c_str(), &own, AT_SYMLINK_NOFOLLOW) == 0) {
    error = EEXIST;
  } else if (::faccessat(directory, ".", W_OK | X_OK, AT_EACCESS) != 0) {
    error = errno;
  }
  if (error != 0) {
    raiseOpenError(error, directory, name, traits.writes, traits.doing,
                   dosName);
  }
}

// The open that a delete or a replace holds on the file it takes away: it
// denies all to others, so an open under the protocol refuses the delete
// (70) and none can slip in between. Null when `name` is no file this user
// may read (`opened` < 0 with errno EACCES): it cannot be checked, but its
// directory may still let it go.
std::unique_ptr<LinuxFile> holdAll(int opened, const char* doing,
                                   const std::string& dosName) {
  struct stat status {};
  std::unique_ptr<LinuxFile> file = adopted(opened, dosName);
  checkRegular(*file, false, doing, dosName, status);
  ModeTraits traits{O_RDONLY, false, true, Creation::kNever, doing};
  if (int failure = takeSharing(file->descriptor(), traits, Deny::kReadWrite);
      failure != 0) {
    raiseFailure(failure, doing, dosName);
  }
  return file;
}

// The Linux file `file` is, open; 52 for one that is not (closed, or of
// another host).
const LinuxFile& ownFile(const File& file, const char* doing,
                         const std::string& dosName) {
  const auto* own = dynamic_cast<const LinuxFile*>(&file);
  if (own == nullptr || own->descriptor() < 0) {
    raiseFailure(failures::kBadFileNameOrNumber, doing, dosName);
  }
  return *own;
}

// The new file is to its readers what the old one was: its permission bits,
// and its group and owner where this process may give them (a user may give
// a file to a group of its own, only root to another owner; EPERM is that
// refusal, and the new file then stays this user's).
void takePermissionsOf(int fd, const struct stat& old, const char* doing,
                       const std::string& dosName) {
  if (::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0 && errno != EPERM) {
    raiseHostError(errno, doing, dosName);
  }
  if (::fchown(fd, old.st_uid, static_cast<gid_t>(-1)) != 0 && errno != EPERM) {
    raiseHostError(errno, doing, dosName);
  }
  // The permission bits alone: no set-id or sticky bit on a list.
  if (::fchmod(fd, old.st_mode & 0777) != 0) {
    raiseHostError(errno, doing, dosName);
  }
}

// A claim is a descriptor of the directory of its own, with its flock; the
// close ends the flock.
class LinuxDirectoryClaim : public DirectoryClaim {
 public:
  explicit LinuxDirectoryClaim(int fd) : fd_(fd) {}
  ~LinuxDirectoryClaim() override { ::close(fd_); }
  LinuxDirectoryClaim(const LinuxDirectoryClaim&) = delete;
  LinuxDirectoryClaim& operator=(const LinuxDirectoryClaim&) = delete;

 private:
  int fd_;
};

// A directory held as a descriptor; every name is taken relative to it.
class LinuxDirectory : public HostDirectory {
 public:
  explicit LinuxDirectory(int fd) : fd_(fd) {}
  ~LinuxDirectory() override {
    if (listing_ != nullptr) {
      ::closedir(listing_);
    }
    ::close(fd_);
  }
  LinuxDirectory(const LinuxDirectory&) = delete;
  LinuxDirectory& operator=(const LinuxDirectory&) = delete;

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
                        const std::string& dosName) override;
  void rename(File& held, const std::string& from, const std::string& to,
              const std::string& dosFrom, const std::string& dosTo) override;
  void removeHeld(File& held, const std::string& name,
                  const std::string& dosName) override;
  void makeDurable(const std::string& dosName) override;
  std::unique_ptr<DirectoryClaim> claim(const std::string& dosName) override;
  std::optional<DirectoryStamp> stamp() override;

 private:
  /// Judges the entry `name` as a delete does, by its own kind, and holds
  /// a file there as the delete holds it; null where nothing is to be held
  /// (a link, or a file this user may not read).
  std::unique_ptr<LinuxFile> holdRemoved(const std::string& name,
                                         const std::string& dosName) const;
  /// The old file a replace takes away.
  struct Replaced {
    bool isFile = false;    // a regular file is there, not a link or nothing
    struct stat status {};  // its own status, when it is
    // The open held on it, denying all to others, as a delete holds one;
    // null where there is nothing this user may hold.
    std::unique_ptr<LinuxFile> held;
  };
  /// Judges the old entry `name` as a replace takes it, and holds it.
  Replaced holdReplaced(const std::string& name, const char* doing,
                        const std::string& dosName) const;
  /// Raises 75 unless the entry `name` itself is the file `fd` is open on,
  /// of no other name.
  void requireCreatedFile(const std::string& name, int fd, const char* doing,
                          const std::string& dosName) const;

  int fd_;
  // The listing stays open: the nodelist directory is listed before every
  // lookup, and reading it again costs a rewind and a read.
  DIR* listing_ = nullptr;
};

// The directory `path` relative to `base`, links followed. One this user
// may pass through but not read is held all the same (O_PATH), so that the
// names in it can still be reached. Null when there is none.
std::unique_ptr<HostDirectory> directoryAt(int base, const std::string& path,
                                           const std::string& dosName) {
  int fd = openDirectoryFd(base, path.c_str(), O_RDONLY);
#ifdef O_PATH
  if (fd < 0 && errno == EACCES) {
    fd = openDirectoryFd(base, path.c_str(), O_PATH);
  }
#endif
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR || errno == ELOOP) {
      return nullptr;
    }
    raiseHostError(errno, "opening the directory", dosName);
  }
  return std::make_unique<LinuxDirectory>(fd);
}

// What `path` relative to `base` is, a link followed.
HostKind kindAt(int base, const char* path) {
  struct stat status {};
  if (::fstatat(base, path, &status, 0) == 0) {
    return kindOfMode(status.st_mode);
  }
  if (::fstatat(base, path, &status, AT_SYMLINK_NOFOLLOW) == 0) {
    return HostKind::kOther;
  }
  return HostKind::kMissing;
}

HostKind LinuxDirectory::kind(const std::string& name) {
  return kindAt(fd_, name.c_str());
}

// The entry of a listing, a link followed for its kind. Some file systems
// give no type at all: the entry itself says then whether it is a link.
HostEntry entryOf(int directory, const dirent& entry) {
  HostEntry listed{entry.d_name, HostKind::kOther, entry.d_type == DT_LNK};
  struct stat status {};
  switch (entry.d_type) {
    case DT_REG:
      listed.kind = HostKind::kFile;
      break;
    case DT_DIR:
      listed.kind = HostKind::kDirectory;
      break;
    case DT_UNKNOWN:
      if (::fstatat(directory, entry.d_name, &status, AT_SYMLINK_NOFOLLOW) !=
          0) {
        break;
      }
      listed.isLink = S_ISLNK(status.st_mode);
      if (!listed.isLink) {
        listed.kind = kindOfMode(status.st_mode);
        break;
      }
      [[fallthrough]];
    case DT_LNK:
      if (::fstatat(directory, entry.d_name, &status, 0) == 0) {
        listed.kind = kindOfMode(status.st_mode);
      }
      break;
    default:
      break;
  }
  return listed;
}

std::vector<HostEntry> LinuxDirectory::list() {
  const char* doing = "listing";
  if (listing_ == nullptr) {
    // A descriptor of its own, whose position the listing may move.
    int fd = openDirectoryFd(fd_, ".", O_RDONLY);
    if (fd < 0) {
      raiseHostError(errno, doing, ".");
    }
    listing_ = ::fdopendir(fd);
    if (listing_ == nullptr) {
      int error = errno;
      ::close(fd);
      raiseHostError(error, doing, ".");
    }
  } else {
    ::rewinddir(listing_);
  }
  std::vector<HostEntry> entries;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(listing_);
    if (entry == nullptr) {
      if (errno != 0) {
        int error = errno;
        ::closedir(listing_);
        listing_ = nullptr;
        raiseHostError(error, doing, ".");
      }
      break;
    }
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") {
      continue;
    }
    entries.push_back(entryOf(fd_, *entry));
  }
  std::sort(
      entries.begin(), entries.end(),
      [](const HostEntry& a, const HostEntry& b) { return a.name < b.name; });
  return entries;
}

std::unique_ptr<HostDirectory> LinuxDirectory::openDirectory(
    const std::string& name, const std::string& dosName) {
  return directoryAt(fd_, name, dosName);
}

std::unique_ptr<File> LinuxDirectory::open(const std::string& name,
                                           OpenMode mode, Deny deny,
                                           const std::string& dosName) {
  ModeTraits traits = traitsOf(mode);
  bool created = false;
  int opened = openEntry(fd_, name, traits, &created);
  if (opened < 0) {
    raiseOpenError(errno, fd_, name, traits.writes, traits.doing, dosName);
  }
  CreatedEntry made(fd_, name, created ? opened : -1);
  std::unique_ptr<LinuxFile> file = takeOpened(opened, traits, deny, dosName);
  int fd = file->descriptor();
  // Emptied only now: an open that is refused must not destroy a file
  // another open holds.
  if (mode == OpenMode::kCreate && ::ftruncate(fd, 0) != 0) {
    raiseHostError(errno, traits.doing, dosName);
  }
  if (created && traits.writes) {
    int directory = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (directory < 0) {
      raiseHostError(errno, traits.doing, dosName);
    }
    file->syncDirectoryWhenDurable(directory);
  }
  made.keep();
  return file;
}

std::unique_ptr<File> LinuxDirectory::openWithoutChanging(
    const std::string& name, OpenMode mode, Deny deny,
    const std::string& dosName) {
  ModeTraits traits = traitsOf(mode);
  // Only what is there is opened, never with O_CREAT; an exclusive create
  // is refused by any entry of the name.
  int opened = -1;
  int error = ENOENT;
  if (traits.creation == Creation::kAlways) {
    struct stat own {};
    if (::fstatat(fd_, name.c_str(), &own, AT_SYMLINK_NOFOLLOW) == 0) {
      error = EEXIST;
    } else if (errno != ENOENT) {
      error = errno;
    }
  } else {
    opened = openWithoutWaiting(fd_, name, traits.flags);
    error = errno;
  }
  if (opened < 0) {
    if (error != ENOENT || traits.creation == Creation::kNever) {
      raiseOpenError(error, fd_, name, traits.writes, traits.doing, dosName);
    }
    judgeCreate(fd_, name, traits, dosName);
    return nullptr;
  }
  return takeOpened(opened, traits, deny, dosName);
}

std::unique_ptr<LinuxFile> LinuxDirectory::holdRemoved(
    const std::string& name, const std::string& dosName) const {
  const char* doing = "deleting";
  // The entry's own kind counts: a link is removed itself, never what it
  // points at.
  struct stat own {};
  if (::fstatat(fd_, name.c_str(), &own, AT_SYMLINK_NOFOLLOW) != 0) {
    raiseHostError(errno, doing, dosName);
  }
  std::unique_ptr<LinuxFile> held;
  if (S_ISDIR(own.st_mode)) {
    raiseFailure(failures::kPathFileAccessError, doing,
                 dosName + ": a directory, not a file");
  } else if (S_ISREG(own.st_mode)) {
    // DOS with file sharing refuses to delete a file that is open.
    int opened = openWithoutWaiting(fd_, name, O_RDONLY | O_NOFOLLOW);
    if (opened >= 0) {
      held = holdAll(opened, doing, dosName);
    } else if (errno != EACCES && errno != ELOOP) {
      // ELOOP: a link took the file's place meanwhile; it goes itself.
      raiseOpenError(errno, fd_, name, false, doing, dosName);
    }
  } else if (!S_ISLNK(own.st_mode)) {
    raiseFailure(failures::kPathFileAccessError, doing,
                 dosName + ": not a regular file");
  }
  return held;
}

void LinuxDirectory::remove(const std::string& name,
                            const std::string& dosName) {
  std::unique_ptr<LinuxFile> held = holdRemoved(name, dosName);
  if (::unlinkat(fd_, name.c_str(), 0) != 0) {
    raiseHostError(errno, "deleting", dosName);
  }
  if (held) {
    held->close();
  }
}

void LinuxDirectory::checkRemovable(const std::string& name,
                                    const std::string& dosName) {
  std::unique_ptr<LinuxFile> held = holdRemoved(name, dosName);
  // The unlink itself needs a directory this user may write in.
  if (::faccessat(fd_, ".", W_OK | X_OK, AT_EACCESS) != 0) {
    raiseHostError(errno, "deleting", dosName);
  }
  if (held) {
    held->close();
  }
}

LinuxDirectory::Replaced LinuxDirectory::holdReplaced(
    const std::string& name, const char* doing,
    const std::string& dosName) const {
  // Judged by its own kind, as a delete judges it: a link is replaced
  // itself, whatever it points at, and nothing there is nothing to hold.
  Replaced old;
  struct stat& own = old.status;
  if (::fstatat(fd_, name.c_str(), &own, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) {
      return old;
    }
    raiseHostError(errno, doing, dosName);
  }
  if (S_ISLNK(own.st_mode)) {
    return old;
  }
  if (S_ISDIR(own.st_mode)) {
    raiseFailure(failures::kPathFileAccessError, doing,
                 dosName + ": a directory, not a file");
  }
  if (!S_ISREG(own.st_mode)) {
    raiseFailure(failures::kPathFileAccessError, doing,
                 dosName + ": not a regular file");
  }
  // DOS refuses to delete a read-only file, whoever asks; here a file its
  // owner may not write is one.
  if ((own.st_mode & S_IWUSR) == 0) {
    raiseFailure(failures::kPathFileAccessError, "replacing",
                 dosName + kReadOnlyWhy);
  }
  old.isFile = true;
  int opened = openWithoutWaiting(fd_, name, O_RDONLY | O_NOFOLLOW);
  if (opened >= 0) {
    old.held = holdAll(opened, doing, dosName);
    return old;
  }
  // ELOOP: a link took the file's place meanwhile; it is replaced itself.
  // ENOENT: gone meanwhile. EACCES: no file this user may check.
  if (errno != ENOENT && errno != ELOOP && errno != EACCES) {
    raiseOpenError(errno, fd_, name, false, doing, dosName);
  }
  old.isFile = errno == EACCES;
  return old;
}

void LinuxDirectory::requireCreatedFile(const std::string& name, int fd,
                                        const char* doing,
                                        const std::string& dosName) const {
  struct stat own {};
  if (::fstat(fd, &own) != 0) {
    raiseHostError(errno, doing, dosName);
  }
  struct stat named {};
  if (::fstatat(fd_, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 &&
      errno != ENOENT) {
    raiseHostError(errno, doing, dosName);
  }
  if (named.st_dev != own.st_dev || named.st_ino != own.st_ino) {
    raiseFailure(failures::kPathFileAccessError, doing,
                 dosName + kNotTheCreatedFileWhy);
  }
  if (named.st_nlink != 1) {
    raiseFailure(failures::kPathFileAccessError, doing,
                 dosName + kCreatedFileLinkedWhy);
  }
}

void LinuxDirectory::checkReplaceable(const std::string& name,
                                      const std::string& dosName) {
  if (Replaced old = holdReplaced(name, "opening for reading", dosName);
      old.held) {
    old.held->close();
  }
}

void LinuxDirectory::rename(File& held, const std::string& from,
                            const std::string& to, const std::string& dosFrom,
                            const std::string& dosTo) {
  const char* doing = "replacing";
  int fd = ownFile(held, doing, dosFrom).descriptor();
  // The old file is held, denying all to others, while the new one takes
  // its name.
  Replaced old = holdReplaced(to, doing, dosTo);
  if (old.isFile) {
    takePermissionsOf(fd, old.status, doing, dosFrom);
  }
  // Last before the rename: what goes to the old name is the file this
  // process wrote, not what a user who may write the directory put at its
  // name meanwhile (a planted file, a link of either kind).
  requireCreatedFile(from, fd, doing, dosFrom);
  if (::renameat(fd_, from.c_str(), fd_, to.c_str()) != 0) {
    raiseHostError(errno, doing, dosTo);
  }
  // The hold ends with `old`, without a failure: the rename took place.
}

void LinuxDirectory::removeHeld(File& held, const std::string& name,
                                const std::string& dosName) {
  const char* doing = "deleting";
  int fd = ownFile(held, doing, dosName).descriptor();
  // No claim is needed: the held open denies all to others, so none under
  // the protocol holds the file or can slip in before the unlink.
  struct stat named {};
  int error = 0;
  if (isOpenFileAt(fd_, name, fd, &named) &&
      ::unlinkat(fd_, name.c_str(), 0) != 0) {
    error = errno;
  }
  held.close();
  if (error != 0) {
    raiseHostError(error, doing, dosName);
  }
}

void LinuxDirectory::makeDurable(const std::string& dosName) {
  if (!directorySynced(fd_)) {
    raiseFailure(failures::kDeviceIoError, "syncing the directory of", dosName);
  }
}

std::int64_t nanosecondsOf(const timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

std::optional<DirectoryStamp> LinuxDirectory::stamp() {
  struct stat status {};
  timespec now{};
  if (::fstat(fd_, &status) != 0 ||
      ::clock_gettime(CLOCK_REALTIME, &now) != 0) {
    return std::nullopt;
  }
  // Every change of an entry sets both times; one that is sure to move
  // on is enough.
  std::int64_t modified = nanosecondsOf(status.st_mtim);
  std::int64_t changed = nanosecondsOf(status.st_ctim);
  if (!isSettledChangeTime(modified, nanosecondsOf(now)) &&
      !isSettledChangeTime(changed, nanosecondsOf(now))) {
    return std::nullopt;
  }
  return DirectoryStamp{static_cast<std::uint64_t>(status.st_dev),
                        static_cast<std::uint64_t>(status.st_ino), modified,
                        changed};
}

std::unique_ptr<DirectoryClaim> LinuxDirectory::claim(
    const std::string& dosName) {
  const char* doing = "claiming the directory";
  // A description of its own: the flock is the claim's, and ends with it
  // whatever becomes of the held directory.
  int fd = openDirectoryFd(fd_, ".", O_RDONLY);
  if (fd < 0) {
    raiseHostError(errno, doing, dosName);
  }
  auto claim = std::make_unique<LinuxDirectoryClaim>(fd);
  int result = 0;
  do {
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result == 0) {
    return claim;
  }
  if (errno == EWOULDBLOCK) {
    raiseFailure(failures::kPermissionDenied, doing, dosName);
  }
  // A file system without flock (or one that emulates it with locks a
  // read-only descriptor cannot take): the claim is skipped.
  if (errno == ENOLCK || errno == EOPNOTSUPP || errno == EINVAL ||
      errno == EBADF) {
    return nullptr;
  }
  raiseHostError(errno, doing, dosName);
}

}  // namespace

std::unique_ptr<HostDirectory> LinuxHostFileSystem::openDirectory(
    const std::string& hostPath, const std::string& dosName) {
  return directoryAt(AT_FDCWD, hostPath, dosName);
}

HostKind LinuxHostFileSystem::kind(const std::string& hostPath) {
  return kindAt(AT_FDCWD, hostPath.c_str());
}

}  // namespace tarnvek
