// platform/line_reader.h: DOS text lines from an open file. A line ends at
// a CR, at CR LF, and at a LF that does not directly follow a CR, so LF CR
// is two line ends. NUL bytes are dropped and a byte 26 ends the file. A
// UTF-8 byte-order mark at the very start of a file is no part of its first
// line.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file.h"

namespace tarnvek {

class LineReader {
 public:
  /// The buffer of a reader that reads a whole file: about one read per MB.
  static constexpr std::size_t kWholeFileBuffer = std::size_t{1024} * 1024;

  /// Reads `file` from byte `start` on, `bufferSize` bytes at a time; from
  /// byte 0, a byte-order mark there is passed over. `file` may be null: the
  /// reader of a file that could not be opened, whose every use is failure 52.
  explicit LineReader(std::unique_ptr<File> file, std::uint64_t start = 0,
                      std::size_t bufferSize = kWholeFileBuffer);

  bool isOpen() const { return file_ != nullptr; }
  /// No byte is left, or the next one is 26. Raises 52 when not open.
  bool atEnd();
  /// The next line without its line end; raises 62 at the end. The text
  /// stays valid until the next use of the reader.
  std::string_view readLine();
  void readLine(std::string& line) { line.assign(readLine()); }
  /// atEnd() and readLine() in one: false at the end, else `line` is the
  /// next line.
  bool nextLine(std::string_view& line) {
    if (file_ && next_ < size_ && buffer_[next_] != 26) {
      line = takeLine();
      return true;
    }
    return nextLineAtBufferEnd(line);
  }
  /// Offset of the first byte not yet taken into a line.
  std::uint64_t position() const { return offset_ + next_; }
  /// Closes the file; nothing happens when it is not open.
  void close();

 private:
  bool fill();            // false at the end of the file
  void readNextBuffer();  // the bytes after the buffer's, into it
  bool haveByte();        // a byte is in the buffer, filled if need be
  void passOverByteOrderMark();
  void requireOpen(const char* doing);
  std::string_view readLineInPieces();
  void passOverLineFeedAfterCr();  // the LF of a CR LF, NULs between
  std::string_view takeLine();     // the next line, the end tested already
  bool nextLineAtBufferEnd(std::string_view& line);

  std::unique_ptr<File> file_;
  // Taken when the first read needs it: a lookup that the nodelist index
  // answers reads nothing.
  std::unique_ptr<char[]> buffer_;
  std::size_t bufferSize_;
  std::string line_;  // a line that crosses the buffer's end or holds NULs
  std::size_t next_ = 0;
  std::size_t size_ = 0;
  std::uint64_t offset_ = 0;  // file offset of buffer_[0]
  bool sawEnd_ = false;       // a byte 26 was met
  bool atFileStart_ = false;  // nothing read yet, from byte 0
};

}  // namespace tarnvek
