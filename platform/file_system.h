// platform/file_system.h: the DOS-style file system the program sees.
// Drive letters, a current directory per drive, names matched without regard
// to case, DOS sharing modes. DosFileSystem (dos_file_system.h) maps this
// onto a host; a native Windows host could implement it directly.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/file.h"

namespace tarnvek {

enum class OpenMode {
  kRead,          // read an existing file
  kReadOrCreate,  // read, creating an empty file when it is missing
  kAppend,        // write at the end, creating the file when missing
  kCreate,        // write a new, empty file (an old one is emptied)
  kCreateNew,     // write a file that must not exist yet: any entry of that
                  // name, a link included, is failure 75
};

/// What an open with `mode` does, as its failures say it: "opening for
/// reading", "opening for appending" or "creating".
constexpr const char* doingText(OpenMode mode) {
  switch (mode) {
    case OpenMode::kRead:
    case OpenMode::kReadOrCreate:
      return "opening for reading";
    case OpenMode::kAppend:
      return "opening for appending";
    case OpenMode::kCreate:
    case OpenMode::kCreateNew:
      break;
  }
  return "creating";
}

/// What an open denies to the other opens of the same file.
enum class Deny { kNone, kWrite, kReadWrite };

/// What a directory is and when its entries last changed: every entry
/// added, removed or renamed in it changes the times. Two stamps of the
/// same directory are equal only while nothing in it changed.
struct DirectoryStamp {
  std::uint64_t device = 0;  // the directory itself, so that another one
  std::uint64_t inode = 0;   // never passes for it
  std::int64_t modifiedNanoseconds = 0;
  std::int64_t changedNanoseconds = 0;  // status change, where the host has it
  bool operator==(const DirectoryStamp&) const = default;
};

/// The files of a directory, and the links among all its entries.
struct DirectoryListing {
  std::vector<std::string> files;  // as listFiles gives them
  // Every link, whatever it leads to (a file, anything else, nothing): what
  // a link leads to may change while its directory stays as it is.
  std::vector<std::string> links;
};

/// A directory claimed for one run at a time; the claim ends when this goes.
class DirectoryClaim {
 public:
  virtual ~DirectoryClaim() = default;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  /// The current drive and directory, "C:\FD\UTIL" (the root is "C:\").
  virtual std::string currentDirectory() = 0;
  /// The current directory of drive `letter` ("D:\FD"; its root until
  /// another is made current there), whether or not the drive exists;
  /// failure 5 for a non-letter.
  virtual std::string currentDirectoryOn(char letter) = 0;
  /// Makes `letter` the current drive: failure 5 for a non-letter, 68 for a
  /// drive that does not exist.
  virtual void changeDrive(char letter) = 0;
  /// Makes `path` (optionally with a drive) that drive's current directory:
  /// failure 68 when the drive does not exist, 76 when the directory does
  /// not or the path is empty.
  virtual void changeDirectory(const std::string& path) = 0;
  /// The ordinary files of `directory` ("" for the current directory), names
  /// as stored; nothing when the directory does not exist. Raises 68 when
  /// its drive does not exist.
  virtual std::optional<std::vector<std::string>> listFiles(
      const std::string& directory) = 0;
  /// listFiles, and the links of the directory beside them, from one
  /// reading of it.
  virtual std::optional<DirectoryListing> listDirectory(
      const std::string& directory) = 0;
  /// The stamp of `directory` ("" for the current directory) as it is now:
  /// nothing where the host cannot give one that every later change in it
  /// is sure to alter (see HostDirectory::stamp), or where the directory
  /// or its drive does not exist. Raises as listFiles does for a directory
  /// on the way that cannot be read.
  virtual std::optional<DirectoryStamp> directoryStamp(
      const std::string& directory) {
    (void)directory;
    return std::nullopt;
  }
  /// Opens `name`; raises 52 for an empty name, 64 for an invalid one, 53
  /// for a missing file, 76 for a missing directory, 68 for a drive that
  /// does not exist, 70 for a refused sharing mode, 75 for anything but a
  /// regular file. A read follows a link at the name; a writing open never
  /// does (75), nor writes a file that has other names (hard links; 75). A
  /// created file gets its name in upper case, and making it durable makes
  /// its name durable; an open that fails after it created its file removes
  /// it again.
  virtual std::unique_ptr<File> open(const std::string& name, OpenMode mode,
                                     Deny deny) = 0;
  /// As open() with a writing mode, with its failures and its sharing, but
  /// nothing is created, emptied or written. Returns the file that is there,
  /// opened as `mode` opens it, which nobody may write (a dry run counts its
  /// writes instead: platform/dry_run_file_system.h); or null where open()
  /// would create the file, once the create is judged as open() would meet
  /// it (the directory there, the name valid and free). kRead is open().
  virtual std::unique_ptr<File> openWithoutChanging(const std::string& name,
                                                    OpenMode mode,
                                                    Deny deny) = 0;
  /// Deletes `name`, judged by its own kind: a file (70 while another open
  /// holds it) or a link, the link itself and never what it points at; a
  /// directory or any other entry is 75. Other failures as for open.
  virtual void remove(const std::string& name) = 0;
  /// Judges `name` as remove() would, with its failures, and deletes
  /// nothing.
  virtual void checkRemovable(const std::string& name) = 0;
  /// Judges the entry `name` by its own kind, as a replace over it would,
  /// and changes nothing: 70 while another open holds the file there, 75
  /// for a directory or another entry that is no file, and for a read-only
  /// file, which DOS does not delete. A link (which a replace takes itself,
  /// never what it points at) or no entry at all is no failure. Other
  /// failures as for open.
  virtual void checkReplaceable(const std::string& name) = 0;
  /// Renames the file `created`, open as a kCreateNew open of this file
  /// system gave it, over `to` in one step, so that `to` is the old file or
  /// the new one at every moment. The name it was created as is renamed
  /// only while it still is `created` itself (the same file, a regular one
  /// of no other name): else 75, and nothing changes. `to` is taken in the
  /// very directory of `created` and may be missing (it is then created in
  /// upper case); it is judged as checkReplaceable judges it. The new file
  /// takes the old one's permissions and, where this process may set them,
  /// its owner and group. `created` is left open, or closed where the host
  /// must close it to rename it; either way it is of no further use but to
  /// be closed. When this returns, `to` is the new file; its name survives
  /// a power cut only once makeEntryDurable has made it durable.
  virtual void replace(File& created, const std::string& to) = 0;
  /// Deletes the name the file `created` (as for replace) was created as,
  /// while it still is that file, then closes `created`: whatever else may
  /// have taken that name is left as it is. Raises a failure of the delete
  /// or of the close.
  virtual void removeCreated(File& created) = 0;
  /// Makes the directory entry `name` durable as it is now, after a
  /// replace: its directory is synced. 57 when that fails.
  virtual void makeEntryDurable(const std::string& name) = 0;
  /// Claims `directory` ("" for the current one) until the claim goes:
  /// failure 70 while another claim holds it, 76 when it does not exist, 68
  /// when its drive does not. Where the host cannot lock directories the
  /// claim is skipped (null).
  virtual std::unique_ptr<DirectoryClaim> claimDirectory(
      const std::string& directory) {
    (void)directory;
    return nullptr;
  }
};

}  // namespace tarnvek
