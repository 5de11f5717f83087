// platform/line_reader.cpp: the DOS text-line rules over a buffered file.
#include "platform/line_reader.h"

#include <cstring>

#include "run/failure.h"

namespace tarnvek {
namespace {
constexpr std::size_t kBufferSize = 64 * 1024;
constexpr char kEndOfFile = 26;
const std::string kNoName;
}  // namespace

LineReader::LineReader(std::unique_ptr<File> file, std::uint64_t start)
    : file_(std::move(file)), offset_(start) {
  if (file_) {
    buffer_.resize(kBufferSize);
    file_->seek(start);
  }
}

void LineReader::requireOpen(const char* doing) {
  if (!file_) {
    raiseFailure(failures::kBadFileNameOrNumber, doing,
                 "a file that could not be opened");
  }
}

bool LineReader::fill() {
  if (sawEnd_) {
    return false;
  }
  offset_ += size_;
  next_ = 0;
  size_ = file_->read(buffer_.data(), buffer_.size());
  return size_ > 0;
}

bool LineReader::atEnd() {
  requireOpen("testing for the end of");
  if (next_ >= size_ && !fill()) {
    return true;
  }
  if (buffer_[next_] == kEndOfFile) {
    sawEnd_ = true;
    return true;
  }
  return false;
}

void LineReader::readLine(std::string& line) {
  requireOpen("reading a line from");
  if (atEnd()) {
    raiseFailure(failures::kInputPastEndOfFile, "reading a line from",
                 file_->name());
  }
  line.clear();
  for (;;) {
    if (next_ >= size_ && !fill()) {
      return;
    }
    // Take the run of ordinary bytes in one piece.
    const char* start = buffer_.data() + next_;
    const char* end = buffer_.data() + size_;
    const char* p = start;
    while (p < end) {
      char c = *p;
      if (c == '\r' || c == '\n' || c == '\0' || c == kEndOfFile) {
        break;
      }
      ++p;
    }
    if (p > start) {
      line.append(start, p);
      next_ += p - start;
      continue;
    }
    char c = *p;
    if (c == kEndOfFile) {
      sawEnd_ = true;
      size_ = next_;
      return;
    }
    ++next_;
    if (c == '\0') {
      continue;
    }
    // A LF of its own is a Unix line end.
    if (c == '\n') {
      return;
    }
    // A CR, and a LF right after it belongs to the same line end. NULs are
    // dropped before anything else, so CR NUL LF is one line end.
    for (;;) {
      if (next_ >= size_ && !fill()) {
        return;
      }
      if (buffer_[next_] != '\0') {
        break;
      }
      ++next_;
    }
    if (buffer_[next_] == '\n') {
      ++next_;
    }
    return;
  }
}

FileIdentity LineReader::identity() {
  requireOpen("examining");
  return file_->identity();
}

void LineReader::close() {
  if (file_) {
    std::unique_ptr<File> file = std::move(file_);
    file->close();
  }
}

const std::string& LineReader::name() const {
  return file_ ? file_->name() : kNoName;
}

}  // namespace tarnvek
