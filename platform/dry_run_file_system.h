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

/// The files a dry run would have created, which no host holds: their
/// opens, so that the run's own opens of them meet as they would on the
/// host (deny modes as the sharing protocol keeps them).
struct DryRunOpens {
  struct Open {
    std::string key;  // the name, as DryRunFileSystem tells names apart
    bool reads = false;
    bool writes = false;
    bool deniesRead = false;
    bool deniesWrite = false;
    const void* owner = nullptr;
  };
  std::vector<Open> opens;
};

/// A file of a dry run: the real open of a file that is there, held as the
/// run would hold it, or, for a file the run would have created, an open
/// of nothing, read as empty. Its writes are counted, not made.
class DryRunFile : public File {
 public:
  /// `held` may be null; `opens` then keeps this open's sharing, `open`,
  /// until it is closed.
  DryRunFile(std::unique_ptr<File> held, std::string name,
             std::shared_ptr<DryRunOpens> opens = nullptr,
             DryRunOpens::Open open = {});
  ~DryRunFile() override;
  DryRunFile(const DryRunFile&) = delete;
  DryRunFile& operator=(const DryRunFile&) = delete;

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
  void release();

  std::unique_ptr<File> held_;
  std::string name_;
  std::shared_ptr<DryRunOpens> opens_;
  std::uint64_t bytes_ = 0;
};

/// `files` as a dry run sees it. Reads, listings, changes of directory and
/// the claim of a directory go to `files`. An open for writing opens a file
/// that is there as the run would, without changing it, and judges the
/// create of one that is not (FileSystem::openWithoutChanging); its writes
/// are counted. A remove and a replace are judged as `files` would make
/// them; a sync is left out. From then on a name removed counts as gone and
/// one created as there, empty, with its opens' deny modes kept: for the
/// opens, judgements and listings after it, as the run would find them.
class DryRunFileSystem : public FileSystem {
 public:
  explicit DryRunFileSystem(FileSystem& files);

  std::string currentDirectory() override { return files_.currentDirectory(); }
  std::string currentDirectoryOn(char letter) override {
    return files_.currentDirectoryOn(letter);
  }
  void changeDrive(char letter) override { files_.changeDrive(letter); }
  void changeDirectory(const std::string& path) override {
    files_.changeDirectory(path);
  }
  /// The listing of `files`, less the names removed and with those created
  /// (in a directory given by its whole path, or the current one).
  std::optional<std::vector<std::string>> listFiles(
      const std::string& directory) override;
  /// The files as listFiles() gives them, the links of `files` less the
  /// names removed.
  std::optional<DirectoryListing> listDirectory(
      const std::string& directory) override;
  /// None: the dry run's view of a directory changes without the directory,
  /// so every search is made afresh.
  std::optional<DirectoryStamp> directoryStamp(
      const std::string& directory) override {
    (void)directory;
    return std::nullopt;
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
  void checkReplaceable(const std::string& name) override;
  /// `to` judged as the replace judges it (checkReplaceable, told as a
  /// replace); the name `created` was made as then counts as gone and `to`
  /// as created. `created` stays open.
  void replace(File& created, const std::string& to) override;
  /// The name `created` was made as counts as gone; `created` is closed.
  void removeCreated(File& created) override;
  void makeEntryDurable(const std::string& name) override { (void)name; }
  /// Claimed as `files` claims it: a claim changes no file.
  std::unique_ptr<DirectoryClaim> claimDirectory(
      const std::string& directory) override {
    return files_.claimDirectory(directory);
  }

 private:
  enum class State { kGone, kCreated };
  struct Seen {
    State state = State::kGone;
    std::string directory;  // its directory, as keyOf gives it
    std::string stored;     // the name as the run would store it
    std::string shown;      // its whole DOS path, for failures
  };
  /// How a name is told apart from others: its whole DOS path in upper
  /// case, a name without a directory part taken in the current directory.
  std::string keyOf(const std::string& name);
  const Seen* seen(const std::string& name);
  /// From now on `name` counts as `state`.
  void mark(const std::string& name, State state);
  /// Raises 70, as the host does, when an open of a created file with
  /// `wanted`'s sharing meets another open of it that refuses it.
  void checkSharing(const DryRunOpens::Open& wanted, const std::string& doing);

  FileSystem& files_;
  std::map<std::string, Seen> seen_;
  std::shared_ptr<DryRunOpens> opens_;
};

}  // namespace tarnvek
