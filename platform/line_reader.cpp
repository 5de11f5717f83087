// platform/line_reader.cpp: the DOS text-line rules over a buffered file.
#include "platform/line_reader.h"

#include "platform/byte_scan.h"
#include "run/failure.h"

namespace tarnvek {
namespace {
constexpr char kEndOfFile = 26;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
}  // namespace

LineReader::LineReader(std::unique_ptr<File> file, std::uint64_t start,
                       std::size_t bufferSize)
    : file_(std::move(file)),
      bufferSize_(bufferSize),
      offset_(start),
      atFileStart_(start == 0) {}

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
  if (!buffer_) {
    buffer_ = std::make_unique_for_overwrite<char[]>(bufferSize_);
  }
  readNextBuffer();
  if (atFileStart_) {
    atFileStart_ = false;
    passOverByteOrderMark();
    if (next_ > 0 && next_ == size_) {
      readNextBuffer();  // the buffer held the mark alone
    }
  }
  return size_ > 0;
}

void LineReader::readNextBuffer() {
  offset_ += size_;
  next_ = 0;
  size_ = file_->readAt(offset_, buffer_.get(), bufferSize_);
}

void LineReader::passOverByteOrderMark() {
  // Editors save text with a UTF-8 mark in front; it would make the first
  // line "\xEF\xBB\xBFHost,..." and so a point line. A read may hand
  // over fewer bytes than the mark has.
  while (size_ > 0 && size_ < kByteOrderMark.size() && size_ < bufferSize_ &&
         kByteOrderMark.starts_with(std::string_view(buffer_.get(), size_))) {
    std::size_t got =
        file_->readAt(size_, buffer_.get() + size_, bufferSize_ - size_);
    if (got == 0) {
      break;
    }
    size_ += got;
  }
  if (std::string_view(buffer_.get(), size_).starts_with(kByteOrderMark)) {
    next_ = kByteOrderMark.size();
  }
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

std::string_view LineReader::readLine() {
  requireOpen("reading a line from");
  if (atEnd()) {
    raiseFailure(failures::kInputPastEndOfFile, "reading a line from",
                 file_->name());
  }
  return takeLine();
}

bool LineReader::nextLineAtBufferEnd(std::string_view& line) {
  if (atEnd()) {
    return false;
  }
  line = takeLine();
  return true;
}

std::string_view LineReader::takeLine() {
  // Most lines lie whole in the buffer and end in CR LF, CR or LF with
  // something other than a NUL after them: those are handed out in place.
  const char* data = buffer_.get();
  const char* start = data + next_;
  const char* end = data + size_;
  const char* p = findLineByte(start, end);
  if (p < end && (*p == '\r' || *p == '\n')) {
    std::size_t after = static_cast<std::size_t>(p - data) + 1;
    if (*p == '\n') {
      next_ = after;
      return std::string_view(start, static_cast<std::size_t>(p - start));
    }
    if (after < size_ && data[after] != '\0') {
      next_ = data[after] == '\n' ? after + 1 : after;
      return std::string_view(start, static_cast<std::size_t>(p - start));
    }
  }
  return readLineInPieces();
}

bool LineReader::haveByte() {
  return next_ < size_ || fill();
}

std::string_view LineReader::readLineInPieces() {
  line_.clear();
  while (haveByte()) {
    const char* start = buffer_.get() + next_;
    const char* p = findLineByte(start, buffer_.get() + size_);
    line_.append(start, p);
    next_ += static_cast<std::size_t>(p - start);
    if (next_ >= size_) {
      continue;
    }
    char c = *p;
    if (c == kEndOfFile) {
      sawEnd_ = true;
      size_ = next_;
      return line_;
    }
    ++next_;
    if (c == '\n') {
      return line_;
    }
    if (c == '\r') {
      passOverLineFeedAfterCr();
      return line_;
    }
    // A NUL, dropped.
  }
  return line_;
}

void LineReader::passOverLineFeedAfterCr() {
  // NULs are dropped before anything else, so CR NUL LF is one line end.
  while (haveByte()) {
    char c = buffer_[next_];
    if (c != '\0') {
      if (c == '\n') {
        ++next_;
      }
      return;
    }
    ++next_;
  }
}

void LineReader::close() {
  if (file_) {
    std::unique_ptr<File> file = std::move(file_);
    file->close();
  }
}

}  // namespace tarnvek
