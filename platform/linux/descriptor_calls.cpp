// platform/linux/descriptor_calls.cpp: openat and fsync, made again after a
// signal.
#include "platform/linux/descriptor_calls.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace tarnvek {

int openDirectoryFd(int base, const char* path, int flags) {
  int fd = -1;
  do {
    fd = ::openat(base, path, flags | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

int openWithoutWaiting(int directory, const std::string& name, int flags) {
  int fd = -1;
  do {
    fd = ::openat(directory, name.c_str(),
                  flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// EINVAL comes only from a file system that has no way to sync at all: it
// keeps no such promise for anyone, so nothing is owed and nothing was
// lost (a lost write shows as EIO). Every other failure is one.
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

}  // namespace tarnvek
