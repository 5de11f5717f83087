// platform/host_file_system.h: the thin host layer under DosFileSystem. A
// drive's directory is opened once by its absolute host path ('/'
// separated); everything in it is reached through directories held open,
// one entry name at a time. LinuxHostFileSystem and WindowsHostFileSystem
// talk to the operating system; tests use an in-memory one
// (tests/virtual_platform.h).
#pragma once

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/file_system.h"

namespace tarnvek {

/// What a failure 75 of each host adds to the DOS name it refuses: a file
/// with other names where a write would go, a name the created file no
/// longer is when it is renamed, the created file given another name, and
/// a read-only file a replace would take away.
inline constexpr char kHardLinkWhy[] =
    ": a file with other names (hard links), which no write goes to";
inline constexpr char kNotTheCreatedFileWhy[] =
    ": no longer the file this program created there";
inline constexpr char kCreatedFileLinkedWhy[] =
    ": the file this program created there has another name now (a hard "
    "link)";
inline constexpr char kReadOnlyWhy[] =
    ": a read-only file, which DOS does not replace";
/// What a failure 75 adds where a file is wanted and the entry is none: a
/// directory, or anything else that is no regular file (kNoFileWhy); and
/// where a write meets a link.
inline constexpr char kDirectoryWhy[] = ": a directory, not a file";
inline constexpr char kNoFileWhy[] = ": not a regular file";
inline constexpr char kLinkWhy[] = ": a link, which no write follows";

// kOther: a FIFO, socket, device or dangling link. Only regular files are
// files: where a file is wanted, kOther is treated as a directory is.
enum class HostKind { kMissing, kFile, kDirectory, kOther };

struct HostEntry {
  std::string name;
  HostKind kind = HostKind::kMissing;
  // A link (a symbolic link, a Windows reparse point): `kind` is that of
  // what it leads to, which may change while this directory does not.
  bool isLink = false;
};

/// Puts `entries` in the byte order of their names, as every listing
/// gives them: DOS's match among names that differ only in case is the
/// first in that order.
inline void sortByName(std::vector<HostEntry>& entries) {
  std::sort(
      entries.begin(), entries.end(),
      [](const HostEntry& a, const HostEntry& b) { return a.name < b.name; });
}

/// A host directory held open. Every `name` given to it is one entry of it
/// (no separator, not "." or ".."). What is done through it stays in this
/// directory even when the directory is renamed, or a link is put in its
/// place, after it was opened. `dosName` names the file in failures.
class HostDirectory {
 public:
  virtual ~HostDirectory() = default;

  /// What the entry `name` is, a link followed; kOther for a dangling link,
  /// kMissing for no entry.
  virtual HostKind kind(const std::string& name) = 0;
  /// The entries, without "." and "..", in byte order of their names, links
  /// followed for their kind. Raises for host errors.
  virtual std::vector<HostEntry> list() = 0;
  /// The subdirectory `name`, a link there followed now, once; null when
  /// there is none (nor one behind a link). Raises for other host errors.
  virtual std::unique_ptr<HostDirectory> openDirectory(
      const std::string& name, const std::string& dosName) = 0;
  /// Opens the file `name` with the sharing modes of the platform contract
  /// (70 for a refused one). A read follows a link at the name; a writing
  /// open never does: a link there is 75, and kCreateNew refuses any entry
  /// of the name with 75. Anything but a regular file is 75, and so is a
  /// file with other names (hard links) where the open writes, before any
  /// byte is written. An open that created the file and then fails (no
  /// descriptor or memory left) removes it again.
  virtual std::unique_ptr<File> open(const std::string& name, OpenMode mode,
                                     Deny deny, const std::string& dosName) = 0;
  /// As open() with a writing mode, with its failures and its sharing
  /// locks, but nothing is created or emptied: the file that is there,
  /// opened as `mode` opens it and not to be written; null where open()
  /// would create it, once the create is judged (nothing else there, the
  /// directory writable).
  virtual std::unique_ptr<File> openWithoutChanging(
      const std::string& name, OpenMode mode, Deny deny,
      const std::string& dosName) = 0;
  /// Deletes the entry `name` by its own kind, a link never followed: a
  /// file (70 while another open holds it under the protocol) or a link,
  /// the link itself. A directory or any other entry is 75, none 53.
  virtual void remove(const std::string& name, const std::string& dosName) = 0;
  /// Judges the entry `name` as remove() would, with its failures, and
  /// deletes nothing.
  virtual void checkRemovable(const std::string& name,
                              const std::string& dosName) = 0;
  /// Judges the entry `name` by its own kind, a link never followed, as a
  /// rename over it would: 70 while another open holds the file under the
  /// protocol, 75 for a directory or another entry that is no file, and for
  /// a read-only file; a link or no entry is no failure. Changes nothing.
  virtual void checkReplaceable(const std::string& name,
                                const std::string& dosName) = 0;
  /// Renames the entry `from` over `to` in one step, so that `to` is the
  /// old entry or the new one at every moment, but only while `from` is the
  /// file `held` (opened through this directory, still open): the same
  /// file, a regular one with no other name; else 75 naming `dosFrom`. `to`
  /// is judged as checkReplaceable judges it, and a link there is replaced
  /// itself. `held` takes the old file's permissions and, where this
  /// process may set them, its owner and group (Windows: its attributes).
  /// `held` may be closed by the rename (Windows must close it to move
  /// it). A failure means the rename did not take place.
  virtual void rename(File& held, const std::string& from,
                      const std::string& to, const std::string& dosFrom,
                      const std::string& dosTo) = 0;
  /// Deletes the entry `name` while it is the file `held` (as for rename),
  /// then closes `held`; another entry there is left as it is. Raises the
  /// delete's failure or the close's.
  virtual void removeHeld(File& held, const std::string& name,
                          const std::string& dosName) = 0;
  /// This directory's stamp as it is now. Nothing where the host cannot
  /// give one that every later entry added, removed or renamed here is
  /// sure to alter: a file system that keeps no such times, or a change so
  /// recent that another one in the same tick of the file system's clock
  /// could leave the times as they are. Never raises.
  virtual std::optional<DirectoryStamp> stamp() { return std::nullopt; }
  /// Makes this directory's entries durable as they are now (57 when that
  /// fails, naming `dosName`, the entry it was done for).
  virtual void makeDurable(const std::string& dosName) = 0;
  /// Claims this directory for one run at a time until the claim goes; 70
  /// while another claim holds it. Null where the host cannot lock
  /// directories.
  virtual std::unique_ptr<DirectoryClaim> claim(const std::string& dosName) {
    (void)dosName;
    return nullptr;
  }
};

class HostFileSystem {
 public:
  virtual ~HostFileSystem() = default;

  /// The directory at the absolute host path `hostPath`, links in it
  /// followed now, once; null when there is none. Raises for other host
  /// errors, naming it `dosName`.
  virtual std::unique_ptr<HostDirectory> openDirectory(
      const std::string& hostPath, const std::string& dosName) = 0;
  /// What the absolute host path `hostPath` is, links followed; kOther for
  /// a dangling link. Only to say what a drive's mapping names.
  virtual HostKind kind(const std::string& hostPath) = 0;
};

}  // namespace tarnvek
