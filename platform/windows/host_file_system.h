// platform/windows/host_file_system.h: the host layer on Windows. Host
// paths are "C:/FD/SETUP.FD" in code page 437, the directories they lie in
// held open, Windows errors translated to failure numbers, and the DOS
// sharing modes are the share flags of CreateFileW, so they hold against
// every Windows program.
#pragma once

#include <memory>
#include <string>

#include "platform/host_file_system.h"

namespace tarnvek {

/// Whether Windows takes the entry name `name` as a device in whatever
/// folder it stands: CON, PRN, AUX, NUL, COM1 to COM9 or LPT1 to LPT9, in
/// any case, followed or not by blanks, an extension or a colon. Opening
/// such a name by its path opens the device, never a file there.
bool isWindowsDeviceName(const std::string& name);

/// One run at a time per directory: an open of the directory itself that
/// asks to add files and shares every access but that one. A second claim
/// is a sharing violation (70), while listing the directory and opening,
/// creating and deleting the files in it stay open to every program.
class WindowsDirectoryClaim : public DirectoryClaim {
 public:
  /// Claims `hostDirectory`; 70 while another claim holds it, else the
  /// mapped failure. `dosName` names it in failures.
  WindowsDirectoryClaim(const std::string& hostDirectory,
                        const std::string& dosName);
  ~WindowsDirectoryClaim() override;
  WindowsDirectoryClaim(const WindowsDirectoryClaim&) = delete;
  WindowsDirectoryClaim& operator=(const WindowsDirectoryClaim&) = delete;

 private:
  void* handle_;
};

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
