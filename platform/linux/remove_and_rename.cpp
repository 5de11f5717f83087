// platform/linux/remove_and_rename.cpp: what takes a file away from a held
// directory: the delete, the replace by a rename, and the delete of the
// file this program created. Each judges the entry by its own kind, holds
// the file it takes as an open that denies all, and goes only while the
// name is still the file it judged.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/linux/descriptor_calls.h"
#include "platform/linux/directory.h"
#include "platform/linux/errors.h"
#include "platform/linux/file_open.h"
#include "run/failure.h"

namespace tarnvek {

namespace {

// Whether the entry `name` of `directory` itself (a link not followed) is
// the file `fd` is open on; *named gets the entry's status.
bool isOpenFileAt(int directory, const std::string& name, int fd,
                  struct stat* named) {
  struct stat own {};
  return ::fstat(fd, &own) == 0 &&
         ::fstatat(directory, name.c_str(), named, AT_SYMLINK_NOFOLLOW) == 0 &&
         named->st_dev == own.st_dev && named->st_ino == own.st_ino;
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

}  // namespace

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
                 dosName + kDirectoryWhy);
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
    raiseFailure(failures::kPathFileAccessError, doing, dosName + kNoFileWhy);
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
                 dosName + kDirectoryWhy);
  }
  if (!S_ISREG(own.st_mode)) {
    raiseFailure(failures::kPathFileAccessError, doing, dosName + kNoFileWhy);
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

}  // namespace tarnvek
