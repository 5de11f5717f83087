// fuzz/line_reader_fuzzer.cpp: DOS text lines from any bytes. The lines
// must be those of a plain reading of the rules, hold no CR that ends a
// line, and a reader started where a line ended must read the same rest.
// Input: a byte choosing the read size, a byte choosing the line to resume
// at, then the file.
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/line_reader.h"

namespace tarnvek {
namespace {

// The rules read plainly, a byte at a time: a byte-order mark at the very
// start is passed over; a CR ends a line and takes a LF right after it
// along, NULs between them too; any other LF ends a line by itself; NULs are
// dropped and a byte 26 ends the file. The end test sees the bytes as they
// are, so NULs after the last line end make an empty line, as the reader's
// tests pin.
std::vector<std::string> plainLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t at = bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  while (at < bytes.size() && bytes[at] != 26) {
    std::string line;
    while (at < bytes.size() && bytes[at] != 26) {
      char c = bytes[at++];
      if (c == '\0') {
        continue;
      }
      if (c == '\n') {
        break;
      }
      if (c == '\r') {
        while (at < bytes.size() && bytes[at] == '\0') {
          ++at;
        }
        if (at < bytes.size() && bytes[at] == '\n') {
          ++at;
        }
        break;
      }
      line.push_back(c);
    }
    lines.push_back(line);
  }
  return lines;
}

struct Reading {
  std::vector<std::string> lines;
  std::vector<std::uint64_t> ends;  // position() after each line
};

Reading readAll(const std::string& bytes, std::size_t piece,
                std::uint64_t start) {
  LineReader reader(std::make_unique<fuzz::PieceFile>(bytes, piece), start);
  Reading reading;
  std::string line;
  std::uint64_t last = start;
  while (!reader.atEnd()) {
    FUZZ_CHECK(!reader.atEnd());  // asking twice changes nothing
    reader.readLine(line);
    FUZZ_CHECK(reader.position() > last);
    FUZZ_CHECK(reader.position() <= bytes.size());
    last = reader.position();
    reading.lines.push_back(line);
    reading.ends.push_back(last);
  }
  try {
    reader.readLine(line);
    FUZZ_CHECK(!"a line was read at the end");
  } catch (const Failure& failure) {
    FUZZ_EXPECT_FAILURE(failure, failures::kInputPastEndOfFile);
  }
  reader.close();
  return reading;
}

}  // namespace
}  // namespace tarnvek

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace tarnvek;
  if (size < 2) {
    return 0;
  }
  std::size_t piece = data[0] >= 128 ? 65536 : 1 + data[0] % 16;
  std::size_t resumeAt = data[1];
  std::string bytes(reinterpret_cast<const char*>(data) + 2, size - 2);

  Reading reading = readAll(bytes, piece, 0);
  for (const std::string& line : reading.lines) {
    for (std::size_t i = 0; i < line.size(); ++i) {
      FUZZ_CHECK(line[i] != '\0' && line[i] != 26);
      // A CR in a line's text only ever follows a LF of its text.
      FUZZ_CHECK(line[i] != '\r' || (i > 0 && line[i - 1] == '\n'));
    }
  }
  FUZZ_CHECK(reading.lines == plainLines(bytes));

  if (resumeAt < reading.lines.size()) {
    Reading rest = readAll(bytes, piece, reading.ends[resumeAt]);
    FUZZ_CHECK(rest.lines.size() == reading.lines.size() - resumeAt - 1);
    FUZZ_CHECK(std::equal(rest.lines.begin(), rest.lines.end(),
                          reading.lines.begin() + resumeAt + 1));
  }
  return 0;
}
