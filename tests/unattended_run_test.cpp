// tests/unattended_run_test.cpp: the built program run unattended: line ends,
// a real nodelist, nothing to convert, lists not found, warnings and the
// silent screen.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "privlist/output_header.h"
#include "tests/drive_tree.h"
#include "tests/log_text.h"
#include "tests/process.h"
#include "tests/program_output.h"
#include "tests/test_data.h"

namespace tarnvek {
namespace {

using tarnvek::PrintTo;  // the tables' cases by their names
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;

// One run takes in CR LF, LF CR, lone LF, lone CR, a ^Z and a last line without an end, and the
// output is compared whole. A line end read wrongly would join or split a point line and show in
// that comparison.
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
  // This list has bare LF ends, so the CR LF expected after its two lines shows that the copy is
  // written line by line and not byte for byte. Its fields stay as they are: no comma is added
  // after 300.
  tree.put("FD/NODELIST/Z_PNT_B.350",
           "Boss,16:4900/1\n,1,Gate,Bremen,Li,1,300\n");

  // The expected text holds the private list first, then the two pointlists in the order of their
  // /I= switches.
  ProcessResult result = tree.run({"/ZYX", "/I=POINTS", "/I=UNIX"});

  EXPECT_THAT(result, ExitedWith(0));
  EXPECT_THAT(result.standardError, IsEmpty());
  // The header is expected here because /ZYX finds a private list, Z_PNT_B.350.
  // ListsNotFoundEndWithStatus1AndAWarning covers /ZYX without one, where a warning says the
  // header is missing.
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

// The pointlist gives its boss as 0/0, so the 2:201/614 in the expected output can come from
// nowhere but the nodelist.
TEST_F(ExecutableTest, RealUnixNodelistGivesHits) {
  tree.addInstallation();
  tree.put("FD/NODELIST/NODELIST.122", testData("NODELIST.122"));
  // The one-letter place P is expected as ERROR_in_Pointlist in both places, where a longer one
  // such as Jork is simply repeated.
  tree.put("FD/NODELIST/POINTS.123",
           "Host,1,0/0,Name,Place,46-8-6598148,9600,CM\n,1,N,P,S,1-2,9600\n");

  // Without /NOLOOK the lookup in the nodelist stays on, and without /ZYX no header is expected
  // ahead of the boss.
  ProcessResult result = tree.run({"/I=POINTS"});

  EXPECT_THAT(result, ExitedWith(0));
  EXPECT_EQ(tree.read("FD/NODELIST/FDPOINT.PVT"),
            dosLines({"Boss, 2:201/614",
                      ",1,ERROR_in_Pointlist,ERROR_in_Pointlist,S,1-2,9600,"}));
}

// One command line that converts nothing, with the exit status and the warning it must end with. A
// null warning demands that there be none at all.
struct CommandLineCase {
  const char* name;
  std::vector<std::string> arguments;
  int exitStatus;
  const char* warning;  // the start of the one warning line, or none
};

// The parameter takes the place of the fixture that holds a tree, so the test body makes a
// DriveTree of its own for each case.
class NothingToConvertTest : public testing::TestWithParam<CommandLineCase> {};

// Both files are filled beforehand with text no run would write. Comparing them whole afterwards
// catches a truncated output as well as a log with an entry added.
TEST_P(NothingToConvertTest, ShowsTheHelpAndKeepsWhatWasWritten) {
  const CommandLineCase& example = GetParam();
  DriveTree tree;
  tree.addInstallation();
  tree.put("FD/NODELIST/POINTS.123", kPointlist);
  tree.put("FD/NODELIST/FDPOINT.PVT", "left by an earlier run\r\n");
  tree.put("TARNVEK.LOG", "? an entry of an earlier run\r\n");

  ProcessResult result = tree.run(example.arguments);

  EXPECT_THAT(result, ExitedWith(example.exitStatus));
  // Even the cases with exit status 1 report no numbered failure: the warning alone explains the
  // status.
  EXPECT_THAT(failureNumbers(result.standardError), IsEmpty());
  if (example.warning != nullptr) {
    // ElementsAre with a single matcher also fixes the count, so a second warning fails the case
    // even when the first one fits.
    EXPECT_THAT(warnings(result.standardError),
                ElementsAre(StartsWith(example.warning)));
  } else {
    EXPECT_THAT(warnings(result.standardError), IsEmpty());
  }
  // One line stands for the whole help, which has to be on standard output however the run came to
  // show it.
  EXPECT_THAT(result.standardOutput, HasSubstr("gimme at least /ZYX, ok ?\n"));
  EXPECT_EQ(tree.read("FD/NODELIST/FDPOINT.PVT"), "left by an earlier run\r\n");
  EXPECT_EQ(tree.read("TARNVEK.LOG"), "? an entry of an earlier run\r\n");
}

// The status tells how the help was reached: 0 when a switch asked for it, 1 when the command line
// left nothing to do. DoubleDashHelp names a pointlist too and still expects 0, so the request for
// help wins over the conversion. FirstNameEmpty shows that an empty first name also discards the
// names after it.
INSTANTIATE_TEST_SUITE_P(
    Executable, NothingToConvertTest,
    testing::Values(
        CommandLineCase{"NoSlash", {"I=POINTS"}, 1, "nothing to convert"},
        CommandLineCase{"NoLookAlone", {"/NOLOOK"}, 1, "nothing to convert"},
        CommandLineCase{"FirstNameEmpty",
                        {"/I=", "/I=POINTS"},
                        1,
                        "pointlists after an empty /I= name passed over: "
                        "POINTS"},
        CommandLineCase{"DoubleDashHelp", {"--HELP", "/I=POINTS"}, 0, nullptr},
        CommandLineCase{"DashH", {"-h"}, 0, nullptr},
        CommandLineCase{"DashQuestionMark", {"-?"}, 0, nullptr},
        CommandLineCase{"SlashQuestionMark", {"/?"}, 0, nullptr},
        // Only a word that is the switch asked for the help.
        CommandLineCase{"QuestionMarkInAWord",
                        {"/I=POINTS", "/X/?Y"},
                        1,
                        "/X/?Y holds \"/?\": the help is shown"}),
    [](const testing::TestParamInfo<CommandLineCase>& info) {
      // GoogleTest builds the test's name from this, so the names must be unique and made of
      // letters, digits and underscores.
      return info.param.name;
    });

// The tree holds one boss that cannot be used and one list that converts, so a single dry run
// shows the error entry, the warning, the summary and the count of lines together.
TEST_F(ExecutableTest, DryRunShowsTheLogEntriesAndChangesNothing) {
  tree.addInstallation();
  // A boss address of code page 437 text, left out without a lookup.
  tree.put("FD/NODELIST/POINTS.123",
           "Host,1,\x8e/5,N,P,1-1,9600\r\n,1,N,P,S,1-2,9600\r\n" + kPointlist);
  tree.put("FD/NODELIST/FDPOINT.PVT", "left by an earlier run\r\n");
  tree.put("TARNVEK.LOG", "? an entry of an earlier run\r\n");

  // /NOLOOK keeps the bad address from being corrected through a nodelist, which makes the boss
  // count as left out and not as corrected.
  ProcessResult result = tree.run({"--dry-run", "/NOLOOK", "/I=POINTS"});

  EXPECT_THAT(result, ExitedWith(0));
  // The entries as the log would hold them, one line each, in the host's
  // characters, among the warnings; then the summary, which a dry run gives
  // wherever standard error goes, and what the run would do to FDPOINT.PVT.
  std::string boss = hostIsLinux() ? "\xc3\x84/5" : "\x8e/5";
  // The output is split and the clock masked before comparing, because the times differ from run
  // to run while the order and the wording may not.
  std::vector<std::string> lines;
  std::istringstream text(result.standardError);
  for (std::string line; std::getline(text, line);) {
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();  // Windows' C library ends its lines in CR LF
    }
    lines.push_back(maskClock(line));
  }
  // The totals include what was left out: of 2 bosses and 3 points the bad boss accounts for 1 and
  // 1, which leaves the 1 boss and 2 points of kPointlist. The last line counts the line feeds in
  // kConverted, so it holds only if the bad boss adds nothing to the result.
  EXPECT_THAT(
      lines, ElementsAre(StartsWith("----------  TARNVEK v1.00, "),
                         "+ hh:mm:ss  converting POINTS.123",
                         "? hh:mm:ss  Error at " + boss + " , canceled !",
                         "tarnvek: warning: POINTS.123 line 1: boss " + boss +
                             " left out with its 1 point lines (its address is "
                             "unusable and /NOLOOK is set)",
                         "tarnvek: POINTS.123: 2 bosses, 3 points; 0 bosses "
                         "corrected, 1 left out; FDPOINT.PVT left as it was",
                         "tarnvek: dry run: FDPOINT.PVT would be replaced (" +
                             std::to_string(std::count(
                                 kConverted.begin(), kConverted.end(), '\n')) +
                             " lines)"));
  EXPECT_EQ(tree.read("FD/NODELIST/FDPOINT.PVT"), "left by an earlier run\r\n");
  EXPECT_EQ(tree.read("TARNVEK.LOG"), "? an entry of an earlier run\r\n");
  // The exact list of names also rules out a temporary file or a backup left in the directory.
  EXPECT_THAT(tree.names("FD/NODELIST"),
              ElementsAre("FDPOINT.PVT", "POINTS.123"));
}

// Two things are missing at once, the private list /ZYX asks for and the pointlist NONE, while
// POINTS is there and converts. The run must go on past each gap and report both.
TEST_F(ExecutableTest, ListsNotFoundEndWithStatus1AndAWarning) {
  tree.addInstallation();
  tree.put("FD/NODELIST/POINTS.123", kPointlist);

  ProcessResult result = tree.run({"/ZYX", "/I=POINTS", "/I=NONE"});

  EXPECT_THAT(result, ExitedWith(1));
  EXPECT_THAT(failureNumbers(result.standardError), IsEmpty());
  // The order is part of the check: the private list comes first, then the pointlist, and last the
  // consequence for FDPOINT.PVT.
  EXPECT_THAT(warnings(result.standardError),
              ElementsAre("no private point list: no Z_PNT_B.001 to .366 in "
                          "C:\\FD\\NODELIST; FDPOINT.PVT has no header",
                          "pointlist NONE not found: no NONE.001 to .366 in "
                          "C:\\FD\\NODELIST",
                          "FDPOINT.PVT is left as it was"));
  // The run itself ends as it always did, but without all it was asked
  // for it does not replace FDPOINT.PVT.
  EXPECT_FALSE(tree.exists("FD/NODELIST/FDPOINT.PVT"));
  // The log is written although the output is not replaced. The entry for NONE has blanks where
  // the others have their time, so maskClock leaves it as it is.
  EXPECT_EQ(maskClock(tree.read("TARNVEK.LOG")),
            kMaskedRunHeader + "+ hh:mm:ss  converting POINTS.123\r\n" +
                "?           Error: NONE not available !\r\n");
}

// Days 365 and 002 both match POINTS. The highest number is taken, so at the turn of the year the
// older list wins; the run still ends with 0, and the warning is the sign of it.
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

// The comment line ";" counts too: host, point, comment, and then the broken point line as number
// 4. That line stops after three values, and the failure expected for it is 5.
TEST_F(ExecutableTest, FailureInAListNamesItsLine) {
  tree.addInstallation();
  tree.put("FD/NODELIST/POINTS.123",
           "Host,1,240/5,x,y,z,300\n,1,N,A,S,P,300\n;\n,3,N,Place\n");

  ProcessResult result = tree.run({"/I=POINTS"});

  EXPECT_THAT(result, ExitedWith(1));
  EXPECT_THAT(failureNumbers(result.standardError), ElementsAre(5));
  EXPECT_THAT(result.standardError, HasSubstr("; in POINTS.123, line 4\n"));
}

// Both runs share one tree. The good one comes first, because the environment changed for the
// second stays changed.
TEST_F(ExecutableTest, ScreenNoneIsSilentButForStandardError) {
  tree.addInstallation();
  tree.put("FD/NODELIST/POINTS.123", kPointlist);
  tree.environment()["TARNVEK_SCREEN"] = "none";

  ProcessResult good = tree.run({"/I=POINTS"});
  EXPECT_THAT(good, ExitedWith(0));
  EXPECT_THAT(good.standardOutput, IsEmpty());
  EXPECT_THAT(good.standardError, IsEmpty());
  EXPECT_EQ(tree.read("FD/NODELIST/FDPOINT.PVT"), kConverted);

  // With FD on drive Q: the run fails with 68. The number must still reach standard error although
  // the screen is off.
  tree.environment()["FD"] = "Q:\\FD";
  ProcessResult bad = tree.run({"/I=POINTS"});
  EXPECT_THAT(bad, ExitedWith(1));
  EXPECT_THAT(bad.standardOutput, IsEmpty());
  EXPECT_THAT(failureNumbers(bad.standardError), ElementsAre(68));
}

// Each case fails in the same way, with 68, which keeps the expected screen down to one known row
// and leaves the setting as the one thing that varies.
TEST(ExecutableScreenSetting, IsTakenInAnyCaseAndWarnedOfOtherwise) {
  struct Case {
    const char* screen;
    bool snapshot;  // else nothing on standard output
    std::vector<std::string> warnings;
  };
  // A run that fails this early is expected to show nothing but the error on row 23.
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
  // The case exists on Windows alone, since the warning it expects is about the missing console
  // there.
  if (!hostIsLinux()) {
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
    // The lists are compared whole, so the two accepted spellings must give no warning at all.
    EXPECT_EQ(c.warnings, warnings(result.standardError)) << c.screen;
    EXPECT_THAT(failureNumbers(result.standardError), ElementsAre(68))
        << c.screen;
  }
}

}  // namespace
}  // namespace tarnvek
