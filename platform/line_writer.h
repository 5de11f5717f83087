// platform/line_writer.h: lines written through a buffer, each ending in
// CR LF. When the host refuses a write (a full disk), every whole line that
// still fits stays in the file and the first that does not is left out.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file.h"

namespace tarnvek {

class LineWriter {
 public:
  /// `file` may be null: the writer of a file that could not be opened,
  /// whose every use is failure 52.
  explicit LineWriter(std::unique_ptr<File> file);
  ~LineWriter();  // drops what is buffered; call close() to keep it

  bool isOpen() const { return file_ != nullptr; }
  /// Adds `text` and CR LF; may write the buffer. Raises 52 when not open.
  void writeLine(std::string_view text);
  /// Writes what is buffered; raises the host's failure.
  void flush();
  /// Flushes, makes the file durable and closes it; the file is closed even
  /// when the flush fails. Nothing happens when it is not open.
  void close();

 private:
  std::unique_ptr<File> file_;
  std::string buffer_;
  std::vector<std::size_t> lineEnds_;  // end offsets of the lines in buffer_
};

}  // namespace tarnvek
