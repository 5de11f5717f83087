// platform/posix_host_file_system.h: the host layer on POSIX. Plain host
// paths, host errors translated to failure numbers, and the DOS sharing
// modes kept among processes with open-file-description locks.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

/// Host files and directories through POSIX calls.
class PosixHostFileSystem : public HostFileSystem {
 public:
  PosixHostFileSystem();
  ~PosixHostFileSystem() override;
  PosixHostFileSystem(const PosixHostFileSystem&) = delete;
  PosixHostFileSystem& operator=(const PosixHostFileSystem&) = delete;

  /// What `hostPath` is, following symbolic links; kOther for a name that
  /// exists but leads nowhere (a dangling link), kMissing for no name.
  HostKind kind(const std::string& hostPath) override;
  /// The entries of a directory in byte order of their names, links
  /// followed for their kind; nothing for a missing path or one that is no
  /// directory. Raises the mapped failure for other host errors.
  std::optional<std::vector<HostEntry>> list(
      const std::string& hostDirectory) override;
  /// Opens a host file: kRead and kReadOrCreate read, kAppend and kCreate
  /// write at the end (kCreate empties the file once it may). Raises 70 for
  /// a refused sharing mode, 75 for anything but a regular file (opened
  /// without waiting: a FIFO never holds the open), else the mapped failure.
  std::unique_ptr<File> open(const std::string& hostPath, OpenMode mode,
                             Deny deny, const std::string& dosName) override;
  /// Deletes a file while holding a deny-all open of it, so that an open
  /// under the protocol refuses the delete (70); 75 for anything but a
  /// regular file, else the mapped failure.
  void remove(const std::string& hostPath, const std::string& dosName) override;
  /// rename(2) while a deny-all open of the old file is held (70 while
  /// another open holds it), then fsync of the directory (57 on failure).
  void rename(const std::string& hostFrom, const std::string& hostTo,
              const std::string& dosTo) override;
  /// flock(LOCK_EX | LOCK_NB) on a descriptor of the directory, held until
  /// the claim goes; the directory is synced as the claim ends, so the
  /// names created under it are durable too. Null where the file system
  /// cannot lock.
  std::unique_ptr<DirectoryClaim> claimDirectory(
      const std::string& hostDirectory, const std::string& dosName) override;

 private:
  void* kept_ = nullptr;  // the DIR of the directory listed last
  std::string keptPath_;
};

}  // namespace tarnvek
