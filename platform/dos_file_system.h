// platform/dos_file_system.h: DOS drives, current directories and names on
// top of a host file system. Each drive letter maps to a host directory and
// owns its current directory; names are resolved one component at a time,
// an exact match first, else the first match in byte order without regard
// to case, each directory opened from the one above it. This is the one
// place where DOS path rules live: the drives and current directories in
// dos_drives.cpp, names and the operations on them in dos_file_system.cpp.
#pragma once

#include <array>
#include <memory>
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
  std::string currentDirectoryOn(char letter) override;
  void changeDrive(char letter) override;
  void changeDirectory(const std::string& path) override;
  std::optional<std::vector<std::string>> listFiles(
      const std::string& directory) override;
  std::optional<DirectoryListing> listDirectory(
      const std::string& directory) override;
  std::optional<DirectoryStamp> directoryStamp(
      const std::string& directory) override;
  std::unique_ptr<File> open(const std::string& name, OpenMode mode,
                             Deny deny) override;
  std::unique_ptr<File> openWithoutChanging(const std::string& name,
                                            OpenMode mode, Deny deny) override;
  void remove(const std::string& name) override;
  void checkRemovable(const std::string& name) override;
  void checkReplaceable(const std::string& name) override;
  void replace(File& created, const std::string& to) override;
  void removeCreated(File& created) override;
  void makeEntryDurable(const std::string& name) override;
  std::unique_ptr<DirectoryClaim> claimDirectory(
      const std::string& directory) override;

 private:
  struct Location {
    int drive = 0;
    std::vector<std::string> components;  // from the drive's root
  };
  /// Where a file is: the directory that holds it, held open, and its name
  /// there (as stored, or in upper case when it is to be created).
  struct Place {
    std::shared_ptr<HostDirectory> directory;
    int drive = 0;
    std::vector<std::string> directoryNames;  // as stored, from the root
    std::string name;
    HostKind kind = HostKind::kMissing;  // kMissing: to be created
    std::string dosPath;                 // the whole DOS path, as stored
    std::string shownName;  // the path asked for, as failures show it
  };
  Location parse(const std::string& path);
  /// The directory of `drive`, opened on first use and held from then on;
  /// null when it does not exist.
  std::shared_ptr<HostDirectory> driveRoot(int drive);
  /// Why `drive` does not exist, as failure 68 says it: not mapped, or
  /// mapped to no directory; nothing when its directory opens.
  std::optional<std::string> whyNoDrive(int drive);
  /// Raises 68, saying why, when `drive` does not exist.
  void requireDrive(int drive);
  /// The lowest drive whose directory opens; -1 when none does.
  int firstDriveWithRoot();
  /// The directory given by the first `count` components, each matched
  /// and opened from the drive's directory down; the held one when they
  /// name the drive's current directory. Null when one is missing or no
  /// directory. The names as stored go to `storedNames` when given.
  std::shared_ptr<HostDirectory> resolveDirectory(
      int drive, const std::vector<std::string>& components, std::size_t count,
      std::vector<std::string>* storedNames = nullptr);
  /// The stored name in `directory` (on `drive`, stored as `directoryNames`)
  /// that `name` matches, and its kind; nothing when none does.
  static std::optional<std::string> matchEntry(
      HostDirectory& directory, int drive,
      const std::vector<std::string>& directoryNames, const std::string& name,
      HostKind* kind);
  /// The listing of a host directory; a failure names it by its DOS path.
  static std::vector<HostEntry> listHost(
      HostDirectory& directory, int drive,
      const std::vector<std::string>& directoryNames);
  /// "C:\NET\X" for a drive and its first `count` components.
  static std::string dosPathOf(int drive,
                               const std::vector<std::string>& components,
                               std::size_t count);
  /// The place of the file `name`, its directory resolved; missing only
  /// when `mayCreate`. Raises as open() does, but leaves the kind of an
  /// entry that is there to the caller.
  Place resolveFile(const std::string& name, const std::string& doing,
                    bool mayCreate);
  /// The place of the file `name` that an open with `mode` takes: raises
  /// as open() does for all but the host's own failures.
  Place placeToOpen(const std::string& name, OpenMode mode);
  /// The place of the entry `name` in `directory`, as resolveFile;
  /// `shownName` names it in failures.
  static Place entryIn(std::shared_ptr<HostDirectory> directory, int drive,
                       const std::vector<std::string>& directoryNames,
                       const std::string& name, const std::string& shownName,
                       const std::string& doing, bool mayCreate);

  HostFileSystem& host_;
  DriveMap drives_;
  int currentDrive_ = 25;
  std::array<std::vector<std::string>, 26> currentDirectories_;
  std::array<std::shared_ptr<HostDirectory>, 26> driveRoots_;
  // Each drive's current directory, held from the moment it was first
  // resolved: every name in it is taken from that one directory, whatever
  // is renamed or linked in its place meanwhile, and it is not looked for
  // again, component by component, for every name.
  std::array<std::shared_ptr<HostDirectory>, 26> currentHostDirectories_;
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
