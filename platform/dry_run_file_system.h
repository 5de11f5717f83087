// platform/dry_run_file_system.h: the file system as a dry run sees it. It
// opens, judges and claims as the file system under it does, with the same
// failures and sharing locks, but creates, writes, removes and renames
// nothing; it talks to no host itself.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace tarnvek {

/// A file of a dry run opened for writing: the real open of a file that is
/// there, held as the run would hold it, or none for a file the run would
/// have created. Its writes are counted, not made.
class DryRunFile : public File {
 public:
  /// `held` may be null: a file that is not there, read as empty.
  DryRunFile(std::unique_ptr<File> held, std::string name);

  std::size_t read(char* buffer, std::size_t size) override;
  std::size_t readAt(std::uint64_t offset, char* buffer,
                     std::size_t size) override;
  void seek(std::uint64_t offset) override;
  /// Counts the bytes of `data`; the file is not changed.
  void write(const char* data, std::size_t size) override {
    (void)data;
    bytes_ += size;
  }
  /// The held file's identity, as the file is; all 0 without one.
  FileIdentity identity() override;
  void makeDurable() override {}
  void close() override;
  const std::string& name() const override { return name_; }

  /// The bytes the writes would have written.
  std::uint64_t bytesCounted() const { return bytes_; }

 private:
  std::unique_ptr<File> held_;
  std::string name_;
  std::uint64_t bytes_ = 0;
};

/// `files` as a dry run sees it. Reads, listings, changes of directory, the
/// judgement of a replace and the claim of a directory go to `files`. An
/// open for writing opens a file that is there as the run would, without
/// changing it, and judges the create of one that is not
/// (FileSystem::openWithoutChanging); its writes are counted. A remove is
/// judged, a replace judged by its target, a sync left out. A name removed
/// counts as gone, one created as there (empty), for the opens and removes
/// after it; a listing shows the disk as it is.
class DryRunFileSystem : public FileSystem {
 public:
  explicit DryRunFileSystem(FileSystem& files) : files_(files) {}

  std::string currentDirectory() override { return files_.currentDirectory(); }
  void changeDrive(char letter) override { files_.changeDrive(letter); }
  void changeDirectory(const std::string& path) override {
    files_.changeDirectory(path);
  }
  std::optional<std::vector<std::string>> listFiles(
      const std::string& directory) override {
    return files_.listFiles(directory);
  }
  /// A read as `files` reads; 53 for a name removed, an empty file for one
  /// created. A writing open gives a DryRunFile.
  std::unique_ptr<File> open(const std::string& name, OpenMode mode,
                             Deny deny) override;
  std::unique_ptr<File> openWithoutChanging(const std::string& name,
                                            OpenMode mode, Deny deny) override {
    return open(name, mode, deny);
  }
  /// Judged as `files` would remove it; the name then counts as gone.
  void remove(const std::string& name) override;
  void checkRemovable(const std::string& name) override;
  void checkReplaceable(const std::string& name) override {
    files_.checkReplaceable(name);
  }
  /// `to` judged as the replace judges it (checkReplaceable); `from` then
  /// counts as gone and `to` as the file created.
  void replace(const std::string& from, const std::string& to) override;
  void makeEntryDurable(const std::string& name) override { (void)name; }
  /// Claimed as `files` claims it: a claim changes no file.
  std::unique_ptr<DirectoryClaim> claimDirectory(
      const std::string& directory) override {
    return files_.claimDirectory(directory);
  }

 private:
  enum class Seen { kGone, kCreated };
  /// How a name is told apart from others: without regard to case, a name
  /// without a directory part taken in the current directory.
  std::string keyOf(const std::string& name);
  std::optional<Seen> seen(const std::string& name);

  FileSystem& files_;
  std::map<std::string, Seen> seen_;
};

}  // namespace tarnvek
