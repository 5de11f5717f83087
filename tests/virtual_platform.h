// tests/virtual_platform.h: the whole platform in memory, for tests. Drives
// C: and D: are the host directories /c and /d, Z: is "/"; E: is mapped to
// /e, which is there only when a test makes it. It records what was opened
// and how, and fails on request.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos_file_system.h"
#include "platform/host_file_system.h"
#include "platform/platform.h"
#include "run/failure.h"

namespace tarnvek {

/// Host files in memory: directories, files, links and entries that are
/// neither (FIFOs and the like). Directories are held as a host holds
/// them: one held open goes along when it is moved, and what is done
/// through it stays in it.
class MemoryHostFileSystem : public HostFileSystem {
 public:
  std::unique_ptr<HostDirectory> openDirectory(
      const std::string& hostPath, const std::string& dosName) override;

  HostKind kind(const std::string& hostPath) override;

  // What tests arrange and look at, by host path; links are followed as
  // the host follows them.
  std::optional<std::vector<HostEntry>> list(const std::string& hostDirectory);
  /// Opens, or deletes, a file through its directory, as DosFileSystem
  /// would.
  std::unique_ptr<File> open(const std::string& hostPath, OpenMode mode,
                             Deny deny, const std::string& dosName);
  void remove(const std::string& hostPath, const std::string& dosName);
  std::unique_ptr<DirectoryClaim> claimDirectory(
      const std::string& hostDirectory, const std::string& dosName);

  /// Creates the file (and its directories) with `content`.
  void addFile(const std::string& hostPath, const std::string& content);
  void addDirectory(const std::string& hostPath);
  /// An entry that is no file and no directory: a FIFO, socket or device.
  void addSpecial(const std::string& hostPath);
  /// A symbolic link at `hostPath` to the host path `target`, which need
  /// not exist.
  void addLink(const std::string& hostPath, const std::string& target);
  /// Another name, `hostPath`, for the file at `existingPath` (a hard link):
  /// both are that one file.
  void addHardLink(const std::string& hostPath,
                   const std::string& existingPath);
  /// Takes the name `hostPath` away (a file's or a link's), as another
  /// program that may write the directory does, whatever opens it: a file
  /// still open keeps its data, under no name.
  void unlinkName(const std::string& hostPath);
  /// Makes the file read-only (POSIX: its owner may not write it).
  void setReadOnly(const std::string& hostPath);
  /// Renames the file `from` over `to`, as another program's rename(2)
  /// does: the opens of it go along, what was at `to` loses that name.
  void renameFile(const std::string& from, const std::string& to);
  /// Renames the directory `from`, with all in it, to `to`: the directories
  /// held open and the files open in it go along, as with rename(2).
  void moveDirectory(const std::string& from, const std::string& to);
  /// Runs `action` once, as the next open of `hostPath` begins (the name
  /// as opened, not where a link leads): an entry planted or a directory
  /// swapped at just that moment.
  void beforeOpen(const std::string& hostPath, std::function<void()> action) {
    beforeOpens_[hostPath] = std::move(action);
  }
  /// Whether directories give stamps (HostDirectory::stamp): on unless a
  /// test turns it off, as for a file system that keeps no such times.
  void giveDirectoryStamps(bool give) { givesStamps_ = give; }
  /// How often `hostDirectory` was listed.
  int listings(const std::string& hostDirectory) const {
    auto found = listings_.find(hostDirectory);
    return found == listings_.end() ? 0 : found->second;
  }
  /// Every listing of `hostDirectory` fails with `number`, as that of an
  /// unreadable directory does.
  void failListing(const std::string& hostDirectory, int number) {
    listingFailures_[hostDirectory] = number;
  }
  /// Whether a claim holds the directory now.
  bool isClaimed(const std::string& hostDirectory) const;
  /// Whether a regular file is at `hostPath` itself (not behind a link).
  bool hasFile(const std::string& hostPath) const;
  bool isLink(const std::string& hostPath) const {
    return links_.count(hostPath) > 0;
  }
  const std::string& content(const std::string& hostPath) const;
  /// Every entry by host path, as a test compares a tree before and after:
  /// a file as its stamp and bytes, a link as its target, a directory, an
  /// entry that is neither.
  std::map<std::string, std::string> entries() const;
  /// What the file held when it was last removed; empty when never.
  const std::string& removedContent(const std::string& hostPath) const;
  /// The next rename over `hostTo` fails with `number`, as when another
  /// program opens the old file just before it.
  void failNextRename(const std::string& hostTo, int number) {
    renameFailures_[hostTo] = number;
  }
  /// The next sync of the directory `hostDirectory` fails with `number`,
  /// as a disk that loses a write does (57).
  void failNextDirectorySync(const std::string& hostDirectory, int number) {
    syncFailures_[hostDirectory] = number;
  }
  /// The next open of `hostPath` fails with `number`; with `skip`, the
  /// open after that many more.
  void failNextOpen(const std::string& hostPath, int number, int skip = 0);
  /// Writes beyond this many bytes in all fail with 61 (a full disk); with
  /// `onlyPath`, only the writes to that file count and fail.
  void setSpaceLeft(std::size_t bytes, std::string onlyPath = "") {
    spaceLeft_ = bytes;
    spacePath_ = std::move(onlyPath);
  }
  /// Every read of `hostPath` at or after byte `from` finds memory
  /// exhausted (std::bad_alloc).
  void exhaustMemoryOnRead(const std::string& hostPath,
                           std::uint64_t from = 0) {
    memoryExhausted_[hostPath] = from;
  }
  /// The paths made durable, in order: files, and the directories whose
  /// entries were (synced after a replace, or when a file this host
  /// created was made durable).
  const std::vector<std::string>& madeDurable() const { return durables_; }
  /// "path mode deny" for every open, in order.
  const std::vector<std::string>& opens() const { return opens_; }

 private:
  struct Sharing {
    bool reads = false;
    bool writes = false;
    bool deniesRead = false;
    bool deniesWrite = false;
  };
  /// A file, as an inode: shared by each of its names and opens, so that an
  /// open file keeps its data when its name goes or another takes it.
  struct Node {
    std::string content;
    // A stamp changed by every change, standing in for the host's
    // modification time.
    std::int64_t stamp = 0;
    std::uint64_t inode = 0;
    bool readOnly = false;
  };
  class MemoryFile;
  class MemoryDirectory;
  class MemoryClaim;
  friend class MemoryFile;
  friend class MemoryDirectory;

  /// The path of a directory known by its number; nothing once it is gone.
  std::optional<std::string> pathOfDirectory(int id) const;
  /// `hostPath` with a link at it followed (a few times at most).
  std::string followed(const std::string& hostPath) const;
  bool isOpen(const std::string& hostPath) const;
  std::shared_ptr<Node> newNode(std::string content);
  /// How many names the file has.
  int namesOf(const Node& node) const;
  /// The file `held` is open on; 52 for one closed or of another host.
  static const std::shared_ptr<Node>& heldNode(const File& held,
                                               const std::string& dosName);
  /// An entry was added, removed or renamed at `hostPath`: its directory's
  /// stamp moves on.
  void entryChanged(const std::string& hostPath);

  std::map<std::string, std::shared_ptr<Node>> files_;
  std::map<std::string, std::string> removed_;
  std::map<std::string, int> renameFailures_;
  std::map<std::string, int> syncFailures_;
  std::int64_t nextStamp_ = 1;
  std::uint64_t nextInode_ = 1;
  // Each directory has a number that stays when it is moved, as an inode.
  std::map<std::string, int> directories_{{"/", 0}};
  std::map<int, std::string> directoryPaths_{{0, "/"}};
  int nextDirectory_ = 1;
  std::set<std::string> specials_;
  std::map<std::string, std::string> links_;
  std::set<int> claimed_;
  std::map<std::string, std::uint64_t> memoryExhausted_;  // from a byte on
  std::vector<std::string> durables_;
  std::map<std::string, std::pair<int, int>> failures_;  // number, skip
  std::map<std::string, std::function<void()>> beforeOpens_;
  std::map<std::string, int> listingFailures_;
  std::map<std::string, int> listings_;
  // Changes of each directory's entries, by its number: its stamp.
  std::map<int, std::int64_t> entryChanges_;
  bool givesStamps_ = true;
  std::vector<MemoryFile*> openFiles_;
  std::optional<std::size_t> spaceLeft_;
  std::string spacePath_;
  std::vector<std::string> opens_;
};

class VirtualConsole : public Console {
 public:
  void screenChanged(const ScreenImage& image) override { last = image; }
  void present(const ScreenImage& image) override { last = image; }
  std::optional<std::string> finish(const ScreenImage& image) override {
    last = image;
    ++finishes;
    return finishWarning;
  }
  void writeErrorLine(const std::string& line) override {
    failureLines.push_back(line);
  }
  bool isInteractive() override { return interactive; }
  bool errorIsTerminal() override { return errorTerminal; }
  void waitForKey() override { ++keysWaited; }
  void finishStopped(const ScreenImage& image) override {
    last = image;
    ++stoppedFinishes;
  }

  /// Row `row` (1-based) of the last picture, trailing blanks removed.
  std::string row(int row) const;

  ScreenImage last;
  int finishes = 0;
  bool interactive = false;
  bool errorTerminal = false;  // standard error is a terminal
  int keysWaited = 0;
  int stoppedFinishes = 0;
  std::vector<std::string> failureLines;
  /// What finish() gives: the warning of a screen that could not be
  /// written.
  std::optional<std::string> finishWarning;
};

class VirtualClock : public Clock {
 public:
  std::string timeText() override { return time; }
  std::string dateText() override { return date; }
  std::string time = "12:34:56";
  std::string date = "03-06-1993";
};

class VirtualEnvironment : public Environment {
 public:
  std::optional<std::string> get(const std::string& name) override {
    auto found = variables.find(name);
    if (found == variables.end()) {
      return std::nullopt;
    }
    return found->second;
  }
  std::map<std::string, std::string> variables;
};

class VirtualPlatform : public Platform {
 public:
  /// Starts in `startDirectory`, a host path below /c, /d or /.
  explicit VirtualPlatform(const std::string& startDirectory = "/c");

  FileSystem& hostFiles() override { return *files_; }
  Console& console() override { return console_; }
  Clock& clock() override { return clock_; }
  Environment& environment() override { return environment_; }
  std::string commandLine() override { return commandLineText; }
  /// `stopSignalNumber` from the ask after `stopAfterAsks` asks on. Runs
  /// `whenAsked` first, with the number of asks before this one.
  int stopSignal() override {
    int ask = stopAsks_++;
    if (whenAsked) {
      whenAsked(ask);
    }
    return stopSignalNumber != 0 && ask >= stopAfterAsks ? stopSignalNumber : 0;
  }

  std::vector<std::string> takeStartWarnings() override {
    return std::exchange(startWarnings, {});
  }
  void checkStart() override {
    if (startFailure) {
      throw *startFailure;
    }
  }

  /// "C:\NET\POINTS.123" → "/c/NET/POINTS.123".
  static std::string hostPathOf(const std::string& dosPath);
  void addFile(const std::string& dosPath, const std::string& content) {
    host.addFile(hostPathOf(dosPath), content);
  }
  bool hasFile(const std::string& dosPath) const {
    return host.hasFile(hostPathOf(dosPath));
  }
  const std::string& content(const std::string& dosPath) const {
    return host.content(hostPathOf(dosPath));
  }
  const std::string& removedContent(const std::string& dosPath) const {
    return host.removedContent(hostPathOf(dosPath));
  }

  MemoryHostFileSystem host;
  VirtualConsole console_;
  VirtualClock clock_;
  VirtualEnvironment environment_;
  std::string commandLineText;
  int stopSignalNumber = 0;
  int stopAfterAsks = 0;
  /// Runs at every ask for a signal, a whole-record boundary of the run: a
  /// test raises there what a step may meet anywhere (memory exhausted, an
  /// exception nobody foresaw).
  std::function<void(int ask)> whenAsked;
  /// What the platform met while it was built: warnings handed over once,
  /// and a failure checkStart raises.
  std::vector<std::string> startWarnings;
  std::optional<Failure> startFailure;

 private:
  int stopAsks_ = 0;
  std::unique_ptr<DosFileSystem> files_;
};

}  // namespace tarnvek
