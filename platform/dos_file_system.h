// platform/dos_file_system.h: DOS drives, current directories and names on
// top of a host file system. Each drive letter maps to a host directory and
// owns its current directory; names are resolved one component at a time,
// an exact match first, else the first match in byte order without regard
// to case. This is the one place where DOS path rules live.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/host_file_system.h"

namespace tarnvek {

/// Host directory of each drive A to Z; no value: the drive does not exist.
using DriveMap = std::array<std::optional<std::string>, 26>;

class DosFileSystem : public FileSystem {
 public:
  /// `hostCurrentDirectory` becomes the start directory, written on the
  /// drive whose directory is its longest prefix (the lowest mapped drive's
  /// root when none holds it). Every other drive starts at the host
  /// directory `driveDirectories` gives it (Windows: the one cmd keeps for
  /// it), else, or when that lies outside the drive, at its root.
  DosFileSystem(HostFileSystem& host, DriveMap drives,
                const std::string& hostCurrentDirectory,
                const DriveMap& driveDirectories = {});

  std::string currentDirectory() override;
  void changeDrive(char letter) override;
  void changeDirectory(const std::string& path) override;
  std::optional<std::vector<std::string>> listFiles(
      const std::string& directory) override;
  std::unique_ptr<File> open(const std::string& name, OpenMode mode,
                             Deny deny) override;
  void remove(const std::string& name) override;
  void replace(const std::string& from, const std::string& to) override;
  std::unique_ptr<DirectoryClaim> claimDirectory(
      const std::string& directory) override;

 private:
  struct Location {
    int drive = 0;
    std::vector<std::string> components;  // from the drive's root
  };
  Location parse(const std::string& path);
  /// The host path of a directory given by its first `count` components,
  /// matching each; nothing when one is missing or no directory. The names
  /// as stored go to `storedNames` when given.
  std::optional<std::string> resolveDirectory(
      int drive, const std::vector<std::string>& components, std::size_t count,
      std::vector<std::string>* storedNames = nullptr);
  std::optional<std::string> matchEntry(const std::string& hostDirectory,
                                        const std::string& name,
                                        HostKind* kind);
  std::string hostRoot(int drive) const;
  /// The listing of a host directory; a failure names it by its DOS path.
  std::optional<std::vector<HostEntry>> listHost(
      const std::string& hostDirectory);
  /// The DOS path of a host path on the drive that holds it most closely.
  std::string dosPathOfHost(const std::string& hostPath) const;
  /// "C:\NET\X" for a drive and its first `count` components.
  static std::string dosPathOf(int drive,
                               const std::vector<std::string>& components,
                               std::size_t count);
  /// The host path of the file `name`, matched or (when `mayCreate`) to be
  /// created in upper case; its whole DOS path goes to `dosPath`. Raises as
  /// open() does.
  std::string resolveFile(const std::string& name, const std::string& doing,
                          bool mayCreate, std::string* dosPath);

  HostFileSystem& host_;
  DriveMap drives_;
  int currentDrive_ = 25;
  std::array<std::vector<std::string>, 26> currentDirectories_;
  // The host path of each drive's current directory once changeDirectory
  // has found it: it is not looked for again, component by component, for
  // every name in it.
  std::array<std::optional<std::string>, 26> currentHostPaths_;
};

/// The drive map of an environment: TARNVEK_DRIVE_A to TARNVEK_DRIVE_Z, Z:
/// being "/" unless set. `lookup` gives a variable's value.
template <typename Lookup>
DriveMap driveMapFrom(Lookup lookup) {
  DriveMap drives;
  for (int drive = 0; drive < 26; ++drive) {
    std::string name = "TARNVEK_DRIVE_";
    name += static_cast<char>('A' + drive);
    std::optional<std::string> value = lookup(name);
    if (value && !value->empty()) {
      drives[drive] = *value;
    }
  }
  if (!drives[25]) {
    drives[25] = "/";
  }
  return drives;
}

}  // namespace tarnvek
