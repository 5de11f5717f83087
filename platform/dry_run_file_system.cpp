// platform/dry_run_file_system.cpp: a dry run's opens, removes and replaces,
// judged by the file system under it and never made.
#include "platform/dry_run_file_system.h"

#include "platform/dos_names.h"
#include "run/failure.h"

namespace tarnvek {

DryRunFile::DryRunFile(std::unique_ptr<File> held, std::string name)
    : held_(std::move(held)), name_(std::move(name)) {}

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
  if (held_) {
    std::unique_ptr<File> held = std::move(held_);
    held->close();
  }
}

std::string DryRunFileSystem::keyOf(const std::string& name) {
  if (name.find_first_of(":\\/") != std::string::npos) {
    return dosUpper(name);
  }
  std::string directory = files_.currentDirectory();
  if (directory.empty() || directory.back() != '\\') {
    directory += '\\';
  }
  return dosUpper(directory + name);
}

std::optional<DryRunFileSystem::Seen> DryRunFileSystem::seen(
    const std::string& name) {
  auto found = seen_.find(keyOf(name));
  if (found == seen_.end()) {
    return std::nullopt;
  }
  return found->second;
}

std::unique_ptr<File> DryRunFileSystem::open(const std::string& name,
                                             OpenMode mode, Deny deny) {
  std::optional<Seen> before = seen(name);
  if (mode == OpenMode::kRead) {
    if (before == Seen::kGone) {
      raiseFailure(failures::kFileNotFound, "opening for reading", name);
    }
    if (before == Seen::kCreated) {
      return std::make_unique<DryRunFile>(nullptr, name);
    }
    return files_.open(name, mode, deny);
  }
  if (before == Seen::kCreated && mode == OpenMode::kCreateNew) {
    raiseFailure(failures::kPathFileAccessError, "creating", name);
  }
  // What the run removed or created is not looked for on the disk again.
  std::unique_ptr<File> held;
  if (!before) {
    held = files_.openWithoutChanging(name, mode, deny);
  }
  if (!held) {
    seen_[keyOf(name)] = Seen::kCreated;
    return std::make_unique<DryRunFile>(nullptr, name);
  }
  std::string heldName = held->name();
  return std::make_unique<DryRunFile>(std::move(held), heldName);
}

void DryRunFileSystem::checkRemovable(const std::string& name) {
  std::optional<Seen> before = seen(name);
  if (before == Seen::kGone) {
    raiseFailure(failures::kFileNotFound, "deleting", name);
  }
  if (!before) {
    files_.checkRemovable(name);
  }
}

void DryRunFileSystem::remove(const std::string& name) {
  checkRemovable(name);
  seen_[keyOf(name)] = Seen::kGone;
}

void DryRunFileSystem::replace(const std::string& from, const std::string& to) {
  if (seen(from) == Seen::kGone) {
    raiseFailure(failures::kFileNotFound, "replacing", to);
  }
  if (!seen(to)) {
    files_.checkReplaceable(to);
  }
  seen_[keyOf(from)] = Seen::kGone;
  seen_[keyOf(to)] = Seen::kCreated;
}

}  // namespace tarnvek
