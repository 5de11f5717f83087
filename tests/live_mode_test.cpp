// tests/live_mode_test.cpp: the built program in live mode: drawing into
// a pipe, and in a real terminal its final screen, the key it waits for and
// a signal's stop.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <utility>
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

// Standard error on the very terminal the live screen is drawn on.
struct HeldLinesCase {
  std::string name;
  int columns;
  int rows;
  std::vector<std::string> arguments;
  enum class Stop { kNone, kSignalMidRun, kControlCAtTheKey } stop;
  int exitStatus;
  bool clockInLines;  // the lines hold the time of the run
  // The summary a run gives only when standard error is a terminal, last;
  // empty when the run gives none or gives it into the file too.
  std::string summaryOnTerminal;
};

class HeldLinesTest : public testing::TestWithParam<HeldLinesCase> {};

// What a run in a tmux terminal left there.
struct TerminalRun {
  std::optional<int> exitStatus;
  std::vector<std::string> rows;        // the visible screen
  std::vector<std::string> transcript;  // history and screen, lines whole
  std::string cursor;                   // "row column", from 0
  std::string errors;                   // standard error in a file
};

TerminalRun runInTerminal(const std::string& tmux, const HeldLinesCase& example,
                          ErrorsTo errors) {
  DriveTree tree;
  tree.addInstallation();
  std::string pointlist = kPointlist;
  if (example.stop == HeldLinesCase::Stop::kSignalMidRun) {
    // Several buffers of records, so that the run is far from its end when
    // the second goes out.
    pointlist = dosLines({"Host,1,240/5,Stade,Boss,1-2-3,9600,"});
    for (int point = 1; point <= 100'000; ++point) {
      pointlist += "," + std::to_string(point) + ",N,Place,Sysop,1-2,9600,\r\n";
    }
  }
  tree.put("FD/NODELIST/POINTS.123", pointlist);
  std::vector<std::string> wrapper;
  if (example.stop == HeldLinesCase::Stop::kSignalMidRun) {
    std::optional<std::string> strace = straceProgram();
    // Ctrl-C mid-conversion by construction: as the second buffer of
    // records goes to FDPOINT.$$$.
    wrapper = straceWords(
        *strace,
        {"write", 2, "SIGINT", {tree.host("FD/NODELIST/FDPOINT.$$$")}});
  }
  TmuxTerminal terminal(tmux, example.columns, example.rows);
  terminal.start(tree.host(""), liveEnvironment(tree, "C:\\FD"),
                 example.arguments, wrapper, errors);
  if (example.stop == HeldLinesCase::Stop::kControlCAtTheKey) {
    // The key typed at the terminal once the wait has taken it out of
    // echo, so that no "^C" lands on the screen.
    EXPECT_TRUE(terminal.waitForRow("Hit any key to return to system"));
    EXPECT_TRUE(terminal.waitForEchoOff());
    terminal.pressKey("C-c");
  }
  TerminalRun run;
  run.exitStatus = terminal.waitForExit();
  run.rows = terminal.rows();
  run.transcript = terminal.transcript();
  run.cursor = terminal.value("#{cursor_y} #{cursor_x}");
  run.errors = readFileBytes(terminal.errorFile());
  return run;
}

// The lines of `text`; with `clock`, their times blanked.
std::vector<std::string> linesOf(const std::string& text, bool clock) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    lines.push_back(line);
  }
  return clock ? withTimesBlanked(lines) : lines;
}

// Every line standard error gets stands whole below the final screen, in
// order, and the prompt that follows comes after the last: compared with
// the same run whose standard error goes to a file.
TEST_P(HeldLinesTest, StandWholeBelowTheScreen) {
  std::optional<std::string> tmux = tmuxProgram();
  if (!tmux) {
    GTEST_SKIP() << noTmuxReason();
  }
  const HeldLinesCase& example = GetParam();
  if (example.stop == HeldLinesCase::Stop::kSignalMidRun && !straceProgram()) {
    GTEST_SKIP() << noStraceReason();
  }
  std::string dayBefore = today();
  TerminalRun apart = runInTerminal(*tmux, example, ErrorsTo::kFile);
  TerminalRun held = runInTerminal(*tmux, example, ErrorsTo::kTerminal);
  if (today() != dayBefore) {
    GTEST_SKIP() << "the date changed during the runs";
  }
  ASSERT_EQ(apart.exitStatus, example.exitStatus);
  ASSERT_EQ(held.exitStatus, example.exitStatus);

  std::vector<std::string> screen(apart.rows.begin(), apart.rows.begin() + 25);
  std::vector<std::string> lines = linesOf(apart.errors, example.clockInLines);
  ASSERT_THAT(lines, Not(IsEmpty()));
  if (!example.summaryOnTerminal.empty()) {
    lines.push_back(example.summaryOnTerminal);
  }
  std::vector<std::string> expected = screen;
  expected.insert(expected.end(), lines.begin(), lines.end());
  // The screen scrolled up as far as the lines needed (into the history
  // on a terminal of 25 rows), the lines below it; nothing after them.
  std::vector<std::string> shown = linesOf(
      [&] {
        std::string text;
        for (const std::string& line : held.transcript) {
          text += line + "\n";
        }
        return text;
      }(),
      example.clockInLines);
  ASSERT_GE(shown.size(), expected.size());
  EXPECT_EQ(expected, std::vector<std::string>(shown.end() - expected.size(),
                                               shown.end()))
      << "all that the terminal holds:\n"
      << testing::PrintToString(shown);
  // The cursor, where the shell's prompt comes, on the row after the last
  // line.
  int lastRow = static_cast<int>(held.rows.size()) - 1;
  while (lastRow >= 0 && held.rows[lastRow].empty()) {
    --lastRow;
  }
  EXPECT_EQ(std::to_string(lastRow + 1) + " 0", held.cursor);
}

INSTANTIATE_TEST_SUITE_P(
    Executable, HeldLinesTest, testing::ValuesIn([] {
      using Stop = HeldLinesCase::Stop;
      std::vector<HeldLinesCase> cases;
      for (auto [columns, rows] : {std::pair{80, 25}, std::pair{100, 40}}) {
        std::string size =
            "On" + std::to_string(columns) + "x" + std::to_string(rows);
        // Two lists not found and a word that is no switch: warnings only.
        cases.push_back({"Warnings" + size,
                         columns,
                         rows,
                         {"/I=POINTZ", "/I=POINTS24", "/NOLOOOK"},
                         Stop::kNone,
                         1,
                         false,
                         "tarnvek: 0 bosses corrected, 0 left out; "
                         "FDPOINT.PVT left as it was"});
        cases.push_back({"DryRun" + size,
                         columns,
                         rows,
                         {"--dry-run", "/I=POINTS"},
                         Stop::kNone,
                         0,
                         true,
                         ""});
        cases.push_back({"ControlCMidRun" + size,
                         columns,
                         rows,
                         {"/I=POINTS"},
                         Stop::kSignalMidRun,
                         130,
                         false,
                         ""});
        cases.push_back({"ControlCAtTheKey" + size,
                         columns,
                         rows,
                         {"/L=C:\\NODIR\\RUN.LOG"},
                         Stop::kControlCAtTheKey,
                         130,
                         false,
                         ""});
      }
      return cases;
    }()),
    [](const testing::TestParamInfo<HeldLinesCase>& info) {
      return info.param.name;
    });

}  // namespace
}  // namespace tarnvek
