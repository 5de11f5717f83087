// run/run_sequence_test.cpp: whole runs on the virtual platform: the help
// screen, the run log, the handler in force at each stage, the ends of a run
// and their exit status.
#include "run/run_sequence.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "run/failure.h"
#include "screen/banner.h"
#include "tests/run_test_support.h"

namespace tarnvek {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::StartsWith;

// The header carries the date with its four-digit year because writeRunHeader takes dateText() as
// it is; the two-digit year, as in "03-06-93", belongs to startDate, which keeps only the last two
// characters. The leading "\r" is part of the entry, so an exact comparison of the log needs it.
const std::string kRunHeaderEntry =
    "\r----------  TARNVEK v1.00, 03-06-1993\r\n";

// The entry ends in blanks and has no line end: the text of the failure follows on the same line,
// as in "setup.fd or pointlist not found\r\n". Tests that meet differing failures therefore
// compare with StartsWith instead of the whole log.
const char kGeneralEntry[] =
    "? 03-06-93  TARNVEK [0.99c]\r             a general error occured ! "
    "Check installation, read docs :-)             ";

// Each test gets a platform that already holds an installation, so a plain run gets past the
// environment and the setup file. Tests that loop over command lines build a fresh platform per
// pass, because files, log entries and failure lines stay on a platform from one run to the next.
struct RunSequenceTest : testing::Test {
  RunSequenceTest() { addInstallation(platform); }
  std::string row(int number) { return platform.console_.row(number); }
  std::string log() { return platform.content("C:\\TARNVEK.LOG"); }
  VirtualPlatform platform;
};

// These platforms get no installation on purpose: step 3 returns the help before checkStart, the
// environment or any file is needed. A line of blanks counts as empty.
TEST_F(RunSequenceTest, EmptyCommandLineShowsHelpWithoutLog) {
  for (const char* commandLine : {"", "   "}) {
    VirtualPlatform fresh;
    EXPECT_EQ(0, runWith(fresh, commandLine));
    EXPECT_FALSE(fresh.hasFile("C:\\TARNVEK.LOG"));
    std::string first = fresh.console_.row(1);
    EXPECT_EQ(62u, first.size());
    EXPECT_THAT(first, StartsWith("TARNVEK v1.00 "));
    // The date and time are 17 characters from offset 45, which gives the row its length: 45 + 17
    // = 62. They can be shown this early because takeStartValues, step 2, runs before the help is
    // considered.
    EXPECT_EQ("03-06-93 12:34:56", first.substr(45));
    EXPECT_EQ("", fresh.console_.row(2));
    EXPECT_EQ("TARNVEK's   command-line-switches       results",
              fresh.console_.row(3));
    EXPECT_EQ("", fresh.console_.row(5));
    EXPECT_EQ("gimme at least /ZYX, ok ?", fresh.console_.row(18));
    EXPECT_EQ("", fresh.console_.row(20));
    EXPECT_EQ("Read documentation for details", fresh.console_.row(21));
    EXPECT_EQ(1, fresh.console_.finishes);
  }
}

// The lengths pin the layout without repeating the text. Index 0 is row 1, hence lengths[row - 1];
// the 25 for row 18, for example, is the length of "gimme at least /ZYX, ok ?".
TEST_F(RunSequenceTest, HelpTableRowLengths) {
  runWith(platform, "");
  // Row 7 ends in a blank, which the picture's rows leave out.
  const std::size_t lengths[] = {62, 0,  47, 24, 0,  68, 61, 68, 77, 65,
                                 73, 75, 69, 73, 78, 71, 0,  25, 0};
  for (int row = 1; row <= 19; ++row) {
    EXPECT_EQ(lengths[row - 1], this->row(row).size()) << "row " << row;
  }
  // Offset 38 is column 39: substr counts from 0, screen columns from 1.
  EXPECT_EQ("->", row(6).substr(38, 2));
}

// The first word is /ZYX, so this help is not the early one of step 3. The run goes through the
// environment, the splitting and the switches, and returns after step 8, just before reopenTheLog
// would open the log. That is why the environment lines can be shown here.
TEST_F(RunSequenceTest, HelpSwitchShowsEnvironmentAndOpensNoLog) {
  platform.environment_.variables["TASK"] = "2";
  EXPECT_EQ(0, runWith(platform, "/ZYX /h"));
  // The start directory's log is opened only for an entry.
  EXPECT_FALSE(platform.hasFile("C:\\TARNVEK.LOG"));
  // The last lines scrolled the top of the help away.
  EXPECT_EQ("FrontDoor environment", row(17));
  EXPECT_EQ("", row(18));
  EXPECT_EQ("FrontDoor's system files are found in    C:\\FD", row(19));
  EXPECT_EQ("FrontDoor's task no. is                  2", row(20));
  EXPECT_EQ("FrontDoor's setupfile is                 setup2.fd", row(21));
  EXPECT_EQ("", row(22));
  EXPECT_EQ("Read documentation for details", row(23));
  EXPECT_EQ("", row(24));
}

// A failed step 5 leads to environmentFailure, which shows the same help but ends with status 1.
// It comes before openTheLog, so no log can exist. TASK is still reported although FD is gone.
TEST_F(RunSequenceTest, MissingFdShowsHelpWithEnvironmentLines) {
  platform.environment_.variables.erase("FD");
  platform.environment_.variables["TASK"] = "3";
  EXPECT_EQ(1, runWith(platform, "/ZYX"));
  EXPECT_FALSE(platform.hasFile("C:\\TARNVEK.LOG"));
  EXPECT_EQ(
      "Pathname should be something like 'c:\\fd' and must match your "
      "FD-Installation.",
      row(24 - 1));
  EXPECT_EQ("please add 'SET FD=PATHNAME' to your Mailerbatch.", row(22));
  EXPECT_EQ("Environ$-Variable for FrontDoor isn't available!", row(21));
  EXPECT_EQ("Read documentation for details", row(20));
  EXPECT_EQ("FrontDoor's task no. is                  3", row(18));
  EXPECT_THAT(platform.console_.failureLines,
              ElementsAre(HasSubstr("failure 5 (Illegal function call)")));
}

// NONE matches no list, so exitStatus is not 0 when convertTheLists asks for it and
// replaceOldOutput is not called. The two old files differ only in case, which the host keeps
// apart; both have to survive.
TEST_F(RunSequenceTest, NormalRunWithoutListsLeavesHeaderAndTheOldOutput) {
  platform.addFile("C:\\NODELIST\\FDPOINT.PVT", "old");
  platform.addFile("C:\\NODELIST\\fdpoint.pvt", "older");
  EXPECT_EQ(1, runWith(platform, "/NOLOOK /I=NONE"));
  EXPECT_EQ(
      "\r----------  TARNVEK v1.00, 03-06-1993\r\n"
      "?           Error: NONE not available !\r\n",
      log());
  // Both spellings of yesterday's file are as they were.
  EXPECT_EQ("old", platform.content("C:\\NODELIST\\FDPOINT.PVT"));
  EXPECT_EQ("older", platform.content("C:\\NODELIST\\fdpoint.pvt"));
  // The normal end writes over the banner's row without clearing it. "Ready, have fun!" has 16
  // characters and covers "goody from Quarnel", which has 18, so the last two letters, "el", stay
  // visible.
  EXPECT_THAT(row(10), HasSubstr("another small Ready, have fun!el"));
  // The text is centred on 80 columns: "working for Test Sysop" has 22 characters, (80 - 22) / 2 =
  // 29 go before it, and the first of those 29 is the frame. 29 + 22 gives the 51 compared here.
  EXPECT_EQ(std::string(1, kFrameCharacter) + std::string(28, ' ') +
                "working for Test Sysop",
            row(18).substr(0, 51));
  EXPECT_EQ(22, platform.console_.last.cursorRow);
  EXPECT_EQ("C:\\", platform.files().currentDirectory());
  EXPECT_THAT(platform.console_.failureLines,
              ElementsAre(StartsWith("tarnvek: warning: pointlist NONE"),
                          kLeftAsItWas));
}

TEST_F(RunSequenceTest, RunNamingNothingShowsHelpAndTouchesNothing) {
  struct Case {
    const char* commandLine;
    const char* warning;
  };
  const Case cases[] = {
      {"/NOLOOK", "nothing to convert"},
      {"I=POINTS", "nothing to convert"},
      {"/UP /L=RUN.LOG", "nothing to convert"},
      // It names a list, but the conversion would stop at slot 1.
      {"/I= /I=POINTS", "pointlists after an empty /I= name passed over"},
  };
  for (const auto& [commandLine, warning] : cases) {
    VirtualPlatform fresh;
    addInstallation(fresh);
    fresh.addFile("C:\\NODELIST\\FDPOINT.PVT", "old");
    fresh.addFile("C:\\NODELIST\\POINTS.001", "Host,1,240/5,a,b,c,d,\r\n");
    EXPECT_EQ(1, runWith(fresh, commandLine)) << commandLine;
    EXPECT_EQ("old", fresh.content("C:\\NODELIST\\FDPOINT.PVT")) << commandLine;
    EXPECT_EQ("", fresh.content("C:\\TARNVEK.LOG")) << commandLine;
    EXPECT_EQ("Read documentation for details", fresh.console_.row(23))
        << commandLine;
    EXPECT_THAT(
        fresh.console_.failureLines,
        ElementsAre(StartsWith(std::string("tarnvek: warning: ") + warning)))
        << commandLine;
  }
}

TEST_F(RunSequenceTest, HelpAskedForEndsWithStatus0) {
  for (const char* commandLine : {"-h", "--HELP /I=POINTS", "/I=POINTS --help",
                                  "-?", "/?", "/h", "/I=POINTS /Help"}) {
    VirtualPlatform fresh;
    addInstallation(fresh);
    EXPECT_EQ(0, runWith(fresh, commandLine)) << commandLine;
    EXPECT_THAT(fresh.console_.failureLines, IsEmpty()) << commandLine;
    std::vector<std::string> rows;
    for (int row = 1; row <= 25; ++row) {
      rows.push_back(fresh.console_.row(row));
    }
    EXPECT_THAT(rows, Contains("gimme at least /ZYX, ok ?")) << commandLine;
  }
  // The first word's help comes before anything is opened.
  VirtualPlatform fresh;
  addInstallation(fresh);
  runWith(fresh, "--help");
  EXPECT_FALSE(fresh.hasFile("C:\\TARNVEK.LOG"));
}

// The switch is accepted in lower case and so is the path. Both the header and the list's error
// must go to the named log, since step 9 changes the log before step 15 writes the first entry.
TEST_F(RunSequenceTest, OtherLogGetsTheEntriesAndTarnvekLogStaysEmpty) {
  platform.host.addDirectory("/c/LOGS");
  EXPECT_EQ(1, runWith(platform, "/l=c:\\logs\\run.log /I=NONE"));
  EXPECT_EQ("", log());
  EXPECT_EQ(
      "\r----------  TARNVEK v1.00, 03-06-1993\r\n"
      "?           Error: NONE not available !\r\n",
      platform.content("C:\\LOGS\\RUN.LOG"));
  EXPECT_THAT(row(16), HasSubstr("  NONE.??? not available !"));
}

// The log is opened for appending, so a second run must leave the first run's entries in place and
// add its own header after them.
TEST_F(RunSequenceTest, TwoRunsAppendToTheLog) {
  runWith(platform, "/I=NONE");
  runWith(platform, "/I=NONE");
  const std::string oneRun =
      "\r----------  TARNVEK v1.00, 03-06-1993\r\n"
      "?           Error: NONE not available !\r\n";
  EXPECT_EQ(oneRun + oneRun, log());
}

// The change to FD's directory, step 11, fails with 76 before the header of step 15, so the
// general entry is the first thing in the log. The error end leaves only its own line on the
// screen and goes back to the start directory.
TEST_F(RunSequenceTest, GeneralFailureBeforeHeaderEndsThroughErrorEnd) {
  platform.environment_.variables["FD"] = "C:\\MISSING";
  EXPECT_EQ(1, runWith(platform, "/ZYX"));
  EXPECT_EQ(std::string(kGeneralEntry) + "setup.fd or pointlist not found\r\n",
            log());
  for (int row = 1; row <= 25; ++row) {
    if (row != 23) {
      EXPECT_EQ("", this->row(row)) << row;
    }
  }
  EXPECT_EQ("TARNVEK [0.99c]       Error  76", row(23));
  EXPECT_EQ(24, platform.console_.last.cursorRow);
  EXPECT_EQ("C:\\", platform.files().currentDirectory());
}

// runProgram answers --version before it calls takeStartWarnings, so the warnings stay with the
// platform for the next run. That run takes them, and they must come ahead of its own warnings; a
// run after it finds none.
TEST_F(RunSequenceTest, StartWarningsComeFirstAndOnce) {
  platform.startWarnings = {"first", "second"};
  // The version shows no screen: what the screen's setting met waits.
  EXPECT_EQ(0, runWith(platform, "--version"));
  EXPECT_THAT(platform.console_.failureLines, IsEmpty());

  EXPECT_EQ(1, runWith(platform, "/NOLOOK /I=NONE"));
  // This is a reference, not a copy: after the clear below it shows the lines of the third run.
  const std::vector<std::string>& lines = platform.console_.failureLines;
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ("tarnvek: warning: first", lines[0]);
  EXPECT_EQ("tarnvek: warning: second", lines[1]);
  EXPECT_THAT(lines[2], StartsWith("tarnvek: warning: pointlist NONE"));
  platform.console_.failureLines.clear();
  EXPECT_EQ(1, runWith(platform, "/NOLOOK /I=NONE"));
  EXPECT_THAT(lines, Not(Contains(HasSubstr("first"))));
  EXPECT_THAT(lines, Not(Contains(HasSubstr("second"))));
}

// checkStart runs under Handler::kStart before the environment and the log, so opens() has to be
// empty, not merely free of TARNVEK.LOG. The failure stays set for the second run, which shows
// that --help returns before checkStart is reached.
TEST_F(RunSequenceTest, StartFailureIsTheErrorEndBeforeAnythingIsOpened) {
  platform.startFailure =
      Failure(failures::kPathNotFound, "starting in", "C:\\Users\\?\\fido");
  EXPECT_EQ(1, runWith(platform, "/I=POINTS"));
  EXPECT_FALSE(platform.hasFile("C:\\TARNVEK.LOG"));
  EXPECT_THAT(platform.host.opens(), IsEmpty());
  EXPECT_THAT(platform.console_.failureLines,
              ElementsAre("tarnvek: failure 76 (Path not found): starting in "
                          "C:\\Users\\?\\fido"));
  EXPECT_EQ("TARNVEK [0.99c]       Error  76", row(23));
  EXPECT_EQ(1, platform.console_.finishes);
  // The help needs no directory: it is still shown.
  platform.console_.failureLines.clear();
  EXPECT_EQ(0, runWith(platform, "--help"));
  EXPECT_THAT(platform.console_.failureLines, IsEmpty());
}

// The cases fail at different steps, from the drive and directory of FD (step 11) through the
// setup file (step 12) to the nodelist directory (step 14). All are under the general handler, so
// each must log the general entry, give status 1 and return to the start directory.
TEST_F(RunSequenceTest, FailuresOfFrontDoorsInstallation) {
  struct Case {
    const char* fd;
    const char* commandLine;
    std::string setup;      // empty: no setup file
    const char* errorLine;  // nullptr: failure 64, no error line
  };
  const Case cases[] = {
      {"1:\\FD", "/ZYX", "", "TARNVEK [0.99c]       Error  5"},
      {"Q:\\FD", "/ZYX", "", "TARNVEK [0.99c]       Error  68"},
      {"C:", "/ZYX", "", "TARNVEK [0.99c]       Error  76"},
      // No setup file reads as empty: the nodelist path fails.
      {"C:\\FD", "/ZYX /TASK9", "", "TARNVEK [0.99c]       Error  5"},
      {"C:\\FD", "/ZYX /C", "", "TARNVEK [0.99c]       Error  52"},
      {"C:\\FD", "/ZYX /TASK<", "", nullptr},
      {"C:\\FD", "/ZYX /TASK2", setupFileBytes("C:\\", "x"),
       "TARNVEK [0.99c]       Error  76"},
      {"C:\\FD", "/ZYX /TASK2", setupFileBytes("C:\\NODELIST", "x"),
       "TARNVEK [0.99c]       Error  76"},
      {"C:\\FD", "/ZYX /TASK2", setupFileBytes("Q:\\NODELIST\\", "x"),
       "TARNVEK [0.99c]       Error  68"},
      {"C:\\FD", "/ZYX /TASK2", setupFileBytes("", "x"),
       "TARNVEK [0.99c]       Error  5"},
  };
  for (const Case& c : cases) {
    VirtualPlatform fresh;
    addInstallation(fresh);
    fresh.environment_.variables["FD"] = c.fd;
    // /TASK2 makes the run read SETUP2.FD, so a case can bring a setup file of its own and leave
    // the installation's SETUP.FD alone.
    if (!c.setup.empty()) {
      fresh.addFile("C:\\FD\\SETUP2.FD", c.setup);
    }
    EXPECT_EQ(1, runWith(fresh, c.commandLine)) << c.commandLine;
    if (c.errorLine != nullptr) {
      EXPECT_EQ(c.errorLine, fresh.console_.row(23)) << c.fd << c.commandLine;
    } else {
      // Without an error line the handler's row 10 stays on the screen; with one, the error end
      // leaves just row 23.
      EXPECT_EQ("         Error, have a look onto TARNVEK.LOG",
                fresh.console_.row(10));
      EXPECT_EQ("", fresh.console_.row(23));
      EXPECT_EQ(11, fresh.console_.last.cursorRow);
    }
    EXPECT_THAT(fresh.content("C:\\TARNVEK.LOG"), StartsWith(kGeneralEntry));
    EXPECT_EQ("C:\\", fresh.files().currentDirectory());
  }
}

// A failure of the setup file names where its task number came from.
TEST_F(RunSequenceTest, SetupFileFailureNamesWhereTheTaskNumberCameFrom) {
  struct Case {
    const char* task;  // TASK; nullptr: not set
    const char* commandLine;
    const char* setupFile;
    const char* place;
  };
  const Case cases[] = {
      {"3", "/I=X", "SETUP3.FD", "from FD=C:\\FD and TASK=3"},
      {nullptr, "/I=X /TASK9", "SETUP9.FD", "from FD=C:\\FD and /TASK9"},
      // A /TASK anywhere in the command text keeps TASK from being read.
      {"3", "/I=X /task=7", "SETUP7.FD", "from FD=C:\\FD and /TASK7"},
      {"3", "/I=X /B /X /D /E /F /G /Y /J /K /TASK9", "SETUP.FD",
       "from FD=C:\\FD"},
  };
  for (const Case& c : cases) {
    VirtualPlatform fresh;
    addInstallation(fresh);
    if (c.task != nullptr) {
      fresh.environment_.variables["TASK"] = c.task;
    }
    fresh.addFile(std::string("C:\\FD\\") + c.setupFile, "");
    fresh.host.failNextOpen(std::string("/c/FD/") + c.setupFile,
                            failures::kPermissionDenied);
    EXPECT_EQ(1, runWith(fresh, c.commandLine)) << c.commandLine;
    EXPECT_THAT(
        fresh.console_.failureLines,
        Contains(testing::AllOf(
            StartsWith("tarnvek: failure 70"),
            EndsWith(std::string("; FrontDoor's setup file, ") + c.place))))
        << c.commandLine;
  }
}

// The run has to change the drive as well as the directory for step 14, and FDPOINT.PVT belongs in
// the nodelist directory, not beside the setup file. At the end both drive and directory are the
// start's again.
TEST_F(RunSequenceTest, NodelistDirectoryOnAnotherDrive) {
  platform.addFile("C:\\FD\\SETUP.FD",
                   setupFileBytes("D:\\NL\\", std::string(13, 'n')));
  platform.host.addDirectory("/d/NL");
  platform.addFile("D:\\NL\\POINTS.001", "Host,1,240/5,a,b,c,d,\r\n");
  EXPECT_EQ(0, runWith(platform, "/I=POINTS"));
  EXPECT_EQ("Boss, 2:240/5\r\n", platform.content("D:\\NL\\FDPOINT.PVT"));
  // Centring with an odd length rounds down: 12 + 13 = 25 characters, (80 - 25) / 2 = 27, so the
  // text starts at offset 27.
  EXPECT_EQ("working for nnnnnnnnnnnnn", row(18).substr(27, 25));
  EXPECT_EQ("C:\\", platform.files().currentDirectory());
}

// 12 + 90 = 102 characters exceed the 80 columns, so there is no room to centre. The text starts
// at the first column and is cut at the row's end.
TEST_F(RunSequenceTest, LongSystemNameStartsAtColumnOne) {
  std::string name(90, 'N');
  platform.addFile("C:\\FD\\SETUP.FD", setupFileBytes("C:\\NODELIST\\", name));
  EXPECT_EQ(1, runWith(platform, "/I=NONE"));
  EXPECT_EQ(("working for " + name).substr(0, 80), row(18));
}

// Two failures in a row lead to stop. Step 9 cannot open the log, failure 76; the general handler
// then tries to write its entry to that log, which is not open, and meets failure 52. A failure
// inside a handler ends with status 255. The entry does not fall back to TARNVEK.LOG.
TEST_F(RunSequenceTest, LogInMissingDirectoryStops) {
  platform.console_.interactive = true;
  EXPECT_EQ(255, runWith(platform, "/L=C:\\NOWHERE\\RUN.LOG /I=X"));
  EXPECT_FALSE(platform.hasFile("C:\\TARNVEK.LOG"));
  EXPECT_EQ("         Error, have a look onto C:\\NOWHERE\\RUN.LOG", row(10));
  EXPECT_EQ("Bad file name or number", row(11));
  EXPECT_EQ("Hit any key to return to system", row(12));
  EXPECT_EQ(1, platform.console_.keysWaited);
  EXPECT_EQ(1, platform.console_.finishes);
  EXPECT_THAT(platform.console_.failureLines,
              ElementsAre(HasSubstr("failure 76"), HasSubstr("failure 52")));
}

// Opening the held log is put off at step 6, so the refusal, failure 70, comes at step 9, and the
// handler's own entry then fails with 52. The console is not interactive here, so stop neither
// asks for a key nor waits for one.
TEST_F(RunSequenceTest, LogHeldByAnotherRunStopsWithoutKeyOffTerminal) {
  // The handle has to live until the run is over; letting it go earlier would free the log and the
  // run would no longer stop.
  auto held =
      platform.files().open("C:\\TARNVEK.LOG", OpenMode::kAppend, Deny::kWrite);
  EXPECT_EQ(255, runWith(platform, "/ZYX"));
  EXPECT_EQ("Bad file name or number", row(11));
  EXPECT_EQ("", row(12));
  EXPECT_EQ(0, platform.console_.keysWaited);
  EXPECT_THAT(platform.console_.failureLines,
              ElementsAre(HasSubstr("failure 70"), HasSubstr("failure 52")));
}

TEST_F(RunSequenceTest, SplitFailureEndsTheSplittingAndCounts) {
  platform.addFile("C:\\NODELIST\\P.001", "Host,1,240/5,a,b,c,d,\r\n");
  // The cut to 200 characters leaves "/" without a blank after it.
  EXPECT_EQ(1, runWith(platform, "/I=P " + std::string(197, 'x') + " /UP"));
  EXPECT_EQ("Boss, 2:240/5\r\n",
            platform.removedContent("C:\\NODELIST\\FDPOINT.$$$"));
  // What is left of the cut word, read in the place of the x's, is said so.
  EXPECT_THAT(platform.console_.failureLines,
              ElementsAre(HasSubstr("failure 5"),
                          EndsWith("... does not begin with \"/\": read as /U"),
                          kLeftAsItWas));
}

// The list handler shows the number twice and takes the normal end, unlike the general handler:
// hence the text on row 10 and no error line on row 23. The status is 1 all the same.
TEST_F(RunSequenceTest, ListNameFailureGoesToTheNormalEnd) {
  EXPECT_EQ(1, runWith(platform, "/I=" + std::string(300, 'N')));
  EXPECT_EQ(" 5  5", row(1));
  EXPECT_EQ("                             Ready, have fun!", row(10));
  EXPECT_EQ("", row(23));
  EXPECT_EQ("", log());  // no header: the list names come first
}

TEST_F(RunSequenceTest, OutputFailureScrollsAndTheRunGoesOn) {
  platform.addFile("C:\\NODELIST\\Z_PNT_B.100", ",1,x,y,z,p,9600,\r\n");
  // The inclusion's create of FDPOINT.$$$ fails; the pass creates it.
  platform.host.failNextOpen("/c/NODELIST/FDPOINT.$$$",
                             failures::kPermissionDenied);
  platform.addFile("C:\\NODELIST\\P.001", "Host,1,240/5,a,b,c,d,\r\n");
  EXPECT_EQ(1, runWith(platform, "/ZYX /I=P"));
  // The create failed; four header lines and one copied line could not be
  // written; each failure scrolled the screen by one row. A failure passed
  // over is a failure all the same: FDPOINT.PVT is not replaced.
  EXPECT_EQ(7u, platform.console_.failureLines.size());
  EXPECT_EQ(kLeftAsItWas, platform.console_.failureLines.back());
  EXPECT_EQ("Boss, 2:240/5\r\n",
            platform.removedContent("C:\\NODELIST\\FDPOINT.$$$"));
  EXPECT_FALSE(platform.hasFile("C:\\NODELIST\\FDPOINT.PVT"));
  EXPECT_EQ(" 52  52", row(23));
  EXPECT_EQ("", row(24));
  // The banner stands six rows higher; later texts keep their rows.
  EXPECT_THAT(row(4), HasSubstr("another small goody from Quarnel"));
  EXPECT_EQ("Ready, have fun!", row(10).substr(29, 16));
}

// Text from the command line and the environment reaches the log as text
// from a file does: each control byte is '?', so that no entry is cut in
// two or carries a terminal's controls.
TEST_F(RunSequenceTest, ControlBytesFromTheCommandLineAndTaskAreCleaned) {
  struct Case {
    const char* name;
    std::string commandLine;
    const char* task;   // nullptr: TASK not set
    std::string entry;  // the log's last entry, without its CR LF
  };
  const Case cases[] = {
      // A title, a bell and a cleared screen, as a terminal would take them.
      {"a list name", "/NOLOOK /I=\x1b]0;PWN\a\x1b[2J", nullptr,
       "?           Error: ?]0;PWN??[2J not available !"},
      {"TASK", "/NOLOOK /I=P", "\x1b[2J\x7f",
       kGeneralEntry + std::string("setup?[2J?.fd or pointlist not found")},
      {"/TASK", "/NOLOOK /I=P /TASK\x1b[2J", nullptr,
       kGeneralEntry + std::string("setup?[2J.fd or pointlist not found")},
  };
  for (const Case& c : cases) {
    VirtualPlatform fresh;
    addInstallation(fresh);
    if (c.task != nullptr) {
      fresh.environment_.variables["TASK"] = c.task;
    }
    runWith(fresh, c.commandLine);
    std::string log = fresh.content("C:\\TARNVEK.LOG");
    EXPECT_THAT(log, EndsWith(c.entry + "\r\n")) << c.name;
    // The entries' own CRs, and CR LF after each, are the only controls.
    for (char byte : log) {
      auto code = static_cast<unsigned char>(byte);
      EXPECT_TRUE(byte == '\r' || byte == '\n' || (code >= 32 && code != 127))
          << c.name << ": byte " << static_cast<int>(byte);
    }
  }
}

// The refusal comes at step 16, before FDPOINT.PVT is touched, and takes the error end. The run
// header of step 15 is already in the log, so the general entry is looked for inside it, not at
// its start.
TEST_F(RunSequenceTest, ClaimedNodelistDirectoryIsFailure70) {
  platform.addFile("C:\\NODELIST\\FDPOINT.PVT", "another run's\r\n");
  platform.addFile("C:\\NODELIST\\P.001", "Host,1,240/5,a,b,c,d,\r\n");
  std::unique_ptr<DirectoryClaim> otherRun =
      platform.host.claimDirectory("/c/NODELIST", "C:\\NODELIST");
  EXPECT_EQ(1, runWith(platform, "/I=P"));
  EXPECT_EQ("TARNVEK [0.99c]       Error  70", row(23));
  EXPECT_THAT(
      platform.console_.failureLines,
      ElementsAre(StartsWith("tarnvek: failure 70 (Permission denied): "),
                  kLeftAsItWas));
  EXPECT_EQ("another run's\r\n", platform.content("C:\\NODELIST\\FDPOINT.PVT"));
  EXPECT_THAT(log(), HasSubstr("a general error occured"));

  // Once the other run ends, a run claims it, and every end releases it.
  otherRun.reset();
  EXPECT_EQ(0, runWith(platform, "/I=P"));
  EXPECT_FALSE(platform.host.isClaimed("/c/NODELIST"));
  EXPECT_EQ("Boss, 2:240/5\r\n", platform.content("C:\\NODELIST\\FDPOINT.PVT"));
}

// The other program's handle denies nothing, yet the held file must still stop the run. The error
// line on row 23 shows that this happens under the general handler, in the check of the old
// output, before any list is converted.
TEST_F(RunSequenceTest, HeldSecondSpellingOfTheOutputIsNotDeleted) {
  platform.addFile("C:\\NODELIST\\FDPOINT.PVT", "old");
  platform.addFile("C:\\NODELIST\\fdpoint.pvt", "held by FrontDoor");
  auto held = platform.files().open("C:\\NODELIST\\fdpoint.pvt",
                                    OpenMode::kRead, Deny::kNone);
  EXPECT_EQ(1, runWith(platform, "/NOLOOK /I=POINTS"));
  EXPECT_EQ("TARNVEK [0.99c]       Error  70", row(23));
  EXPECT_EQ("held by FrontDoor", platform.content("C:\\NODELIST\\fdpoint.pvt"));
}

TEST_F(RunSequenceTest, OutputAndLogAreMadeDurableWhenClosed) {
  platform.addFile("C:\\NODELIST\\Z_PNT_B.100", ",1,x,y,z,p,9600,\r\n");
  platform.addFile("C:\\NODELIST\\P.001", "Host,1,240/5,a,b,c,d,\r\n");
  EXPECT_EQ(0, runWith(platform, "/ZYX /I=P"));
  // FDPOINT.$$$ after the private list and after the pointlist, the
  // nodelist directory when FDPOINT.$$$ has become FDPOINT.PVT, and the
  // log at the end (the start directory's was never opened). A file the
  // run created the first time with its directory.
  EXPECT_THAT(platform.host.madeDurable(),
              ElementsAre("/c/NODELIST/FDPOINT.$$$", "/c/NODELIST",
                          "/c/NODELIST/FDPOINT.$$$", "/c/NODELIST",
                          "/c/TARNVEK.LOG", "/c"));
}

// Memory exhausted is failure 7, for whichever handler is in force.
TEST_F(RunSequenceTest, OutOfMemoryIsFailure7UnderEachHandler) {
  // The file chosen decides which handler is in force when its reading fails: the setup file is
  // read under the general one, P.001 after convertAllLists has put the list failure in force, and
  // the private list under the output one.
  struct Case {
    const char* exhausted;  // the file whose reading runs out of memory
    std::vector<std::pair<int, std::string>> rows;
    bool reachedOutput;  // after the check of the old FDPOINT.PVT
  };
  const Case cases[] = {
      // The general failure: the error end.
      {"C:\\FD\\SETUP.FD", {{23, "TARNVEK [0.99c]       Error  7"}}, false},
      // The list failure: the number twice, the normal end.
      {"C:\\NODELIST\\P.001",
       {{1, " 7  7"}, {10, "                             Ready, have fun!"}},
       true},
      // The output failure: shown on row 24 and passed over.
      {"C:\\NODELIST\\Z_PNT_B.100", {{23, " 7  7"}, {24, ""}}, true},
  };
  for (const Case& example : cases) {
    VirtualPlatform fresh;
    addInstallation(fresh);
    fresh.addFile("C:\\NODELIST\\Z_PNT_B.100", ",1,x,y,z,p,9600,\r\n");
    fresh.addFile("C:\\NODELIST\\P.001", "Host,1,240/5,a,b,c,d,\r\n");
    // The host is told its own form of the path, so the DOS name of the case is converted first.
    fresh.host.exhaustMemoryOnRead(
        VirtualPlatform::hostPathOf(example.exhausted));
    EXPECT_EQ(1, runWith(fresh, "/ZYX /I=P")) << example.exhausted;
    std::vector<std::string> lines = fresh.console_.failureLines;
    ASSERT_THAT(lines, Not(IsEmpty())) << example.exhausted;
    EXPECT_THAT(lines[0], StartsWith("tarnvek: failure 7 (Out of memory): "))
        << example.exhausted;
    // A run that got past the check of the old output adds the line that FDPOINT.PVT is left as it
    // was, which makes two lines. One that failed at the setup file has only the failure itself.
    EXPECT_EQ(example.reachedOutput ? 2u : 1u, lines.size())
        << example.exhausted;
    if (example.reachedOutput) {
      EXPECT_EQ(kLeftAsItWas, lines.back()) << example.exhausted;
    }
    for (const auto& [row, text] : example.rows) {
      EXPECT_EQ(text, fresh.console_.row(row)) << example.exhausted;
    }
    EXPECT_EQ(1, fresh.console_.finishes);
  }
}

// What no end was foreseen for, raised from inside a step: one line, the
// work file removed, the terminal restored, 255; never std::terminate.
TEST_F(RunSequenceTest, UnforeseenExceptionEndsWithOneLineAnd255) {
  struct Case {
    const char* name;
    int ask;  // the ask for a signal it is raised at
    std::function<void()> raise;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      // Before the log is opened: nothing to remove or to keep.
      {"an int at the first ask",
       0,
       [] { throw 42; },
       {"tarnvek: internal error: an exception of no known kind"}},
      // Before P.001's second line: FDPOINT.$$$ is open and holds the boss.
      {"a std::runtime_error inside the pass",
       5,
       [] { throw std::runtime_error("broken \x1b promise\x1b[2J"); },
       {"tarnvek: internal error: broken \\x1B promise\\x1B[2J", kLeftAsItWas}},
  };
  for (const Case& c : cases) {
    VirtualPlatform fresh;
    addInstallation(fresh);
    fresh.addFile("C:\\NODELIST\\FDPOINT.PVT", "yesterday's\r\n");
    fresh.addFile("C:\\NODELIST\\P.001",
                  "Host,1,240/5,a,b,c,d,\r\n,1,P,S,J,4,1,2,\r\n"
                  ",2,P,S,J,4,1,2,\r\n");
    fresh.whenAsked = [&c](int ask) {
      if (ask == c.ask) {
        c.raise();
      }
    };
    EXPECT_EQ(255, runWith(fresh, "/I=P")) << c.name;
    EXPECT_EQ(c.lines, fresh.console_.failureLines) << c.name;
    EXPECT_EQ("yesterday's\r\n", fresh.content("C:\\NODELIST\\FDPOINT.PVT"))
        << c.name;
    EXPECT_FALSE(fresh.hasFile("C:\\NODELIST\\FDPOINT.$$$")) << c.name;
    EXPECT_FALSE(fresh.host.isClaimed("/c/NODELIST")) << c.name;
    // The terminal restored, no snapshot of a run cut short.
    EXPECT_EQ(0, fresh.console_.finishes) << c.name;
    EXPECT_EQ(1, fresh.console_.stoppedFinishes) << c.name;
  }
}

TEST_F(RunSequenceTest,
       RunsWithLogsOfTheirOwnNeverMeetOnTheStartDirectorysLog) {
  platform.addFile("C:\\NODELIST\\P.001", "Host,1,240/5,a,b,c,d,\r\n");
  // Another run that logs to TARNVEK.LOG holds it.
  auto other =
      platform.files().open("C:\\TARNVEK.LOG", OpenMode::kAppend, Deny::kWrite);
  EXPECT_EQ(0, runWith(platform, "/L=RUN.LOG /I=P"));
  EXPECT_EQ(kRunHeaderEntry + "+ 12:34:56  converting P.001\r\n",
            platform.content("C:\\RUN.LOG"));
  EXPECT_EQ("", log());
}

TEST_F(RunSequenceTest, LogEntriesHoldNoControlBytesFromTheLists) {
  platform.addFile("C:\\NODELIST\\P.001",
                   "Host,1,\x1b]0;x\x07,a,b,c,d,\r\nHost,1,240/5,a,b,c,d,\r\n");
  EXPECT_EQ(0, runWith(platform, "/NOLOOK /I=P"));
  EXPECT_EQ(kRunHeaderEntry + "+ 12:34:56  converting P.001\r\n" +
                "? 12:34:56  Error at ?]0;x? , canceled !\r\n",
            log());
}

// The old last line has no line end. The header begins with "\r", so without the added "\r\n" a
// terminal would print it over the cut entry and the two would share one line.
TEST_F(RunSequenceTest, LogCutByAKilledRunGetsALineEndFirst) {
  platform.addFile("C:\\TARNVEK.LOG", "? 12:00:00  Error at 0/0 , compa");
  platform.addFile("C:\\NODELIST\\P.001", "Host,1,240/5,a,b,c,d,\r\n");
  EXPECT_EQ(0, runWith(platform, "/I=P"));
  EXPECT_EQ("? 12:00:00  Error at 0/0 , compa\r\n" + kRunHeaderEntry +
                "+ 12:34:56  converting P.001\r\n",
            log());
}

TEST_F(RunSequenceTest, DryRunShowsTheLogAndChangesNothing) {
  platform.addFile("C:\\TARNVEK.LOG", "? earlier\r\n");
  platform.addFile("C:\\NODELIST\\FDPOINT.PVT", "old");
  platform.addFile("C:\\NODELIST\\P.001",
                   "Host,1,240/5,a,b,c,d,\r\nHost,1,0/0,a,b,c,d,\r\n");
  EXPECT_EQ(0, runWith(platform, "--DRY-RUN /NOLOOK /I=P"));
  EXPECT_EQ("? earlier\r\n", log());
  EXPECT_EQ("old", platform.content("C:\\NODELIST\\FDPOINT.PVT"));
  EXPECT_FALSE(platform.hasFile("C:\\NODELIST\\FDPOINT.$$$"));
  // The entry of the boss left out comes as the run would log it; the
  // warning that names the boss at the list's end. The summary says what
  // the dry run did, its last line what the run would do.
  EXPECT_THAT(
      platform.console_.failureLines,
      ElementsAre("----------  TARNVEK v1.00, 03-06-1993",
                  "+ 12:34:56  converting P.001",
                  "? 12:34:56  Error at 0/0 , canceled !",
                  "tarnvek: warning: P.001 line 2: boss 0/0 left out with its "
                  "0 point lines (its address is unusable and /NOLOOK is set)",
                  "tarnvek: P.001: 1 bosses, 0 points; 0 bosses corrected, 1 "
                  "left out; FDPOINT.PVT left as it was",
                  "tarnvek: dry run: FDPOINT.PVT would be replaced (1 lines)"));
  // The run is the same: its screen ends normally.
  EXPECT_EQ("Ready, have fun!", row(10).substr(29, 16));

  // A log that is not there is not created either.
  VirtualPlatform fresh;
  addInstallation(fresh);
  fresh.host.addDirectory("/c/LOGS");
  EXPECT_EQ(1, runWith(fresh, "--dry-run /L=C:\\LOGS\\RUN.LOG /I=NONE"));
  EXPECT_FALSE(fresh.hasFile("C:\\LOGS\\RUN.LOG"));
  EXPECT_FALSE(fresh.hasFile("C:\\TARNVEK.LOG"));
  EXPECT_THAT(fresh.console_.failureLines,
              ElementsAre("----------  TARNVEK v1.00, 03-06-1993",
                          "?           Error: NONE not available !",
                          StartsWith("tarnvek: warning: pointlist NONE"),
                          "tarnvek: 0 bosses corrected, 0 left out; "
                          "FDPOINT.PVT left as it was",
                          "tarnvek: dry run: FDPOINT.PVT would be left as it "
                          "was"));
}

TEST_F(RunSequenceTest, DryRunAloneShowsTheHelp) {
  EXPECT_EQ(0, runWith(platform, "--dry-run"));
  EXPECT_EQ("gimme at least /ZYX, ok ?", row(18));
  EXPECT_FALSE(platform.hasFile("C:\\TARNVEK.LOG"));
  // A help screen is no run: nothing to foretell.
  EXPECT_THAT(platform.console_.failureLines, IsEmpty());
}

}  // namespace
}  // namespace tarnvek
