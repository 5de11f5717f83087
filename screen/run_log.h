// screen/run_log.h: the run log, a text file to which every run appends its
// entries, each followed by CR LF. Opened for appending with others denied
// writing; never emptied.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/line_writer.h"

namespace tarnvek {

class RunLog {
 public:
  /// Opens `name` for appending (created when missing); raises the open's
  /// failure and leaves the log closed.
  void open(FileSystem& files, const std::string& name);
  /// Makes the log durable and closes it, when open; raises the host's
  /// failure. Entries still waiting for their records are dropped: the file
  /// does not hold those.
  void close();
  bool isOpen() const { return file_ != nullptr; }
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
  std::unique_ptr<File> file_;
  std::string name_;     // the name last opened, for the failure of a write
  std::string waiting_;  // entries with their CR LF
  std::vector<Waiting> waitingEntries_;
};

}  // namespace tarnvek
