// platform/windows_host_file_system.h: the host layer on Windows. Host
// paths are "C:/FD/SETUP.FD" in code page 437, Windows errors translated to
// failure numbers, and the DOS sharing modes are the share flags of
// CreateFileW, so they hold against every Windows program.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host_file_system.h"

namespace tarnvek {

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

/// Host files and directories through the Win32 calls.
class WindowsHostFileSystem : public HostFileSystem {
 public:
  /// What `hostPath` is; kOther for a device or a name that cannot be
  /// examined, kMissing for no name.
  HostKind kind(const std::string& hostPath) override;
  /// The entries of a directory in byte order of their code page 437
  /// names; a name that code page 437 cannot hold is left out, as no DOS
  /// name can reach it. Nothing for a missing path or one that is no
  /// directory.
  std::optional<std::vector<HostEntry>> list(
      const std::string& hostDirectory) override;
  /// Opens a host file: kRead and kReadOrCreate read, kAppend and kCreate
  /// write at the end (kCreate empties the file once it is open). The deny
  /// mode is the open's share flags: 70 for a sharing violation, 75 for a
  /// directory or a device, else the mapped failure.
  std::unique_ptr<File> open(const std::string& hostPath, OpenMode mode,
                             Deny deny, const std::string& dosName) override;
  /// Deletes a file; 70 while another open holds it, else the mapped
  /// failure.
  void remove(const std::string& hostPath, const std::string& dosName) override;
  /// MoveFileExW with MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
  /// 70 while another open holds the old file.
  void rename(const std::string& hostFrom, const std::string& hostTo,
              const std::string& dosTo) override;
  /// Claims a directory for this run (WindowsDirectoryClaim).
  std::unique_ptr<DirectoryClaim> claimDirectory(
      const std::string& hostDirectory, const std::string& dosName) override;
};

}  // namespace tarnvek
