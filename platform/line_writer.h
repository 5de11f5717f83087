// platform/line_writer.h: lines written through a buffer, each ending in
// CR LF. When the host refuses a write (a full disk), every whole line that
// still fits stays in the file and the first that does not is left out;
// the failure then names the source line of the line left out.
#pragma once

#include <cstdint>
#include <memory>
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
  /// Room for a line of at most `size` bytes, to be filled and then handed
  /// over with endLine; saves building the line elsewhere first.
  char* beginLine(std::size_t size) {
    if (file_ && used_ + size + 2 <= capacity_) {
      return buffer_.get() + used_;
    }
    return makeRoom(size);
  }
  /// Adds the `size` bytes put at beginLine's place and CR LF.
  void endLine(std::size_t size) {
    char* end = buffer_.get() + used_ + size;
    end[0] = '\r';
    end[1] = '\n';
    used_ += size + 2;
    lines_.push_back(BufferedLine{used_, sourceLine_});
    if (used_ >= kFlushSize) {
      writeBuffer();
    }
  }
  /// The number of the input line the lines handed over from now on are
  /// made from. A line the host refuses raises its failure with that number
  /// as the failure's list line, as it is written long after its own line
  /// was read. 0: none.
  void setSourceLine(std::int64_t line) { sourceLine_ = line; }
  /// Writes what is buffered; raises the host's failure.
  void flush();
  /// Flushes, makes the file durable and closes it; the file is closed even
  /// when the flush fails. Nothing happens when it is not open.
  void close();

  /// Drops what is buffered and closes the file as it is, not made
  /// durable: for a file whose close failed, or that is to go.
  void abandon();

  /// Bytes of whole lines handed over so far, buffered or written.
  std::uint64_t bytesHandedOver() const { return written_ + used_; }
  /// Bytes of whole lines in the file. Every write of the buffer adds to
  /// it, also one the host refused after some of its whole lines.
  std::uint64_t bytesWritten() const { return written_; }
  /// The whole lines in the file, counted as bytesWritten() is.
  std::uint64_t linesWritten() const { return linesWritten_; }

 private:
  // Large enough that writing costs about one system call per MB.
  static constexpr std::size_t kFlushSize = std::size_t{1024} * 1024;

  void requireOpen();
  char* makeRoom(std::size_t size);
  void writeBuffer();

  std::unique_ptr<File> file_;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_ = 0;
  std::size_t used_ = 0;
  struct BufferedLine {
    std::size_t end;  // its end offset in buffer_
    std::int64_t sourceLine;
  };
  std::vector<BufferedLine> lines_;
  std::int64_t sourceLine_ = 0;
  std::uint64_t written_ = 0;
  std::uint64_t linesWritten_ = 0;
};

}  // namespace tarnvek
