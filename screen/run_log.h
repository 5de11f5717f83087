// screen/run_log.h: the run log, a text file to which every run appends its
// entries, each followed by CR LF. Opened for appending with others denied
// writing; never emptied. A dry run shows the entries on standard error
// instead and opens no file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/line_writer.h"

namespace tarnvek {

/// Text taken from a file (a list, the setup file, a name found in a
/// directory) as a log entry holds it: each control byte (1 to 31, 127)
/// becomes '?', so that no entry is cut in two or carries a terminal's
/// controls. The entries' own CRs are not such text.
std::string logTextOf(std::string_view text);

class RunLog {
 public:
  /// From now on every entry goes to `console`'s standard error, one line
  /// each as UTF-8, without its CRs and LFs; no log file is opened.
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
  /// failure. Entries still waiting for their records are dropped: the file
  /// does not hold those.
  void close();
  /// Appends `entry` and CR LF in one write, so an entry is never torn.
  /// Raises 52 when the log is not open.
  void writeLog(const std::string& entry);
  /// An entry that follows the records handed to `output` so far: it waits
  /// until `output` has written them (see writeWaiting), so the log never
  /// tells of records the file does not hold, and entries are written many
  /// at a time.
  void writeLogAfter(LineWriter& output, const std::string& entry);
  /// Writes, in one write, the waiting entries that follow no more than
  /// `written` bytes of records; `output`'s follower.
  void writeWaiting(std::uint64_t written);

 private:
  struct Waiting {
    std::uint64_t records;  // bytes of records the entry follows
    std::size_t end;        // its end in waiting_
  };
  /// Opens the log named at openWhenWritten, when it waits for its entry.
  void openWhenWaited();
  /// Writes whole entries, each with its CR LF.
  void append(const std::string& entries);

  std::unique_ptr<File> file_;
  Console* console_ = nullptr;          // a dry run's standard error
  bool lineEndOwed_ = false;            // the file ends inside an entry
  FileSystem* pendingFiles_ = nullptr;  // openWhenWritten's, until written
  std::string name_;     // the name last opened, for the failure of a write
  std::string waiting_;  // entries with their CR LF
  std::vector<Waiting> waitingEntries_;
};

}  // namespace tarnvek
