// tests/live_mode_test.cpp: the built program in live mode: drawing into
// a pipe, and in a real terminal its final screen, the key it waits for and
// a signal's stop.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/dos_text.h"
#include "tests/drive_tree.h"
#include "tests/process.h"
#include "tests/program_output.h"
#include "tests/run_test_support.h"
#include "tests/signal_at_call.h"
#include "tests/tmux_terminal.h"

namespace tarnvek {
namespace {

using tarnvek::PrintTo;  // the tables' cases by their names
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::StartsWith;

TEST_F(ExecutableTest, LiveModeDrawsInsteadOfTheSnapshot) {
  if (!hostIsLinux()) {
    GTEST_SKIP() << "needs a Linux host: VT100 drawing into a pipe; Windows "
                    "draws through the console API, which a pipe lacks";
  }
  tree.addInstallation();
  tree.environment()["FD"] = "Q:\\FD";
  tree.environment()["TARNVEK_SCREEN"] = "live";

  ProcessResult result = tree.run({"/I=POINTS"});

  EXPECT_THAT(result, ExitedWith(1));
  EXPECT_THAT(failureNumbers(result.standardError), ElementsAre(68));
  const std::string& drawn = result.standardOutput;
  EXPECT_THAT(drawn, StartsWith("\x1b["));
  EXPECT_THAT(drawn, HasSubstr("\x1b[1;24r"));  // scrolling rows 1 to 24
  EXPECT_THAT(drawn, HasSubstr("TARNVEK [0.99c]       Error  68"));
  EXPECT_THAT(
      drawn,
      Not(HasSubstr(snapshotWith({{23, "TARNVEK [0.99c]       Error  68"}}))));
  EXPECT_THAT(drawn, HasSubstr("\x1b[r"));  // the region reset at the end
}

struct LiveCase {
  const char* name;
  const char* fd;
  int exitStatus;
  std::string cursor;  // "row column", counted from 0 as tmux does
};

class LiveTerminalTest : public testing::TestWithParam<LiveCase> {};

TEST_P(LiveTerminalTest, LeavesTheFinalScreenExact) {
  std::optional<std::string> tmux = tmuxProgram();
  if (!tmux) {
    GTEST_SKIP() << noTmuxReason();
  }
  const LiveCase& example = GetParam();
  DriveTree tree;
  tree.addInstallation();
  tree.put("FD/NODELIST/POINTS.123", kPointlist);
  std::vector<std::string> environment = liveEnvironment(tree, example.fd);

  TmuxTerminal terminal(*tmux);
  std::string dayBefore = today();
  terminal.start(tree.host(""), environment, {"/I=POINTS"});
  std::optional<int> exitStatus = terminal.waitForExit();
  ASSERT_TRUE(exitStatus.has_value()) << "the program did not end";
  if (today() != dayBefore) {
    GTEST_SKIP() << "the date changed during the run";
  }

  EXPECT_EQ(*exitStatus, example.exitStatus);
  std::string expected;
  if (example.exitStatus == 0) {
    ScreenRows screen = bannerScreen(dayBefore);
    put(screen, 10, 30, "Ready, have fun!");
    put(screen, 12, 20, "adding converted POINTS.123 to FDPOINT.PVT");
    put(screen, 14, 26, "2:");
    put(screen, 14, 42, "240/7");
    put(screen, 14, 64, "1");
    put(screen, 18, 30, "working for Test Sysop");
    expected = snapshotOf(screen);
    EXPECT_THAT(readFileBytes(terminal.errorFile()), IsEmpty());
    EXPECT_EQ(tree.read("FD/NODELIST/FDPOINT.PVT"), kConverted);
  } else {
    expected = snapshotWith({{23, "TARNVEK [0.99c]       Error  68"}});
    EXPECT_THAT(failureNumbers(readFileBytes(terminal.errorFile())),
                ElementsAre(68));
  }
  EXPECT_EQ(terminal.rows(), terminalRows(expected));
  EXPECT_EQ(terminal.value("#{cursor_y} #{cursor_x}"), example.cursor);
}

INSTANTIATE_TEST_SUITE_P(
    Executable, LiveTerminalTest,
    testing::Values(LiveCase{"NormalEnd", "C:\\FD", 0, "21 0"},
                    LiveCase{"ErrorEnd", "Q:\\FD", 1, "23 0"}),
    [](const testing::TestParamInfo<LiveCase>& info) {
      return info.param.name;
    });

TEST(ExecutableLive, StopWaitsForOneKeyAtTheConsole) {
  std::optional<std::string> tmux = tmuxProgram();
  if (!tmux) {
    GTEST_SKIP() << noTmuxReason();
  }
  DriveTree tree;
  tree.addInstallation();
  std::vector<std::string> environment = liveEnvironment(tree, "C:\\FD");

  TmuxTerminal terminal(*tmux);
  terminal.start(tree.host(""), environment, {"/L=C:\\NODIR\\RUN.LOG"});
  ASSERT_TRUE(terminal.waitForRow("Hit any key to return to system"));
  // It is blocked on the key: it has not ended.
  EXPECT_THAT(terminal.value("#{pane_title}"), Not(StartsWith("exit=")));
  terminal.pressKey("x");
  std::optional<int> exitStatus = terminal.waitForExit();

  ASSERT_TRUE(exitStatus.has_value()) << "the key did not end the program";
  EXPECT_EQ(*exitStatus, 255);
  EXPECT_EQ(terminal.rows(),
            terminalRows(snapshotWith(
                {{10, "         Error, have a look onto C:\\NODIR\\RUN.LOG"},
                 {11, "Bad file name or number"},
                 {12, "Hit any key to return to system"}})));
  EXPECT_EQ(terminal.value("#{cursor_y} #{cursor_x}"), "12 0");
  EXPECT_THAT(failureNumbers(readFileBytes(terminal.errorFile())),
              ElementsAre(76, 52));
}

TEST(ExecutableLive, SumsUpLastWhereStandardErrorIsATerminal) {
  std::optional<std::string> tmux = tmuxProgram();
  if (!tmux) {
    GTEST_SKIP() << noTmuxReason();
  }
  DriveTree tree;
  tree.addInstallation();
  tree.put(
      "FD/NODELIST/POINTS.123",
      kPointlist + dosLines({"Host,1,0/0,x,y,1-1,300", ",1,N,A,S,P,300,"}));
  const std::vector<std::string> arguments = {"/NOLOOK", "/I=POINTS"};
  const std::string leftOut =
      "tarnvek: warning: POINTS.123 line 8: boss 0/0 left out with its 1 "
      "point lines (its address is unusable and /NOLOOK is set)";

  // Wide enough that no line wraps; the screen goes elsewhere, standard
  // error to the terminal.
  TmuxTerminal terminal(*tmux, 200);
  terminal.start(tree.host(""), liveEnvironment(tree, "C:\\FD"), arguments,
                 {"/bin/sh", "-c", "exec \"$0\" \"$@\" >/dev/null 2>/dev/tty"});
  std::optional<int> exitStatus = terminal.waitForExit();
  ASSERT_TRUE(exitStatus.has_value()) << "the program did not end";
  EXPECT_EQ(0, *exitStatus);
  std::vector<std::string> shown = terminal.rows();
  shown.resize(4);
  EXPECT_EQ(shown, (std::vector<std::string>{
                       "left by the shell", leftOut,
                       "tarnvek: POINTS.123: 2 bosses, 3 points; 0 bosses "
                       "corrected, 1 left out; FDPOINT.PVT replaced (5 "
                       "lines)",
                       ""}));

  // Into a pipe, as for cron: the warning alone.
  ProcessResult piped = tree.run(arguments);
  EXPECT_THAT(piped, ExitedWith(0));
  EXPECT_EQ(leftOut + "\n", piped.standardError);
}

struct SmallTerminalCase {
  const char* name;
  std::optional<std::string> screen;  // TARNVEK_SCREEN
  std::vector<std::string> warnings;
};

class SmallTerminalTest : public testing::TestWithParam<SmallTerminalCase> {};

// A terminal narrower than 80 columns would wrap the live screen into
// garbage: it gets the snapshot at the end instead.
TEST_P(SmallTerminalTest, GetsTheSnapshotAtTheEnd) {
  std::optional<std::string> tmux = tmuxProgram();
  if (!tmux) {
    GTEST_SKIP() << noTmuxReason();
  }
  DriveTree tree;
  std::vector<std::string> environment = liveEnvironment(tree, "Q:\\FD");
  if (GetParam().screen) {
    environment.push_back("TARNVEK_SCREEN=" + *GetParam().screen);
  }

  TmuxTerminal terminal(*tmux, 70);
  terminal.start(tree.host(""), environment, {"/I=POINTS"});
  std::optional<int> exitStatus = terminal.waitForExit();

  ASSERT_TRUE(exitStatus.has_value()) << "the program did not end";
  EXPECT_EQ(1, *exitStatus);
  std::string errors = readFileBytes(terminal.errorFile());
  EXPECT_THAT(failureNumbers(errors), ElementsAre(68));
  EXPECT_EQ(GetParam().warnings, warnings(errors));
  // Nothing was cleared or drawn: the shell's line is still there, under
  // the snapshot's rows.
  std::vector<std::string> shown = terminal.rows();
  std::vector<std::string> expected(25);
  expected[0] = "left by the shell";
  expected[23] = "TARNVEK [0.99c]       Error  68";
  shown.resize(25);
  EXPECT_EQ(expected, shown);
}

INSTANTIATE_TEST_SUITE_P(
    Executable, SmallTerminalTest,
    testing::Values(
        SmallTerminalCase{"Unset", std::nullopt, {}},
        SmallTerminalCase{
            "LiveAsked",
            "Live",
            {"TARNVEK_SCREEN=live needs a terminal of at least 80x25, this "
             "one is 70x25: the screen is written once when the run ends "
             "instead"}}),
    [](const testing::TestParamInfo<SmallTerminalCase>& info) {
      return info.param.name;
    });

struct LiveStopCase {
  const char* name;
  std::vector<std::string> arguments;
  bool waitsForKey;  // stopped while waiting, else mid-conversion
};

class LiveStopTest : public testing::TestWithParam<LiveStopCase> {};

TEST_P(LiveStopTest, SignalLeavesTheTerminalAsItWasFound) {
  std::optional<std::string> tmux = tmuxProgram();
  if (!tmux) {
    GTEST_SKIP() << noTmuxReason();
  }
  const LiveStopCase& example = GetParam();
  std::optional<std::string> strace = straceProgram();
  if (!example.waitsForKey && !strace) {
    GTEST_SKIP() << noStraceReason();
  }
  DriveTree tree;
  tree.addInstallation();
  // Several buffers of records, so that the run is far from its end when
  // the second goes out.
  constexpr int kPoints = 100'000;
  std::string pointlist;
  for (int point = 1; point <= kPoints; ++point) {
    pointlist += "," + std::to_string(point) + ",N,Place,Sysop,1-2,9600,\r\n";
  }
  tree.put("FD/NODELIST/POINTS.123",
           dosLines({"Host,1,240/5,Stade,Boss,1-2-3,9600,"}) + pointlist);
  // The run writes its records to FDPOINT.$$$.
  const std::string output = tree.host("FD/NODELIST/FDPOINT.$$$");

  TmuxTerminal terminal(*tmux);
  std::vector<std::string> wrapper;
  if (!example.waitsForKey) {
    // Mid-conversion by construction: as the second buffer of records goes
    // to FDPOINT.$$$, with the screen drawn and the first buffer written.
    wrapper = straceWords(*strace, {"write", 2, "SIGTERM", {output}});
  }
  terminal.start(tree.host(""), liveEnvironment(tree, "C:\\FD"),
                 example.arguments, wrapper);
  if (example.waitsForKey) {
    // The row is drawn before the wait, which takes a signal that came
    // before it as well as one that comes during it.
    ASSERT_TRUE(terminal.waitForRow("Hit any key to return to system"));
    long program = terminal.programPid();
    ASSERT_GT(program, 0);
    ASSERT_TRUE(sendTerminate(program));
  }
  std::optional<int> exitStatus = terminal.waitForExit();

  ASSERT_TRUE(exitStatus.has_value()) << "the signal did not end the program";
  EXPECT_EQ(128 + 15, *exitStatus);
  EXPECT_THAT(readFileBytes(terminal.errorFile()),
              testing::EndsWith("tarnvek: stopped by signal 15 (SIGTERM)\n"));
  // Scrolling over the whole window again, the cursor shown, and echo and
  // line mode as before.
  EXPECT_EQ(
      "0 24 1",
      terminal.value(
          "#{scroll_region_upper} #{scroll_region_lower} #{cursor_flag}"));
  EXPECT_EQ(readFileBytes(terminal.modesFile("before")),
            readFileBytes(terminal.modesFile("after")));
  EXPECT_THAT(readFileBytes(terminal.modesFile("after")), Not(IsEmpty()));
  if (!example.waitsForKey) {
    // Stopped mid-conversion: FDPOINT.$$$ goes, and FDPOINT.PVT is left as
    // it was: not there.
    EXPECT_FALSE(tree.exists("FD/NODELIST/FDPOINT.$$$"));
    EXPECT_FALSE(tree.exists("FD/NODELIST/FDPOINT.PVT"));
    EXPECT_THAT(readFileBytes(terminal.errorFile()),
                HasSubstr(kLeftAsItWas + "\n"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Executable, LiveStopTest,
    testing::Values(
        LiveStopCase{"MidRun", {"/I=POINTS"}, false},
        LiveStopCase{"WhileWaitingForAKey", {"/L=C:\\NODIR\\RUN.LOG"}, true}),
    [](const testing::TestParamInfo<LiveStopCase>& info) {
      return info.param.name;
    });

}  // namespace
}  // namespace tarnvek
