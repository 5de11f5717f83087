// platform/dry_run_file_system.cpp: a dry run's opens, removes and replaces,
// judged by the file system under it and never made.
#include "platform/dry_run_file_system.h"

#include <algorithm>

#include "platform/dos_names.h"
#include "run/failure.h"

namespace tarnvek {
namespace {

// Of the modes, only these two read; every other one counts as writing. open() sets
// `wanted.writes` to the opposite of this answer, so an open it builds does exactly one of the
// two.
bool reads(OpenMode mode) {
  return mode == OpenMode::kRead || mode == OpenMode::kReadOrCreate;
}

// "C:\NODELIST" for the directory that holds `key`; the root is "C:".
std::string directoryOf(const std::string& key) {
  // "C:\NODELIST\P.001" gives "C:\NODELIST" and "C:\RUN.LOG" gives "C:"; a key without a '\' gives
  // an empty directory.
  std::size_t split = key.find_last_of('\\');
  return split == std::string::npos ? std::string() : key.substr(0, split);
}

// A directory as keys hold it: upper case, '\', no separator at its end.
std::string directoryKeyOf(std::string directory) {
  std::replace(directory.begin(), directory.end(), '/', '\\');
  // The root "C:\" becomes "C:", so that callers can put "\" and a name after it and get the same
  // key as keyOf(), without a doubled separator.
  while (!directory.empty() && directory.back() == '\\') {
    directory.pop_back();
  }
  return dosUpper(directory);
}

// Looks both ways: what the new open does against what the older one denies, and what the new one
// denies against what the older one does. A reader that denies nothing thus passes a writer that
// denies only writing.
bool refuses(const DryRunOpens::Open& wanted, const DryRunOpens::Open& other) {
  return (wanted.reads && other.deniesRead) ||
         (wanted.writes && other.deniesWrite) ||
         (wanted.deniesRead && other.reads) ||
         (wanted.deniesWrite && other.writes);
}

}  // namespace

DryRunFile::DryRunFile(std::unique_ptr<File> held, std::string name,
                       std::shared_ptr<DryRunOpens> opens,
                       DryRunOpens::Open open)
    : held_(std::move(held)), name_(std::move(name)), opens_(std::move(opens)) {
  // Without `opens` nothing is recorded; open() leaves it out when a real open is held, whose
  // sharing the file system under it keeps. The owner can only be set here, where the object's
  // address is known.
  if (opens_) {
    open.owner = this;
    opens_->opens.push_back(std::move(open));
  }
}

DryRunFile::~DryRunFile() {
  release();
}

void DryRunFile::release() {
  if (opens_) {
    // Found by owner and not by key, since replace() may have changed the key meanwhile and one
    // name may have several opens.
    std::erase_if(opens_->opens, [this](const DryRunOpens::Open& open) {
      return open.owner == this;
    });
    // Makes a second call do nothing, as when the destructor follows close().
    opens_.reset();
  }
}

std::size_t DryRunFile::read(char* buffer, std::size_t size) {
  return held_ ? held_->read(buffer, size) : 0;
}

std::size_t DryRunFile::readAt(std::uint64_t offset, char* buffer,
                               std::size_t size) {
  return held_ ? held_->readAt(offset, buffer, size) : 0;
}

void DryRunFile::seek(std::uint64_t offset) {
  if (held_) {
    held_->seek(offset);
  }
}

FileIdentity DryRunFile::identity() {
  return held_ ? held_->identity() : FileIdentity();
}

void DryRunFile::close() {
  // Released first, so that the recorded open is gone even if closing the held file raises.
  release();
  if (held_) {
    // Moved out before the close: a second close() finds nothing held, and the file is destroyed
    // even when its close raises.
    std::unique_ptr<File> held = std::move(held_);
    held->close();
  }
}

DryRunFileSystem::DryRunFileSystem(FileSystem& files)
    : files_(files), opens_(std::make_shared<DryRunOpens>()) {}

std::string DryRunFileSystem::keyOf(const std::string& name) {
  std::string path = name;
  std::replace(path.begin(), path.end(), '/', '\\');
  // A bare "p.001" in C:\NODELIST becomes "C:\NODELIST\P.001". A name with a ':' or '\' gets
  // nothing put before it.
  if (path.find_first_of(":\\") == std::string::npos) {
    path = directoryKeyOf(files_.currentDirectory()) + "\\" + path;
  }
  return dosUpper(path);
}

const DryRunFileSystem::Seen* DryRunFileSystem::seen(const std::string& name) {
  auto found = seen_.find(keyOf(name));
  return found == seen_.end() ? nullptr : &found->second;
}

void DryRunFileSystem::mark(const std::string& name, State state) {
  std::string key = keyOf(name);
  // A later mark overwrites an earlier one, so a name removed and then created again counts as
  // created.
  Seen& entry = seen_[key];
  entry.state = state;
  entry.directory = directoryOf(key);
  // DOS stores the names it creates in upper case.
  entry.stored = key.substr(key.find_last_of('\\') + 1);
  std::string current = files_.currentDirectory();
  // A name given with a directory part is shown as its key; a bare one is put after the current
  // directory, which ends in '\' only at a root: "C:\" gives "C:\RUN.LOG", not "C:\\RUN.LOG".
  entry.shown = name.find_first_of(":\\/") != std::string::npos ? key
                : current.ends_with('\\') ? current + entry.stored
                                          : current + "\\" + entry.stored;
}

void DryRunFileSystem::checkSharing(const DryRunOpens::Open& wanted,
                                    const std::string& doing) {
  for (const DryRunOpens::Open& other : opens_->opens) {
    if (other.key == wanted.key && refuses(wanted, other)) {
      // Callers come here only for a name already marked as created, so `seen_[...]` finds its
      // entry and adds none.
      raiseFailure(failures::kPermissionDenied, doing, seen_[wanted.key].shown);
    }
  }
}

std::optional<std::vector<std::string>> DryRunFileSystem::listFiles(
    const std::string& directory) {
  std::optional<std::vector<std::string>> names = files_.listFiles(directory);
  if (!names || seen_.empty()) {
    return names;
  }
  std::string where =
      directoryKeyOf(directory.empty() ? files_.currentDirectory() : directory);
  // Names created are taken out as well as those gone: a created one may also be on the disk, as
  // the target of a replace is, and would otherwise be listed twice once it is added below.
  std::erase_if(*names, [&](const std::string& name) {
    return seen_.contains(where + "\\" + dosUpper(name));
  });
  for (const auto& [key, entry] : seen_) {
    if (entry.state == State::kCreated && entry.directory == where) {
      names->push_back(entry.stored);
    }
  }
  std::sort(names->begin(), names->end());
  return names;
}

std::optional<DirectoryListing> DryRunFileSystem::listDirectory(
    const std::string& directory) {
  std::optional<DirectoryListing> listing = files_.listDirectory(directory);
  if (!listing || seen_.empty()) {
    return listing;
  }
  listing->files = listFiles(directory).value_or(std::vector<std::string>());
  std::string where =
      directoryKeyOf(directory.empty() ? files_.currentDirectory() : directory);
  // A link whose name the run created anew leaves the links here, as listFiles() already gives it
  // among the files.
  std::erase_if(listing->links, [&](const std::string& name) {
    return seen_.contains(where + "\\" + dosUpper(name));
  });
  return listing;
}

std::unique_ptr<File> DryRunFileSystem::open(const std::string& name,
                                             OpenMode mode, Deny deny) {
  DryRunOpens::Open wanted;
  wanted.key = keyOf(name);
  wanted.reads = reads(mode);
  wanted.writes = !reads(mode);
  wanted.deniesRead = deny == Deny::kReadWrite;
  // Any mode but kNone denies writing to others; only kReadWrite denies reading too.
  wanted.deniesWrite = deny != Deny::kNone;
  const Seen* before = seen(name);
  if (before != nullptr && before->state == State::kCreated) {
    if (mode == OpenMode::kCreateNew) {
      raiseFailure(failures::kPathFileAccessError, "creating", before->shown);
    }
    checkSharing(wanted, doingText(mode));
    return std::make_unique<DryRunFile>(nullptr, before->shown, opens_, wanted);
  }
  // A removed name fails here although the disk still has it; a name the run never touched is
  // opened by the file system under it, with its own failures.
  if (mode == OpenMode::kRead) {
    if (before != nullptr) {
      raiseFailure(failures::kFileNotFound, "opening for reading",
                   before->shown);
    }
    return files_.open(name, mode, deny);
  }
  // What the run removed is not looked for on the disk again.
  std::unique_ptr<File> held;
  if (before == nullptr) {
    held = files_.openWithoutChanging(name, mode, deny);
  }
  // The name is copied before `held` is moved away, and no `opens_` is passed, as the held open
  // itself meets other opens.
  if (held) {
    std::string heldName = held->name();
    return std::make_unique<DryRunFile>(std::move(held), heldName);
  }
  // Reached for a removed name or when nothing was there to hold. Marking must come first: until
  // then seen() may give null or the entry of the removed file.
  mark(name, State::kCreated);
  return std::make_unique<DryRunFile>(nullptr, seen(name)->shown, opens_,
                                      wanted);
}

void DryRunFileSystem::checkRemovable(const std::string& name) {
  const Seen* before = seen(name);
  if (before != nullptr && before->state == State::kCreated) {
    // Taken away under a claim that denies all, as the host's delete is.
    checkSharing({keyOf(name), false, true, true, true}, "deleting");
    return;
  }
  // Also for a name removed: another spelling of it may stand there.
  files_.checkRemovable(name);
}

void DryRunFileSystem::remove(const std::string& name) {
  // Raises before the mark, so a refused remove leaves the name as it was.
  checkRemovable(name);
  mark(name, State::kGone);
}

// A target already gone needs no judgement: for the run nothing stands there to be replaced.
void DryRunFileSystem::checkReplaceable(const std::string& name) {
  const Seen* before = seen(name);
  if (before == nullptr) {
    files_.checkReplaceable(name);
  } else if (before->state == State::kCreated) {
    checkSharing({keyOf(name), false, true, true, true}, "opening for reading");
  }
}

void DryRunFileSystem::replace(File& created, const std::string& to) {
  const std::string& from = created.name();
  const Seen* source = seen(from);
  // `created` keeps the name it was made under, so replacing with the same file twice ends here:
  // the first replace marked that name gone.
  if (source != nullptr && source->state == State::kGone) {
    raiseFailure(failures::kFileNotFound, "replacing", to);
  }
  try {
    checkReplaceable(to);
  } catch (const Failure& failure) {
    // The same judgement, told as the replace tells it.
    raiseFailure(failure.number(), "replacing", failure.name());
  }
  // The opens of the file go along with it, as on the host.
  std::string fromKey = keyOf(from);
  std::string toKey = keyOf(to);
  // A file still open after the replace goes on denying under its new name; without this, a remove
  // of `to` would pass while the file is open.
  for (DryRunOpens::Open& open : opens_->opens) {
    if (open.key == fromKey) {
      open.key = toKey;
    }
  }
  mark(from, State::kGone);
  mark(to, State::kCreated);
}

void DryRunFileSystem::removeCreated(File& created) {
  // Marked before the close, so the name counts as gone even if closing raises.
  mark(created.name(), State::kGone);
  created.close();
}

}  // namespace tarnvek
