// platform/linux/host_file_system.h: the host layer on Linux. Directories
// held as descriptors and every name taken relative to one
// (platform/linux/directory.h), host errors translated to failure numbers,
// and the DOS sharing modes kept among processes with open-file-description
// locks (platform/linux/sharing_locks.h).
#pragma once

#include <memory>
#include <string>

#include "platform/host_file_system.h"

namespace tarnvek {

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
