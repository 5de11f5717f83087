// fuzz/fuzz_support.cpp: the shared pieces of the fuzz targets.
#include "fuzz/fuzz_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace tarnvek::fuzz {

std::vector<std::string> splitParts(const std::uint8_t* data, std::size_t size,
                                    std::size_t most) {
  static const std::string kSeparator = "\n%%\n";
  std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> parts;
  std::size_t start = 0;
  // One place is kept for the rest pushed after the loop, so with `most` 3 there are at most two
  // cuts and a third separator stays in the last part.
  while (parts.size() + 1 < most) {
    std::size_t found = text.find(kSeparator, start);
    if (found == std::string::npos) {
      break;
    }
    parts.push_back(text.substr(start, found - start));
    // The separator's own newlines are used up, so in "a\n%%\n%%\nb" the second "%%" is not cut
    // and opens the last part.
    start = found + kSeparator.size();
  }
  parts.push_back(text.substr(start));
  return parts;
}

std::vector<std::string> splitAt(const std::string& text, char separator) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (;;) {
    std::size_t found = text.find(separator, start);
    if (found == std::string::npos) {
      // The tail is pushed even when empty: "a/" gives "a" and "", and an empty text gives one
      // empty piece.
      pieces.push_back(text.substr(start));
      return pieces;
    }
    pieces.push_back(text.substr(start, found - start));
    start = found + 1;
  }
}

std::size_t PieceFile::read(char* buffer, std::size_t size) {
  std::size_t got = readAt(position_, buffer, size);
  // Advances by what was delivered, not by what was asked, or a short read would skip bytes.
  position_ += got;
  return got;
}

std::size_t PieceFile::readAt(std::uint64_t offset, char* buffer,
                              std::size_t size) {
  // Must come before the subtraction below, which would wrap around for an offset past the end.
  if (offset >= bytes_.size()) {
    return 0;
  }
  // With 10 bytes and a piece of 4, offset 0 gives at most 4 and offset 8 at most 2.
  std::size_t got = std::min({size, piece_, bytes_.size() - offset});
  std::copy_n(bytes_.data() + offset, got, buffer);
  return got;
}

void PieceFile::write(const char*, std::size_t) {
  raiseFailure(failures::kBadFileNameOrNumber, "writing to", name_);
}

FileIdentity PieceFile::identity() {
  FileIdentity identity;
  identity.size = bytes_.size();
  return identity;
}

void fault(const char* file, int line, const std::string& what) {
  std::fprintf(stderr, "%s:%d: %s\n", file, line, what.c_str());
  std::abort();
}

void expectFailure(const char* file, int line, const Failure& failure,
                   std::initializer_list<int> allowed) {
  // Only the number is compared; the failure's text appears just in the report.
  if (std::find(allowed.begin(), allowed.end(), failure.number()) ==
      allowed.end()) {
    fault(file, line, "unexpected " + failureLine(failure));
  }
}

}  // namespace tarnvek::fuzz
