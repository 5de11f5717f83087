// platform/host_file_system.h: the thin host layer under DosFileSystem.
// Host paths are absolute and use '/'. PosixHostFileSystem talks to the
// operating system; tests use an in-memory one (tests/virtual_platform.h).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/file_system.h"

namespace tarnvek {

// kOther: a FIFO, socket, device or dangling link. Only regular files are
// files: where a file is wanted, kOther is treated as a directory is.
enum class HostKind { kMissing, kFile, kDirectory, kOther };

struct HostEntry {
  std::string name;
  HostKind kind = HostKind::kMissing;
};

class HostFileSystem {
 public:
  virtual ~HostFileSystem() = default;

  virtual HostKind kind(const std::string& hostPath) = 0;
  /// The entries of a directory, without "." and "..", in byte order of
  /// their names; nothing when it does not exist or is no directory.
  /// Raises for other host errors.
  virtual std::optional<std::vector<HostEntry>> list(
      const std::string& hostDirectory) = 0;
  /// Opens a host file with the sharing protocol of the platform contract.
  /// `dosName` names the file in failures.
  virtual std::unique_ptr<File> open(const std::string& hostPath, OpenMode mode,
                                     Deny deny, const std::string& dosName) = 0;
  /// Deletes a file; 70 while another open holds it under the protocol.
  virtual void remove(const std::string& hostPath,
                      const std::string& dosName) = 0;
  /// Renames `hostFrom` over `hostTo` (same directory) in one step; 70
  /// while another open holds the old `hostTo` under the protocol. Syncs
  /// the directory afterwards where the host can.
  virtual void rename(const std::string& hostFrom, const std::string& hostTo,
                      const std::string& dosTo) = 0;
  /// Claims a host directory for this process (flock on POSIX); 70 while
  /// another claim holds it. Null where the host cannot lock directories.
  virtual std::unique_ptr<DirectoryClaim> claimDirectory(
      const std::string& hostDirectory, const std::string& dosName) {
    (void)hostDirectory;
    (void)dosName;
    return nullptr;
  }
};

}  // namespace tarnvek
