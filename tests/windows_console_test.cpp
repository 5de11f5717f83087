// tests/windows_console_test.cpp: the built program live in a real Windows
// console, where a person sees it: a console window of its own (under
// Wine a window on a display, which tests/windows.sh gives it with Xvfb),
// run there by tests/windows_console_runner.cpp, which reads the console
// back once the program has ended. At every end the final screen stands
// whole where the window was, each line of standard error whole on the
// rows below it, in order, the cursor after the last, the console as the
// program found it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/drive_tree.h"
#include "tests/process.h"
#include "tests/program_output.h"
#include "tests/tmux_terminal.h"

namespace tarnvek {
namespace {

using tarnvek::PrintTo;  // the table's cases by their names

constexpr char kNoConsole[] =
    "no console window: under Wine it needs a display (DISPLAY; "
    "tests/windows.sh runs the suite under xvfb-run)";
constexpr char kWaitRow[] = "Hit any key to return to system";

// The console a person runs the program in.
struct ConsoleWindow {
  const char* name;
  int columns;  // of the window and the buffer
  int rows;     // of the window
  int bufferRows;
  int used;  // lines already written, as a console in use holds them
};

// The key pressed at the stop's wait, as the runner's --press names it.
enum class Key { kNone, kAny, kControlC, kControlBreak };

struct End {
  const char* name;
  const char* fd;
  std::vector<std::string> arguments;
  Key key;
  int exitStatus;
  bool clockInLines;  // the lines hold the time of the run
  // The summary a run gives only when standard error is the console,
  // last; empty when it gives none, or gives it into the file too.
  std::string summaryOnConsole;
};

struct ConsoleCase {
  std::string name;
  ConsoleWindow console;
  End end;
};

// What the runner read back from the console.
struct ConsoleDump {
  std::map<std::string, std::string> facts;  // "exit" -> "1", ...
  std::vector<std::string> rows;             // every row of the buffer

  bool hasConsole() const { return fact("console") == "1"; }
  std::string fact(const std::string& name) const {
    auto found = facts.find(name);
    return found == facts.end() ? "" : found->second;
  }
  // The `index`th number of a fact ("window" has four).
  int number(const std::string& name, int index = 0) const {
    std::istringstream words(fact(name));
    int value = -1;
    for (int at = 0; at <= index; ++at) {
      words >> value;
    }
    return value;
  }
};

ConsoleDump readDump(const std::string& path) {
  ConsoleDump dump;
  std::istringstream lines(readFileBytes(path));
  bool inRows = false;
  for (std::string line; std::getline(lines, line);) {
    if (inRows) {
      dump.rows.push_back(line);
    } else if (line == "rows") {
      inRows = true;
    } else {
      std::size_t blank = line.find(' ');
      dump.facts[line.substr(0, blank)] =
          blank == std::string::npos ? "" : line.substr(blank + 1);
    }
  }
  return dump;
}

const char* keyWord(Key key) {
  switch (key) {
    case Key::kAny:
      return "x";
    case Key::kControlC:
      return "control-c";
    case Key::kControlBreak:
      return "control-break";
    case Key::kNone:
      break;
  }
  return "";
}

void prepare(DriveTree& tree, const End& end) {
  tree.addInstallation();
  tree.put("FD/NODELIST/POINTS.123", kPointlist);
  tree.environment()["FD"] = end.fd;
}

struct ConsoleRun {
  ConsoleDump dump;
  std::string errors;  // standard error in a file, as the Linux program's
};

// One run in a console window of its own; standard error into a file, or
// on the console with the screen.
ConsoleRun runInConsole(const ConsoleCase& example, ErrorsTo errors) {
  DriveTree tree;
  prepare(tree, example.end);
  // Live because standard output is the console, as a person runs it.
  tree.environment().erase("TARNVEK_SCREEN");
  ScopedTempDir files;
  const std::string dump = files.path() + "/dump.txt";
  const std::string errorFile = files.path() + "/stderr";
  const ConsoleWindow& console = example.console;
  ProcessOptions program = tree.options(example.end.arguments);
  ProcessOptions runner = program;
  runner.program = TARNVEK_CONSOLE_RUNNER;
  runner.arguments = {"--dump=" + dump,
                      "--window=" + std::to_string(console.columns) + "x" +
                          std::to_string(console.rows),
                      "--buffer=" + std::to_string(console.columns) + "x" +
                          std::to_string(console.bufferRows),
                      "--used=" + std::to_string(console.used)};
  if (errors == ErrorsTo::kFile) {
    runner.arguments.push_back("--errors=" + errorFile);
  }
  if (example.end.key != Key::kNone) {
    runner.arguments.push_back(std::string("--at=") + kWaitRow);
    runner.arguments.push_back(std::string("--press=") +
                               keyWord(example.end.key));
  }
  runner.arguments.push_back("--");
  runner.arguments.push_back(program.program);
  runner.arguments.insert(runner.arguments.end(), program.arguments.begin(),
                          program.arguments.end());
  runner.newConsole = true;
  runner.timeoutSeconds = 90;  // the runner's own ceiling is a minute
  ProcessResult ran = runProcess(runner);
  EXPECT_THAT(ran, ExitedWith(0)) << "the console runner";
  return {readDump(dump), asLinuxOutput(readFileBytes(errorFile))};
}

// The final screen as the program shows it without a console: the
// snapshot (a wait for a key is shown only where a key can come).
std::vector<std::string> expectedScreen(const End& end) {
  if (end.key != Key::kNone) {
    return terminalRows(snapshotWith(
        {{10, "         Error, have a look onto C:\\NODIR\\RUN.LOG"},
         {11, "Bad file name or number"},
         {12, kWaitRow}}));
  }
  DriveTree tree;
  prepare(tree, end);
  ProcessResult result = tree.run(end.arguments);
  EXPECT_THAT(result, ExitedWith(end.exitStatus)) << "without a console";
  return terminalRows(result.standardOutput);
}

// The rows `lines` take on a console `columns` wide, which wraps a longer
// line (as Wine's console does, a line of exactly the width takes one).
std::vector<std::string> wrapped(const std::vector<std::string>& lines,
                                 int columns) {
  std::vector<std::string> rows;
  for (const std::string& line : lines) {
    std::string row;
    int characters = 0;
    for (char c : line) {
      bool starts = (static_cast<unsigned char>(c) & 0xC0) != 0x80;
      if (starts && characters == columns) {
        rows.push_back(row);
        row.clear();
        characters = 0;
      }
      row += c;
      characters += starts ? 1 : 0;
    }
    rows.push_back(row);
  }
  // The console's rows come without their trailing blanks.
  for (std::string& row : rows) {
    row.erase(row.find_last_not_of(' ') + 1);
  }
  return rows;
}

bool runsUnderWine() {
  HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr &&
         ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// The summary of a run that converted no list.
const char kSummaryLeftAsItWas[] =
    "tarnvek: 0 bosses corrected, 0 left out; FDPOINT.PVT left as it was";

class WindowsConsoleTest : public testing::TestWithParam<ConsoleCase> {};

// The same run twice: with standard error in a file, which gives the
// final screen alone and the lines; and with standard error on the
// console, where the screen must stand as it was and the lines below it.
TEST_P(WindowsConsoleTest, LinesStandWholeBelowTheScreen) {
  const ConsoleCase& example = GetParam();
  const End& end = example.end;
  std::string dayBefore = today();
  std::vector<std::string> snapshot = expectedScreen(end);
  ConsoleRun apart = runInConsole(example, ErrorsTo::kFile);
  if (!apart.dump.hasConsole()) {
    GTEST_SKIP() << kNoConsole;
  }
  if (end.key == Key::kControlBreak &&
      apart.dump.fact("pressed").starts_with("0 refused") && runsUnderWine()) {
    GTEST_SKIP() << "Wine sends no Ctrl-Break: GenerateConsoleCtrlEvent "
                    "refuses CTRL_BREAK_EVENT, and its console window hands "
                    "Ctrl-Break on as a key";
  }
  ConsoleRun held = runInConsole(example, ErrorsTo::kTerminal);
  if (today() != dayBefore) {
    GTEST_SKIP() << "the date changed during the runs";
  }
  for (const ConsoleRun* run : {&apart, &held}) {
    ASSERT_EQ(run->dump.fact("failed"), "");
    if (end.key != Key::kNone) {
      ASSERT_EQ(run->dump.fact("pressed"), "1");
    }
    ASSERT_EQ(run->dump.number("exit"), end.exitStatus);
  }

  // The final screen, drawn where the window was when the program began:
  // the snapshot's picture, the banner's frame of U+2592 included.
  const int top = apart.dump.number("started-window", 1);
  ASSERT_GE(top, 0);
  ASSERT_GE(static_cast<int>(apart.dump.rows.size()), top + 25);
  std::vector<std::string> screen(apart.dump.rows.begin() + top,
                                  apart.dump.rows.begin() + top + 25);
  EXPECT_EQ(snapshot, screen);
  std::vector<std::string> lines = standardErrorLines(apart.errors);
  ASSERT_THAT(lines, testing::Not(testing::IsEmpty()));
  if (!end.summaryOnConsole.empty()) {
    lines.push_back(end.summaryOnConsole);
  }

  // What the console holds above the cursor: the rows the shell left
  // above the window, the screen, the lines wrapped at the console's
  // width; where the buffer has no more rows, the oldest scrolled away.
  std::vector<std::string> picture;
  for (int line = 1; line <= held.dump.number("started-window", 1); ++line) {
    picture.push_back("left by the shell " + std::to_string(line));
  }
  picture.insert(picture.end(), screen.begin(), screen.end());
  for (const std::string& row : wrapped(lines, example.console.columns)) {
    picture.push_back(row);
  }
  const std::size_t kept = std::min(picture.size(), held.dump.rows.size() - 1);
  const std::vector<std::string>& shown = held.dump.rows;
  std::vector<std::string> expected(picture.end() - kept, picture.end());
  std::vector<std::string> above(shown.begin(), shown.begin() + kept);
  if (end.clockInLines) {
    expected = withTimesBlanked(expected);
    above = withTimesBlanked(above);
  }
  EXPECT_EQ(expected, above) << "all that the console holds:\n"
                             << testing::PrintToString(shown);
  EXPECT_EQ(std::vector<std::string>(shown.size() - kept, ""),
            std::vector<std::string>(shown.begin() + kept, shown.end()))
      << "nothing after the last line";
  // The cursor, where the shell's prompt comes, at the start of the row
  // after the last line, and in the window, where a person sees it.
  EXPECT_EQ("0 " + std::to_string(kept), held.dump.fact("cursor"));
  EXPECT_LE(held.dump.number("window", 1), static_cast<int>(kept));
  EXPECT_GE(held.dump.number("window", 3), static_cast<int>(kept));
  // The console as the program found it.
  for (const ConsoleRun* run : {&apart, &held}) {
    EXPECT_EQ(run->dump.fact("cursor-shown"), "1");
    EXPECT_EQ(run->dump.number("input-mode", 0),
              run->dump.number("input-mode", 1));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Executable, WindowsConsoleTest, testing::ValuesIn([] {
      // A fresh console whose buffer is its window, so that the lines
      // scroll the screen up; a console in use, its window moved down its
      // buffer; a window larger than the screen.
      const std::vector<ConsoleWindow> consoles = {
          {"Fresh80x25", 80, 25, 25, 0},
          {"InUse80x25", 80, 25, 300, 40},
          {"Wide100x40", 100, 40, 300, 0}};
      const std::vector<End> ends = {
          // Two lists not found and a word that is no switch: warnings.
          {"Warnings",
           "C:\\FD",
           {"/I=POINTZ", "/I=POINTS24", "/NOLOOOK"},
           Key::kNone,
           1,
           false,
           kSummaryLeftAsItWas},
          {"ErrorEnd",
           "Q:\\FD",
           {"/I=POINTS"},
           Key::kNone,
           1,
           false,
           kSummaryLeftAsItWas},
          {"DryRun",
           "C:\\FD",
           {"--dry-run", "/I=POINTS"},
           Key::kNone,
           0,
           true,
           ""},
          // The stop (a log in a directory that does not exist) and its
          // wait for a key, ended by a key, Ctrl-C or Ctrl-Break.
          {"KeyAtTheStop",
           "C:\\FD",
           {"/L=C:\\NODIR\\RUN.LOG"},
           Key::kAny,
           255,
           false,
           ""},
          {"ControlCAtTheKey",
           "C:\\FD",
           {"/L=C:\\NODIR\\RUN.LOG"},
           Key::kControlC,
           130,
           false,
           ""},
          {"ControlBreakAtTheKey",
           "C:\\FD",
           {"/L=C:\\NODIR\\RUN.LOG"},
           Key::kControlBreak,
           130,
           false,
           ""}};
      std::vector<ConsoleCase> cases;
      for (const ConsoleWindow& console : consoles) {
        for (const End& end : ends) {
          cases.push_back(
              {std::string(end.name) + "In" + console.name, console, end});
        }
      }
      return cases;
    }()),
    [](const testing::TestParamInfo<ConsoleCase>& info) {
      return info.param.name;
    });

}  // namespace
}  // namespace tarnvek
