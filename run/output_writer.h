// run/output_writer.h: FDPOINT.$$$ as the run writes it, and the log entries
// that tell of its records: one owner for both, so that writing the
// records, closing the file included, writes the entries they let go.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file.h"
#include "platform/line_writer.h"
#include "run/failure.h"
#include "screen/run_log.h"

namespace tarnvek {

/// FDPOINT.$$$ open for writing, and the log entries that tell of its
/// records. Lines go out through a buffer, about one write per MB; an
/// entry made now waits until the lines handed over before it are in the
/// file, so the log never tells of records the file does not hold, and the
/// entries go out many in one write, right after the lines they follow.
/// Whatever writes lines here writes the entries they let go, closing the
/// file included.
class OutputWriter {
 public:
  /// Holds `file`, which may be null (an open that failed under the output
  /// failure): every use of the lines then raises 52.
  OutputWriter(std::unique_ptr<File> file, RunLog& log);

  bool isOpen() const { return lines_.isOpen(); }
  /// Sets the list line the lines handed over from now on are made from
  /// (LineWriter::setSourceLine).
  void setSourceLine(std::int64_t line) { lines_.setSourceLine(line); }
  /// Adds `text` and CR LF; may write the buffer. Raises 52 when not open.
  void writeLine(std::string_view text);
  /// Returns room for a line of at most `size` bytes, handed over with
  /// endLine.
  char* beginLine(std::size_t size) { return lines_.beginLine(size); }
  /// Adds the `size` bytes put at beginLine's place and CR LF; may write
  /// the buffer. Inline, as thenEntries is: a point record a list line.
  void endLine(std::size_t size) {
    thenEntries([this, size] { lines_.endLine(size); }, false);
  }
  /// Holds `entry` until the lines handed over so far are in the file. With
  /// the file not open, or in a dry run, writes it at once; with the log
  /// not open, writes the lines first, then raises the entry's 52.
  void logAfterRecords(const std::string& entry);
  /// Writes the lines buffered, then the entries that follow them.
  void flush();
  /// Flushes, makes the file durable and closes it; closes it even when
  /// that fails, and raises the failure. Does nothing when not open.
  void close();
  /// The stop's close: writes the entries that follow lines already in the
  /// file, drops the lines still buffered and their entries, and closes
  /// the file as it is. Raises the log's failure.
  void closeAtStop();

 private:
  struct Waiting {
    std::uint64_t lines;  // bytes of lines handed over before the entry
    std::size_t end;      // its end in waiting_
  };
  /// Runs `write` on the lines, then writes the entries its writes let go
  /// (`always`: also when it wrote nothing, a flush). A write refused may
  /// still have kept some whole lines: their entries go out before its
  /// failure does. Every write of lines goes through here.
  template <typename Write>
  void thenEntries(Write&& write, bool always) {
    std::uint64_t written = lines_.bytesWritten();
    try {
      write();
    } catch (const Failure&) {
      if (lines_.bytesWritten() != written) {
        writeEntriesOfLinesWritten();
      }
      throw;
    }
    if (always || lines_.bytesWritten() != written) {
      writeEntriesOfLinesWritten();
    }
  }
  /// Writes, in one write, the waiting entries whose lines are in the file.
  void writeEntriesOfLinesWritten();

  LineWriter lines_;
  RunLog& log_;
  std::string waiting_;  // the entries, each with its CR LF
  std::vector<Waiting> waitingEntries_;
};

}  // namespace tarnvek
