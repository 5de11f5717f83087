// tests/virtual_platform.cpp: the in-memory platform.
#include "tests/virtual_platform.h"

#include <algorithm>
#include <new>

#include "run/failure.h"

namespace tarnvek {
namespace {

// Roots are "/" and, as Windows writes them, "C:/".
bool isRoot(const std::string& path) {
  return path == "/" || (path.size() == 3 && path[1] == ':' && path[2] == '/');
}

std::string parentOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == 0 || (slash == 2 && path[1] == ':')
             ? path.substr(0, slash + 1)
             : path.substr(0, slash);
}

const char* modeText(OpenMode mode) {
  switch (mode) {
    case OpenMode::kRead:
      return "read";
    case OpenMode::kReadOrCreate:
      return "read-or-create";
    case OpenMode::kAppend:
      return "append";
    case OpenMode::kCreate:
      return "create";
    case OpenMode::kCreateNew:
      return "create-new";
  }
  return "?";
}

const char* denyText(Deny deny) {
  switch (deny) {
    case Deny::kNone:
      return "deny-none";
    case Deny::kWrite:
      return "deny-write";
    case Deny::kReadWrite:
      return "deny-read-write";
  }
  return "?";
}

}  // namespace

class MemoryHostFileSystem::MemoryFile : public File {
 public:
  MemoryFile(MemoryHostFileSystem& host, std::string path, std::string name,
             Sharing sharing)
      : host_(host),
        path_(std::move(path)),
        name_(std::move(name)),
        sharing_(sharing) {
    host_.openSharings_.emplace(path_, &sharing_);
  }
  ~MemoryFile() override { release(); }

  std::size_t read(char* buffer, std::size_t size) override {
    std::size_t got = readAt(position_, buffer, size);
    position_ += got;
    return got;
  }
  std::size_t readAt(std::uint64_t offset, char* buffer,
                     std::size_t size) override {
    auto exhausted = host_.memoryExhausted_.find(path_);
    if (exhausted != host_.memoryExhausted_.end() &&
        offset >= exhausted->second) {
      throw std::bad_alloc();
    }
    const std::string& data = host_.files_[path_];
    if (offset >= data.size()) {
      return 0;
    }
    std::size_t got = std::min<std::size_t>(size, data.size() - offset);
    std::copy_n(data.data() + offset, got, buffer);
    return got;
  }
  void seek(std::uint64_t offset) override { position_ = offset; }
  void write(const char* data, std::size_t size) override {
    if (host_.spaceLeft_ &&
        (host_.spacePath_.empty() || host_.spacePath_ == path_)) {
      if (*host_.spaceLeft_ < size) {
        raiseFailure(failures::kDiskFull, "writing to", name_);
      }
      *host_.spaceLeft_ -= size;
    }
    host_.files_[path_].append(data, size);
    host_.stamps_[path_] = host_.nextStamp_++;
  }
  FileIdentity identity() override {
    FileIdentity identity;
    identity.size = host_.files_[path_].size();
    identity.modifiedNanoseconds = host_.stamps_[path_];
    identity.inode = std::hash<std::string>()(path_);
    return identity;
  }
  void makeDurable() override { host_.durables_.push_back(path_); }
  void close() override { release(); }
  const std::string& name() const override { return name_; }

 private:
  void release() {
    if (!open_) {
      return;
    }
    open_ = false;
    auto range = host_.openSharings_.equal_range(path_);
    for (auto it = range.first; it != range.second; ++it) {
      if (it->second == &sharing_) {
        host_.openSharings_.erase(it);
        break;
      }
    }
  }

  MemoryHostFileSystem& host_;
  std::string path_;
  std::string name_;
  Sharing sharing_;
  std::uint64_t position_ = 0;
  bool open_ = true;
};

class MemoryHostFileSystem::MemoryClaim : public DirectoryClaim {
 public:
  MemoryClaim(MemoryHostFileSystem& host, std::string path)
      : host_(host), path_(std::move(path)) {
    host_.claimed_.insert(path_);
  }
  ~MemoryClaim() override { host_.claimed_.erase(path_); }

 private:
  MemoryHostFileSystem& host_;
  std::string path_;
};

HostKind MemoryHostFileSystem::kind(const std::string& hostPath) {
  if (directories_.count(hostPath) > 0) {
    return HostKind::kDirectory;
  }
  if (specials_.count(hostPath) > 0) {
    return HostKind::kOther;
  }
  return files_.count(hostPath) > 0 ? HostKind::kFile : HostKind::kMissing;
}

std::optional<std::vector<HostEntry>> MemoryHostFileSystem::list(
    const std::string& hostDirectory) {
  if (directories_.count(hostDirectory) == 0) {
    return std::nullopt;
  }
  std::vector<HostEntry> entries;
  for (const std::string& directory : directories_) {
    if (!isRoot(directory) && parentOf(directory) == hostDirectory) {
      entries.push_back(
          {directory.substr(directory.rfind('/') + 1), HostKind::kDirectory});
    }
  }
  for (const auto& [path, content] : files_) {
    if (parentOf(path) == hostDirectory) {
      entries.push_back({path.substr(path.rfind('/') + 1), HostKind::kFile});
    }
  }
  for (const std::string& path : specials_) {
    if (parentOf(path) == hostDirectory) {
      entries.push_back({path.substr(path.rfind('/') + 1), HostKind::kOther});
    }
  }
  std::sort(
      entries.begin(), entries.end(),
      [](const HostEntry& a, const HostEntry& b) { return a.name < b.name; });
  return entries;
}

std::unique_ptr<File> MemoryHostFileSystem::open(const std::string& hostPath,
                                                 OpenMode mode, Deny deny,
                                                 const std::string& dosName) {
  opens_.push_back(hostPath + " " + modeText(mode) + " " + denyText(deny));
  auto failure = failures_.find(hostPath);
  if (failure != failures_.end() && failure->second.second-- == 0) {
    int number = failure->second.first;
    failures_.erase(failure);
    raiseFailure(number, "opening", dosName);
  }
  if (specials_.count(hostPath) > 0 || directories_.count(hostPath) > 0) {
    raiseFailure(failures::kPathFileAccessError, "opening", dosName);
  }
  if (files_.count(hostPath) == 0) {
    if (mode == OpenMode::kRead) {
      raiseFailure(failures::kFileNotFound, "opening", dosName);
    }
  } else if (mode == OpenMode::kCreateNew) {
    raiseFailure(failures::kPathFileAccessError, "creating", dosName);
  }
  Sharing sharing;
  sharing.reads = mode == OpenMode::kRead || mode == OpenMode::kReadOrCreate;
  sharing.writes = !sharing.reads;
  sharing.deniesRead = deny == Deny::kReadWrite;
  sharing.deniesWrite = deny != Deny::kNone;
  auto range = openSharings_.equal_range(hostPath);
  for (auto it = range.first; it != range.second; ++it) {
    const Sharing& other = *it->second;
    if ((sharing.reads && other.deniesRead) ||
        (sharing.writes && other.deniesWrite) ||
        (sharing.deniesRead && other.reads) ||
        (sharing.deniesWrite && other.writes)) {
      raiseFailure(failures::kPermissionDenied, "opening", dosName);
    }
  }
  std::string& content = files_[hostPath];
  if (mode == OpenMode::kCreate || mode == OpenMode::kCreateNew) {
    content.clear();
    stamps_[hostPath] = nextStamp_++;
  }
  return std::make_unique<MemoryFile>(*this, hostPath, dosName, sharing);
}

void MemoryHostFileSystem::remove(const std::string& hostPath,
                                  const std::string& dosName) {
  if (openSharings_.count(hostPath) > 0) {
    raiseFailure(failures::kPermissionDenied, "deleting", dosName);
  }
  auto file = files_.find(hostPath);
  if (file == files_.end()) {
    raiseFailure(failures::kFileNotFound, "deleting", dosName);
  }
  removed_[hostPath] = std::move(file->second);
  files_.erase(file);
}

void MemoryHostFileSystem::rename(const std::string& hostFrom,
                                  const std::string& hostTo,
                                  const std::string& dosTo) {
  auto failure = renameFailures_.find(hostTo);
  if (failure != renameFailures_.end()) {
    int number = failure->second;
    renameFailures_.erase(failure);
    raiseFailure(number, "replacing", dosTo);
  }
  if (openSharings_.count(hostTo) > 0) {
    raiseFailure(failures::kPermissionDenied, "replacing", dosTo);
  }
  auto from = files_.find(hostFrom);
  if (from == files_.end()) {
    raiseFailure(failures::kFileNotFound, "replacing", dosTo);
  }
  files_[hostTo] = std::move(from->second);
  files_.erase(hostFrom);
  stamps_[hostTo] = stamps_[hostFrom];
  stamps_.erase(hostFrom);
  durables_.push_back(parentOf(hostTo));
}

std::unique_ptr<DirectoryClaim> MemoryHostFileSystem::claimDirectory(
    const std::string& hostDirectory, const std::string& dosName) {
  if (claimed_.count(hostDirectory) > 0) {
    raiseFailure(failures::kPermissionDenied, "claiming the directory",
                 dosName);
  }
  return std::make_unique<MemoryClaim>(*this, hostDirectory);
}

void MemoryHostFileSystem::addSpecial(const std::string& hostPath) {
  addDirectory(parentOf(hostPath));
  specials_.insert(hostPath);
}

void MemoryHostFileSystem::addDirectory(const std::string& hostPath) {
  std::string path = hostPath;
  for (; !isRoot(path); path = parentOf(path)) {
    directories_.insert(path);
  }
  directories_.insert(path);
}

void MemoryHostFileSystem::addFile(const std::string& hostPath,
                                   const std::string& content) {
  addDirectory(parentOf(hostPath));
  files_[hostPath] = content;
  stamps_[hostPath] = nextStamp_++;
}

bool MemoryHostFileSystem::hasFile(const std::string& hostPath) const {
  return files_.count(hostPath) > 0;
}

const std::string& MemoryHostFileSystem::content(
    const std::string& hostPath) const {
  static const std::string kNone;
  auto found = files_.find(hostPath);
  return found == files_.end() ? kNone : found->second;
}

const std::string& MemoryHostFileSystem::removedContent(
    const std::string& hostPath) const {
  static const std::string kNone;
  auto found = removed_.find(hostPath);
  return found == removed_.end() ? kNone : found->second;
}

void MemoryHostFileSystem::failNextOpen(const std::string& hostPath, int number,
                                        int skip) {
  failures_[hostPath] = {number, skip};
}

std::string VirtualConsole::row(int row) const {
  std::string text;
  for (int column = 1; column <= kScreenColumns; ++column) {
    text.push_back(static_cast<char>(last.at(row, column)));
  }
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

VirtualPlatform::VirtualPlatform(const std::string& startDirectory) {
  host.addDirectory("/c");
  host.addDirectory("/d");
  host.addDirectory(startDirectory);
  DriveMap drives;
  drives[2] = "/c";
  drives[3] = "/d";
  drives[25] = "/";
  files_ = std::make_unique<DosFileSystem>(host, drives, startDirectory);
}

std::string VirtualPlatform::hostPathOf(const std::string& dosPath) {
  std::string path;
  std::size_t start = 0;
  if (dosPath.size() >= 2 && dosPath[1] == ':') {
    char drive = static_cast<char>(std::tolower(dosPath[0]));
    path = drive == 'z' ? "" : std::string("/") + drive;
    start = 2;
  }
  for (std::size_t i = start; i < dosPath.size(); ++i) {
    path.push_back(dosPath[i] == '\\' ? '/' : dosPath[i]);
  }
  return path;
}

}  // namespace tarnvek
