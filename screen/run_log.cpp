// screen/run_log.cpp: the run log writer.
#include "screen/run_log.h"

#include "run/failure.h"

namespace tarnvek {
namespace {
constexpr std::size_t kWaitingSize = 64 * 1024;
}

void RunLog::open(FileSystem& files, const std::string& name) {
  file_.reset();
  name_ = name;
  file_ = files.open(name, OpenMode::kAppend, Deny::kWrite);
}

void RunLog::close() {
  waiting_.clear();
  waitingEntries_.clear();
  if (file_) {
    std::unique_ptr<File> file = std::move(file_);
    file->makeDurable();  // a failure here closes it quietly
    file->close();
  }
}

void RunLog::writeLog(const std::string& entry) {
  if (!file_) {
    raiseFailure(
        failures::kBadFileNameOrNumber,
        "writing to the run log " + name_ + ", which could not be opened");
  }
  std::string line = entry + "\r\n";
  file_->write(line.data(), line.size());
}

void RunLog::writeLogAfter(LineWriter& output, const std::string& entry) {
  if (!file_) {
    // As ever: the records first, then failure 52.
    output.flush();
    writeLog(entry);
    return;
  }
  waiting_ += entry;
  waiting_ += "\r\n";
  waitingEntries_.push_back(Waiting{output.linesTotal(), waiting_.size()});
  // Entries that follow only records in the file need not wait for the
  // next write of records, only for enough of them to make one write.
  if (waiting_.size() >= kWaitingSize) {
    writeWaiting(output.linesWritten());
  }
}

void RunLog::writeWaiting(std::uint64_t written) {
  std::size_t count = 0;
  while (count < waitingEntries_.size() &&
         waitingEntries_[count].records <= written) {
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
  if (!file_) {
    raiseFailure(failures::kBadFileNameOrNumber, "writing to the run log");
  }
  file_->write(entries.data(), entries.size());
}

}  // namespace tarnvek
