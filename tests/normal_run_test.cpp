// tests/normal_run_test.cpp: the normal run of the built program: a
// pointlist converted, its screen, FDPOINT.PVT and the run log.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/drive_tree.h"
#include "tests/log_text.h"
#include "tests/process.h"
#include "tests/program_output.h"

namespace tarnvek {
namespace {

using testing::HasSubstr;
using testing::IsEmpty;

TEST_F(ExecutableTest, ConvertsAPointlist) {
  tree.addInstallation();
  tree.put("FD/NODELIST/POINTS.123", kPointlist);
  tree.put("FD/NODELIST/FDPOINT.PVT", "left by an earlier run\r\n");
  tree.put("TARNVEK.LOG", "? an entry of an earlier run\r\n");

  std::string dayBefore = today();
  ProcessResult result = tree.run({"/I=POINTS"});
  if (today() != dayBefore) {
    GTEST_SKIP() << "the date changed during the run";
  }

  EXPECT_THAT(result, ExitedWith(0));
  EXPECT_THAT(result.standardError, IsEmpty());
  ScreenRows screen = bannerScreen(dayBefore);
  put(screen, 10, 30, "Ready, have fun!");
  put(screen, 12, 20, "adding converted POINTS.123 to FDPOINT.PVT");
  put(screen, 14, 26, "2:");
  put(screen, 14, 42, "240/7");
  put(screen, 14, 64, "1");
  put(screen, 18, 30, "working for Test Sysop");
  EXPECT_EQ(result.standardOutput, snapshotOf(screen));
  EXPECT_EQ(tree.read("FD/NODELIST/FDPOINT.PVT"), kConverted);
  std::string log = tree.read("TARNVEK.LOG");
  EXPECT_EQ(maskClock(log), "? an entry of an earlier run\r\n" +
                                kMaskedRunHeader +
                                "+ hh:mm:ss  converting POINTS.123\r\n");
  EXPECT_THAT(log, HasSubstr(", " + dayBefore + "\r\n"));
}

}  // namespace
}  // namespace tarnvek
