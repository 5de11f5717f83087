// platform/windows/directory.h: a directory of the Windows host, held by
// handles that keep it where it is, every name in it taken by its path
// there. Its members are defined by concept: the directory itself
// (directory.cpp), the opens of its files (file_open.cpp), their removes
// and renames (remove_and_rename.cpp) and its claim (directory_claim.cpp).
#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/host_file_system.h"
#include "platform/windows/directory_facts.h"

namespace tarnvek {

/// The handles that keep a directory where it is (directory.cpp).
struct Pin;

/// A directory held by its pin, its names reached by path: "C:/FD" and
/// "C:/FD/SETUP.FD".
class WindowsDirectory : public HostDirectory {
 public:
  /// The directory at the host path `path`, held by `pin`.
  WindowsDirectory(std::string path, std::shared_ptr<const Pin> pin)
      : path_(std::move(path)),
        pin_(std::move(pin)),
        facts_(std::make_shared<DirectoryFacts>(path_)) {}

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
                        const std::string& dosName) override {
    checkReplaced(name, "opening for reading", dosName);
  }
  void rename(File& held, const std::string& from, const std::string& to,
              const std::string& dosFrom, const std::string& dosTo) override;
  void removeHeld(File& held, const std::string& name,
                  const std::string& dosName) override;
  // The move itself is written through (MOVEFILE_WRITE_THROUGH), and XP
  // has no call that syncs a directory: nothing is left that could be done.
  void makeDurable(const std::string&) override {}
  std::unique_ptr<DirectoryClaim> claim(const std::string& dosName) override;
  std::optional<DirectoryStamp> stamp() override;

 private:
  /// Judges the old `name` as a replace over it does, by its own kind;
  /// the attributes of a file there, none for a link or no entry.
  std::optional<DWORD> checkReplaced(const std::string& name, const char* doing,
                                     const std::string& dosName);

  std::string path_;
  std::shared_ptr<const Pin> pin_;
  std::shared_ptr<DirectoryFacts> facts_;
};

/// The directory at `path`, held below `parent` (null for a root); a
/// reparse point there is followed and held itself. Null when there is
/// none; raises for other host errors, naming it `dosName`.
std::unique_ptr<HostDirectory> pinnedDirectory(
    const std::string& path, std::shared_ptr<const Pin> parent,
    const std::string& dosName);

/// What the host path `hostPath` is; kOther for a device or a name that
/// cannot be examined, kMissing for no name.
HostKind kindOfPath(const std::string& hostPath);

/// What an entry with `attributes` is: a device is kOther.
HostKind kindOfAttributes(DWORD attributes);

/// The host path of the entry `name` of the directory at `directory`.
std::string childPath(const std::string& directory, const std::string& name);

}  // namespace tarnvek
