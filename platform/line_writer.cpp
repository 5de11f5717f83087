// platform/line_writer.cpp: buffered CR LF lines with whole-line failures.
#include "platform/line_writer.h"

#include <algorithm>
#include <cstring>

#include "run/failure.h"

namespace tarnvek {
LineWriter::LineWriter(std::unique_ptr<File> file) : file_(std::move(file)) {}

LineWriter::~LineWriter() = default;

void LineWriter::requireOpen() {
  if (!file_) {
    raiseFailure(failures::kBadFileNameOrNumber, "writing to",
                 "a file that could not be opened");
  }
}

char* LineWriter::makeRoom(std::size_t size) {
  requireOpen();
  std::size_t needed = used_ + size + 2;
  if (needed > capacity_) {
    std::size_t capacity =
        std::max(needed, kFlushSize + std::size_t{64} * 1024);
    auto buffer = std::make_unique_for_overwrite<char[]>(capacity);
    if (used_ > 0) {
      std::memcpy(buffer.get(), buffer_.get(), used_);
    }
    buffer_ = std::move(buffer);
    capacity_ = capacity;
  }
  return buffer_.get() + used_;
}

void LineWriter::writeLine(std::string_view text) {
  char* place = beginLine(text.size());
  if (!text.empty()) {
    std::memcpy(place, text.data(), text.size());
  }
  endLine(text.size());
}

void LineWriter::flush() {
  requireOpen();
  writeBuffer();
}

void LineWriter::writeBuffer() {
  if (used_ == 0) {
    return;
  }
  // What is buffered leaves the buffer whatever the write does: a line the
  // host refused is not offered again.
  std::size_t used = used_;
  std::vector<BufferedLine> lines;
  lines.swap(lines_);
  used_ = 0;
  try {
    file_->write(buffer_.get(), used);
    written_ += used;
    linesWritten_ += lines.size();
  } catch (const Failure&) {
    // The whole buffer did not fit: keep as many whole lines as do, so the
    // file ends with the last line that could be written. The first line
    // that fails raises its own failure.
    std::size_t start = 0;
    std::int64_t sourceLine = 0;
    try {
      for (const BufferedLine& line : lines) {
        sourceLine = line.sourceLine;
        file_->write(buffer_.get() + start, line.end - start);
        written_ += line.end - start;
        ++linesWritten_;
        start = line.end;
      }
    } catch (Failure& failure) {
      lines.clear();
      lines_.swap(lines);
      if (sourceLine != 0) {
        failure.setListLine(sourceLine);
      }
      throw;
    }
  }
  lines.clear();
  lines_.swap(lines);  // keeps the vector's room for the next lines
}

void LineWriter::close() {
  if (!file_) {
    return;
  }
  try {
    flush();
    file_->makeDurable();
  } catch (const Failure&) {
    abandon();  // closed quietly: the failure that counts is this one
    throw;
  }
  std::unique_ptr<File> file = std::move(file_);
  file->close();
}

void LineWriter::abandon() {
  used_ = 0;
  lines_.clear();
  file_.reset();
}

}  // namespace tarnvek
