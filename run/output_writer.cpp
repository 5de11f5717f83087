// run/output_writer.cpp: FDPOINT.$$$'s lines through a buffer, and the log
// entries written right after the lines they follow.
#include "run/output_writer.h"

namespace tarnvek {
namespace {

// Entries that follow only lines in the file need not wait for the next
// write of lines, only for enough of them to make one write.
constexpr std::size_t kWaitingSize = std::size_t{64} * 1024;

}  // namespace

OutputWriter::OutputWriter(std::unique_ptr<File> file, RunLog& log)
    : lines_(std::move(file)), log_(log) {}

void OutputWriter::writeLine(std::string_view text) {
  thenEntries([&] { lines_.writeLine(text); }, false);
}

void OutputWriter::logAfterRecords(const std::string& entry) {
  if (!lines_.isOpen() || log_.showsInstead()) {
    // No line can come before it; or, in a dry run, the entry goes to
    // standard error in its place among the warnings.
    log_.writeLog(entry);
    return;
  }
  if (!log_.isOpen()) {
    // As ever: the lines first, then failure 52.
    flush();
    log_.writeLog(entry);
    return;
  }
  waiting_ += entry;
  waiting_ += "\r\n";
  waitingEntries_.push_back(Waiting{lines_.bytesHandedOver(), waiting_.size()});
  if (waiting_.size() >= kWaitingSize) {
    writeEntriesOfLinesWritten();
  }
}

void OutputWriter::flush() {
  thenEntries([&] { lines_.flush(); }, true);
}

void OutputWriter::close() {
  if (!lines_.isOpen()) {
    return;
  }
  try {
    flush();
  } catch (const Failure&) {
    lines_.abandon();  // closed quietly: the failure that counts is this one
    throw;
  }
  lines_.close();  // nothing left to write: made durable and closed
}

void OutputWriter::closeAtStop() {
  if (lines_.isOpen()) {
    try {
      writeEntriesOfLinesWritten();
    } catch (const Failure&) {
      lines_.abandon();
      throw;
    }
  }
  lines_.abandon();
}

void OutputWriter::writeEntriesOfLinesWritten() {
  std::uint64_t written = lines_.bytesWritten();
  std::size_t count = 0;
  while (count < waitingEntries_.size() &&
         waitingEntries_[count].lines <= written) {
    ++count;
  }
  if (count == 0) {
    return;
  }
  std::size_t end = waitingEntries_[count - 1].end;
  std::string entries = waiting_.substr(0, end);
  waiting_.erase(0, end);
  waitingEntries_.erase(waitingEntries_.begin(),
                        waitingEntries_.begin() + static_cast<long>(count));
  for (Waiting& entry : waitingEntries_) {
    entry.end -= end;
  }
  log_.writeEntries(entries);
}

}  // namespace tarnvek
