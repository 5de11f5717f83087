// platform/dos_file_system.cpp: DOS path rules over a host file system.
#include "platform/dos_file_system.h"

#include <algorithm>

#include "platform/dos_names.h"
#include "run/failure.h"

namespace tarnvek {
namespace {

constexpr std::size_t kLongestHostName = 255;

std::string joinHost(const std::string& directory, const std::string& name) {
  if (!directory.empty() && directory.back() == '/') {
    return directory + name;
  }
  return directory + "/" + name;
}

std::string doingText(OpenMode mode) {
  switch (mode) {
    case OpenMode::kRead:
    case OpenMode::kReadOrCreate:
      return "opening for reading";
    case OpenMode::kAppend:
      return "opening for appending";
    case OpenMode::kCreate:
    case OpenMode::kCreateNew:
      return "creating";
  }
  return "opening";
}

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

}  // namespace

DosFileSystem::DosFileSystem(HostFileSystem& host, DriveMap drives,
                             const std::string& hostCurrentDirectory,
                             const DriveMap& driveDirectories)
    : host_(host), drives_(std::move(drives)) {
  std::size_t bestLength = 0;
  int bestDrive = -1;
  std::vector<std::string> start;
  for (int drive = 0; drive < 26; ++drive) {
    if (!drives_[drive]) {
      continue;
    }
    std::string& root = *drives_[drive];
    while (root.size() > 1 && root.back() == '/' && !isHostRoot(root)) {
      root.pop_back();
    }
    std::optional<std::vector<std::string>> below =
        componentsBelow(root, hostCurrentDirectory);
    std::size_t length = isHostRoot(root) ? root.size() : root.size() + 1;
    if (below && (bestDrive < 0 || length > bestLength)) {
      bestDrive = drive;
      bestLength = length;
      start = *below;
    }
  }
  if (bestDrive < 0) {
    for (int drive = 0; drive < 26 && bestDrive < 0; ++drive) {
      if (drives_[drive] &&
          host_.kind(*drives_[drive]) == HostKind::kDirectory) {
        bestDrive = drive;
      }
    }
  }
  currentDrive_ = bestDrive < 0 ? 25 : bestDrive;
  for (int drive = 0; drive < 26; ++drive) {
    if (drive == currentDrive_) {
      currentDirectories_[drive] = start;
    } else if (drives_[drive] && driveDirectories[drive]) {
      currentDirectories_[drive] =
          componentsBelow(*drives_[drive], *driveDirectories[drive])
              .value_or(std::vector<std::string>());
    }
  }
}

std::string DosFileSystem::hostRoot(int drive) const {
  return drives_[drive] ? *drives_[drive] : std::string();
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

std::string DosFileSystem::dosPathOfHost(const std::string& hostPath) const {
  std::optional<std::vector<std::string>> best;
  int bestDrive = 0;
  std::size_t bestLength = 0;
  for (int drive = 0; drive < 26; ++drive) {
    if (!drives_[drive]) {
      continue;
    }
    std::optional<std::vector<std::string>> below =
        componentsBelow(*drives_[drive], hostPath);
    if (below && (!best || drives_[drive]->size() > bestLength)) {
      best = below;
      bestDrive = drive;
      bestLength = drives_[drive]->size();
    }
  }
  return best ? dosPathOf(bestDrive, *best, best->size()) : std::string();
}

std::optional<std::vector<HostEntry>> DosFileSystem::listHost(
    const std::string& hostDirectory) {
  try {
    return host_.list(hostDirectory);
  } catch (const Failure& failure) {
    // The host names its own path; the user knows the DOS one.
    raiseFailure(failure.number(), "reading the directory",
                 dosPathOfHost(hostDirectory));
  }
}

std::string DosFileSystem::currentDirectory() {
  const std::vector<std::string>& components =
      currentDirectories_[currentDrive_];
  return dosPathOf(currentDrive_, components, components.size());
}

void DosFileSystem::changeDrive(char letter) {
  if (!isDriveLetter(letter)) {
    raiseFailure(failures::kIllegalFunctionCall,
                 "\"" + std::string(1, letter) + "\" is not a drive letter");
  }
  int drive = dosUpper(letter) - 'A';
  std::string name(1, dosUpper(letter));
  if (!drives_[drive]) {
    raiseFailure(failures::kDeviceUnavailable,
                 "drive " + name + ": is not mapped: set TARNVEK_DRIVE_" +
                     name + " to its host directory");
  }
  const std::string& root = *drives_[drive];
  if (HostKind kind = host_.kind(root); kind != HostKind::kDirectory) {
    // Mapped, but to nothing usable: say what the mapping names. Only a
    // variable maps a drive to anything but a host root.
    raiseFailure(
        failures::kDeviceUnavailable,
        isHostRoot(root)
            ? "drive " + name + ": is not ready (no directory at " + root + ")"
            : "drive " + name + ": names no directory: TARNVEK_DRIVE_" + name +
                  "=" + root +
                  (kind == HostKind::kMissing ? " does not exist"
                                              : " is not a directory"));
  }
  currentDrive_ = drive;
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
    const std::string& hostDirectory, const std::string& name, HostKind* kind) {
  std::string exact = joinHost(hostDirectory, name);
  HostKind exactKind = host_.kind(exact);
  if (exactKind != HostKind::kMissing) {
    *kind = exactKind;
    return name;
  }
  std::optional<std::vector<HostEntry>> entries = listHost(hostDirectory);
  if (!entries) {
    return std::nullopt;
  }
  // The entries come in byte order, so the first match is DOS's.
  for (const HostEntry& entry : *entries) {
    if (sameNameIgnoringCase(entry.name, name)) {
      *kind = entry.kind;
      return entry.name;
    }
  }
  return std::nullopt;
}

std::optional<std::string> DosFileSystem::resolveDirectory(
    int drive, const std::vector<std::string>& components, std::size_t count,
    std::vector<std::string>* storedNames) {
  if (!drives_[drive]) {
    return std::nullopt;
  }
  const std::vector<std::string>& current = currentDirectories_[drive];
  // The current directory was resolved when it was made current, and its
  // components are the names as stored.
  if (currentHostPaths_[drive] && count == current.size() &&
      std::equal(current.begin(), current.end(), components.begin())) {
    if (storedNames != nullptr) {
      storedNames->insert(storedNames->end(), current.begin(), current.end());
    }
    return currentHostPaths_[drive];
  }
  std::string hostPath = hostRoot(drive);
  if (host_.kind(hostPath) != HostKind::kDirectory) {
    return std::nullopt;
  }
  for (std::size_t i = 0; i < count; ++i) {
    HostKind kind = HostKind::kMissing;
    std::optional<std::string> stored =
        matchEntry(hostPath, components[i], &kind);
    if (!stored || kind != HostKind::kDirectory) {
      return std::nullopt;
    }
    if (storedNames != nullptr) {
      storedNames->push_back(*stored);
    }
    hostPath = joinHost(hostPath, *stored);
  }
  return hostPath;
}

void DosFileSystem::changeDirectory(const std::string& path) {
  if (path.empty()) {
    raiseFailure(failures::kPathNotFound, "no directory named");
  }
  Location location = parse(path);
  // Keep the names as the host stores them, as DOS shows them.
  std::vector<std::string> stored;
  std::optional<std::string> hostPath = resolveDirectory(
      location.drive, location.components, location.components.size(), &stored);
  if (!hostPath) {
    // The path may come from a setup file that has no end.
    raiseFailure(failures::kPathNotFound, "directory not found:",
                 shownText(dosPathOf(location.drive, location.components,
                                     location.components.size())));
  }
  currentDirectories_[location.drive] = std::move(stored);
  currentHostPaths_[location.drive] = std::move(hostPath);
}

std::optional<std::vector<std::string>> DosFileSystem::listFiles(
    const std::string& directory) {
  Location location = parse(directory);
  std::optional<std::string> hostPath = resolveDirectory(
      location.drive, location.components, location.components.size());
  if (!hostPath) {
    return std::nullopt;
  }
  std::optional<std::vector<HostEntry>> entries = listHost(*hostPath);
  if (!entries) {
    return std::nullopt;
  }
  std::vector<std::string> names;
  for (const HostEntry& entry : *entries) {
    if (entry.kind == HostKind::kFile) {
      names.push_back(entry.name);
    }
  }
  return names;
}

std::string DosFileSystem::resolveFile(const std::string& name,
                                       const std::string& doing, bool mayCreate,
                                       std::string* dosPath) {
  if (name.empty()) {
    raiseFailure(failures::kBadFileNameOrNumber,
                 doing + " a file with no name");
  }
  if (!isValidDosName(name, false)) {
    raiseFailure(failures::kBadFileName, doing,
                 shownText(name) + ": not a valid DOS file name");
  }
  Location location = parse(name);
  if (location.components.empty()) {
    raiseFailure(failures::kPathFileAccessError, doing,
                 shownText(name) + ": a drive or directory, not a file");
  }
  // Failures name the file in full, as DOS would find it; a name found in
  // a directory or read from a file may run long.
  std::string full = shownText(dosPathOf(location.drive, location.components,
                                         location.components.size()));
  for (const std::string& component : location.components) {
    // No host stores a longer name; matching it would only find nothing.
    if (component.size() > kLongestHostName) {
      raiseFailure(failures::kBadFileName, doing, full + ": a name too long");
    }
  }
  std::vector<std::string> storedNames;
  std::optional<std::string> directory =
      resolveDirectory(location.drive, location.components,
                       location.components.size() - 1, &storedNames);
  if (!directory) {
    raiseFailure(failures::kPathNotFound, doing,
                 full + ": directory " +
                     shownText(dosPathOf(location.drive, location.components,
                                         location.components.size() - 1)) +
                     " not found");
  }
  HostKind kind = HostKind::kMissing;
  std::optional<std::string> stored =
      matchEntry(*directory, location.components.back(), &kind);
  if (!stored) {
    if (!mayCreate) {
      raiseFailure(failures::kFileNotFound, doing, full);
    }
    // DOS stores the names it creates in upper case.
    std::string created = location.components.back();
    for (char& c : created) {
      c = dosUpper(c);
    }
    stored = created;
  } else if (kind != HostKind::kFile) {
    // Only regular files are files: a FIFO, socket or device is refused as
    // a directory is, so that no open waits for a partner process.
    raiseFailure(
        failures::kPathFileAccessError, doing,
        full + (kind == HostKind::kDirectory ? ": a directory, not a file"
                                             : ": not a regular file"));
  }
  if (dosPath != nullptr) {
    storedNames.push_back(*stored);
    *dosPath = dosPathOf(location.drive, storedNames, storedNames.size());
  }
  return joinHost(*directory, *stored);
}

std::unique_ptr<File> DosFileSystem::open(const std::string& name,
                                          OpenMode mode, Deny deny) {
  std::string dosPath;
  std::string hostPath =
      resolveFile(name, doingText(mode), mode != OpenMode::kRead, &dosPath);
  return host_.open(hostPath, mode, deny, dosPath);
}

void DosFileSystem::remove(const std::string& name) {
  std::string dosPath;
  std::string hostPath = resolveFile(name, "deleting", false, &dosPath);
  host_.remove(hostPath, dosPath);
}

void DosFileSystem::replace(const std::string& from, const std::string& to) {
  std::string fromDos;
  std::string hostFrom = resolveFile(from, "replacing", false, &fromDos);
  // The new name lies beside the old: only its last component counts.
  std::size_t split = fromDos.find_last_of('\\');
  std::size_t toSplit = to.find_last_of("\\/:");
  std::string toName =
      toSplit == std::string::npos ? to : to.substr(toSplit + 1);
  std::string toDos;
  std::string hostTo = resolveFile(fromDos.substr(0, split + 1) + toName,
                                   "replacing", true, &toDos);
  host_.rename(hostFrom, hostTo, toDos);
}

std::unique_ptr<DirectoryClaim> DosFileSystem::claimDirectory(
    const std::string& directory) {
  Location location = parse(directory);
  std::optional<std::string> hostPath = resolveDirectory(
      location.drive, location.components, location.components.size());
  if (!hostPath) {
    raiseFailure(failures::kPathNotFound, "claiming the directory", directory);
  }
  return host_.claimDirectory(
      *hostPath, directory.empty() ? currentDirectory() : directory);
}

}  // namespace tarnvek
