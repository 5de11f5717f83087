// platform/windows/host_file_system.h: the host layer on Windows. Host
// paths are "C:/FD/SETUP.FD" in code page 437, the directories they lie in
// held open (platform/windows/directory.h), Windows errors translated to
// failure numbers, and the DOS sharing modes are the share flags of
// CreateFileW, so they hold against every Windows program.
#pragma once

#include <memory>
#include <string>

#include "platform/host_file_system.h"

namespace tarnvek {

/// Host directories through the Win32 calls. A directory is held by a
/// handle that shares everything but deleting, and so is each directory
/// above it (and a reparse point it was reached through), so that none of
/// them can be renamed, removed or replaced while it is held: the path of a
/// name in it stays that name's.
class WindowsHostFileSystem : public HostFileSystem {
 public:
  /// The directory at `hostPath` ("C:/FD"), each component from the root
  /// down held; null when there is none.
  std::unique_ptr<HostDirectory> openDirectory(
      const std::string& hostPath, const std::string& dosName) override;
  /// What `hostPath` is; kOther for a device or a name that cannot be
  /// examined, kMissing for no name.
  HostKind kind(const std::string& hostPath) override;
};

}  // namespace tarnvek
