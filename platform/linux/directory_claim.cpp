// platform/linux/directory_claim.cpp: a directory claimed for one run at a
// time with flock(2) on a descriptor of its own.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "platform/linux/descriptor_calls.h"
#include "platform/linux/directory.h"
#include "platform/linux/errors.h"
#include "run/failure.h"

namespace tarnvek {

namespace {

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

}  // namespace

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

}  // namespace tarnvek
