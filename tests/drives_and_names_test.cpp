// tests/drives_and_names_test.cpp: the built program's drives and names: the
// start directory's drive, names in any case, the command line's words and
// the version line.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/drive_tree.h"
#include "tests/log_text.h"
#include "tests/process.h"
#include "tests/program_output.h"
#include "tests/run_test_support.h"

namespace tarnvek {
namespace {

namespace fs = std::filesystem;
using tarnvek::PrintTo;  // the tables' cases by their names
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;

struct StartDirectoryCase {
  const char* name;
  std::map<std::string, std::string> drives;  // variable, directory in tree
  const char* start;
  const char* rootLog;  // where /L=\RUN.LOG lands: the start drive's root
  char installationDrive = 'C';  // the drive of the tree's root
  /// Why a host other than Linux cannot run the case; none: any can.
  const char* linuxOnly = nullptr;
};

class StartDirectoryTest : public testing::TestWithParam<StartDirectoryCase> {};

TEST_P(StartDirectoryTest, IsOnTheDriveWithTheLongestPrefix) {
  const StartDirectoryCase& example = GetParam();
  if (example.linuxOnly != nullptr && !hostIsLinux()) {
    GTEST_SKIP() << "needs a Linux host: " << example.linuxOnly;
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
            "Z: is the host root only on Linux; on Windows it is drive Z:"}),
    [](const testing::TestParamInfo<StartDirectoryCase>& info) {
      return info.param.name;
    });

struct DriveOfAPathCase {
  const char* name;
  std::map<std::string, std::string> drives;  // variable, path in the tree
  std::vector<std::string> arguments;
  const char* start;
  int status;
  // Exactly what standard error says; "<tree>" is the tree's host path.
  std::vector<std::string> lines;
  const char* log;  // where the run log is, in the tree; none: nowhere
  std::string logText;
  bool converted = false;
};

class DriveOfAPathTest : public testing::TestWithParam<DriveOfAPathCase> {};

// /L= and /I= on a drive that does not exist fail as FrontDoor's drive does
// (68, the variable to set or what it names); a drive-relative list that is
// not found is looked for in its drive's current directory, and the warning
// names that.
TEST_P(DriveOfAPathTest, SaysWhatTheDriveIs) {
  const DriveOfAPathCase& example = GetParam();
  DriveTree tree;
  tree.addInstallation();
  tree.put("FD/NODELIST/POINTS.123", kPointlist);
  tree.put("FD/NODELIST/FDPOINT.PVT", "left by an earlier run\r\n");
  tree.put("d/FD/NET.100", kPointlist);
  for (const auto& [variable, directory] : example.drives) {
    tree.environment()[variable] = tree.host(directory);
  }

  ProcessResult result = tree.run(example.arguments, example.start);

  EXPECT_THAT(result, ExitedWith(example.status));
  std::vector<std::string> lines;
  for (std::string line : example.lines) {
    if (std::size_t at = line.find("<tree>"); at != std::string::npos) {
      line.replace(at, 6, tree.host(""));
    }
    lines.push_back(line);
  }
  EXPECT_EQ(standardErrorLines(result.standardError), lines);
  EXPECT_EQ(tree.read("FD/NODELIST/FDPOINT.PVT"),
            example.converted ? kConverted : "left by an earlier run\r\n");
  EXPECT_FALSE(tree.exists("FD/NODELIST/FDPOINT.$$$"));
  std::vector<std::string> logs;
  for (const fs::directory_entry& entry :
       fs::recursive_directory_iterator(tree.host(""))) {
    if (entry.path().extension() == ".LOG") {
      logs.push_back(
          fs::relative(entry.path(), tree.host("")).generic_string());
    }
  }
  if (example.log == nullptr) {
    EXPECT_THAT(logs, IsEmpty());
  } else {
    EXPECT_THAT(logs, ElementsAre(example.log));
    EXPECT_EQ(maskClock(tree.read(example.log)), example.logText);
  }
}

const std::string kNotAvailable = "?           Error: ";
const char kLeftAsItWasLine[] =
    "tarnvek: warning: FDPOINT.PVT is left as it was";

INSTANTIATE_TEST_SUITE_P(
    Executable, DriveOfAPathTest,
    testing::Values(
        // The log's open fails, then the general failure's entry has no log
        // to go to: the stop.
        DriveOfAPathCase{
            "LogOnAnUnmappedDrive",
            {},
            {"/I=POINTS", "/L=Q:\\LOGS\\X.LOG"},
            "",
            255,
            {"tarnvek: failure 68 (Device unavailable): opening for appending "
             "Q:\\LOGS\\X.LOG: drive Q: is not mapped: set TARNVEK_DRIVE_Q to "
             "its host directory",
             "tarnvek: failure 52 (Bad file name or number): writing to the "
             "run log Q:\\LOGS\\X.LOG, which could not be opened"},
            nullptr,
            ""},
        DriveOfAPathCase{
            "LogOnADriveNamingNoDirectory",
            {{"TARNVEK_DRIVE_D", "gone"}},
            {"/I=POINTS", "/L=D:\\X.LOG"},
            "",
            255,
            {"tarnvek: failure 68 (Device unavailable): opening for appending "
             "D:\\X.LOG: drive D: names no directory: "
             "TARNVEK_DRIVE_D=<tree>/gone does not exist",
             "tarnvek: failure 52 (Bad file name or number): writing to the "
             "run log D:\\X.LOG, which could not be opened"},
            nullptr,
            ""},
        // The search fails under the output failure, which passes it over:
        // the list is not available, and the run goes on to its end.
        DriveOfAPathCase{
            "ListOnAnUnmappedDrive",
            {},
            {"/I=Q:POINTS"},
            "",
            1,
            {"tarnvek: failure 68 (Device unavailable): drive Q: is not "
             "mapped: set TARNVEK_DRIVE_Q to its host directory; the "
             "pointlist, from /I=Q:POINTS",
             kLeftAsItWasLine},
            "TARNVEK.LOG",
            kMaskedRunHeader + kNotAvailable + "Q:POINTS not available !\r\n"},
        DriveOfAPathCase{
            "ListInADirectoryOfAnUnmappedDrive",
            {},
            {"/I=Q:\\LISTS\\NET"},
            "",
            1,
            {"tarnvek: failure 68 (Device unavailable): drive Q: is not "
             "mapped: set TARNVEK_DRIVE_Q to its host directory; the "
             "pointlist, from /I=Q:\\LISTS\\NET",
             kLeftAsItWasLine},
            "TARNVEK.LOG",
            kMaskedRunHeader + kNotAvailable +
                "Q:\\LISTS\\NET not available !\r\n"},
        DriveOfAPathCase{
            "ListOnADriveNamingNoDirectory",
            {{"TARNVEK_DRIVE_D", "gone"}},
            {"/I=D:\\FD\\NET"},
            "",
            1,
            {"tarnvek: failure 68 (Device unavailable): drive D: names no "
             "directory: TARNVEK_DRIVE_D=<tree>/gone does not exist; the "
             "pointlist, from /I=D:\\FD\\NET",
             kLeftAsItWasLine},
            "TARNVEK.LOG",
            kMaskedRunHeader + kNotAvailable +
                "D:\\FD\\NET not available !\r\n"},
        DriveOfAPathCase{
            "ListOnADriveNamingAFile",
            {{"TARNVEK_DRIVE_D", "FD/SETUP.FD"}},
            {"/I=D:NET"},
            "",
            1,
            {"tarnvek: failure 68 (Device unavailable): drive D: names no "
             "directory: TARNVEK_DRIVE_D=<tree>/FD/SETUP.FD is not a "
             "directory; the pointlist, from /I=D:NET",
             kLeftAsItWasLine},
            "TARNVEK.LOG",
            kMaskedRunHeader + kNotAvailable + "D:NET not available !\r\n"},
        // D: is the start drive, at D:\FD, while the run works on C:.
        DriveOfAPathCase{
            "DriveRelativeListNotFound",
            {{"TARNVEK_DRIVE_D", "d"}},
            {"/I=D:NOPE"},
            "d/FD",
            1,
            {"tarnvek: warning: pointlist D:NOPE not found: no D:NOPE.001 to "
             ".366 in D:\\FD",
             kLeftAsItWasLine},
            "d/FD/TARNVEK.LOG",
            kMaskedRunHeader + kNotAvailable + "D:NOPE not available !\r\n"},
        DriveOfAPathCase{
            "DriveRelativeListFound",
            {{"TARNVEK_DRIVE_D", "d"}},
            {"/I=D:NET"},
            "d/FD",
            0,
            {},
            "d/FD/TARNVEK.LOG",
            kMaskedRunHeader + "+ hh:mm:ss  converting NET.100\r\n",
            true}),
    [](const testing::TestParamInfo<DriveOfAPathCase>& info) {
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

  if (hostIsLinux()) {
    // Names are bytes on Linux: the run works there, as in any directory.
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
  // The new file takes the old one's place under the old one's name.
  EXPECT_THAT(tree.names("fd/NodeList"),
              ElementsAre("fdpoint.pvt", "points.123"));
  EXPECT_EQ(tree.read("fd/NodeList/fdpoint.pvt"), kConverted);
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

}  // namespace
}  // namespace tarnvek
