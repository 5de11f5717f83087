// tests/bad_input_test.cpp: the built program on bad input: a missing or
// wrong installation, files other programs hold, a full disk, a malformed
// list; what each shows, writes to standard error and leaves behind.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/drive_tree.h"
#include "tests/log_text.h"
#include "tests/process.h"
#include "tests/program_output.h"

namespace tarnvek {
namespace {

using tarnvek::PrintTo;  // the tables' cases by their names
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::UnorderedElementsAre;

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

struct DeviceNameCase {
  const char* name;
  const char* log;     // the /L= word's name
  const char* stored;  // as the command line gives it, in upper case
};

class DeviceNameLogTest : public testing::TestWithParam<DeviceNameCase> {};

// Windows takes these names as devices in every directory: the log's open
// is refused before Windows opens anything, and the run stops as for any
// log that cannot be opened. Elsewhere they are names like any other.
TEST_P(DeviceNameLogTest, IsRefusedOnWindowsOnly) {
  const DeviceNameCase& example = GetParam();
  DriveTree tree;
  tree.addInstallation();
  tree.put("FD/NODELIST/POINTS.123", kPointlist);
  tree.put("FD/NODELIST/FDPOINT.PVT", "left by an earlier run\r\n");

  ProcessResult result =
      tree.run({"/I=POINTS", std::string("/L=") + example.log});

  if (hostIsLinux()) {
    EXPECT_THAT(result, ExitedWith(0));
    EXPECT_THAT(result.standardError, IsEmpty());
    EXPECT_THAT(tree.names(""), UnorderedElementsAre(example.stored, "FD"));
    EXPECT_EQ(maskClock(tree.read(example.stored)),
              kMaskedRunHeader + "+ hh:mm:ss  converting POINTS.123\r\n");
    EXPECT_EQ(tree.read("FD/NODELIST/FDPOINT.PVT"), kConverted);
    return;
  }
  EXPECT_THAT(result, ExitedWith(255));
  const std::string stored = example.stored;
  EXPECT_THAT(
      standardErrorLines(result.standardError),
      ElementsAre("tarnvek: failure 75 (Path/File access error): opening for "
                  "appending C:\\" +
                      stored + ": not a regular file",
                  "tarnvek: failure 52 (Bad file name or number): writing to "
                  "the run log " +
                      stored + ", which could not be opened"));
  EXPECT_THAT(tree.names(""), ElementsAre("FD"));
  EXPECT_EQ(tree.read("FD/NODELIST/FDPOINT.PVT"), "left by an earlier run\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Executable, DeviceNameLogTest,
    testing::Values(DeviceNameCase{"Con", "CON", "CON"},
                    DeviceNameCase{"NulInLowerCase", "nul", "NUL"},
                    DeviceNameCase{"AuxWithAnExtension", "aux.log", "AUX.LOG"},
                    DeviceNameCase{"Com1", "COM1", "COM1"},
                    DeviceNameCase{"Lpt9WithAnExtension", "lpt9.txt",
                                   "LPT9.TXT"},
                    DeviceNameCase{"PrnWithADot", "PRN.", "PRN."}),
    [](const testing::TestParamInfo<DeviceNameCase>& info) {
      return info.param.name;
    });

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
    // The refusal is shown on row 24 and passed over; FDPOINT.$$$ is still
    // created, and the first read of the list that is not open ends the
    // run, which leaves FDPOINT.PVT as it was: not there.
    EXPECT_THAT(result, ExitedWith(1));
    EXPECT_THAT(failureNumbers(result.standardError), ElementsAre(70, 52));
    EXPECT_EQ(result.standardOutput,
              snapshotWith({{1, " 52  52"},
                            {10,
                             "                             Ready, have "
                             "fun!"}}));
    EXPECT_FALSE(tree.exists("FD/NODELIST/FDPOINT.PVT"));
    EXPECT_FALSE(tree.exists("FD/NODELIST/FDPOINT.$$$"));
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

TEST_F(ExecutableTest, FullDiskLeavesTheOldOutput) {
  if (!hostIsLinux()) {
    GTEST_SKIP() << "needs a Linux host: a file-size limit (RLIMIT_FSIZE) "
                    "stands in for the full disk";
  }
  tree.addInstallation();
  std::string pointlist = dosLines({"Host,1,240/5,Stade,Boss,1-2-3,9600,"});
  for (int point = 1; point <= 40; ++point) {
    std::string number = std::to_string(point);
    pointlist += dosLines({"," + number + ",Name,Place_" + number + ",Sysop_" +
                           number + ",-Unpublished-,9600,CM"});
  }
  tree.put("FD/NODELIST/POINTS.123", pointlist);
  tree.put("FD/NODELIST/FDPOINT.PVT", "left by an earlier run\r\n");
  constexpr std::uint64_t kLimit =
      400;  // far below the 40 records; room for the log

  ProcessResult result = tree.run({"/I=POINTS"}, "", kLimit);

  EXPECT_THAT(result, ExitedWith(1));
  EXPECT_THAT(failureNumbers(result.standardError), ElementsAre(61));
  EXPECT_EQ(
      result.standardOutput,
      snapshotWith({{1, " 61  61"},
                    {10, "                             Ready, have fun!"}}));
  EXPECT_THAT(warnings(result.standardError),
              ElementsAre("FDPOINT.PVT is left as it was"));
  // The records that fitted went into FDPOINT.$$$, which went with them.
  EXPECT_EQ(tree.read("FD/NODELIST/FDPOINT.PVT"), "left by an earlier run\r\n");
  EXPECT_FALSE(tree.exists("FD/NODELIST/FDPOINT.$$$"));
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
  EXPECT_FALSE(tree.exists("FD/NODELIST/FDPOINT.PVT"));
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
  // A failure passed over is a failure: FDPOINT.PVT is not replaced.
  EXPECT_FALSE(tree.exists("FD/NODELIST/FDPOINT.PVT"));
  EXPECT_EQ(tree.read("FD/NODELIST/Z_PNT_B.350"), privateList);
  EXPECT_EQ(maskClock(tree.read("TARNVEK.LOG")),
            kMaskedRunHeader +
                "+ hh:mm:ss  including Z_PNT_B.350 to FDPOINT.PVT\r\n" +
                "+ hh:mm:ss  converting POINTS.123\r\n");
}

}  // namespace
}  // namespace tarnvek
