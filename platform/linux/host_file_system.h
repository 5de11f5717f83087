// platform/linux/host_file_system.h: the host layer on Linux. Directories
// held as descriptors and every name taken relative to one, host errors
// translated to failure numbers, and the DOS sharing modes kept among
// processes with open-file-description locks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/host_file_system.h"

namespace tarnvek {

/// The offset of the four sharing bytes, far past any data (B = 2^62).
constexpr std::int64_t kSharingLockBase = std::int64_t{1} << 62;

/// The sharing bytes, as offsets from kSharingLockBase. A shared lock on
/// one means that some open reads, writes, denies reading, denies writing.
enum SharingByte : int {
  kReadsByte = 0,
  kWritesByte = 1,
  kDeniesReadByte = 2,
  kDeniesWriteByte = 3,
};

/// Host directories through POSIX calls: a drive's directory opened by its
/// path, everything below it through descriptors (openat and friends).
class LinuxHostFileSystem : public HostFileSystem {
 public:
  /// open(2) of the directory with O_DIRECTORY, links followed; null for a
  /// missing path or one that is no directory.
  std::unique_ptr<HostDirectory> openDirectory(
      const std::string& hostPath, const std::string& dosName) override;
  /// stat(2), and lstat(2) for a name that leads nowhere.
  HostKind kind(const std::string& hostPath) override;
};

}  // namespace tarnvek
