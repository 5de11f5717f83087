// run/output_file.h: FDPOINT.PVT replaced whole or not at all. A run writes
// its records to FDPOINT.$$$ beside it; only a run that succeeds renames
// that over FDPOINT.PVT, in one step, and every other end removes it.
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

struct Run;

/// FDPOINT.$$$ open for writing, and the log entries that tell of its
/// records. Lines go out through a buffer, about one write per MB; an
/// entry made now waits until the lines handed over before it are in the
/// file, so the log never tells of records the file does not hold, and the
/// entries go out many in one write, right after the lines they follow.
/// Whatever writes lines here writes the entries they let go, closing the
/// file included.
class OutputFile {
 public:
  /// `file` may be null, an open that failed under the output failure:
  /// every use of the lines is then failure 52.
  OutputFile(std::unique_ptr<File> file, RunLog& log);

  bool isOpen() const { return lines_.isOpen(); }
  /// The list line the lines handed over from now on are made from
  /// (LineWriter::setSourceLine).
  void setSourceLine(std::int64_t line) { lines_.setSourceLine(line); }
  /// Adds `text` and CR LF; may write the buffer. Raises 52 when not open.
  void writeLine(std::string_view text);
  /// Room for a line of at most `size` bytes, handed over with endLine.
  char* beginLine(std::size_t size) { return lines_.beginLine(size); }
  /// Adds the `size` bytes put at beginLine's place and CR LF; may write
  /// the buffer.
  void endLine(std::size_t size) {
    std::uint64_t written = lines_.bytesWritten();
    try {
      lines_.endLine(size);
    } catch (const Failure&) {
      afterRefusedWrite(written);
      throw;
    }
    if (lines_.bytesWritten() != written) {
      writeEntriesOfLinesWritten();
    }
  }
  /// A log entry that follows the lines handed over so far. With the file
  /// not open it is written at once; with the log not open the lines are
  /// written first, then the entry's failure 52.
  void logAfterRecords(const std::string& entry);
  /// Writes the lines buffered, then the entries that follow them.
  void flush();
  /// flush, then the file made durable and closed; it is closed even when
  /// that fails. Nothing happens when it is not open.
  void close();
  /// The stop: the entries that follow lines already in the file are
  /// written, the lines still buffered and their entries dropped, and the
  /// file closed as it is.
  void closeAtStop();

 private:
  struct Waiting {
    std::uint64_t lines;  // bytes of lines handed over before the entry
    std::size_t end;      // its end in waiting_
  };
  /// Runs `write` on the lines, then writes the entries its writes let go;
  /// `always`: also when it wrote nothing (a flush).
  template <typename Write>
  void thenEntries(Write&& write, bool always);
  /// A write refused after `written` bytes may still have kept some whole
  /// lines: their entries go out before the failure does.
  void afterRefusedWrite(std::uint64_t written);
  /// Writes, in one write, the waiting entries whose lines are in the file.
  void writeEntriesOfLinesWritten();

  LineWriter lines_;
  RunLog& log_;
  std::string waiting_;  // the entries, each with its CR LF
  std::vector<Waiting> waitingEntries_;
};

/// Step 16: claims the nodelist directory, checks every spelling of the old
/// FDPOINT.PVT (70 while another open holds it at all, 75 for what is no
/// file), creates and deletes nothing of it, and removes a FDPOINT.$$$ an
/// earlier run left (75 for what is no file).
void checkOldOutput(Run& run);

/// Opens FDPOINT.$$$ for writing, others denied all access: the first open
/// of the run creates it (75 when any entry of that name is there), later
/// ones append.
std::unique_ptr<File> openOutput(Run& run);

/// The last step of a run that would end with status 0 and created
/// FDPOINT.$$$ (and is no dry run): FDPOINT.$$$ becomes FDPOINT.PVT in one
/// step, and the other spellings of the old file go. Raises 70 while
/// another open holds the old file, and the run then ends as a failed one.
void replaceOldOutput(Run& run);

/// Every other end: FDPOINT.$$$ of this run removed and, once the run has
/// come to step 16, the warning that FDPOINT.PVT is left as it was. The
/// output must be closed. Never raises: a failure is reported.
void keepOldOutput(Run& run);

}  // namespace tarnvek
