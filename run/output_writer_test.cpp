// run/output_writer_test.cpp: the log entries that wait for the records of
// FDPOINT.$$$: written right after their records, by whatever writes
// those, and never before them.
#include "run/output_writer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/virtual_platform.h"

namespace tarnvek {
namespace {

// FDPOINT.$$$ written through OutputWriter with the log open, each entry made
// right after the line it tells of.
struct WaitingEntriesTest : testing::Test {
  WaitingEntriesTest() { log.open(platform.files(), "C:\\TARNVEK.LOG"); }
  void lineAndEntry(const std::string& line) {
    output.writeLine(line);
    output.logAfterRecords("? after " + line);
  }
  std::string written() { return platform.content("C:\\OUT"); }
  std::string logged() { return platform.content("C:\\TARNVEK.LOG"); }

  VirtualPlatform platform;
  RunLog log;
  OutputWriter output{
      platform.files().open("C:\\OUT", OpenMode::kCreate, Deny::kReadWrite),
      log};
};

TEST_F(WaitingEntriesTest, EntriesFollowTheirLinesAndTheCloseWritesThem) {
  lineAndEntry("Boss,2:240/1");
  EXPECT_EQ("", logged());  // the line is still buffered, so is its entry
  output.flush();
  EXPECT_EQ("Boss,2:240/1\r\n", written());
  EXPECT_EQ("? after Boss,2:240/1\r\n", logged());
  lineAndEntry("Boss,2:240/2");
  output.close();
  EXPECT_EQ("Boss,2:240/1\r\nBoss,2:240/2\r\n", written());
  EXPECT_EQ("? after Boss,2:240/1\r\n? after Boss,2:240/2\r\n", logged());
}

TEST_F(WaitingEntriesTest, RefusedWriteLogsOnlyTheLinesThatFitted) {
  platform.host.setSpaceLeft(30, "/c/OUT");
  lineAndEntry("Boss,2:240/1");  // 14 bytes
  lineAndEntry("Boss,2:240/2");  // 28
  lineAndEntry("Boss,2:240/3");  // 42: does not fit
  EXPECT_THAT([&] { output.close(); },
              testing::Throws<Failure>(
                  testing::Property(&Failure::number, failures::kDiskFull)));
  EXPECT_EQ("Boss,2:240/1\r\nBoss,2:240/2\r\n", written());
  EXPECT_EQ("? after Boss,2:240/1\r\n? after Boss,2:240/2\r\n", logged());
  EXPECT_FALSE(output.isOpen());
}

TEST_F(WaitingEntriesTest, StopLogsTheEntriesOfLinesInTheFileOnly) {
  output.writeLine("Boss,2:240/1");
  output.flush();
  // Made with nothing buffered: it waits for the next write all the same.
  output.logAfterRecords("? after the flush");
  lineAndEntry("Boss,2:240/2");
  EXPECT_EQ("", logged());
  output.closeAtStop();
  EXPECT_EQ("Boss,2:240/1\r\n", written());
  EXPECT_EQ("? after the flush\r\n", logged());
  EXPECT_FALSE(output.isOpen());
}

}  // namespace
}  // namespace tarnvek
