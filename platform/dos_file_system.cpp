// platform/dos_file_system.cpp: DOS path rules over a host file system.
#include "platform/dos_file_system.h"

#include <algorithm>

#include "platform/dos_names.h"
#include "run/failure.h"

namespace tarnvek {
namespace {

constexpr std::size_t kLongestHostName = 255;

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

std::string DosFileSystem::dosPathOf(int drive,
                                     const std::vector<std::string>& components,
                                     std::size_t count) {
  std::string text;
  text += static_cast<char>('A' + drive);
  text += ":\\";
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) {
      text += '\\';
    }
    text += components[i];
  }
  return text;
}

std::vector<HostEntry> DosFileSystem::listHost(
    HostDirectory& directory, int drive,
    const std::vector<std::string>& directoryNames) {
  try {
    return directory.list();
  } catch (const Failure& failure) {
    // The host names its own path; the user knows the DOS one.
    raiseFailure(failure.number(), "reading the directory",
                 dosPathOf(drive, directoryNames, directoryNames.size()));
  }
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

DosFileSystem::Location DosFileSystem::parse(const std::string& path) {
  Location location;
  std::string rest = path;
  location.drive = currentDrive_;
  if (rest.size() >= 2 && rest[1] == ':') {
    if (!isDriveLetter(rest[0])) {
      raiseFailure(failures::kIllegalFunctionCall,
                   "the drive of " + path + " is not a letter");
    }
    location.drive = dosUpper(rest[0]) - 'A';
    rest = rest.substr(2);
  }
  bool absolute = !rest.empty() && (rest[0] == '\\' || rest[0] == '/');
  if (!absolute) {
    location.components = currentDirectories_[location.drive];
  }
  std::size_t start = 0;
  while (start <= rest.size()) {
    std::size_t end = rest.find_first_of("\\/", start);
    if (end == std::string::npos) {
      end = rest.size();
    }
    std::string component = rest.substr(start, end - start);
    if (component == "..") {
      // DOS keeps ".." at the root; no path leaves its drive.
      if (!location.components.empty()) {
        location.components.pop_back();
      }
    } else if (!component.empty() && component != ".") {
      location.components.push_back(component);
    }
    start = end + 1;
  }
  return location;
}

std::optional<std::string> DosFileSystem::matchEntry(
    HostDirectory& directory, int drive,
    const std::vector<std::string>& directoryNames, const std::string& name,
    HostKind* kind) {
  HostKind exactKind = directory.kind(name);
  if (exactKind != HostKind::kMissing) {
    *kind = exactKind;
    return name;
  }
  // The entries come in byte order, so the first match is DOS's.
  for (const HostEntry& entry : listHost(directory, drive, directoryNames)) {
    if (sameNameIgnoringCase(entry.name, name)) {
      *kind = entry.kind;
      return entry.name;
    }
  }
  return std::nullopt;
}

std::shared_ptr<HostDirectory> DosFileSystem::resolveDirectory(
    int drive, const std::vector<std::string>& components, std::size_t count,
    std::vector<std::string>* storedNames) {
  const std::vector<std::string>& current = currentDirectories_[drive];
  // The current directory's components are the names as stored.
  bool isCurrent =
      count == current.size() &&
      std::equal(current.begin(), current.end(), components.begin());
  std::shared_ptr<HostDirectory> directory;
  std::vector<std::string> stored;
  if (isCurrent && currentHostDirectories_[drive]) {
    directory = currentHostDirectories_[drive];
    stored = current;
  } else {
    directory = driveRoot(drive);
    for (std::size_t i = 0; i < count && directory; ++i) {
      HostKind kind = HostKind::kMissing;
      std::optional<std::string> name =
          matchEntry(*directory, drive, stored, components[i], &kind);
      if (!name || kind != HostKind::kDirectory) {
        return nullptr;
      }
      stored.push_back(*name);
      directory = directory->openDirectory(
          *name, dosPathOf(drive, stored, stored.size()));
    }
    if (!directory) {
      return nullptr;
    }
    if (isCurrent) {
      currentHostDirectories_[drive] = directory;
    }
  }
  if (storedNames != nullptr) {
    storedNames->insert(storedNames->end(), stored.begin(), stored.end());
  }
  return directory;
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

std::optional<std::vector<std::string>> DosFileSystem::listFiles(
    const std::string& directory) {
  std::optional<DirectoryListing> listing = listDirectory(directory);
  if (!listing) {
    return std::nullopt;
  }
  return std::move(listing->files);
}

std::optional<DirectoryListing> DosFileSystem::listDirectory(
    const std::string& directory) {
  Location location = parse(directory);
  requireDrive(location.drive);
  std::vector<std::string> stored;
  std::shared_ptr<HostDirectory> host = resolveDirectory(
      location.drive, location.components, location.components.size(), &stored);
  if (!host) {
    return std::nullopt;
  }
  DirectoryListing listing;
  for (HostEntry& entry : listHost(*host, location.drive, stored)) {
    if (entry.isLink) {
      listing.links.push_back(entry.name);
    }
    if (entry.kind == HostKind::kFile) {
      listing.files.push_back(std::move(entry.name));
    }
  }
  return listing;
}

std::optional<DirectoryStamp> DosFileSystem::directoryStamp(
    const std::string& directory) {
  Location location = parse(directory);
  std::shared_ptr<HostDirectory> host = resolveDirectory(
      location.drive, location.components, location.components.size());
  return host ? host->stamp() : std::nullopt;
}

DosFileSystem::Place DosFileSystem::resolveFile(const std::string& name,
                                                const std::string& doing,
                                                bool mayCreate) {
  if (name.empty()) {
    raiseFailure(failures::kBadFileNameOrNumber,
                 doing + " a file with no name");
  }
  if (!isValidDosName(name, false)) {
    raiseFailure(failures::kBadFileName, doing,
                 shownText(name) + ": not a valid DOS file name");
  }
  Location location = parse(name);
  // Failures name the file in full, as DOS would find it; a name found in
  // a directory or read from a file may run long.
  std::string full = shownText(dosPathOf(location.drive, location.components,
                                         location.components.size()));
  if (std::optional<std::string> why = whyNoDrive(location.drive)) {
    raiseFailure(failures::kDeviceUnavailable, doing, full + ": " + *why);
  }
  if (location.components.empty()) {
    raiseFailure(failures::kPathFileAccessError, doing,
                 shownText(name) + ": a drive or directory, not a file");
  }
  for (const std::string& component : location.components) {
    // No host stores a longer name; matching it would only find nothing.
    if (component.size() > kLongestHostName) {
      raiseFailure(failures::kBadFileName, doing, full + ": a name too long");
    }
  }
  std::size_t depth = location.components.size() - 1;
  std::vector<std::string> stored;
  std::shared_ptr<HostDirectory> directory =
      resolveDirectory(location.drive, location.components, depth, &stored);
  if (!directory) {
    raiseFailure(
        failures::kPathNotFound, doing,
        full + ": directory " +
            shownText(dosPathOf(location.drive, location.components, depth)) +
            " not found");
  }
  return entryIn(std::move(directory), location.drive, stored,
                 location.components.back(), full, doing, mayCreate);
}

DosFileSystem::Place DosFileSystem::entryIn(
    std::shared_ptr<HostDirectory> directory, int drive,
    const std::vector<std::string>& directoryNames, const std::string& name,
    const std::string& shownName, const std::string& doing, bool mayCreate) {
  Place place;
  place.drive = drive;
  place.directoryNames = directoryNames;
  place.shownName = shownName;
  std::optional<std::string> stored =
      matchEntry(*directory, drive, directoryNames, name, &place.kind);
  std::vector<std::string> names = directoryNames;
  if (!stored) {
    if (!mayCreate) {
      raiseFailure(failures::kFileNotFound, doing, shownName);
    }
    // DOS stores the names it creates in upper case.
    stored = dosUpper(name);
  }
  names.push_back(*stored);
  place.directory = std::move(directory);
  place.name = std::move(*stored);
  place.dosPath = dosPathOf(drive, names, names.size());
  return place;
}

DosFileSystem::Place DosFileSystem::placeToOpen(const std::string& name,
                                                OpenMode mode) {
  std::string doing = doingText(mode);
  Place place = resolveFile(name, doing, mode != OpenMode::kRead);
  if (place.kind != HostKind::kMissing && place.kind != HostKind::kFile) {
    // Only regular files are files: a FIFO, socket or device is refused as
    // a directory is, so that no open waits for a partner process.
    raiseFailure(
        failures::kPathFileAccessError, doing,
        place.shownName +
            (place.kind == HostKind::kDirectory ? kDirectoryWhy : kNoFileWhy));
  }
  return place;
}

std::unique_ptr<File> DosFileSystem::open(const std::string& name,
                                          OpenMode mode, Deny deny) {
  Place place = placeToOpen(name, mode);
  return place.directory->open(place.name, mode, deny, place.dosPath);
}

std::unique_ptr<File> DosFileSystem::openWithoutChanging(
    const std::string& name, OpenMode mode, Deny deny) {
  if (mode == OpenMode::kRead) {
    return open(name, mode, deny);
  }
  Place place = placeToOpen(name, mode);
  return place.directory->openWithoutChanging(place.name, mode, deny,
                                              place.dosPath);
}

void DosFileSystem::remove(const std::string& name) {
  // The host judges the entry by its own kind: a link goes itself.
  Place place = resolveFile(name, "deleting", false);
  place.directory->remove(place.name, place.dosPath);
}

void DosFileSystem::checkRemovable(const std::string& name) {
  Place place = resolveFile(name, "deleting", false);
  place.directory->checkRemovable(place.name, place.dosPath);
}

void DosFileSystem::checkReplaceable(const std::string& name) {
  // The host judges the entry by its own kind: a link is replaced itself.
  Place place = resolveFile(name, "opening for reading", true);
  place.directory->checkReplaceable(place.name, place.dosPath);
}

void DosFileSystem::replace(File& created, const std::string& to) {
  const char* doing = "replacing";
  // The name the file was created as, as stored: the host renames it only
  // while it is that very file, so whatever took its place (another
  // spelling included) is refused there.
  Place old = resolveFile(created.name(), doing, true);
  // The new name lies beside the old, in the very directory that holds it:
  // only its last component counts.
  std::size_t split = to.find_last_of("\\/:");
  std::string toName = split == std::string::npos ? to : to.substr(split + 1);
  if (toName.empty() || !isValidDosName(toName, false) ||
      toName.size() > kLongestHostName) {
    raiseFailure(failures::kBadFileName, doing,
                 shownText(to) + ": not a valid DOS file name");
  }
  std::vector<std::string> toNames = old.directoryNames;
  toNames.push_back(toName);
  Place target = entryIn(
      old.directory, old.drive, old.directoryNames, toName,
      shownText(dosPathOf(old.drive, toNames, toNames.size())), doing, true);
  // Failures name it as it was created, not the spelling found now.
  old.directory->rename(created, old.name, target.name, created.name(),
                        target.dosPath);
}

void DosFileSystem::removeCreated(File& created) {
  Place place = resolveFile(created.name(), "deleting", true);
  place.directory->removeHeld(created, place.name, created.name());
}

void DosFileSystem::makeEntryDurable(const std::string& name) {
  Place place = resolveFile(name, "syncing the directory of", true);
  place.directory->makeDurable(place.dosPath);
}

std::unique_ptr<DirectoryClaim> DosFileSystem::claimDirectory(
    const std::string& directory) {
  Location location = parse(directory);
  requireDrive(location.drive);
  std::shared_ptr<HostDirectory> host = resolveDirectory(
      location.drive, location.components, location.components.size());
  if (!host) {
    raiseFailure(failures::kPathNotFound, "claiming the directory", directory);
  }
  return host->claim(directory.empty() ? currentDirectory() : directory);
}

}  // namespace tarnvek
