// run/signal_end_test.cpp: a signal met at each boundary a run asks at, on
// the virtual platform: whole records and entries only, every file closed
// and the claim released, FDPOINT.PVT left as it was, the line on standard
// error, 128 + N.
#include "run/signal_end.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <new>

#include "tests/run_test_support.h"

namespace tarnvek {
namespace {

using testing::AnyOf;
using testing::ElementsAre;
using testing::EndsWith;
using testing::IsEmpty;
using testing::Not;
using testing::StartsWith;

// A private list, a pointlist whose second boss is looked up, and a
// nodelist long enough that the lookup asks between its lines.
void addLists(VirtualPlatform& platform) {
  platform.addFile("C:\\NODELIST\\Z_PNT_B.100",
                   "Boss,16:4900/1\r\n,1,Gate,Bremen,Liesel,1-2,16800,\r\n");
  platform.addFile("C:\\NODELIST\\P.001",
                   "Zone,2,Europe,x,y,1-1,9600,\r\n"
                   "Host,1,240/5,a,b,1-5,9600,\r\n"
                   ",1,P1,Stade,Jo,1-6,9600,\r\n"
                   ",2,P2,Jork,Al,1-7,9600,\r\n"
                   "Host,2,0/0,a,b,49-1-2,9600,\r\n"
                   ",1,P3,Horneburg,Ute,1-8,9600,\r\n"
                   "Host,3,240/7,a,b,1-9,9600,\r\n"
                   ",1,P4,Buxtehude,Kai,1-10,9600,\r\n");
  std::string nodelist = "Zone,2,Europe,x,y,1-1,9600,\r\n";
  for (int node = 1; node <= 10000; ++node) {
    nodelist += "," + std::to_string(node) + ",N,x,y,49-9-" +
                std::to_string(node) + ",300,\r\n";
  }
  nodelist += "Host,245,Net,x,y,49-1-2,9600,\r\n";
  platform.addFile("C:\\NODELIST\\NODELIST.064", nodelist);
}

TEST(SignalEnd, EndsOnWholeRecordsAtEveryBoundary) {
  VirtualPlatform unstopped;
  addInstallation(unstopped);
  addLists(unstopped);
  ASSERT_EQ(0, runWith(unstopped, "/ZYX /I=P"));
  const std::string output = unstopped.content("C:\\NODELIST\\FDPOINT.PVT");
  const std::string log = unstopped.content("C:\\TARNVEK.LOG");
  ASSERT_THAT(output, testing::HasSubstr("Boss,2:245/0\r\n"));

  int cutShort = 0;
  for (int asks = 0; asks < 1000; ++asks) {
    VirtualPlatform platform;
    addInstallation(platform);
    addLists(platform);
    platform.addFile("C:\\NODELIST\\FDPOINT.PVT", "yesterday's\r\n");
    platform.stopSignalNumber = 15;
    platform.stopAfterAsks = asks;
    int status = runWith(platform, "/ZYX /I=P");
    if (status == 0) {
      // Past the last boundary: the run ended before it was asked again.
      EXPECT_EQ(output, platform.content("C:\\NODELIST\\FDPOINT.PVT"));
      EXPECT_GT(cutShort, 3);
      return;
    }
    ASSERT_EQ(128 + 15, status) << "after " << asks << " asks";
    // Stopped once the old FDPOINT.PVT was checked, the run says that it
    // is left as it was.
    std::vector<std::string> lines = platform.console_.failureLines;
    ASSERT_THAT(lines, Not(IsEmpty()));
    EXPECT_EQ("tarnvek: stopped by signal 15 (SIGTERM)", lines.back());
    lines.pop_back();
    EXPECT_THAT(lines, AnyOf(IsEmpty(), ElementsAre(kLeftAsItWas)));
    EXPECT_EQ("yesterday's\r\n", platform.content("C:\\NODELIST\\FDPOINT.PVT"));
    EXPECT_FALSE(platform.hasFile("C:\\NODELIST\\FDPOINT.$$$"));
    // No snapshot; the terminal restored.
    EXPECT_EQ(0, platform.console_.finishes);
    EXPECT_EQ(1, platform.console_.stoppedFinishes);
    EXPECT_FALSE(platform.host.isClaimed("/c/NODELIST"));
    // What FDPOINT.$$$ held when the stop removed it: whole records.
    std::string written = platform.removedContent("C:\\NODELIST\\FDPOINT.$$$");
    EXPECT_THAT(output, StartsWith(written)) << "after " << asks << " asks";
    std::string logged = platform.content("C:\\TARNVEK.LOG");
    EXPECT_THAT(log, StartsWith(logged)) << "after " << asks << " asks";
    if (!written.empty()) {
      EXPECT_THAT(written, EndsWith("\r\n")) << "after " << asks << " asks";
      cutShort += written.size() < output.size() ? 1 : 0;
    }
    if (!logged.empty()) {
      EXPECT_THAT(logged, EndsWith("\r\n")) << "after " << asks << " asks";
    }
  }
  ADD_FAILURE() << "the run never ended";
}

TEST(SignalEnd, SignalWhileWaitingForAKeyEndsAsStopped) {
  VirtualPlatform platform;
  addInstallation(platform);
  platform.console_.interactive = true;
  // The asks between the steps come before the failing log and the stop.
  platform.stopSignalNumber = 2;
  platform.stopAfterAsks = 1;
  EXPECT_EQ(128 + 2, runWith(platform, "/L=C:\\NOWHERE\\RUN.LOG /I=X"));
  EXPECT_EQ(1, platform.console_.keysWaited);
  EXPECT_EQ(1, platform.console_.stoppedFinishes);
  EXPECT_THAT(platform.console_.failureLines.back(),
              EndsWith("stopped by signal 2 (SIGINT)"));
}

TEST(SignalEnd, SignalWhileTheStopOfNoHandlerWaitsEndsAsStopped) {
  VirtualPlatform platform;
  addInstallation(platform);
  platform.console_.interactive = true;
  // Memory exhausted at the first ask, between two steps, where no handler
  // takes it: the stop, whose wait for a key a signal then ends.
  platform.whenAsked = [](int ask) {
    if (ask == 0) {
      throw std::bad_alloc();
    }
  };
  platform.stopSignalNumber = 2;
  platform.stopAfterAsks = 1;
  EXPECT_EQ(128 + 2, runWith(platform, "/I=X"));
  EXPECT_EQ(1, platform.console_.keysWaited);
  EXPECT_EQ(0, platform.console_.finishes);
  EXPECT_EQ(1, platform.console_.stoppedFinishes);
  EXPECT_THAT(platform.console_.failureLines,
              ElementsAre(StartsWith("tarnvek: failure 7 (Out of memory)"),
                          "tarnvek: stopped by signal 2 (SIGINT)"));
}

TEST(SignalEnd, LineNamesTheSignal) {
  EXPECT_EQ("tarnvek: stopped by signal 1 (SIGHUP)", signalLine(1));
  EXPECT_EQ("tarnvek: stopped by signal 99", signalLine(99));
}

}  // namespace
}  // namespace tarnvek
