// platform/linux/directory.h: a directory of the Linux host held as a
// descriptor, every name in it taken relative to that descriptor (openat
// and friends). Its members are defined by concept: the directory itself
// (directory.cpp), the opens of its files (file_open.cpp), their removes
// and renames (remove_and_rename.cpp) and its claim (directory_claim.cpp).
#pragma once

#include <dirent.h>
#include <sys/stat.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host_file_system.h"
#include "platform/linux/file.h"

namespace tarnvek {

// A directory held as a descriptor; every name is taken relative to it.
class LinuxDirectory : public HostDirectory {
 public:
  /// Owns the directory descriptor `fd`.
  explicit LinuxDirectory(int fd) : fd_(fd) {}
  ~LinuxDirectory() override;
  LinuxDirectory(const LinuxDirectory&) = delete;
  LinuxDirectory& operator=(const LinuxDirectory&) = delete;

  HostKind kind(const std::string& name) override;
  std::vector<HostEntry> list() override;
  std::unique_ptr<HostDirectory> openDirectory(
      const std::string& name, const std::string& dosName) override;
  std::unique_ptr<File> open(const std::string& name, OpenMode mode, Deny deny,
                             const std::string& dosName) override;
  std::unique_ptr<File> openWithoutChanging(
      const std::string& name, OpenMode mode, Deny deny,
      const std::string& dosName) override;
  void remove(const std::string& name, const std::string& dosName) override;
  void checkRemovable(const std::string& name,
                      const std::string& dosName) override;
  void checkReplaceable(const std::string& name,
                        const std::string& dosName) override;
  void rename(File& held, const std::string& from, const std::string& to,
              const std::string& dosFrom, const std::string& dosTo) override;
  void removeHeld(File& held, const std::string& name,
                  const std::string& dosName) override;
  void makeDurable(const std::string& dosName) override;
  std::unique_ptr<DirectoryClaim> claim(const std::string& dosName) override;
  std::optional<DirectoryStamp> stamp() override;

 private:
  /// Judges the entry `name` as a delete does, by its own kind, and holds
  /// a file there as the delete holds it; null where nothing is to be held
  /// (a link, or a file this user may not read).
  std::unique_ptr<LinuxFile> holdRemoved(const std::string& name,
                                         const std::string& dosName) const;
  /// The old file a replace takes away.
  struct Replaced {
    bool isFile = false;    // a regular file is there, not a link or nothing
    struct stat status {};  // its own status, when it is
    // The open held on it, denying all to others, as a delete holds one;
    // null where there is nothing this user may hold.
    std::unique_ptr<LinuxFile> held;
  };
  /// Judges the old entry `name` as a replace takes it, and holds it.
  Replaced holdReplaced(const std::string& name, const char* doing,
                        const std::string& dosName) const;
  /// Raises 75 unless the entry `name` itself is the file `fd` is open on,
  /// of no other name.
  void requireCreatedFile(const std::string& name, int fd, const char* doing,
                          const std::string& dosName) const;

  int fd_;
  // The listing stays open: the nodelist directory is listed before every
  // lookup, and reading it again costs a rewind and a read.
  DIR* listing_ = nullptr;
};

/// The directory `path` relative to the descriptor `base` (or AT_FDCWD),
/// links followed; one this user may pass through but not read is held all
/// the same (O_PATH), so that the names in it can still be reached. Null
/// when there is none; raises for other host errors, naming it `dosName`.
std::unique_ptr<HostDirectory> directoryAt(int base, const std::string& path,
                                           const std::string& dosName);

/// What `path` relative to `base` is, a link followed; kOther for a
/// dangling link.
HostKind kindAt(int base, const char* path);

}  // namespace tarnvek
