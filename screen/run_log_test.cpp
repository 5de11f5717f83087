// screen/run_log_test.cpp: the run log writer: an entry after one an earlier
// run left cut, text from files without control bytes, a log opened only
// for an entry, and a dry run's entries on standard error.
#include "screen/run_log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "run/failure.h"
#include "tests/virtual_platform.h"

namespace tarnvek {
namespace {

using testing::ElementsAre;

const char kLog[] = "C:\\TARNVEK.LOG";

TEST(RunLog, EntryAfterACutOneStartsALineOfItsOwn) {
  struct Case {
    const char* before;  // the log as an earlier run left it
    const char* after;
  };
  const Case cases[] = {
      {"", "entry\r\n"},
      {"? whole\r\n", "? whole\r\nentry\r\n"},
      {"? cut in the mid", "? cut in the mid\r\nentry\r\n"},
      {"? cut after its CR\r", "? cut after its CR\r\r\nentry\r\n"},
  };
  for (const Case& c : cases) {
    VirtualPlatform platform;
    platform.addFile(kLog, c.before);
    RunLog log;
    log.open(platform.files(), kLog);
    log.writeLog("entry");
    log.writeLog("next");
    log.close();
    EXPECT_EQ(std::string(c.after) + "next\r\n", platform.content(kLog))
        << "before: " << c.before;
  }
}

TEST(RunLog, TextFromFilesHoldsNoControlBytes) {
  struct Case {
    std::string text;
    std::string logged;
  };
  const Case cases[] = {
      {"240/5", "240/5"},
      {"\x1b]0;x\x07", "?]0;x?"},            // a terminal's title sequence
      {"a\rb\nc\x7f", "a?b?c?"},             // no entry is cut in two
      {"\x01\x1f \x80\xb1", "?? \x80\xb1"},  // code page 437 stays
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.logged, logTextOf(c.text)) << "text: " << c.text;
  }
}

TEST(RunLog, OpenedWhenWrittenOnlyForAnEntry) {
  VirtualPlatform platform;
  RunLog log;
  log.openWhenWritten(platform.files(), kLog);
  log.close();
  EXPECT_FALSE(platform.hasFile(kLog));

  log.openWhenWritten(platform.files(), kLog);
  log.writeLog("? entry");
  log.close();
  EXPECT_EQ("? entry\r\n", platform.content(kLog));

  // An open that fails is the failure of the entry's write.
  platform.host.failNextOpen("/c/TARNVEK.LOG", 70);
  log.openWhenWritten(platform.files(), kLog);
  EXPECT_THAT(
      [&] { log.writeLog("? refused"); },
      testing::Throws<Failure>(testing::Property(&Failure::number, 70)));
}

TEST(RunLog, DryRunShowsEachEntryOnStandardErrorAndCreatesNoFile) {
  VirtualPlatform platform;
  platform.beginDryRun();
  RunLog log;
  log.showInstead(platform.console_);
  log.open(platform.files(), kLog);
  log.writeLog("\r----------  TARNVEK v1.00, 03-06-1993");
  // Entries written many at a time come one line each as well.
  log.writeEntries(
      "? 12:34:56  Error at 0/0 , compared\r  x\r\r\n"
      "? 12:34:56  Error at \xb1\r\n");
  log.close();
  EXPECT_FALSE(platform.hasFile(kLog));
  EXPECT_THAT(platform.console_.failureLines,
              ElementsAre("----------  TARNVEK v1.00, 03-06-1993",
                          "? 12:34:56  Error at 0/0 , compared  x",
                          "? 12:34:56  Error at \xb1"));
}

// The log is opened through the dry run's file system as the run opens it:
// its failure is the run's, and the entries then have nowhere to go.
TEST(RunLog, DryRunMeetsTheFailureOfTheLogsOpen) {
  VirtualPlatform platform;
  platform.addFile(kLog, "? earlier\r\n");
  auto other =
      platform.host.open("/c/TARNVEK.LOG", OpenMode::kAppend, Deny::kWrite, "");
  platform.beginDryRun();
  RunLog log;
  log.showInstead(platform.console_);
  EXPECT_THAT(
      [&] { log.open(platform.files(), kLog); },
      testing::Throws<Failure>(testing::Property(&Failure::number, 70)));
  EXPECT_FALSE(log.isOpen());
  EXPECT_THAT(
      [&] { log.writeLog("entry"); },
      testing::Throws<Failure>(testing::Property(&Failure::number, 52)));
  EXPECT_THAT(platform.console_.failureLines, testing::IsEmpty());
  EXPECT_EQ("? earlier\r\n", platform.content(kLog));
}

TEST(RunLog, NotOpenIsFailure52) {
  RunLog log;
  EXPECT_THAT(
      [&] { log.writeLog("entry"); },
      testing::Throws<Failure>(testing::Property(&Failure::number, 52)));
}

}  // namespace
}  // namespace tarnvek
