// platform/dos_drives.cpp: the drives of the DOS file system: each letter's
// host directory, opened on first use and held, the current drive and each
// drive's current directory, starting from where the host's process does.
#include <utility>

#include "platform/dos_file_system.h"
#include "platform/dos_names.h"
#include "run/failure.h"

namespace tarnvek {
namespace {

// A root of a whole host file system: "/", or a drive's "C:/". Only these
// keep their '/': "C:" alone would be that drive's current directory.
bool isHostRoot(const std::string& path) {
  return path == "/" || (path.size() == 3 && path[1] == ':' && path[2] == '/');
}

// A host path relative to `root`, as DOS components; nothing when it lies
// outside. Both are absolute and without trailing '/' (except host roots).
std::optional<std::vector<std::string>> componentsBelow(
    const std::string& root, const std::string& path) {
  std::string base = isHostRoot(root) ? root.substr(0, root.size() - 1) : root;
  if (path.compare(0, base.size(), base) != 0) {
    return std::nullopt;
  }
  if (path.size() > base.size() && path[base.size()] != '/') {
    return std::nullopt;
  }
  std::vector<std::string> components;
  std::size_t start = base.size();
  while (start < path.size()) {
    std::size_t next = path.find('/', start + 1);
    std::string component =
        path.substr(start + 1, next == std::string::npos ? std::string::npos
                                                         : next - start - 1);
    if (!component.empty()) {
      components.push_back(component);
    }
    start = next == std::string::npos ? path.size() : next;
  }
  return components;
}

// A drive's host directory as the rules below take it: without trailing
// '/', unless it is a host root.
void dropTrailingSlashes(std::string& root) {
  while (root.size() > 1 && root.back() == '/' && !isHostRoot(root)) {
    root.pop_back();
  }
}

// The drive `letter` names, 0 for A: to 25 for Z:; 5 for a non-letter.
int driveOf(char letter) {
  if (!isDriveLetter(letter)) {
    raiseFailure(failures::kIllegalFunctionCall,
                 "\"" + std::string(1, letter) + "\" is not a drive letter");
  }
  return dosUpper(letter) - 'A';
}

// The drive a run starts on and its directory there, as components.
struct StartPlace {
  int drive = -1;  // -1: no drive holds the host's current directory
  std::vector<std::string> components;
};

// The drive whose directory is the longest prefix of `hostDirectory` (of
// two as long, the lower one), and where below it that directory lies.
StartPlace startPlaceOf(const DriveMap& drives,
                        const std::string& hostDirectory) {
  StartPlace start;
  std::size_t bestLength = 0;
  for (int drive = 0; drive < 26; ++drive) {
    if (!drives[drive]) {
      continue;
    }
    const std::string& root = *drives[drive];
    std::optional<std::vector<std::string>> below =
        componentsBelow(root, hostDirectory);
    std::size_t length = isHostRoot(root) ? root.size() : root.size() + 1;
    if (below && (start.drive < 0 || length > bestLength)) {
      start.drive = drive;
      start.components = std::move(*below);
      bestLength = length;
    }
  }
  return start;
}

}  // namespace

DosFileSystem::DosFileSystem(HostFileSystem& host, DriveMap drives,
                             const std::string& hostCurrentDirectory,
                             const DriveMap& driveDirectories)
    : host_(host), drives_(std::move(drives)) {
  for (std::optional<std::string>& root : drives_) {
    if (root) {
      dropTrailingSlashes(*root);
    }
  }
  StartPlace start = startPlaceOf(drives_, hostCurrentDirectory);
  if (start.drive < 0) {
    start.drive = firstDriveWithRoot();
  }
  currentDrive_ = start.drive < 0 ? 25 : start.drive;
  for (int drive = 0; drive < 26; ++drive) {
    if (drive == currentDrive_) {
      currentDirectories_[drive] = start.components;
    } else if (drives_[drive] && driveDirectories[drive]) {
      currentDirectories_[drive] =
          componentsBelow(*drives_[drive], *driveDirectories[drive])
              .value_or(std::vector<std::string>());
    }
  }
}

int DosFileSystem::firstDriveWithRoot() {
  for (int drive = 0; drive < 26; ++drive) {
    if (driveRoot(drive)) {
      return drive;
    }
  }
  return -1;
}

std::shared_ptr<HostDirectory> DosFileSystem::driveRoot(int drive) {
  if (!driveRoots_[drive] && drives_[drive]) {
    driveRoots_[drive] =
        host_.openDirectory(*drives_[drive], dosPathOf(drive, {}, 0));
  }
  return driveRoots_[drive];
}

std::string DosFileSystem::currentDirectory() {
  const std::vector<std::string>& components =
      currentDirectories_[currentDrive_];
  return dosPathOf(currentDrive_, components, components.size());
}

std::optional<std::string> DosFileSystem::whyNoDrive(int drive) {
  std::string name(1, static_cast<char>('A' + drive));
  if (!drives_[drive]) {
    return "drive " + name + ": is not mapped: set TARNVEK_DRIVE_" + name +
           " to its host directory";
  }
  if (driveRoot(drive)) {
    return std::nullopt;
  }
  // Mapped, but to nothing usable: say what the mapping names. Only a
  // variable maps a drive to anything but a host root.
  const std::string& root = *drives_[drive];
  if (isHostRoot(root)) {
    return "drive " + name + ": is not ready (no directory at " + root + ")";
  }
  return "drive " + name + ": names no directory: TARNVEK_DRIVE_" + name + "=" +
         root +
         (host_.kind(root) == HostKind::kMissing ? " does not exist"
                                                 : " is not a directory");
}

void DosFileSystem::requireDrive(int drive) {
  if (std::optional<std::string> why = whyNoDrive(drive)) {
    raiseFailure(failures::kDeviceUnavailable, *why);
  }
}

void DosFileSystem::changeDrive(char letter) {
  int drive = driveOf(letter);
  requireDrive(drive);
  currentDrive_ = drive;
}

std::string DosFileSystem::currentDirectoryOn(char letter) {
  int drive = driveOf(letter);
  const std::vector<std::string>& components = currentDirectories_[drive];
  return dosPathOf(drive, components, components.size());
}

void DosFileSystem::changeDirectory(const std::string& path) {
  if (path.empty()) {
    raiseFailure(failures::kPathNotFound, "no directory named");
  }
  Location location = parse(path);
  requireDrive(location.drive);
  // Keep the names as the host stores them, as DOS shows them.
  std::vector<std::string> stored;
  std::shared_ptr<HostDirectory> directory = resolveDirectory(
      location.drive, location.components, location.components.size(), &stored);
  if (!directory) {
    // The path may come from a setup file that has no end.
    raiseFailure(failures::kPathNotFound, "directory not found:",
                 shownText(dosPathOf(location.drive, location.components,
                                     location.components.size())));
  }
  currentDirectories_[location.drive] = std::move(stored);
  currentHostDirectories_[location.drive] = std::move(directory);
}

}  // namespace tarnvek
