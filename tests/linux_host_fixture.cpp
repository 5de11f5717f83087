// tests/linux_host_fixture.cpp: the sharing bytes seen through
// F_OFD_GETLK, the locking child, the socket and the entry's state.
#include "tests/linux_host_fixture.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/linux/sharing_locks.h"
#include "tests/linux_process.h"

namespace tarnvek {

// Lets a test look at a file, or hold it, from outside the code under test. The probe and the
// child each work through an open of their own, since open file description locks conflict only
// between different opens. The child reports over one pipe whether it has its locks and keeps them
// until the other pipe closes, so they last as long as the LockingChild object.
std::string heldSharingBytes(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  std::string held;
  for (int byte = 0; byte < 4; ++byte) {
    struct flock lock {};
    // Asking about a write lock makes shared locks count as conflicts too; the call takes nothing
    // and sets l_type to F_UNLCK when the byte is free.
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = kSharingLockBase + byte;
    lock.l_len = 1;
    if (::fcntl(fd, F_OFD_GETLK, &lock) != 0) {
      held += "?";
    } else if (lock.l_type != F_UNLCK) {
      held += static_cast<char>('0' + byte);
    }
  }
  ::close(fd);
  return held;
}

LockingChild::LockingChild(const std::string& path,
                           const std::vector<int>& bytes) {
  int ready[2];
  if (::pipe(ready) != 0 || ::pipe(release_) != 0) {
    std::abort();
  }
  pid_ = ::fork();
  if (pid_ == 0) {
    ::close(ready[0]);
    ::close(release_[1]);
    char status = 'y';
    int fd = ::open(path.c_str(), O_RDWR);
    if (fd < 0 || !takeSharingLocks(fd, bytes)) {
      status = 'n';
    }
    ssize_t ignored = ::write(ready[1], &status, 1);
    ignored = ::read(release_[0], &status, 1);  // until the parent closes
    (void)ignored;
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(release_[0]);
  char status = 'n';
  // A child that dies before it writes ends the pipe: the read gives 0 and locked stays false.
  locked = ::read(ready[0], &status, 1) == 1 && status == 'y';
  ::close(ready[0]);
}

LockingChild::~LockingChild() {
  ::close(release_[1]);
  ::waitpid(pid_, nullptr, 0);
}

int listeningSocket(const std::string& path) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (fd < 0 || path.size() >= sizeof address.sun_path) {
    return -1;
  }
  // copy writes no terminator; the zeroed address supplies it, as the size check leaves at least
  // one byte over.
  path.copy(address.sun_path, path.size());
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, 1) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

std::string entryState(const std::string& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) {
    return "none";
  }
  // Only a regular file is read, as opening a FIFO could block; a regular file of mode 0644 starts
  // with 33188.
  return std::to_string(status.st_mode) + " " + std::to_string(status.st_size) +
         " " + std::to_string(status.st_mtim.tv_sec) + "." +
         std::to_string(status.st_mtim.tv_nsec) + " " +
         std::to_string(status.st_ctim.tv_sec) + "." +
         std::to_string(status.st_ctim.tv_nsec) + " " +
         (S_ISREG(status.st_mode) ? readFileBytes(path) : "");
}

}  // namespace tarnvek
