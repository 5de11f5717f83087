// platform/dos_file_system.cpp: DOS names resolved over a host file
// system, and the file operations on what they name.
#include "platform/dos_file_system.h"

#include <algorithm>
#include <utility>

#include "platform/dos_names.h"
#include "run/failure.h"

namespace tarnvek {
namespace {

constexpr std::size_t kLongestHostName = 255;

}  // namespace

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
