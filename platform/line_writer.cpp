// platform/line_writer.cpp: buffered CR LF lines with whole-line failures.
#include "platform/line_writer.h"

#include "run/failure.h"

namespace tarnvek {
namespace {
constexpr std::size_t kFlushSize = 64 * 1024;
}

LineWriter::LineWriter(std::unique_ptr<File> file) : file_(std::move(file)) {}

LineWriter::~LineWriter() = default;

void LineWriter::writeLine(std::string_view text) {
  if (!file_) {
    raiseFailure(failures::kBadFileNameOrNumber, "writing to",
                 "a file that could not be opened");
  }
  buffer_.append(text);
  buffer_.append("\r\n");
  lineEnds_.push_back(buffer_.size());
  if (buffer_.size() >= kFlushSize) {
    flush();
  }
}

void LineWriter::flush() {
  if (!file_) {
    raiseFailure(failures::kBadFileNameOrNumber, "writing to",
                 "a file that could not be opened");
  }
  if (buffer_.empty()) {
    return;
  }
  std::string pending = std::move(buffer_);
  std::vector<std::size_t> ends = std::move(lineEnds_);
  buffer_.clear();
  lineEnds_.clear();
  try {
    file_->write(pending.data(), pending.size());
  } catch (const Failure&) {
    // The whole buffer did not fit: keep as many whole lines as do, so the
    // file ends with the last line that could be written. The first line
    // that fails raises its own failure.
    std::size_t start = 0;
    for (std::size_t end : ends) {
      file_->write(pending.data() + start, end - start);
      start = end;
    }
  }
}

void LineWriter::close() {
  if (!file_) {
    return;
  }
  try {
    flush();
    file_->makeDurable();
  } catch (const Failure&) {
    file_.reset();  // closed quietly: the failure that counts is this one
    throw;
  }
  std::unique_ptr<File> file = std::move(file_);
  file->close();
}

}  // namespace tarnvek
