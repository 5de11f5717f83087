// platform/line_reader_test.cpp: DOS text lines: CR and CR LF end a line,
// a lone LF is text, NUL is dropped, ^Z ends the file, and reading past the
// end is failure 62.
#include "platform/line_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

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

TEST(LineReader, LineEnds) {
  struct Case {
    std::string content;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"a\nb\nc\n", {"a\nb\nc\n"}},    // LF-only files are one line
      {"a\n\r\nb\r\n", {"a\n\r\nb"}},  // a CR after a text LF is text
      {"a\r\n\nb\r\n", {"a", "\nb"}},
      {std::string("a\0b\r\0\nc", 8), {"ab", "c"}},  // NULs are dropped
      {"a\r\nb\x1a"
       "c\r\nd\r\n",
       {"a", "b"}},
      {"\x1a"
       "a\r\n",
       {}},
      {"", {}},
      {"no line end", {"no line end"}},
      {std::string("a\r\n\0\0", 5), {"a", ""}},
  };
  for (const Case& c : cases) {
    EXPECT_THAT(linesOf(c.content), ElementsAreArray(c.lines))
        << testing::PrintToString(c.content);
  }
}

TEST(LineReader, LinesLongerThanTheBuffer) {
  std::string big(200000, 'x');
  EXPECT_THAT(linesOf(big + "\r\n" + big + "\r"),
              ElementsAreArray(std::vector<std::string>{big, big}));
  // A CR LF split across two reads is still one line end.
  std::string split(64 * 1024 - 1, 'y');
  EXPECT_THAT(linesOf(split + "\r\nz"),
              ElementsAreArray(std::vector<std::string>{split, "z"}));
}

TEST(LineReader, ReadingPastTheEndIsFailure62) {
  MemoryHostFileSystem host;
  host.addFile("/f", "only\r\n");
  LineReader reader(host.open("/f", OpenMode::kRead, Deny::kNone, "F"));
  std::string line;
  reader.readLine(line);
  try {
    reader.readLine(line);
    FAIL();
  } catch (const Failure& failure) {
    EXPECT_EQ(62, failure.number());
  }
  EXPECT_EQ("only", line);  // a failed read has no result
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
}

}  // namespace
}  // namespace tarnvek
