// screen/run_log.h: the run log, a text file to which every run appends its
// entries, each followed by CR LF. Opened for appending with others denied
// writing; never emptied.
#pragma once

#include <memory>
#include <string>

#include "platform/file.h"
#include "platform/file_system.h"

namespace tarnvek {

class RunLog {
 public:
  /// Opens `name` for appending (created when missing); raises the open's
  /// failure and leaves the log closed.
  void open(FileSystem& files, const std::string& name);
  /// Makes the log durable and closes it, when open; raises the host's
  /// failure.
  void close();
  bool isOpen() const { return file_ != nullptr; }
  /// Appends `entry` and CR LF in one write, so an entry is never torn.
  /// Raises 52 when the log is not open.
  void writeLog(const std::string& entry);

 private:
  std::unique_ptr<File> file_;
  std::string name_;  // the name last opened, for the failure of a write
};

}  // namespace tarnvek
