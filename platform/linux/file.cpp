// platform/linux/file.cpp: reads, writes and syncs of an open file through
// its descriptor.
#include "platform/linux/file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/linux/descriptor_calls.h"
#include "platform/linux/errors.h"
#include "run/failure.h"

namespace tarnvek {

LinuxFile::~LinuxFile() {
  if (fd_ >= 0) {
    ::close(fd_);
  }
  dropDirectory();
}

std::size_t LinuxFile::read(char* buffer, std::size_t size) {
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

std::size_t LinuxFile::readAt(std::uint64_t offset, char* buffer,
                              std::size_t size) {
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

void LinuxFile::seek(std::uint64_t offset) {
  if (::lseek(openFd("seeking"), static_cast<off_t>(offset), SEEK_SET) == -1) {
    raiseHostError(errno, "seeking", name_);
  }
}

void LinuxFile::write(const char* data, std::size_t size) {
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

FileIdentity LinuxFile::identity() {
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

void LinuxFile::makeDurable() {
  if (!synced(openFd("syncing"))) {
    raiseFailure(failures::kDeviceIoError, "syncing", name_);
  }
  if (directory_ >= 0) {
    if (!directorySynced(directory_)) {
      raiseFailure(failures::kDeviceIoError, "syncing the directory of", name_);
    }
    dropDirectory();
  }
}

void LinuxFile::close() {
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

void LinuxFile::dropDirectory() {
  if (directory_ >= 0) {
    ::close(directory_);
    directory_ = -1;
  }
}

int LinuxFile::openFd(const char* doing) const {
  if (fd_ < 0) {
    raiseFailure(failures::kBadFileNameOrNumber, doing, name_);
  }
  return fd_;
}

// Writes append, and each leaves the position at the end of what it
// wrote; so the bytes of a failed call are the `written` bytes before the
// position, whatever the file held when the call began.
void LinuxFile::cutBack(int fd, std::size_t written) {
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
void LinuxFile::startWriteBack(int fd, std::size_t size) {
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

}  // namespace tarnvek
