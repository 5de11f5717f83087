// platform/linux/file_open.cpp: the opens of files in a held directory:
// each mode's flags and creation, the checks of what was opened (a regular
// file, of one name where it is written), its sharing locks, and the
// removal of a file created by an open that then fails.
#include "platform/linux/file_open.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "platform/linux/descriptor_calls.h"
#include "platform/linux/directory.h"
#include "platform/linux/errors.h"
#include "platform/linux/sharing_locks.h"
#include "run/failure.h"

namespace tarnvek {

namespace {

// When an open may create its file. A file is only ever created with
// O_CREAT | O_EXCL, which never follows a link at the name.
enum class Creation { kNever, kWhenMissing, kAlways };

struct ModeTraits {
  int flags = 0;  // for opening the entry that is there
  bool reads = false;
  bool writes = false;
  Creation creation = Creation::kNever;
  const char* doing = "";  // as failures say it: doingText(mode)
};

// Writing opens are read-write, so that they can take the shared locks, and
// append, so that every write lands at the end. They never follow a link at
// the name (O_NOFOLLOW); reads may.
ModeTraits traitsOf(OpenMode mode) {
  constexpr int kWriting = O_RDWR | O_APPEND | O_NOFOLLOW;
  const char* doing = doingText(mode);
  switch (mode) {
    case OpenMode::kRead:
      return {O_RDONLY, true, false, Creation::kNever, doing};
    case OpenMode::kReadOrCreate:
      return {O_RDONLY, true, false, Creation::kWhenMissing, doing};
    case OpenMode::kAppend:
      return {kWriting, false, true, Creation::kWhenMissing, doing};
    case OpenMode::kCreateNew:
      return {kWriting, false, true, Creation::kAlways, doing};
    case OpenMode::kCreate:
      break;
  }
  return {kWriting, false, true, Creation::kWhenMissing, doing};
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
  if (int failure =
          takeSharing(file->descriptor(), traits.reads, traits.writes, deny);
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

}  // namespace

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
    raiseFailure(failures::kPathFileAccessError, doing, dosName + kLinkWhy);
  }
  raiseHostError(error, doing, dosName);
}

std::unique_ptr<LinuxFile> holdAll(int opened, const char* doing,
                                   const std::string& dosName) {
  struct stat status {};
  std::unique_ptr<LinuxFile> file = adopted(opened, dosName);
  checkRegular(*file, false, doing, dosName, status);
  // As a writing open that denies all: the delete changes the file.
  if (int failure =
          takeSharing(file->descriptor(), false, true, Deny::kReadWrite);
      failure != 0) {
    raiseFailure(failure, doing, dosName);
  }
  return file;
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

}  // namespace tarnvek
