// platform/linux/directory.cpp: a held directory's entries, their kinds,
// its subdirectories, its stamp and its durability.
#include "platform/linux/directory.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string_view>

#include "platform/change_time.h"
#include "platform/linux/descriptor_calls.h"
#include "platform/linux/errors.h"
#include "run/failure.h"

namespace tarnvek {

namespace {

// FIFOs, sockets and devices are all kOther. So is a link, when the mode comes from a stat that
// did not follow it.
HostKind kindOfMode(mode_t mode) {
  if (S_ISREG(mode)) {
    return HostKind::kFile;
  }
  if (S_ISDIR(mode)) {
    return HostKind::kDirectory;
  }
  return HostKind::kOther;
}

std::int64_t nanosecondsOf(const timespec& time) {
  // The cast comes before the multiplication so that it is done in 64 bits: 5 s and 7 ns give
  // 5,000,000,007.
  return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

// The entry of a listing, a link followed for its kind. Some file systems
// give no type at all: the entry itself says then whether it is a link.
HostEntry entryOf(int directory, const dirent& entry) {
  // kOther stands unless a case below finds better: for special files, dangling links and entries
  // whose stat fails.
  HostEntry listed{entry.d_name, HostKind::kOther, entry.d_type == DT_LNK};
  struct stat status {};
  switch (entry.d_type) {
    case DT_REG:
      listed.kind = HostKind::kFile;
      break;
    case DT_DIR:
      listed.kind = HostKind::kDirectory;
      break;
    case DT_UNKNOWN:
      // The entry is looked at unfollowed first, since a followed stat would hide that it is a
      // link. A link then falls through to be followed for its kind.
      if (::fstatat(directory, entry.d_name, &status, AT_SYMLINK_NOFOLLOW) !=
          0) {
        break;
      }
      listed.isLink = S_ISLNK(status.st_mode);
      if (!listed.isLink) {
        listed.kind = kindOfMode(status.st_mode);
        break;
      }
      [[fallthrough]];
    case DT_LNK:
      if (::fstatat(directory, entry.d_name, &status, 0) == 0) {
        listed.kind = kindOfMode(status.st_mode);
      }
      break;
    default:
      break;
  }
  return listed;
}

}  // namespace

std::unique_ptr<HostDirectory> directoryAt(int base, const std::string& path,
                                           const std::string& dosName) {
  int fd = openDirectoryFd(base, path.c_str(), O_RDONLY);
#ifdef O_PATH
  // O_PATH needs no read permission on the directory itself. Names can still be reached through
  // such a descriptor, while list() and makeDurable() open a readable one of their own.
  if (fd < 0 && errno == EACCES) {
    fd = openDirectoryFd(base, path.c_str(), O_PATH);
  }
#endif
  if (fd < 0) {
    // errno is that of the last open tried. Nothing there, a non-directory on the way and a loop
    // of links all count as no directory.
    if (errno == ENOENT || errno == ENOTDIR || errno == ELOOP) {
      return nullptr;
    }
    raiseHostError(errno, "opening the directory", dosName);
  }
  return std::make_unique<LinuxDirectory>(fd);
}

HostKind kindAt(int base, const char* path) {
  struct stat status {};
  if (::fstatat(base, path, &status, 0) == 0) {
    return kindOfMode(status.st_mode);
  }
  // The followed stat failed; if the entry itself is there, it is a link that leads nowhere.
  if (::fstatat(base, path, &status, AT_SYMLINK_NOFOLLOW) == 0) {
    return HostKind::kOther;
  }
  return HostKind::kMissing;
}

LinuxDirectory::~LinuxDirectory() {
  // closedir also closes the listing's own descriptor; fd_ is a separate one.
  if (listing_ != nullptr) {
    ::closedir(listing_);
  }
  ::close(fd_);
}

HostKind LinuxDirectory::kind(const std::string& name) {
  return kindAt(fd_, name.c_str());
}

std::vector<HostEntry> LinuxDirectory::list() {
  const char* doing = "listing";
  if (listing_ == nullptr) {
    // A descriptor of its own, whose position the listing may move.
    int fd = openDirectoryFd(fd_, ".", O_RDONLY);
    if (fd < 0) {
      raiseHostError(errno, doing, ".");
    }
    listing_ = ::fdopendir(fd);
    if (listing_ == nullptr) {
      // fdopendir takes the descriptor over only when it succeeds, so it is closed here. The error
      // is saved first because close may change errno.
      int error = errno;
      ::close(fd);
      raiseHostError(error, doing, ".");
    }
  } else {
    ::rewinddir(listing_);
  }
  std::vector<HostEntry> entries;
  for (;;) {
    // readdir returns null both at the end and on failure, and only errno tells them apart. It is
    // cleared on each round because entryOf() may leave an error behind, such as ENOENT from a
    // dangling link.
    errno = 0;
    const dirent* entry = ::readdir(listing_);
    if (entry == nullptr) {
      if (errno != 0) {
        int error = errno;
        ::closedir(listing_);
        // Without this the destructor would close the listing a second time; the next list() opens
        // a new one.
        listing_ = nullptr;
        raiseHostError(error, doing, ".");
      }
      break;
    }
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") {
      continue;
    }
    entries.push_back(entryOf(fd_, *entry));
  }
  sortByName(entries);
  return entries;
}

std::unique_ptr<HostDirectory> LinuxDirectory::openDirectory(
    const std::string& name, const std::string& dosName) {
  return directoryAt(fd_, name, dosName);
}

void LinuxDirectory::makeDurable(const std::string& dosName) {
  if (!directorySynced(fd_)) {
    raiseFailure(failures::kDeviceIoError, "syncing the directory of", dosName);
  }
}

std::optional<DirectoryStamp> LinuxDirectory::stamp() {
  struct stat status {};
  timespec now{};
  // File times are on the realtime clock's scale, so the monotonic clock would not do for the
  // comparison.
  if (::fstat(fd_, &status) != 0 ||
      ::clock_gettime(CLOCK_REALTIME, &now) != 0) {
    return std::nullopt;
  }
  // Every change of an entry sets both times; one that is sure to move
  // on is enough.
  std::int64_t modified = nanosecondsOf(status.st_mtim);
  std::int64_t changed = nanosecondsOf(status.st_ctim);
  if (!isSettledChangeTime(modified, nanosecondsOf(now)) &&
      !isSettledChangeTime(changed, nanosecondsOf(now))) {
    return std::nullopt;
  }
  // Device and inode together tell which directory this is; the times tell its state.
  return DirectoryStamp{static_cast<std::uint64_t>(status.st_dev),
                        static_cast<std::uint64_t>(status.st_ino), modified,
                        changed};
}

}  // namespace tarnvek
