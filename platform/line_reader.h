// platform/line_reader.h: text lines from an open file, DOS or Unix. A CR
// ends a line and a LF right after it belongs to the line end; any other LF
// ends a line by itself. NUL bytes are dropped and a byte 26 ends the file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/file.h"

namespace tarnvek {

class LineReader {
 public:
  /// Reads `file` from byte `start` on. `file` may be null: the reader of a
  /// file that could not be opened, whose every use is failure 52.
  explicit LineReader(std::unique_ptr<File> file, std::uint64_t start = 0);

  bool isOpen() const { return file_ != nullptr; }
  /// No byte is left, or the next one is 26. Raises 52 when not open.
  bool atEnd();
  /// The next line without its line end; raises 62 at the end.
  void readLine(std::string& line);
  /// Offset of the first byte not yet taken into a line.
  std::uint64_t position() const { return offset_ + next_; }
  FileIdentity identity();
  /// Closes the file; nothing happens when it is not open.
  void close();
  const std::string& name() const;

 private:
  bool fill();  // false at the end of the file
  void requireOpen(const char* doing);

  std::unique_ptr<File> file_;
  std::vector<char> buffer_;
  std::size_t next_ = 0;
  std::size_t size_ = 0;
  std::uint64_t offset_ = 0;  // file offset of buffer_[0]
  bool sawEnd_ = false;       // a byte 26 was met
};

}  // namespace tarnvek
