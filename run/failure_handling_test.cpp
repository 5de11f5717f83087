// run/failure_handling_test.cpp: a failure met while a handler runs is the
// stop, which ends the run at once, whichever handler it met.
#include "run/failure_handling.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <new>

#include "tests/run_test_support.h"

namespace tarnvek {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;

// Runs out of memory drawing the first picture after the first failure
// line: the handler that took that failure meets a failure of its own.
class ExhaustedWhileHandlingConsole : public VirtualConsole {
 public:
  void writeErrorLine(const std::string& line) override {
    VirtualConsole::writeErrorLine(line);
    armed = !fired && line.starts_with("tarnvek: failure");
  }
  void screenChanged(const ScreenImage& image) override {
    if (armed) {
      armed = false;
      fired = true;
      throw std::bad_alloc();
    }
    VirtualConsole::screenChanged(image);
  }
  bool armed = false;
  bool fired = false;
};

class ExhaustedWhileHandlingPlatform : public VirtualPlatform {
 public:
  Console& console() override { return exhausted; }
  ExhaustedWhileHandlingConsole exhausted;
};

TEST(FailureHandling, FailureWhileTheOutputFailureRunsStopsAtOnce) {
  ExhaustedWhileHandlingPlatform platform;
  addInstallation(platform);
  platform.addFile("C:\\NODELIST\\Z_PNT_B.100", ",1,x,y,z,p,9600,\r\n");
  platform.addFile("C:\\NODELIST\\P.001", "Host,1,240/5,a,b,c,d,\r\n");
  platform.host.failNextOpen("/c/NODELIST/Z_PNT_B.100",
                             failures::kPermissionDenied);
  EXPECT_EQ(255, runWith(platform, "/ZYX /I=P"));
  EXPECT_THAT(platform.exhausted.failureLines,
              ElementsAre(StartsWith("tarnvek: failure 70"),
                          StartsWith("tarnvek: failure 7 (Out of memory)"),
                          kLeftAsItWas));
  // The run went no further: P was not converted, nor logged.
  EXPECT_THAT(platform.content("C:\\TARNVEK.LOG"),
              testing::Not(HasSubstr("converting")));
  EXPECT_EQ("", platform.removedContent("C:\\NODELIST\\FDPOINT.$$$"));
}

TEST(FailureHandling, FailureWhileTheListFailureRunsStopsToo) {
  ExhaustedWhileHandlingPlatform platform;
  addInstallation(platform);
  platform.addFile("C:\\NODELIST\\P.001", "Host,1,240/5,a,b,c,d,\r\n,1\r\n");
  EXPECT_EQ(255, runWith(platform, "/I=P"));
  EXPECT_THAT(platform.exhausted.failureLines,
              ElementsAre(StartsWith("tarnvek: failure 5"),
                          StartsWith("tarnvek: failure 7 (Out of memory)"),
                          kLeftAsItWas));
}

}  // namespace
}  // namespace tarnvek
