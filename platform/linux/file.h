// platform/linux/file.h: an open file of the Linux host, a descriptor owned
// by the File the program reads and writes through.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "platform/file.h"

namespace tarnvek {

class LinuxFile : public File {
 public:
  /// Owns the open descriptor `fd`; `name` names the file in failures.
  LinuxFile(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  ~LinuxFile() override;
  LinuxFile(const LinuxFile&) = delete;
  LinuxFile& operator=(const LinuxFile&) = delete;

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

  std::size_t read(char* buffer, std::size_t size) override;
  std::size_t readAt(std::uint64_t offset, char* buffer,
                     std::size_t size) override;
  void seek(std::uint64_t offset) override;
  void write(const char* data, std::size_t size) override;
  FileIdentity identity() override;
  void makeDurable() override;
  void close() override;
  const std::string& name() const override { return name_; }
  /// The descriptor; -1 once closed.
  int descriptor() const { return fd_; }

 private:
  void dropDirectory();
  /// The descriptor; raises 52 once it is closed.
  int openFd(const char* doing) const;
  /// Takes the `written` bytes of a failed write off the file again.
  static void cutBack(int fd, std::size_t written);
  /// Sets the disk to work on what was written, a MiB at a time.
  void startWriteBack(int fd, std::size_t size);

  static constexpr std::size_t kWriteBackStep = std::size_t{1024} * 1024;
  std::size_t unsynced_ = 0;
  int fd_;
  int directory_ = -1;
  std::string name_;
  struct stat status_ {};
  bool statusKept_ = false;
};

}  // namespace tarnvek
