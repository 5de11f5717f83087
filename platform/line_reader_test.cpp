// platform/line_reader_test.cpp: text lines: CR, CR LF and a LF of its own
// end a line, NUL is dropped, ^Z ends the file, and reading past the end is
// failure 62.
#include "platform/line_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "run/failure.h"
#include "tests/virtual_platform.h"

namespace tarnvek {
namespace {

using testing::ElementsAreArray;

std::vector<std::string> linesOf(const std::string& content,
                                 std::uint64_t start = 0) {
  MemoryHostFileSystem host;
  host.addFile("/f", content);
  LineReader reader(host.open("/f", OpenMode::kRead, Deny::kNone, "F"), start);
  std::vector<std::string> lines;
  std::string line;
  while (!reader.atEnd()) {
    reader.readLine(line);
    lines.push_back(line);
  }
  return lines;
}

std::string bytes(const char* text, std::size_t size) {
  return std::string(text, size);
}

TEST(LineReader, LineEnds) {
  struct Case {
    std::string content;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"a\r\nb\r\n", {"a", "b"}},      // DOS
      {"a\rb\r", {"a", "b"}},          // CR alone
      {"a\nb\nc\n", {"a", "b", "c"}},  // Unix
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"a\n\nb\n", {"a", "", "b"}},
      // Only CR LF is one line end: LF CR is two, with an empty line between.
      {"a\n\rb\n\r", {"a", "", "b", ""}},
      {"a\r\r\nb", {"a", "", "b"}},
      {"a\r\n\nb\r\n", {"a", "", "b"}},
      // Every kind in one file.
      {"dos\r\nunix\nmac\rlfcr\n\rend",
       {"dos", "unix", "mac", "lfcr", "", "end"}},
      {"\n", {""}},
      {"\r\n", {""}},
      {"\r", {""}},
      {"\n\r", {"", ""}},
      {"\r\r", {"", ""}},
      // NULs are dropped wherever they stand, so CR NUL LF is one line end.
      {bytes("a\0b\r\0\nc", 8), {"ab", "c"}},
      {bytes("a\0\nb\0", 6), {"a", "b"}},
      {bytes("a\n\0\nb", 5), {"a", "", "b"}},
      {bytes("\0\0\n", 3), {""}},
      {bytes("a\r\n\0\0", 5), {"a", ""}},
      // A byte 26 ends the file, wherever it stands.
      {"a\n\r\nb\r\n", {"a", "", "b"}},  // LF, then CR LF: two line ends
      {"a\n\rb", {"a", "", "b"}},
      {"a\r\nb\x1a"
       "c\r\nd\r\n",
       {"a", "b"}},
      {"a\nb\n\x1a", {"a", "b"}},
      {"a\nb\x1a", {"a", "b"}},
      {"a\r\x1a\n", {"a"}},
      {"a\n\x1a\n", {"a"}},
      {"\x1a"
       "a\r\n",
       {}},
      {"", {}},
      // The last line needs no line end.
      {"no line end", {"no line end"}},
      {"a\nlast", {"a", "last"}},
      {"a\rlast", {"a", "last"}},
  };
  for (const Case& c : cases) {
    EXPECT_THAT(linesOf(c.content), ElementsAreArray(c.lines))
        << testing::PrintToString(c.content);
  }
}

// A file that hands over at most `piece` bytes a read, as a pipe or a
// network file system may.
class PieceFile : public File {
 public:
  PieceFile(std::string bytes, std::size_t piece)
      : bytes_(std::move(bytes)), piece_(piece) {}
  std::size_t read(char*, std::size_t) override { return 0; }
  std::size_t readAt(std::uint64_t offset, char* buffer,
                     std::size_t size) override {
    if (offset >= bytes_.size()) {
      return 0;
    }
    auto left = static_cast<std::size_t>(bytes_.size() - offset);
    std::size_t got = std::min({size, piece_, left});
    bytes_.copy(buffer, got, offset);
    return got;
  }
  void seek(std::uint64_t) override {}
  void write(const char*, std::size_t) override {}
  FileIdentity identity() override { return {}; }
  void close() override {}
  const std::string& name() const override { return name_; }

 private:
  std::string bytes_;
  std::size_t piece_;
  std::string name_ = "F";
};

TEST(LineReader, ByteOrderMarkAtTheVeryStartIsNoPartOfTheFirstLine) {
  const std::string mark = "\xEF\xBB\xBF";
  struct Case {
    std::string content;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {mark + "Host,1\r\nb\r\n", {"Host,1", "b"}},
      {mark + ";A comment\r\n", {";A comment"}},
      {mark, {}},  // an empty file saved with a mark
      {mark + "\r\n", {""}},
      {mark + "\x1a" + "a\r\n", {}},
      // Anywhere else the bytes are text, also a second mark.
      {"a\r\n" + mark + "b", {"a", mark + "b"}},
      {mark + mark + "a", {mark + "a"}},
      {bytes("\0", 1) + mark + "a", {mark + "a"}},
      {"\xEF\xBB"
       "a",
       {"\xEF\xBB"
        "a"}},  // a mark cut short
      {"\xEF\xBB", {"\xEF\xBB"}},
  };
  for (const Case& c : cases) {
    EXPECT_THAT(linesOf(c.content), ElementsAreArray(c.lines))
        << testing::PrintToString(c.content);
    // The mark handed over a byte at a time is still the mark.
    for (std::size_t piece : {1u, 2u, 4u}) {
      LineReader reader(std::make_unique<PieceFile>(c.content, piece));
      std::vector<std::string> lines;
      std::string_view line;
      while (reader.nextLine(line)) {
        lines.emplace_back(line);
      }
      EXPECT_THAT(lines, ElementsAreArray(c.lines))
          << testing::PrintToString(c.content) << " in pieces of " << piece;
    }
  }
  // A reader that resumes after the first line does not look for a mark.
  EXPECT_THAT(linesOf(mark + "a\r\n" + mark + "b\r\n", 6),
              ElementsAreArray(std::vector<std::string>{mark + "b"}));
}

TEST(LineReader, LinesLongerThanTheBuffer) {
  std::string big(2500000, 'x');
  EXPECT_THAT(linesOf(big + "\r\n" + big + "\r"),
              ElementsAreArray(std::vector<std::string>{big, big}));
  EXPECT_THAT(linesOf(big + "\n" + big),
              ElementsAreArray(std::vector<std::string>{big, big}));
  // A CR LF split across two reads is still one line end.
  std::string split(1024 * 1024 - 1, 'y');
  EXPECT_THAT(linesOf(split + "\r\nz"),
              ElementsAreArray(std::vector<std::string>{split, "z"}));
}

TEST(LineReader, LineEndsAcrossReads) {
  // Wherever the reads of the file fall, a CR LF, even with NULs between,
  // stays one line end and a LF CR stays two.
  for (std::size_t size : {4095u, 4096u, 65535u, 65536u, 131071u}) {
    std::string front(size, 'y');
    EXPECT_THAT(linesOf(front + "\r\nz"),
                ElementsAreArray(std::vector<std::string>{front, "z"}))
        << size;
    EXPECT_THAT(linesOf(front + "\r" + std::string(3, '\0') + "\nz"),
                ElementsAreArray(std::vector<std::string>{front, "z"}))
        << size;
    EXPECT_THAT(linesOf(front + "\n\rz"),
                ElementsAreArray(std::vector<std::string>{front, "", "z"}))
        << size;
    EXPECT_THAT(linesOf(front + "\n\x1a"),
                ElementsAreArray(std::vector<std::string>{front}))
        << size;
  }
}

// The rules byte by byte, as plainly as they can be put.
std::vector<std::string> plainLinesOf(const std::string& content) {
  std::vector<std::string> lines;
  std::size_t i = 0;
  while (i < content.size() && content[i] != 26) {
    std::string line;
    while (i < content.size() && content[i] != 26) {
      char c = content[i++];
      if (c == '\0') {
        continue;
      }
      if (c == '\n') {
        break;
      }
      if (c == '\r') {
        while (i < content.size() && content[i] == '\0') {
          ++i;
        }
        if (i < content.size() && content[i] == '\n') {
          ++i;
        }
        break;
      }
      line += c;
    }
    lines.push_back(line);
  }
  return lines;
}

TEST(LineReader, AgreesWithThePlainRulesOnGeneratedFiles) {
  // Some 3 MB of short and long lines mixing every byte the rules know,
  // so that each of them also meets the buffer's end.
  const char alphabet[] = {'a', ',', '\r', '\n', '\0', 'b', ' '};
  std::uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 16;
  };
  for (int round = 0; round < 4; ++round) {
    std::string content;
    while (content.size() < 3u * 1024 * 1024) {
      std::size_t run = next() % (round == 3 ? 5000 : 90);
      content.append(run, static_cast<char>('c' + round));
      content += alphabet[next() % sizeof(alphabet)];
      if (next() % 4 == 0) {
        content += alphabet[next() % sizeof(alphabet)];
      }
    }
    if (round == 1) {
      content += '\x1a';
      content += "after the end\r\n";
    }
    EXPECT_EQ(plainLinesOf(content), linesOf(content)) << "round " << round;
  }
}

TEST(LineReader, ReadingPastTheEndIsFailure62) {
  for (const char* content : {"only\r\n", "only\n", "only", "only\n\x1a"}) {
    MemoryHostFileSystem host;
    host.addFile("/f", content);
    LineReader reader(host.open("/f", OpenMode::kRead, Deny::kNone, "F"));
    std::string line;
    reader.readLine(line);
    EXPECT_TRUE(reader.atEnd()) << content;
    try {
      reader.readLine(line);
      ADD_FAILURE() << "no failure for " << content;
    } catch (const Failure& failure) {
      EXPECT_EQ(62, failure.number()) << content;
    }
    EXPECT_EQ("only", line) << content;  // a failed read has no result
  }
}

TEST(LineReader, UnopenedFileIsFailure52ButClosesQuietly) {
  LineReader reader(nullptr);
  try {
    reader.atEnd();
    FAIL();
  } catch (const Failure& failure) {
    EXPECT_EQ(52, failure.number());
  }
  EXPECT_NO_THROW(reader.close());
}

TEST(LineReader, ResumesAtAPosition) {
  MemoryHostFileSystem host;
  host.addFile("/f", "one\r\ntwo\r\nthree\r\n");
  LineReader first(host.open("/f", OpenMode::kRead, Deny::kNone, "F"));
  std::string line;
  first.readLine(line);
  EXPECT_EQ(5u, first.position());
  EXPECT_THAT(linesOf("one\r\ntwo\r\nthree\r\n", first.position()),
              ElementsAreArray(std::vector<std::string>{"two", "three"}));
  host.addFile("/u", "one\ntwo\n");
  LineReader unixReader(host.open("/u", OpenMode::kRead, Deny::kNone, "U"));
  unixReader.readLine(line);
  EXPECT_EQ(4u, unixReader.position());
}

}  // namespace
}  // namespace tarnvek
