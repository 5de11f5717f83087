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
      return "creating";
  }
  return "opening";
}

// A host path relative to `root`, as DOS components; nothing when it lies
// outside. Both are absolute and without trailing '/' (except "/").
std::optional<std::vector<std::string>> componentsBelow(
    const std::string& root, const std::string& path) {
  std::string base = root == "/" ? "" : root;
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
                             const std::string& hostCurrentDirectory)
    : host_(host), drives_(std::move(drives)) {
  std::size_t bestLength = 0;
  int bestDrive = -1;
  for (int drive = 0; drive < 26; ++drive) {
    if (!drives_[drive]) {
      continue;
    }
    std::string& root = *drives_[drive];
    while (root.size() > 1 && root.back() == '/') {
      root.pop_back();
    }
    std::optional<std::vector<std::string>> below =
        componentsBelow(root, hostCurrentDirectory);
    std::size_t length = root == "/" ? 1 : root.size() + 1;
    if (below && (bestDrive < 0 || length > bestLength)) {
      bestDrive = drive;
      bestLength = length;
      currentDirectories_[drive] = *below;
    }
  }
  if (bestDrive < 0) {
    for (int drive = 0; drive < 26 && bestDrive < 0; ++drive) {
      if (drives_[drive]) {
        bestDrive = drive;
      }
    }
  }
  currentDrive_ = bestDrive < 0 ? 25 : bestDrive;
}

std::string DosFileSystem::hostRoot(int drive) const {
  return drives_[drive] ? *drives_[drive] : std::string();
}

std::string DosFileSystem::currentDirectory() {
  std::string text;
  text += static_cast<char>('A' + currentDrive_);
  text += ":\\";
  const std::vector<std::string>& components =
      currentDirectories_[currentDrive_];
  for (std::size_t i = 0; i < components.size(); ++i) {
    if (i > 0) {
      text += '\\';
    }
    text += components[i];
  }
  return text;
}

void DosFileSystem::changeDrive(char letter) {
  if (!isDriveLetter(letter)) {
    raiseFailure(failures::kIllegalFunctionCall, "making the drive current",
                 std::string(1, letter));
  }
  int drive = dosUpper(letter) - 'A';
  if (!drives_[drive] || host_.kind(*drives_[drive]) != HostKind::kDirectory) {
    raiseFailure(failures::kDeviceUnavailable, "making the drive current",
                 std::string(1, dosUpper(letter)) + ":");
  }
  currentDrive_ = drive;
}

DosFileSystem::Location DosFileSystem::parse(const std::string& path) {
  Location location;
  std::string rest = path;
  location.drive = currentDrive_;
  if (rest.size() >= 2 && rest[1] == ':') {
    if (!isDriveLetter(rest[0])) {
      raiseFailure(failures::kIllegalFunctionCall, "naming the drive of", path);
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
  std::optional<std::vector<HostEntry>> entries = host_.list(hostDirectory);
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
  if (currentHostPaths_[drive] && storedNames == nullptr &&
      count == current.size() &&
      std::equal(current.begin(), current.end(), components.begin())) {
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
    raiseFailure(failures::kPathNotFound, "making the directory current", path);
  }
  Location location = parse(path);
  // Keep the names as the host stores them, as DOS shows them.
  std::vector<std::string> stored;
  std::optional<std::string> hostPath = resolveDirectory(
      location.drive, location.components, location.components.size(), &stored);
  if (!hostPath) {
    raiseFailure(failures::kPathNotFound, "making the directory current", path);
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
  std::optional<std::vector<HostEntry>> entries = host_.list(*hostPath);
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
                                       const std::string& doing,
                                       bool mayCreate) {
  if (name.empty()) {
    raiseFailure(failures::kBadFileNameOrNumber, doing, name);
  }
  if (!isValidDosName(name, false)) {
    raiseFailure(failures::kBadFileName, doing, name);
  }
  Location location = parse(name);
  if (location.components.empty()) {
    raiseFailure(failures::kPathFileAccessError, doing, name);
  }
  for (const std::string& component : location.components) {
    // No host stores a longer name; matching it would only find nothing.
    if (component.size() > kLongestHostName) {
      raiseFailure(failures::kBadFileName, doing, name);
    }
  }
  std::optional<std::string> directory = resolveDirectory(
      location.drive, location.components, location.components.size() - 1);
  if (!directory) {
    raiseFailure(failures::kPathNotFound, doing, name);
  }
  HostKind kind = HostKind::kMissing;
  std::optional<std::string> stored =
      matchEntry(*directory, location.components.back(), &kind);
  if (!stored) {
    if (!mayCreate) {
      raiseFailure(failures::kFileNotFound, doing, name);
    }
    // DOS stores the names it creates in upper case.
    std::string created = location.components.back();
    for (char& c : created) {
      c = dosUpper(c);
    }
    stored = created;
  } else if (kind == HostKind::kDirectory) {
    raiseFailure(failures::kPathFileAccessError, doing, name);
  }
  return joinHost(*directory, *stored);
}

std::unique_ptr<File> DosFileSystem::open(const std::string& name,
                                          OpenMode mode, Deny deny) {
  std::string hostPath =
      resolveFile(name, doingText(mode), mode != OpenMode::kRead);
  return host_.open(hostPath, mode, deny, name);
}

void DosFileSystem::remove(const std::string& name) {
  host_.remove(resolveFile(name, "deleting", false), name);
}

}  // namespace tarnvek
