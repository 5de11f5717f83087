// platform/line_writer_test.cpp: buffered CR LF lines; when the disk fills,
// the file keeps every whole line that fitted and no part of the next.
#include "platform/line_writer.h"

#include <gtest/gtest.h>

#include "run/failure.h"
#include "tests/virtual_platform.h"

namespace tarnvek {
namespace {

// Drives a LineWriter over an in-memory host and compares the file's bytes with the lines handed
// over. Lines wait in the writer's buffer until close() or the 1 MB threshold, so the checks made
// before close() show which of the two did the writing.
TEST(LineWriter, WritesLinesWithCrLfOnClose) {
  MemoryHostFileSystem host;
  LineWriter writer(
      host.open("/out", OpenMode::kCreate, Deny::kReadWrite, "OUT"));
  writer.writeLine("Boss,2:240/5");
  writer.writeLine("");
  EXPECT_EQ("", host.content("/out"));  // still buffered
  writer.close();
  EXPECT_EQ("Boss,2:240/5\r\n\r\n", host.content("/out"));
}

TEST(LineWriter, FullDiskKeepsWholeLinesOnly) {
  MemoryHostFileSystem host;
  LineWriter writer(
      host.open("/out", OpenMode::kCreate, Deny::kReadWrite, "OUT"));
  // Room for two lines of 12 bytes and one byte over. The single write of all 36 bytes is refused,
  // so the writer retries line by line: 24 bytes go in and the third line raises 61.
  host.setSpaceLeft(25);
  writer.writeLine("0123456789");  // 12 bytes
  writer.writeLine("0123456789");  // 24
  writer.writeLine("0123456789");  // 36: does not fit
  try {
    writer.close();
    FAIL();
  } catch (const Failure& failure) {
    EXPECT_EQ(61, failure.number());
  }
  EXPECT_EQ("0123456789\r\n0123456789\r\n", host.content("/out"));
}

TEST(LineWriter, UnopenedWriterIsFailure52) {
  LineWriter writer(nullptr);
  try {
    writer.writeLine("x");
    FAIL();
  } catch (const Failure& failure) {
    EXPECT_EQ(52, failure.number());
  }
  EXPECT_NO_THROW(writer.close());
}

TEST(LineWriter, LargeOutputIsWrittenBeforeClose) {
  MemoryHostFileSystem host;
  LineWriter writer(
      host.open("/out", OpenMode::kAppend, Deny::kReadWrite, "OUT"));
  for (int i = 0; i < 30000; ++i) {
    writer.writeLine(",1,Place,Place,Sysop,-Unpublished-,9600,");
  }
  EXPECT_GT(host.content("/out").size(), 0u);
  writer.close();
  EXPECT_EQ(30000u * 42, host.content("/out").size());
}

}  // namespace
}  // namespace tarnvek
