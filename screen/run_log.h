// screen/run_log.h: the run log, a text file to which every run appends its
// entries, each followed by CR LF. Opened for appending with others denied
// writing; never emptied. A dry run opens it all the same, through the
// dry run's file system, and shows the entries on standard error instead.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/file.h"
#include "platform/file_system.h"

namespace tarnvek {

/// Text taken from a file (a list, the setup file, a name found in a
/// directory) as a log entry holds it: each control byte (1 to 31, 127)
/// becomes '?', so that no entry is cut in two or carries a terminal's
/// controls. The entries' own CRs are not such text.
std::string logTextOf(std::string_view text);

class RunLog {
 public:
  /// From now on every entry goes to `console`'s standard error, one line
  /// each, without its CRs and LFs, instead of into the log; the log is
  /// still opened (a dry run's file system writes nothing) and its
  /// failures are the run's.
  void showInstead(Console& console);
  /// Opens `name` for appending (created when missing); raises the open's
  /// failure and leaves the log closed. A log whose last byte is no LF (a
  /// run was killed in the middle of an entry) gets CR LF before this
  /// run's first entry.
  void open(FileSystem& files, const std::string& name);
  /// As open, but only when the first entry is written, which then raises
  /// the open's failure: a run that writes none never opens the file.
  void openWhenWritten(FileSystem& files, const std::string& name);
  /// Makes the log durable and closes it, when open; raises the host's
  /// failure.
  void close();
  /// Whether an entry written now goes out at once: the log is open.
  bool isOpen() const { return file_ != nullptr; }
  /// Whether the entries go to standard error instead (a dry run).
  bool showsInstead() const { return console_ != nullptr; }
  /// Appends `entry` and CR LF in one write, so an entry is never torn.
  /// Raises 52 when the log is not open.
  void writeLog(const std::string& entry);
  /// Appends `entries`, whole entries each with its CR LF, in one write.
  /// Raises 52 when the log is not open.
  void writeEntries(std::string_view entries);

 private:
  /// Opens the log named at openWhenWritten, when it waits for its entry.
  void openWhenWaited();
  /// Writes whole entries, each with its CR LF.
  void append(std::string_view entries);

  std::unique_ptr<File> file_;
  Console* console_ = nullptr;          // a dry run's standard error
  bool lineEndOwed_ = false;            // the file ends inside an entry
  FileSystem* pendingFiles_ = nullptr;  // openWhenWritten's, until written
  std::string name_;  // the name last opened, for the failure of a write
};

}  // namespace tarnvek
