// tests/executable_test.cpp: the built program run as a child process on
// scratch drive trees: its screen, files, run log, standard error and status.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/cp437.h"
#include "privlist/output_header.h"
#include "tests/log_text.h"
#include "tests/process.h"
#include "tests/run_test_support.h"
#include "tests/scratch_drive.h"

namespace tarnvek {

// Shows a run's end in a failed expectation instead of its raw bytes.
void PrintTo(const ProcessResult& result, std::ostream* out) {
  *out << "{exit " << result.exitStatus
       << (result.timedOut ? ", timed out" : "")
       << (result.signal != 0 ? ", signal " + std::to_string(result.signal)
                              : "")
       << ", stderr \"" << result.standardError << "\"}";
}

namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::StartsWith;

// The tables' cases by their names in failed expectations.
template <typename Case>
requires requires(const Case& example) {
  example.name;
}
void PrintTo(const Case& example, std::ostream* out) {
  *out << example.name;
}

MATCHER_P(ExitedWith, status, "exited with status " + std::to_string(status)) {
  return arg.exited && !arg.timedOut && arg.exitStatus == status;
}

// --- Screens --------------------------------------------------------------

constexpr char kFrame = '\xB1';  // code page 437's medium shade

/// 25 rows of 80 code page 437 characters, as the program keeps its screen.
using Screen = std::vector<std::string>;

Screen blankScreen() {
  return Screen(25, std::string(80, ' '));
}

/// `text` written at `row`, `column` over what is there.
void put(Screen& screen, int row, int column, std::string_view text) {
  screen[row - 1].replace(column - 1, text.size(), text);
}

/// The snapshot the program prints for `screen`: each row in UTF-8 without
/// trailing blanks and with a LF, the empty rows at the bottom left out.
std::string snapshotOf(const Screen& screen) {
  std::string text;
  std::size_t keep = 0;
  for (const std::string& row : screen) {
    std::string line = row.substr(0, row.find_last_not_of(' ') + 1);
    for (char c : line) {
      text += c == kFrame ? std::string("\u2592") : std::string(1, c);
    }
    text += '\n';
    if (!line.empty()) {
      keep = text.size();
    }
  }
  return text.substr(0, keep);
}

/// A screen that holds only `rows`, each at column 1.
std::string snapshotWith(
    std::initializer_list<std::pair<int, std::string>> rows) {
  Screen screen = blankScreen();
  for (const auto& [row, text] : rows) {
    put(screen, row, 1, text);
  }
  return snapshotOf(screen);
}

/// The banner as drawn on the day `date` (mm-dd-yyyy), before any text of
/// the conversion: the box of rows 1 to 19, the version line, the greeting
/// and the label line.
Screen bannerScreen(const std::string& date) {
  Screen screen = blankScreen();
  const std::string bar(78, kFrame);
  put(screen, 1, 1, bar);
  for (int row = 2; row <= 18; ++row) {
    put(screen, row, 1, std::string(1, kFrame) + std::string(76, ' ') + kFrame);
  }
  put(screen, 19, 1, bar);
  put(screen, 3, 2,
      "              MultiZone-Pointlist-Converter     Mar, 6th 1993");
  put(screen, 5, 2,
      "     freeware by Quarnel: FidoNet pointlists for FrontDoor, five at a "
      "time");
  put(screen, 7, 2,
      "     mail: Quarnel @ 2:2490/1016.3 (FidoNet)  16:490/102.3 (ZyXELNET)");
  put(screen, 9, 28, "TARNVEK v1.00  " + date);
  put(screen, 10, 16, "another small goody from Quarnel, have fun .....");
  put(screen, 14, 10, "     using Zone:         Boss:                 Point: ");
  return screen;
}

/// The help screen's rows 2 to 19 (row 1 carries the clock; every help
/// screen here has scrolled it away).
const std::vector<std::string> kHelpRows = {
    "",
    "TARNVEK's   command-line-switches       results",
    "            (up to ten):",
    "",
    "TARNVEK.EXE /h                        -> you just did so; shows help",
    "TARNVEK.EXE /zyx                      -> you need to use when",
    "                                         running ZyXELNET-Pointlists",
    "TARNVEK.EXE /up                       -> phonenumbers will be "
    "'-unbublished-'",
    "TARNVEK.EXE /nolook                   -> disables nodelist-lookup",
    "TARNVEK.EXE /taskX                    -> FrontDoor's task no. (X=Taskno.)",
    "TARNVEK.EXE /L=D:\\path\\filename.log   -> where TARNVEK writes it's "
    "messages",
    "TARNVEK.EXE /I=pointlst               -> pointlist(s) to be converted",
    "                                         (to be entered up to five times)",
    "TARNVEK.EXE /C                        -> runs TARNVEK configured "
    "(TARNVEK.CFG)",
    "                                         (only versions 1.10 or higher)",
    "",
    "gimme at least /ZYX, ok ?",
    "",
};

const std::vector<std::string> kFdMissingLines = {
    "Environ$-Variable for FrontDoor isn't available!",
    "please add 'SET FD=PATHNAME' to your Mailerbatch.",
    "Pathname should be something like 'c:\\fd' and must match your "
    "FD-Installation.",
};

/// The snapshot of a help screen whose rows, after all scrolling, begin
/// with help row `firstRow` and go on with `tail`.
std::string helpSnapshot(int firstRow, const std::vector<std::string>& tail) {
  std::string text;
  for (std::size_t row = firstRow - 2; row < kHelpRows.size(); ++row) {
    text += kHelpRows[row] + "\n";
  }
  for (const std::string& line : tail) {
    text += line + "\n";
  }
  return text;
}

// --- Files, logs, clock ---------------------------------------------------

std::string dosLines(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (std::string_view line : lines) {
    text.append(line);
    text.append("\r\n");
  }
  return text;
}

/// Today in the program's form mm-dd-yyyy; the runs get TZ=UTC0.
std::string today() {
  std::time_t now = std::time(nullptr);
  std::tm utc = *std::gmtime(&now);  // the tests run on one thread
  char text[16];
  std::strftime(text, sizeof text, "%m-%d-%Y", &utc);
  return text;
}

const char kWarning[] = "tarnvek: warning: ";

/// The warning lines on standard error, in order, without their beginning.
std::vector<std::string> warnings(const std::string& standardError) {
  std::vector<std::string> found;
  std::istringstream lines(standardError);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(kWarning)) {
      found.push_back(line.substr(std::strlen(kWarning)));
    }
  }
  return found;
}

/// The failure numbers of the lines on standard error, in order; a line
/// not of the contract's form, or with the wrong text, fails the test.
/// Warning lines are passed over.
std::vector<int> failureNumbers(const std::string& standardError) {
  static const std::map<int, std::string> kTexts = {
      {5, "Illegal function call"},
      {52, "Bad file name or number"},
      {61, "Disk full"},
      {64, "Bad file name"},
      {68, "Device unavailable"},
      {70, "Permission denied"},
      {76, "Path not found"}};
  static const std::regex kLine(R"(tarnvek: failure (\d+) \(([^)]*)\): .+)");
  std::vector<int> numbers;
  std::istringstream lines(standardError);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(kWarning)) {
      continue;
    }
    std::smatch match;
    if (!std::regex_match(line, match, kLine)) {
      ADD_FAILURE() << "not a failure line: " << line;
      numbers.push_back(-1);
      continue;
    }
    int number = std::stoi(match[1]);
    auto text = kTexts.find(number);
    if (text != kTexts.end()) {
      EXPECT_EQ(match[2], text->second) << line;
    }
    numbers.push_back(number);
  }
  return numbers;
}

// --- A drive tree ---------------------------------------------------------

/// A scratch directory that is drive C:, the environment of a run on it,
/// and short ways to its files. Paths are relative to the drive's directory.
class DriveTree : public ScratchDrive {
 public:
  void makeDirectory(const std::string& path) {
    fs::create_directories(host(path));
  }
  bool exists(const std::string& path) const { return fs::exists(host(path)); }
  /// The names in a directory, sorted.
  std::vector<std::string> names(const std::string& path) const {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry :
         fs::directory_iterator(host(path))) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  /// FD\SETUP.FD naming `nodelistPath` and "Test Sysop", and the nodelist
  /// directory FD\NODELIST.
  void addInstallation(const std::string& nodelistPath = "C:\\FD\\NODELIST\\") {
    put("FD/SETUP.FD", setupFileBytes(nodelistPath, "Test Sysop"));
    makeDirectory("FD/NODELIST");
  }

  /// Runs the program with `arguments` from the directory `start`. Its
  /// standard output is given as the POSIX program writes it (see
  /// asPosixOutput).
  ProcessResult run(const std::vector<std::string>& arguments,
                    const std::string& start = "",
                    std::optional<std::uint64_t> fileSizeLimit = std::nullopt) {
    ProcessOptions child = options(arguments, start);
    child.fileSizeLimit = fileSizeLimit;
    ProcessResult result = runProcess(child);
    result.standardOutput = asPosixOutput(result.standardOutput);
    return result;
  }

  /// A Windows program writes its snapshot into a pipe in code page 437
  /// with CR LF, as DOS programs write (SnapshotIsInTheHostsForm checks
  /// the bytes): given here as UTF-8 with LF, the POSIX program's form, so
  /// that one expectation serves both.
  static std::string asPosixOutput(const std::string& output) {
    if (hostIsPosix()) {
      return output;
    }
    std::string text;
    for (std::size_t at = 0; at < output.size(); ++at) {
      unsigned char c = static_cast<unsigned char>(output[at]);
      if (output.compare(at, 2, "\r\n") == 0) {
        text += '\n';
        ++at;
      } else if (c < 0x20) {
        text += static_cast<char>(c);  // the version's LF
      } else {
        appendCp437AsUtf8(text, c);
      }
    }
    return text;
  }
};

struct ExecutableTest : testing::Test {
  DriveTree tree;
};

// A list of two bosses, one on hold, and their points.
const std::string kPointlist = dosLines({
    ";A Pointlist for day 123",
    "Zone,2,Europe,Bremen,Zone_Coord,49-421-1,9600,CM",
    "Host,24370,240/5,Stade,Boss_One,49-4141-1,9600,CM",
    ",1,Point_One,Stade,Jo_Doe,49-4141-2,9600,CM",
    ",2,Point_Two,Jork,Al_Roe,-Unpublished-,2400,",
    "Host,24371,2:240/7,Horneburg,Boss_Two,49-4163-1,9600,CM,Hold",
    ",1,Point_Three,Horneburg,Ute_Poe,-Unpublished-,9600,V32b",
});
const std::string kConverted = dosLines({
    "Boss,2:240/5",
    ",1,Stade,Stade,Jo_Doe,49-4141-2,9600,",
    ",2,Jork,Jork,Al_Roe,-Unpublished-,2400,",
    "Boss,_hold2:240/7",
    ",1,Horneburg,Horneburg,Ute_Poe,-Unpublished-,9600,",
});

// --- The normal run -------------------------------------------------------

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
  Screen screen = bannerScreen(dayBefore);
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

TEST_F(ExecutableTest, SnapshotIsInTheHostsForm) {
  tree.environment()["FD"] = "Q:\\FD";
  ProcessResult result = runProcess(tree.options({"/I=POINTS"}));
  EXPECT_THAT(result, ExitedWith(1));
  // POSIX: UTF-8 with LF. Windows: code page 437 with CR LF, as `type`
  // and batch files read it.
  const char* lineEnd = hostIsPosix() ? "\n" : "\r\n";
  std::string expected;
  for (int row = 1; row < 23; ++row) {
    expected += lineEnd;
  }
  expected += std::string("TARNVEK [0.99c]       Error  68") + lineEnd;
  EXPECT_EQ(expected, result.standardOutput);

  tree.environment()["FD"] = "C:\\FD";
  tree.addInstallation();
  result = runProcess(tree.options({"/I=POINTS"}));
  EXPECT_THAT(
      result.standardOutput,
      StartsWith(hostIsPosix() ? "\u2592\u2592\u2592" : "\xb1\xb1\xb1"));
}

// --- Drives and names -----------------------------------------------------

struct StartDirectoryCase {
  const char* name;
  std::map<std::string, std::string> drives;  // variable, directory in tree
  const char* start;
  const char* rootLog;  // where /L=\RUN.LOG lands: the start drive's root
  char installationDrive = 'C';  // the drive of the tree's root
  /// Why a host other than POSIX cannot run the case; none: any can.
  const char* posixOnly = nullptr;
};

class StartDirectoryTest : public testing::TestWithParam<StartDirectoryCase> {};

TEST_P(StartDirectoryTest, IsOnTheDriveWithTheLongestPrefix) {
  const StartDirectoryCase& example = GetParam();
  if (example.posixOnly != nullptr && !hostIsPosix()) {
    GTEST_SKIP() << "needs a POSIX host: " << example.posixOnly;
  }
  DriveTree tree;
  std::string drive(1, example.installationDrive);
  tree.addInstallation(drive + ":\\FD\\NODELIST\\");
  tree.environment()["FD"] = drive + ":\\FD";
  tree.makeDirectory("sub/x");
  tree.makeDirectory("sub2/x");
  for (const auto& [variable, directory] : example.drives) {
    tree.environment()[variable] = tree.host(directory);
  }

  tree.put("FD/NODELIST/POINTS.123", kPointlist);

  ProcessResult result = tree.run({"/L=\\RUN.LOG", "/I=POINTS"}, example.start);

  EXPECT_THAT(result, ExitedWith(0));
  EXPECT_THAT(result.standardError, IsEmpty());
  // TARNVEK.LOG is opened in the start directory before /L= takes over.
  EXPECT_EQ(tree.read(std::string(example.start) + "/TARNVEK.LOG"), "");
  std::vector<std::string> logs;
  for (const fs::directory_entry& entry :
       fs::recursive_directory_iterator(tree.host(""))) {
    if (entry.path().filename() == "RUN.LOG") {
      logs.push_back(
          fs::relative(entry.path(), tree.host("")).generic_string());
    }
  }
  EXPECT_THAT(logs, ElementsAre(example.rootLog));
  EXPECT_EQ(maskClock(tree.read(example.rootLog)),
            kMaskedRunHeader + "+ hh:mm:ss  converting POINTS.123\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Executable, StartDirectoryTest,
    testing::Values(
        StartDirectoryCase{"OnlyDriveC", {}, "sub/x", "RUN.LOG"},
        // Once with the longer prefix on the later letter, once on the
        // earlier one.
        StartDirectoryCase{"LongerPrefixWins",
                           {{"TARNVEK_DRIVE_D", "sub"}},
                           "sub/x",
                           "sub/RUN.LOG"},
        StartDirectoryCase{"LetterOrderDoesNotCount",
                           {{"TARNVEK_DRIVE_B", "sub"}},
                           "sub/x",
                           "sub/RUN.LOG"},
        StartDirectoryCase{"StartAtADrivesRoot",
                           {{"TARNVEK_DRIVE_D", "sub/x"}},
                           "sub/x",
                           "sub/x/RUN.LOG"},
        StartDirectoryCase{"PrefixMustBeWholeComponents",
                           {{"TARNVEK_DRIVE_D", "sub"}},
                           "sub2/x",
                           "RUN.LOG"},
        // Z: as the variable sets it holds what no other drive does.
        StartDirectoryCase{
            "OnZOutsideTheOtherDrives",
            {{"TARNVEK_DRIVE_C", "sub"}, {"TARNVEK_DRIVE_Z", ""}},
            "sub2/x",
            "RUN.LOG",
            'Z',
            "Z: is the host root only on POSIX; on Windows it is drive Z:"}),
    [](const testing::TestParamInfo<StartDirectoryCase>& info) {
      return info.param.name;
    });

// A directory whose name code page 437 cannot hold ("中文").
TEST_F(ExecutableTest, StartDirectoryCodePage437CannotHold) {
  tree.addInstallation();
  tree.put("FD/NODELIST/POINTS.123", kPointlist);
  tree.put("FD/NODELIST/FDPOINT.PVT", "left by an earlier run\r\n");
  const std::string kName = "\u4e2d\u6587";  // UTF-8, as the runner takes it
  const fs::path directory =
      fs::path(tree.host("")) / fs::path(u8"\u4e2d\u6587");
  fs::create_directories(directory);

  ProcessResult result = tree.run({"/I=POINTS"}, kName);

  if (hostIsPosix()) {
    // Names are bytes on POSIX: the run works there, as in any directory.
    EXPECT_THAT(result, ExitedWith(0));
    EXPECT_TRUE(fs::exists(directory / "TARNVEK.LOG"));
    return;
  }
  // Windows: no DOS name reaches it, and the run must not work elsewhere.
  EXPECT_THAT(result, ExitedWith(1));
  EXPECT_THAT(failureNumbers(result.standardError), ElementsAre(76));
  EXPECT_THAT(result.standardError,
              StartsWith("tarnvek: failure 76 (Path not found): the start "
                         "directory "));
  EXPECT_THAT(result.standardError,
              HasSubstr("code page 437 cannot hold its name: start TARNVEK in "
                        "a directory whose name it can hold\n"));
  EXPECT_EQ(result.standardOutput,
            snapshotWith({{23, "TARNVEK [0.99c]       Error  76"}}));
  EXPECT_FALSE(tree.exists("TARNVEK.LOG"));  // where the old program wrote
  EXPECT_TRUE(fs::is_empty(directory));
  EXPECT_EQ(tree.read("FD/NODELIST/FDPOINT.PVT"), "left by an earlier run\r\n");
}

TEST_F(ExecutableTest, MatchesNamesWithoutRegardToCase) {
  // Stored in mixed case; FD, the setup file's path and the switches in
  // other cases.
  tree.put("fd/Setup.Fd", setupFileBytes("C:\\FD\\NODELIST\\", "Test Sysop"));
  tree.put("fd/NodeList/points.123", kPointlist);
  tree.put("fd/NodeList/fdpoint.pvt", "left by an earlier run\r\n");
  tree.environment()["FD"] = "c:\\fd";

  ProcessResult result = tree.run({"/i=points"});

  EXPECT_THAT(result, ExitedWith(0));
  EXPECT_THAT(result.standardError, IsEmpty());
  // The file the run creates is upper case; the old lower-case one is gone.
  EXPECT_THAT(tree.names("fd/NodeList"),
              ElementsAre("FDPOINT.PVT", "points.123"));
  EXPECT_EQ(tree.read("fd/NodeList/FDPOINT.PVT"), kConverted);
  EXPECT_THAT(tree.names(""), ElementsAre("TARNVEK.LOG", "fd"));
  // The list is named as the directory holds it.
  EXPECT_THAT(maskClock(tree.read("TARNVEK.LOG")),
              HasSubstr("+ hh:mm:ss  converting points.123\r\n"));
  EXPECT_THAT(result.standardOutput,
              HasSubstr("adding converted points.123 to FDPOINT.PVT"));
}

TEST(ExecutableArguments, AreJoinedByBlanks) {
  struct Run {
    std::string snapshot;
    std::string output;
    std::string log;
  };
  auto runWith = [](const std::vector<std::string>& arguments) {
    DriveTree tree;
    tree.addInstallation();
    tree.put("FD/NODELIST/POINTS.123", kPointlist);
    tree.put("FD/NODELIST/Z_PNT_B.350",
             dosLines({"Boss,16:4900/1", ",1,Gate,Bremen,Liesel,1-2,16800,"}));
    ProcessResult result = tree.run(arguments);
    EXPECT_THAT(result, ExitedWith(0));
    return Run{maskClock(result.standardOutput),
               tree.read("FD/NODELIST/FDPOINT.PVT"),
               maskClock(tree.read("TARNVEK.LOG"))};
  };

  Run separate = runWith({"/zyx", "/i=points"});
  Run joined = runWith({"/zyx /i=points"});

  // Both switches took effect: the private list came first, then the list.
  EXPECT_THAT(separate.log,
              HasSubstr("including Z_PNT_B.350 to FDPOINT.PVT\r\n"));
  EXPECT_THAT(separate.output,
              HasSubstr(dosLines({"Boss,16:4900/1",
                                  ",1,Gate,Bremen,Liesel,1-2,16800,"}) +
                        kConverted));
  // ...and one argument with a blank is the same command line.
  EXPECT_EQ(joined.snapshot, separate.snapshot);
  EXPECT_EQ(joined.output, separate.output);
  EXPECT_EQ(joined.log, separate.log);
}

// The version, for scripts and package tools: one line and nothing else,
// not even in live mode or where a run would fail at once (FD missing).
TEST(ExecutableVersion, PrintsOneLineAndTouchesNothing) {
  for (const char* flag : {"--version", "-V"}) {
    DriveTree tree;
    tree.environment().erase("FD");
    tree.environment()["TARNVEK_SCREEN"] = "live";
    ProcessResult result = tree.run({flag, "/ZYX"});
    EXPECT_THAT(result, ExitedWith(0)) << flag;
    EXPECT_EQ(std::string("tarnvek ") + TARNVEK_VERSION + "\n",
              result.standardOutput)
        << flag;
    EXPECT_THAT(result.standardError, IsEmpty()) << flag;
    EXPECT_THAT(tree.names(""), IsEmpty()) << flag;
  }
}

// --- Bad input ------------------------------------------------------------

struct EnvironmentFailureCase {
  const char* name;
  std::optional<std::string> fd;
  std::string snapshot;
  const char* told;  // what standard error says of FD
};

class EnvironmentFailureTest
    : public testing::TestWithParam<EnvironmentFailureCase> {};

TEST_P(EnvironmentFailureTest, ShowsTheHelpWithoutOpeningTheLog) {
  DriveTree tree;
  tree.addInstallation();
  if (GetParam().fd) {
    tree.environment()["FD"] = *GetParam().fd;
  } else {
    tree.environment().erase("FD");
  }

  ProcessResult result = tree.run({"/I=POINTS"});

  EXPECT_THAT(result, ExitedWith(1));
  EXPECT_THAT(failureNumbers(result.standardError), ElementsAre(5));
  EXPECT_THAT(result.standardError, HasSubstr(GetParam().told));
  EXPECT_EQ(result.standardOutput, GetParam().snapshot);
  EXPECT_THAT(tree.names(""), ElementsAre("FD"));  // no TARNVEK.LOG
}

std::vector<std::string> withFdLines(std::vector<std::string> lines) {
  lines.insert(lines.end(), kFdMissingLines.begin(), kFdMissingLines.end());
  return lines;
}

// The help ends on row 24 and scrolls: one row for a missing FD, four more
// for the two lines that show a one-character FD.
INSTANTIATE_TEST_SUITE_P(
    Executable, EnvironmentFailureTest,
    testing::Values(
        EnvironmentFailureCase{
            "FdMissing", std::nullopt,
            helpSnapshot(2,
                         withFdLines({"", "Read documentation for details"})),
            "the environment variable FD is not set"},
        EnvironmentFailureCase{
            "FdOneCharacter", "C",
            helpSnapshot(5,
                         withFdLines({"FrontDoor environment", "",
                                      "FrontDoor's system files are found "
                                      "in    C",
                                      "", "Read documentation for details"})),
            "FD=C is too short"}),
    [](const testing::TestParamInfo<EnvironmentFailureCase>& info) {
      return info.param.name;
    });

struct GeneralFailureCase {
  const char* name;
  const char* fd;
  const char* nodelistPath;
  int failure;
  const char* told;  // what standard error says is to be fixed
};

class GeneralFailureTest : public testing::TestWithParam<GeneralFailureCase> {};

TEST_P(GeneralFailureTest, EndsWithTheErrorLineAndTheLogEntry) {
  const GeneralFailureCase& example = GetParam();
  DriveTree tree;
  tree.addInstallation(example.nodelistPath);
  tree.put("FD/NODELIST/POINTS.123", kPointlist);
  tree.put("FD/NODELIST/FDPOINT.PVT", "left by an earlier run\r\n");
  tree.environment()["FD"] = example.fd;

  ProcessResult result = tree.run({"/I=POINTS"});

  EXPECT_THAT(result, ExitedWith(1));
  EXPECT_THAT(failureNumbers(result.standardError),
              ElementsAre(example.failure));
  // In the user's terms: DOS names and variables, never a host path.
  EXPECT_THAT(result.standardError, HasSubstr(example.told));
  EXPECT_THAT(result.standardError, Not(HasSubstr(tree.host(""))));
  EXPECT_EQ(result.standardOutput,
            snapshotWith({{23, "TARNVEK [0.99c]       Error  " +
                                   std::to_string(example.failure)}}));
  // Every one of them comes before the run header.
  EXPECT_EQ(maskClock(tree.read("TARNVEK.LOG")),
            generalFailureEntry("setup.fd"));
  EXPECT_EQ(tree.read("FD/NODELIST/FDPOINT.PVT"), "left by an earlier run\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Executable, GeneralFailureTest,
    testing::Values(
        GeneralFailureCase{"UnmappedDrive", "Q:\\FD", "C:\\FD\\NODELIST\\", 68,
                           "drive Q: is not mapped: set TARNVEK_DRIVE_Q"},
        GeneralFailureCase{"DriveNotALetter", "1:\\FD", "C:\\FD\\NODELIST\\", 5,
                           "\"1\" is not a drive letter; FrontDoor's "
                           "directory, from FD=1:\\FD"},
        GeneralFailureCase{"MissingFdDirectory", "C:\\NOFD",
                           "C:\\FD\\NODELIST\\", 76,
                           "directory not found: C:\\NOFD; FrontDoor's "
                           "directory, from FD=C:\\NOFD"},
        GeneralFailureCase{"MissingNodelistDirectory", "C:\\FD",
                           "C:\\FD\\GONE\\", 76,
                           "directory not found: C:\\FD\\GONE; the nodelist "
                           "directory C:\\FD\\GONE\\ in C:\\FD\\setup.fd"},
        GeneralFailureCase{"NodelistPathWithoutBackslash", "C:\\FD",
                           "C:\\FD\\NODELIST", 76,
                           "the nodelist directory C:\\FD\\NODELIST in "
                           "C:\\FD\\setup.fd, which lacks its closing "
                           "backslash"}),
    [](const testing::TestParamInfo<GeneralFailureCase>& info) {
      return info.param.name;
    });

TEST_F(ExecutableTest, InvalidSetupNameShowsNoErrorLine) {
  tree.addInstallation();
  tree.put("FD/NODELIST/POINTS.123", kPointlist);

  // "<" as the task number makes the setup file "setup<.fd".
  ProcessResult result = tree.run({"/I=POINTS", "/TASK<"});

  EXPECT_THAT(result, ExitedWith(1));
  EXPECT_THAT(failureNumbers(result.standardError), ElementsAre(64));
  EXPECT_EQ(
      result.standardOutput,
      snapshotWith({{10, "         Error, have a look onto TARNVEK.LOG"}}));
  EXPECT_EQ(maskClock(tree.read("TARNVEK.LOG")),
            generalFailureEntry("setup<.fd"));
}

TEST_F(ExecutableTest, LogInAMissingDirectoryStops) {
  tree.addInstallation();
  tree.put("TARNVEK.LOG", "? an entry of an earlier run\r\n");

  ProcessResult result = tree.run({"/I=POINTS", "/L=C:\\NODIR\\RUN.LOG"});

  EXPECT_THAT(result, ExitedWith(255));
  // The reopening fails, then the general failure's own entry.
  EXPECT_THAT(failureNumbers(result.standardError), ElementsAre(76, 52));
  EXPECT_EQ(
      result.standardOutput,
      snapshotWith({{10, "         Error, have a look onto C:\\NODIR\\RUN.LOG"},
                    {11, "Bad file name or number"}}));
  EXPECT_EQ(tree.read("TARNVEK.LOG"), "? an entry of an earlier run\r\n");
  EXPECT_THAT(tree.names(""), ElementsAre("FD", "TARNVEK.LOG"));
}

struct HeldFileCase {
  const char* name;
  // The other program's open.
  bool reads;
  bool writes;
  Deny deny;
  bool refused;
};

std::string heldFileCaseName(const testing::TestParamInfo<HeldFileCase>& info) {
  return info.param.name;
}

class HeldLogTest : public testing::TestWithParam<HeldFileCase> {};

TEST_P(HeldLogTest, StopsTheRunWhenTheOpenIsRefused) {
  DriveTree tree;
  tree.addInstallation();
  tree.put("FD/NODELIST/POINTS.123", kPointlist);
  const std::string earlier = "\r----------  TARNVEK v1.00, 03-06-1993\r\n";
  tree.put("TARNVEK.LOG", earlier);
  ForeignOpen other(tree.host("TARNVEK.LOG"), GetParam().reads,
                    GetParam().writes, GetParam().deny);
  ASSERT_TRUE(other.taken());

  ProcessResult result = tree.run({"/I=POINTS"});

  if (GetParam().refused) {
    // The general failure's own entry then has no log to go to.
    EXPECT_THAT(result, ExitedWith(255));
    EXPECT_THAT(failureNumbers(result.standardError), ElementsAre(70, 52));
    EXPECT_EQ(
        result.standardOutput,
        snapshotWith({{10, "         Error, have a look onto TARNVEK.LOG"},
                      {11, "Bad file name or number"}}));
    EXPECT_EQ(tree.read("TARNVEK.LOG"), earlier);
    EXPECT_FALSE(tree.exists("FD/NODELIST/FDPOINT.PVT"));
  } else {
    EXPECT_THAT(result, ExitedWith(0));
    EXPECT_THAT(result.standardError, IsEmpty());
    EXPECT_EQ(maskClock(tree.read("TARNVEK.LOG")),
              maskClock(earlier) + kMaskedRunHeader +
                  "+ hh:mm:ss  converting POINTS.123\r\n");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Executable, HeldLogTest,
    testing::Values(
        // Another run: it appends and lets others only read.
        HeldFileCase{"ByAnotherRun", false, true, Deny::kWrite, true},
        HeldFileCase{"ByAReaderDenyingWrites", true, false, Deny::kWrite, true},
        // A viewer that lets others write does not keep the run out.
        HeldFileCase{"ByAPlainReader", true, false, Deny::kNone, false}),
    heldFileCaseName);

class HeldPointlistTest : public testing::TestWithParam<HeldFileCase> {};

TEST_P(HeldPointlistTest, IsReadOnlyWhenTheSharingModesAgree) {
  DriveTree tree;
  tree.addInstallation();
  tree.put("FD/NODELIST/POINTS.123", kPointlist);
  ProcessResult result;
  {
    // Closed before the checks: on Windows a denial keeps the test out too.
    ForeignOpen other(tree.host("FD/NODELIST/POINTS.123"), GetParam().reads,
                      GetParam().writes, GetParam().deny);
    ASSERT_TRUE(other.taken());
    result = tree.run({"/I=POINTS"});
  }

  std::string log = maskClock(tree.read("TARNVEK.LOG"));
  EXPECT_EQ(log, kMaskedRunHeader + "+ hh:mm:ss  converting POINTS.123\r\n");
  EXPECT_EQ(tree.read("FD/NODELIST/POINTS.123"), kPointlist);
  if (GetParam().refused) {
    // The refusal is shown on row 24 and passed over; FDPOINT.PVT is still
    // opened, and the first read of the list that is not open ends the run.
    EXPECT_THAT(result, ExitedWith(1));
    EXPECT_THAT(failureNumbers(result.standardError), ElementsAre(70, 52));
    EXPECT_EQ(result.standardOutput,
              snapshotWith({{1, " 52  52"},
                            {10,
                             "                             Ready, have "
                             "fun!"}}));
    EXPECT_TRUE(tree.exists("FD/NODELIST/FDPOINT.PVT"));
    EXPECT_EQ(tree.read("FD/NODELIST/FDPOINT.PVT"), "");
  } else {
    EXPECT_THAT(result, ExitedWith(0));
    EXPECT_THAT(result.standardError, IsEmpty());
    EXPECT_EQ(tree.read("FD/NODELIST/FDPOINT.PVT"), kConverted);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Executable, HeldPointlistTest,
    testing::Values(
        HeldFileCase{"WriterDenyingWrites", false, true, Deny::kWrite, true},
        HeldFileCase{"ReaderDenyingAll", true, false, Deny::kReadWrite, true},
        // Two readers that both deny writing agree with each other.
        HeldFileCase{"ReaderDenyingWrites", true, false, Deny::kWrite, false}),
    heldFileCaseName);

TEST_F(ExecutableTest, FullDiskKeepsWholeRecords) {
  if (!hostIsPosix()) {
    GTEST_SKIP() << "needs a POSIX host: a file-size limit (RLIMIT_FSIZE) "
                    "stands in for the full disk";
  }
  tree.addInstallation();
  std::string pointlist = dosLines({"Host,1,240/5,Stade,Boss,1-2-3,9600,"});
  std::vector<std::string> records = {"Boss, 2:240/5\r\n"};
  for (int point = 1; point <= 40; ++point) {
    std::string number = std::to_string(point);
    pointlist += dosLines({"," + number + ",Name,Place_" + number + ",Sysop_" +
                           number + ",-Unpublished-,9600,CM"});
    records.push_back("," + number + ",Place_" + number + ",Place_" + number +
                      ",Sysop_" + number + ",-Unpublished-,9600,\r\n");
  }
  tree.put("FD/NODELIST/POINTS.123", pointlist);
  constexpr std::uint64_t kLimit =
      400;  // far below the 40 records; room for the log

  ProcessResult result = tree.run({"/I=POINTS"}, "", kLimit);

  EXPECT_THAT(result, ExitedWith(1));
  EXPECT_THAT(failureNumbers(result.standardError), ElementsAre(61));
  EXPECT_EQ(
      result.standardOutput,
      snapshotWith({{1, " 61  61"},
                    {10, "                             Ready, have fun!"}}));
  // As many whole records as the limit holds, and not a byte of the next.
  std::string whole;
  for (const std::string& record : records) {
    if (whole.size() + record.size() > kLimit) {
      break;
    }
    whole += record;
  }
  EXPECT_EQ(tree.read("FD/NODELIST/FDPOINT.PVT"), whole);
  EXPECT_EQ(maskClock(tree.read("TARNVEK.LOG")),
            kMaskedRunHeader + "+ hh:mm:ss  converting POINTS.123\r\n");
}

TEST_F(ExecutableTest, MalformedPointLineEndsTheConversion) {
  tree.addInstallation();
  tree.put("FD/NODELIST/POINTS.123",
           dosLines({"Zone,2,Europe,Bremen,Zone_Coord,49-421-1,9600,CM",
                     "Host,24370,240/5,Stade,Boss_One,49-4141-1,9600,CM",
                     ",1,Point_One,Stade,Jo_Doe,49-4141-2,9600,CM",
                     ",2,Point_Two,Jork",  // lacks its fields
                     ",3,Point_Three,Horneburg,Ute_Poe,1-2-3,9600,"}));
  tree.put("FD/NODELIST/OTHER.123", kPointlist);

  ProcessResult result = tree.run({"/I=POINTS", "/I=OTHER"});

  EXPECT_THAT(result, ExitedWith(1));
  EXPECT_THAT(failureNumbers(result.standardError), ElementsAre(5));
  EXPECT_EQ(
      result.standardOutput,
      snapshotWith({{1, " 5  5"},
                    {10, "                             Ready, have fun!"}}));
  EXPECT_EQ(
      tree.read("FD/NODELIST/FDPOINT.PVT"),
      dosLines({"Boss,2:240/5", ",1,Stade,Stade,Jo_Doe,49-4141-2,9600,"}));
  // The second list is not looked at.
  EXPECT_EQ(maskClock(tree.read("TARNVEK.LOG")),
            kMaskedRunHeader + "+ hh:mm:ss  converting POINTS.123\r\n");
}

TEST_F(ExecutableTest, RefusedPrivateListIsShownAndPassedOver) {
  tree.addInstallation();
  tree.put("FD/NODELIST/POINTS.123", kPointlist);
  const std::string privateList =
      dosLines({"Boss,16:4900/1", ",1,Gate,Bremen,Liesel,1-2,16800,"});
  tree.put("FD/NODELIST/Z_PNT_B.350", privateList);
  ForeignOpen editor(tree.host("FD/NODELIST/Z_PNT_B.350"), false, true,
                     Deny::kWrite);
  ASSERT_TRUE(editor.taken());

  ProcessResult result = tree.run({"/ZYX", "/I=POINTS"});

  // The run went on to convert the list and ended normally, its number 1.
  EXPECT_THAT(result, ExitedWith(1));
  std::vector<int> failures = failureNumbers(result.standardError);
  ASSERT_THAT(failures, Not(IsEmpty()));
  EXPECT_EQ(failures.front(), 70);
  // Shown on row 24, from where later lines have scrolled it up.
  EXPECT_THAT(result.standardOutput, HasSubstr("\n 70  70\n"));
  EXPECT_THAT(result.standardOutput, HasSubstr("Ready, have fun!"));
  EXPECT_THAT(result.standardOutput, Not(HasSubstr("TARNVEK [0.99c]")));
  // The header, no line of the list that could not be read, the records.
  std::string header;
  for (const std::string& line : outputHeaderLines()) {
    header += line + "\r\n";
  }
  EXPECT_EQ(tree.read("FD/NODELIST/FDPOINT.PVT"), header + kConverted);
  EXPECT_EQ(tree.read("FD/NODELIST/Z_PNT_B.350"), privateList);
  EXPECT_EQ(maskClock(tree.read("TARNVEK.LOG")),
            kMaskedRunHeader +
                "+ hh:mm:ss  including Z_PNT_B.350 to FDPOINT.PVT\r\n" +
                "+ hh:mm:ss  converting POINTS.123\r\n");
}

// --- Unattended runs ------------------------------------------------------

TEST_F(ExecutableTest, UnixAndMixedLineEndsAndFlaglessPointsConvert) {
  tree.addInstallation();
  // Every line end in one list; the LF CR makes an empty line, which ahead
  // of the first boss belongs to no boss. No line end at the end.
  tree.put("FD/NODELIST/POINTS.123",
           ";A Pointlist\n\r"
           "Zone,2,Europe,Bremen,Zone_Coord,49-421-1,9600,CM\r\n"
           "Host,24370,240/5,Stade,Boss_One,49-4141-1,9600,CM\n"
           ",1,The_Lab,Oetrange_L,JoHo,-Unpublished-,9600\r"
           ",2,Point_Two,Jork,Al_Roe,-Unpublished-,2400,CM,V32b\n"
           ",3,Point_Three,Buxtehude,Ute_Poe,1-2-3,9600");
  // A LF-only list that ends with ^Z.
  tree.put("FD/NODELIST/UNIX.200",
           "Host,1,240/7,Horneburg,Boss_Two,49-4163-1,9600,CM\n"
           ",1,Gate,Horneburg,Liesel,1-2,16800\n\x1a");
  tree.put("FD/NODELIST/Z_PNT_B.350",
           "Boss,16:4900/1\n,1,Gate,Bremen,Li,1,300\n");

  ProcessResult result = tree.run({"/ZYX", "/I=POINTS", "/I=UNIX"});

  EXPECT_THAT(result, ExitedWith(0));
  EXPECT_THAT(result.standardError, IsEmpty());
  std::string header;
  for (const std::string& line : outputHeaderLines()) {
    header += line + "\r\n";
  }
  // Every line written ends in CR LF, the copied private list's too.
  EXPECT_EQ(tree.read("FD/NODELIST/FDPOINT.PVT"),
            header + dosLines({"Boss,16:4900/1", ",1,Gate,Bremen,Li,1,300",
                               "Boss,2:240/5",
                               ",1,Oetrange_L,Oetrange_L,JoHo,-Unpublished-,"
                               "9600,",
                               ",2,Jork,Jork,Al_Roe,-Unpublished-,2400,",
                               ",3,Buxtehude,Buxtehude,Ute_Poe,1-2-3,9600,",
                               "Boss, 2:240/7",
                               ",1,Horneburg,Horneburg,Liesel,1-2,16800,"}));
}

TEST_F(ExecutableTest, RealUnixNodelistGivesHits) {
  std::string nodelist = readFileBytes(
      TARNVEK_SOURCE_DIR "/../shared/realdata/nodelists/NODELIST.122");
  if (nodelist.empty()) {
    GTEST_SKIP() << "the real nodelist is not at hand";
  }
  tree.addInstallation();
  tree.put("FD/NODELIST/NODELIST.122", nodelist);
  tree.put("FD/NODELIST/POINTS.123",
           "Host,1,0/0,Name,Place,46-8-6598148,9600,CM\n,1,N,P,S,1-2,9600\n");

  ProcessResult result = tree.run({"/I=POINTS"});

  EXPECT_THAT(result, ExitedWith(0));
  EXPECT_EQ(tree.read("FD/NODELIST/FDPOINT.PVT"),
            dosLines({"Boss, 2:201/614",
                      ",1,ERROR_in_Pointlist,ERROR_in_Pointlist,S,1-2,9600,"}));
}

struct CommandLineCase {
  const char* name;
  std::vector<std::string> arguments;
  int exitStatus;
  const char* warning;  // the start of the one warning line, or none
};

class NothingToConvertTest : public testing::TestWithParam<CommandLineCase> {};

TEST_P(NothingToConvertTest, ShowsTheHelpAndKeepsWhatWasWritten) {
  const CommandLineCase& example = GetParam();
  DriveTree tree;
  tree.addInstallation();
  tree.put("FD/NODELIST/POINTS.123", kPointlist);
  tree.put("FD/NODELIST/FDPOINT.PVT", "left by an earlier run\r\n");
  tree.put("TARNVEK.LOG", "? an entry of an earlier run\r\n");

  ProcessResult result = tree.run(example.arguments);

  EXPECT_THAT(result, ExitedWith(example.exitStatus));
  EXPECT_THAT(failureNumbers(result.standardError), IsEmpty());
  if (example.warning != nullptr) {
    EXPECT_THAT(warnings(result.standardError),
                ElementsAre(StartsWith(example.warning)));
  } else {
    EXPECT_THAT(warnings(result.standardError), IsEmpty());
  }
  EXPECT_THAT(result.standardOutput, HasSubstr("gimme at least /ZYX, ok ?\n"));
  EXPECT_EQ(tree.read("FD/NODELIST/FDPOINT.PVT"), "left by an earlier run\r\n");
  EXPECT_EQ(tree.read("TARNVEK.LOG"), "? an entry of an earlier run\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Executable, NothingToConvertTest,
    testing::Values(
        CommandLineCase{"NoSlash", {"I=POINTS"}, 1, "nothing to convert"},
        CommandLineCase{"NoLookAlone", {"/NOLOOK"}, 1, "nothing to convert"},
        CommandLineCase{
            "FirstNameEmpty", {"/I=", "/I=POINTS"}, 1, "nothing to convert"},
        CommandLineCase{"DoubleDashHelp", {"--HELP", "/I=POINTS"}, 0, nullptr},
        CommandLineCase{"DashH", {"-h"}, 0, nullptr},
        CommandLineCase{"DashQuestionMark", {"-?"}, 0, nullptr},
        CommandLineCase{"SlashQuestionMark", {"/?"}, 0, nullptr},
        CommandLineCase{
            "QuestionMarkInAWord", {"/I=POINTS", "/X/?Y"}, 0, nullptr}),
    [](const testing::TestParamInfo<CommandLineCase>& info) {
      return info.param.name;
    });

TEST_F(ExecutableTest, ListsNotFoundEndWithStatus1AndAWarning) {
  tree.addInstallation();
  tree.put("FD/NODELIST/POINTS.123", kPointlist);

  ProcessResult result = tree.run({"/ZYX", "/I=POINTS", "/I=NONE"});

  EXPECT_THAT(result, ExitedWith(1));
  EXPECT_THAT(failureNumbers(result.standardError), IsEmpty());
  EXPECT_THAT(warnings(result.standardError),
              ElementsAre("no private point list: no Z_PNT_B.001 to .366 in "
                          "C:\\FD\\NODELIST; FDPOINT.PVT has no header",
                          "pointlist NONE not found: no NONE.001 to .366 in "
                          "C:\\FD\\NODELIST"));
  // The run itself ends as it always did.
  EXPECT_EQ(tree.read("FD/NODELIST/FDPOINT.PVT"), kConverted);
  EXPECT_EQ(maskClock(tree.read("TARNVEK.LOG")),
            kMaskedRunHeader + "+ hh:mm:ss  converting POINTS.123\r\n" +
                "?           Error: NONE not available !\r\n");
}

TEST_F(ExecutableTest, YearEndWarnsOfTheEarlyDay) {
  tree.addInstallation();
  tree.put("FD/NODELIST/POINTS.365", kPointlist);
  tree.put("FD/NODELIST/POINTS.002", kPointlist);

  ProcessResult result = tree.run({"/I=POINTS"});

  EXPECT_THAT(result, ExitedWith(0));
  EXPECT_THAT(warnings(result.standardError),
              ElementsAre(StartsWith("took POINTS.365 for the highest day "
                                     "number, but POINTS.002 may be this "
                                     "year's")));
  EXPECT_THAT(maskClock(tree.read("TARNVEK.LOG")),
              HasSubstr("converting POINTS.365"));
}

TEST_F(ExecutableTest, FailureInAListNamesItsLine) {
  tree.addInstallation();
  tree.put("FD/NODELIST/POINTS.123",
           "Host,1,240/5,x,y,z,300\n,1,N,A,S,P,300\n;\n,3,N,Place\n");

  ProcessResult result = tree.run({"/I=POINTS"});

  EXPECT_THAT(result, ExitedWith(1));
  EXPECT_THAT(failureNumbers(result.standardError), ElementsAre(5));
  EXPECT_THAT(result.standardError, HasSubstr("; in POINTS.123, line 4\n"));
}

TEST_F(ExecutableTest, ScreenNoneIsSilentButForStandardError) {
  tree.addInstallation();
  tree.put("FD/NODELIST/POINTS.123", kPointlist);
  tree.environment()["TARNVEK_SCREEN"] = "none";

  ProcessResult good = tree.run({"/I=POINTS"});
  EXPECT_THAT(good, ExitedWith(0));
  EXPECT_THAT(good.standardOutput, IsEmpty());
  EXPECT_THAT(good.standardError, IsEmpty());
  EXPECT_EQ(tree.read("FD/NODELIST/FDPOINT.PVT"), kConverted);

  tree.environment()["FD"] = "Q:\\FD";
  ProcessResult bad = tree.run({"/I=POINTS"});
  EXPECT_THAT(bad, ExitedWith(1));
  EXPECT_THAT(bad.standardOutput, IsEmpty());
  EXPECT_THAT(failureNumbers(bad.standardError), ElementsAre(68));
}

TEST(ExecutableScreenSetting, IsTakenInAnyCaseAndWarnedOfOtherwise) {
  struct Case {
    const char* screen;
    bool snapshot;  // else nothing on standard output
    std::vector<std::string> warnings;
  };
  const std::string kErrorEnd =
      snapshotWith({{23, "TARNVEK [0.99c]       Error  68"}});
  std::vector<Case> cases = {
      {"NONE", false, {}},
      {"Snapshot", true, {}},
      // Standard output is a pipe, as if it were not set: the snapshot.
      {"lve",
       true,
       {"TARNVEK_SCREEN=lve is passed over: it may be live, snapshot or none "
        "(in any case); the screen is written once when the run ends, as "
        "without it"}},
  };
  if (!hostIsPosix()) {
    // Windows draws through the console API, which a pipe lacks.
    cases.push_back({"live",
                     true,
                     {"TARNVEK_SCREEN=live needs a console, and standard "
                      "output is none: the screen is written once when the "
                      "run ends instead"}});
  }
  for (const Case& c : cases) {
    DriveTree tree;
    tree.environment()["FD"] = "Q:\\FD";
    tree.environment()["TARNVEK_SCREEN"] = c.screen;
    ProcessResult result = tree.run({"/I=POINTS"});
    EXPECT_THAT(result, ExitedWith(1)) << c.screen;
    EXPECT_EQ(c.snapshot ? kErrorEnd : "", result.standardOutput) << c.screen;
    EXPECT_EQ(c.warnings, warnings(result.standardError)) << c.screen;
    EXPECT_THAT(failureNumbers(result.standardError), ElementsAre(68))
        << c.screen;
  }
}

// --- Live mode ------------------------------------------------------------

TEST_F(ExecutableTest, LiveModeDrawsInsteadOfTheSnapshot) {
  if (!hostIsPosix()) {
    GTEST_SKIP() << "needs a POSIX host: VT100 drawing into a pipe; Windows "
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

std::optional<std::string> programOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream directories(path == nullptr ? "" : path);
  for (std::string directory; std::getline(directories, directory, ':');) {
    fs::path candidate = fs::path(directory) / name;
    std::error_code error;
    if (!directory.empty() && fs::is_regular_file(candidate, error) &&
        (fs::status(candidate, error).permissions() & fs::perms::owner_exec) !=
            fs::perms::none) {
      return candidate.string();
    }
  }
  return std::nullopt;
}

/// tmux, when the tests can drive it: on a POSIX host, and on PATH.
std::optional<std::string> tmuxProgram() {
  return hostIsPosix() ? programOnPath("tmux") : std::nullopt;
}

/// The reason a test without tmux gives.
const char* noTmuxReason() {
  return hostIsPosix() ? "tmux is not on PATH"
                       : "needs a POSIX host: the terminal is tmux";
}

// The modern build on older processors, emulated by qemu (which faults on
// an instruction the processor it plays lacks): one line and status 1.
TEST(ExecutableProcessorCheck, EndsTheModernBuildOnAnOlderProcessor) {
  std::optional<std::string> qemu =
      hostIsPosix() ? programOnPath("qemu-x86_64") : std::nullopt;
  if (!TARNVEK_CHECKS_PROCESSOR) {
    GTEST_SKIP() << "only the modern build for x86-64 checks the processor";
  }
  if (!qemu) {
    GTEST_SKIP() << "needs qemu-x86_64 (qemu-user) on a POSIX host";
  }
  const std::string kLine =
      "tarnvek: this is the modern build, for x86-64-v3 processors, and this "
      "one lacks ";
  struct Case {
    const char* processor;
    int exitStatus;
    std::string standardError;
    std::string standardOutput;
  };
  const Case cases[] = {
      {"Westmere", 1,
       kLine + "AVX, AVX2, BMI1, BMI2, FMA, F16C, LZCNT, MOVBE, XSAVE, the "
               "system's saving of the AVX registers: use the portable build\n",
       ""},
      {"SandyBridge", 1,
       kLine + "AVX2, BMI1, BMI2, FMA, F16C, LZCNT, MOVBE: use the portable "
               "build\n",
       ""},
      {"Haswell-noTSX", 0, "",
       std::string("tarnvek ") + TARNVEK_VERSION + "\n"},
  };
  for (const Case& c : cases) {
    ProcessOptions options;
    options.program = *qemu;
    options.arguments = {"-cpu", c.processor, TARNVEK_EXECUTABLE, "--version"};
    options.environment = {"PATH=/usr/bin:/bin"};
    ProcessResult result = runProcess(options);
    // qemu's own warnings of features it cannot play are passed over.
    std::string errors;
    std::istringstream lines(result.standardError);
    for (std::string line; std::getline(lines, line);) {
      if (!line.starts_with("qemu-x86_64: warning: ")) {
        errors += line + "\n";
      }
    }
    EXPECT_THAT(result, ExitedWith(c.exitStatus)) << c.processor;
    EXPECT_EQ(c.standardError, errors) << c.processor;
    EXPECT_EQ(c.standardOutput, result.standardOutput) << c.processor;
  }
}

std::string shellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return quoted + "'";
}

/// A tmux server of its own (its socket in a scratch directory) with one
/// detached 80x25 window without a status line. Killed when it goes.
class TmuxTerminal {
 public:
  explicit TmuxTerminal(std::string tmux) : tmux_(std::move(tmux)) {
    writeFileBytes(dir_.path() + "/tmux.conf",
                   "set -g status off\nset -g default-shell /bin/sh\n");
  }
  ~TmuxTerminal() { command({"kill-server"}); }

  /// Runs `program` with exactly `environment` in `directory` in a window
  /// `columns` wide; standard error goes to a file, not onto the screen. When
  /// it has ended, the shell sets the window title to its exit status: tmux
  /// handles a pane's output in order, so the title also says that every
  /// byte the program drew has reached the screen.
  void start(const std::string& directory,
             const std::vector<std::string>& environment,
             const std::vector<std::string>& arguments, int columns = 80) {
    // Live mode clears what was there: the shell's line must be gone.
    // The terminal's modes are kept before and after, to compare.
    std::string line = "stty -g >" + shellQuoted(modesFile("before")) +
                       "; printf 'left by the shell\\n'; cd " +
                       shellQuoted(directory) + " && env -i";
    for (const std::string& variable : environment) {
      line += " " + shellQuoted(variable);
    }
    line += " " + shellQuoted(TARNVEK_EXECUTABLE);
    for (const std::string& argument : arguments) {
      line += " " + shellQuoted(argument);
    }
    line += " 2>" + shellQuoted(errorFile()) + "; status=$?; stty -g >" +
            shellQuoted(modesFile("after")) +
            "; printf '\\033]2;exit=%s\\007' $status; exec sleep 60";
    ProcessResult started =
        command({"new-session", "-d", "-x", std::to_string(columns), "-y", "25",
                 "-s", session_, line});
    EXPECT_THAT(started, ExitedWith(0)) << started.standardError;
  }

  /// The program's exit status once the title tells it, waiting at most
  /// ten seconds; nothing when it did not end in time.
  std::optional<int> waitForExit() {
    for (int poll = 0; poll < 200; ++poll) {
      std::string title = value("#{pane_title}");
      if (title.starts_with("exit=")) {
        return std::stoi(title.substr(5));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::nullopt;
  }

  /// Waits, at most ten seconds, until a row of the screen is `row`.
  bool waitForRow(const std::string& row) {
    for (int poll = 0; poll < 200; ++poll) {
      std::vector<std::string> shown = rows();
      if (std::find(shown.begin(), shown.end(), row) != shown.end()) {
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  void pressKey(const std::string& key) {
    EXPECT_THAT(command({"send-keys", "-t", session_, key}), ExitedWith(0));
  }

  /// The visible screen, one line per row, trailing blanks removed.
  std::vector<std::string> rows() {
    ProcessResult captured = command({"capture-pane", "-p", "-t", session_});
    std::vector<std::string> rows;
    std::istringstream lines(captured.standardOutput);
    for (std::string line; std::getline(lines, line);) {
      rows.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
    }
    return rows;
  }

  /// A tmux format evaluated for the window, e.g. "#{cursor_y}".
  std::string value(const std::string& format) {
    std::string text =
        command({"display-message", "-p", "-t", session_, format})
            .standardOutput;
    return text.substr(0, text.find('\n'));
  }

  std::string errorFile() const { return dir_.path() + "/stderr"; }
  /// Where `stty -g` put the modes "before" or "after" the program.
  std::string modesFile(const std::string& when) const {
    return dir_.path() + "/modes-" + when;
  }

  /// The program's process: the child of the window's shell; 0 when none.
  long programPid() {
    std::string shell = value("#{pane_pid}");
    std::istringstream children(
        readFileBytes("/proc/" + shell + "/task/" + shell + "/children"));
    long child = 0;
    children >> child;
    return child;
  }

 private:
  ProcessResult command(const std::vector<std::string>& arguments) {
    ProcessOptions options;
    options.program = tmux_;
    options.arguments = {"-u", "-S", dir_.path() + "/socket", "-f",
                         dir_.path() + "/tmux.conf"};
    options.arguments.insert(options.arguments.end(), arguments.begin(),
                             arguments.end());
    options.environment = {"PATH=/usr/bin:/bin", "HOME=" + dir_.path(),
                           "LANG=C.UTF-8", "TERM=xterm-256color"};
    options.timeoutSeconds = 10;
    return runProcess(options);
  }

  std::string tmux_;
  ScopedTempDir dir_;
  // The server is this object's own, so one name serves every session.
  std::string session_ = "tarnvek";
};

/// The rows of a snapshot padded to the 25 rows of the terminal.
std::vector<std::string> terminalRows(const std::string& snapshot) {
  std::vector<std::string> rows;
  std::istringstream lines(snapshot);
  for (std::string line; std::getline(lines, line);) {
    rows.push_back(line);
  }
  rows.resize(25);
  return rows;
}

/// The environment of a run on `tree` in a terminal: live because standard
/// output is the terminal, so no TARNVEK_SCREEN.
std::vector<std::string> liveEnvironment(DriveTree& tree,
                                         const std::string& fd) {
  return {"PATH=/usr/bin:/bin",
          "HOME=" + tree.host(""),
          "TZ=UTC0",
          "TERM=xterm-256color",
          "TARNVEK_DRIVE_C=" + tree.host(""),
          "FD=" + fd};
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
    Screen screen = bannerScreen(dayBefore);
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

  TmuxTerminal terminal(*tmux);
  terminal.start(tree.host(""), environment, {"/I=POINTS"}, 70);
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
  DriveTree tree;
  tree.addInstallation();
  std::string pointlist;
  for (int point = 1; point <= 300'000; ++point) {
    pointlist += "," + std::to_string(point) + ",N,Place,Sysop,1-2,9600,\r\n";
  }
  tree.put("FD/NODELIST/POINTS.123",
           dosLines({"Host,1,240/5,Stade,Boss,1-2-3,9600,"}) + pointlist);

  TmuxTerminal terminal(*tmux);
  terminal.start(tree.host(""), liveEnvironment(tree, "C:\\FD"),
                 example.arguments);
  if (example.waitsForKey) {
    ASSERT_TRUE(terminal.waitForRow("Hit any key to return to system"));
  } else {
    // The run creates and deletes FDPOINT.PVT before it writes it anew.
    std::string output = tree.host("FD/NODELIST/FDPOINT.PVT");
    std::error_code ignored;
    for (int poll = 0;
         poll < 20000 && (fs::file_size(output, ignored) == 0 || ignored);
         ++poll) {
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
  }
  long program = terminal.programPid();
  ASSERT_GT(program, 0);
  ASSERT_TRUE(sendTerminate(program));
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
