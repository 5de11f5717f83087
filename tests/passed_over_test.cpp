// tests/passed_over_test.cpp: the built program on what lists written by
// hand and by modern editors hold (byte-order marks, empty lines, zones in
// boss addresses) and on what it passes over or fails at: each gives its
// records and exactly its warning or failure line, readable and harmless
// on a terminal.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_names.h"
#include "tests/dos_text.h"
#include "tests/drive_tree.h"
#include "tests/process.h"
#include "tests/program_output.h"
#include "tests/run_test_support.h"

namespace tarnvek {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::StartsWith;

/// The lines of standard error.
std::vector<std::string> linesOf(const std::string& standardError) {
  std::vector<std::string> lines;
  std::istringstream stream(standardError);
  for (std::string line; std::getline(stream, line);) {
    lines.push_back(line);
  }
  return lines;
}

/// Code page 437 text as standard error shows it: UTF-8 on a Linux host,
/// the bytes themselves into a Windows pipe.
std::string asShown(std::string_view cp437) {
  if (!hostIsLinux()) {
    return std::string(cp437);
  }
  std::string text;
  for (char c : cp437) {
    switch (static_cast<unsigned char>(c)) {
      case 0x81:
        text += "\u00FC";  // u with diaeresis
        break;
      case 0x94:
        text += "\u00F6";  // o with diaeresis
        break;
      case 0xEF:
        text += "\u2229";
        break;
      case 0xBB:
        text += "\u2557";
        break;
      case 0xBF:
        text += "\u2510";
        break;
      default:
        text += c;
    }
  }
  return text;
}

/// No byte that a terminal takes as a command: no control byte but the
/// line ends, no ESC, no BEL.
bool harmlessOnATerminal(const std::string& text) {
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if ((byte < 32 && c != '\n' && c != '\r') || byte == 127) {
      return false;
    }
  }
  return true;
}

class PassedOverTest : public testing::Test {
 protected:
  PassedOverTest() { drive.addInstallation(); }
  ProcessResult run(const std::vector<std::string>& arguments) {
    return drive.run(arguments);
  }
  std::string output() { return drive.read("FD/NODELIST/FDPOINT.PVT"); }

  DriveTree drive;
};

const std::string kMark = "\xEF\xBB\xBF";

TEST_F(PassedOverTest, ByteOrderMarksAtTheStartOfEveryInputArePassedOver) {
  // A pointlist and a private list saved by an editor that marks UTF-8,
  // and a nodelist that does, for the boss looked up in it.
  drive.put("FD/NODELIST/POINTS.123",
            kMark + dosLines({"Host,1,240/5,x,y,49-1,300", ",1,N,A,S,P,300,",
                              "Host,1,0/0,x,y,49-7,300", ",2,N,B,S,P,300,"}));
  drive.put("FD/NODELIST/NODELIST.120",
            kMark + dosLines({"Host,2401,Net,Place,Nc,49-7,300"}));
  drive.put("FD/NODELIST/Z_PNT_B.120",
            kMark + dosLines({"Boss,16:4900/1", ",1,Gate,Bremen,Li,1,300,"}));

  ProcessResult result = run({"/ZYX", "/I=POINTS"});

  EXPECT_THAT(result, ExitedWith(0)) << result.standardError;
  EXPECT_THAT(result.standardError, IsEmpty());
  std::string pvt = output();
  EXPECT_THAT(pvt, Not(HasSubstr(kMark)));
  EXPECT_THAT(pvt, testing::EndsWith(dosLines(
                       {"Boss,16:4900/1", ",1,Gate,Bremen,Li,1,300,",
                        "Boss, 2:240/5", ",1,A,A,S,P,300,", "Boss, 2:2401/0",
                        ",2,ERROR_in_Pointlist,ERROR_in_Pointlist,S,P,300,"})));
}

TEST_F(PassedOverTest, ByteOrderMarkElsewhereIsTextAndShownAsSuch) {
  // Pasted in front of a comment among the points, it makes that line a
  // point line, one without its fields.
  drive.put("FD/NODELIST/POINTS.123",
            dosLines({";A", "Host,1,240/5,x,y,49-1,300", ",1,N,A,S,P,300,",
                      kMark + ";A comment"}));

  ProcessResult result = run({"/I=POINTS"});

  EXPECT_THAT(result, ExitedWith(1));
  EXPECT_THAT(
      linesOf(result.standardError),
      ElementsAre(asShown("tarnvek: failure 5 (Illegal function "
                          "call): the point line lacks its point number (no "
                          "comma after its keyword): \"" +
                          kMark + ";A comment\"; in POINTS.123, line 4"),
                  kLeftAsItWas));
  EXPECT_FALSE(drive.exists("FD/NODELIST/FDPOINT.PVT"));
}

TEST_F(PassedOverTest, EmptyLinesWhereverTheyStandLoseNoBoss) {
  drive.put("FD/NODELIST/POINTS.123", "\r\n" + dosLines({
                                                   "Host,1,240/5,x,y,z,300",
                                                   ",1,N,A,S,P,300,",
                                                   "",
                                                   "Host,1,240/6,x,y,z,300",
                                                   "",
                                                   ",2,N,B,S,P,300,",
                                                   "",
                                                   "",
                                               }));

  ProcessResult result = run({"/I=POINTS"});

  EXPECT_THAT(result, ExitedWith(0)) << result.standardError;
  EXPECT_THAT(result.standardError, IsEmpty());
  EXPECT_EQ(dosLines({"Boss, 2:240/5", ",1,A,A,S,P,300,", "Boss, 2:240/6",
                      ",2,B,B,S,P,300,"}),
            output());
}

TEST_F(PassedOverTest, BossAddressKeepsItsOwnZone) {
  struct Case {
    const char* name;
    std::string pointlist;
    std::string records;
  };
  const Case cases[] = {
      {"NoZoneLine",
       dosLines({"Host,1,16:4900/5,x,y,z,300", "Host,1,2:1:5/3,x,y,z,300",
                 "Host,1,240/7,x,y,z,300"}),
       dosLines({"Boss,16:4900/5", "Boss,1:5/3", "Boss, 2:240/7"})},
      {"ZoneLine",
       dosLines({"Zone,2,Europe", "Host,1,2:1:5/3,x,y,z,300",
                 "Host,1,240/7,x,y,z,300"}),
       dosLines({"Boss,1:5/3", "Boss,2:240/7"})},
  };
  for (const Case& example : cases) {
    drive.put("FD/NODELIST/POINTS.123", example.pointlist);
    ProcessResult result = run({"/I=POINTS"});
    EXPECT_THAT(result, ExitedWith(0)) << example.name;
    EXPECT_EQ(example.records, output()) << example.name;
  }
}

TEST_F(PassedOverTest, WhatIsPassedOverIsOneWarningLineEach) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string pointlist;
    std::vector<std::string> lines;
    int exitStatus;
  };
  const std::string list = dosLines({"Host,1,240/5,x,y,z,300"});
  const Case cases[] = {
      {"MisspeltSwitch",
       {"/NOLOOOK", "/I=POINTS"},
       list,
       {"tarnvek: warning: command word without a switch passed over: "
        "/NOLOOOK"},
       0},
      {"UpInALongerWord", {"/UPP", "/I=POINTS"}, list, {}, 0},
      // The names are taken before any list is looked for.
      {"SevenLists",
       {"/I=A /I=B /I=C /I=D /I=POINTS /I=F /I=G"},
       list,
       {"tarnvek: warning: pointlist beyond the fifth passed over: /I=F",
        "tarnvek: warning: pointlist beyond the fifth passed over: /I=G",
        "tarnvek: warning: pointlist A not found: no A.001 to .366 in "
        "C:\\FD\\NODELIST",
        "tarnvek: warning: pointlist B not found: no B.001 to .366 in "
        "C:\\FD\\NODELIST",
        "tarnvek: warning: pointlist C not found: no C.001 to .366 in "
        "C:\\FD\\NODELIST",
        "tarnvek: warning: pointlist D not found: no D.001 to .366 in "
        "C:\\FD\\NODELIST"},
       1},
      {"ElevenWords",
       {"/I=POINTS", "/UP", "/UP", "/UP", "/UP", "/UP", "/UP", "/UP", "/UP",
        "/UP", "/ZYX"},
       list,
       {"tarnvek: warning: command words beyond the tenth passed over: /ZYX"},
       0},
      {"HostInLowerCase",
       {"/I=POINTS"},
       dosLines({"host,1,240/5,x,y,z,300"}),
       {"tarnvek: warning: pointlist POINTS.123 gave no boss line (none begins "
        "with \"Host\"): nothing of it converted"},
       1},
  };
  for (const Case& example : cases) {
    drive.put("FD/NODELIST/POINTS.123", example.pointlist);
    ProcessResult result = run(example.arguments);
    EXPECT_THAT(result, ExitedWith(example.exitStatus)) << example.name;
    // In the order the run meets them; nothing else is on standard error
    // but, for a run that fell short, that FDPOINT.PVT is left as it was.
    std::vector<std::string> lines = example.lines;
    if (example.exitStatus != 0) {
      lines.push_back(kLeftAsItWas);
    }
    EXPECT_EQ(lines, linesOf(result.standardError)) << example.name;
  }
}

TEST_F(PassedOverTest, FailingLineIsShownReadableAndHarmless) {
  // A title sequence, a bell and umlauts where the phone should be, and no
  // comma after them.
  drive.put("FD/NODELIST/POINTS.123",
            dosLines({"Host,1,240/5,x,y,z,300",
                      ",1,N,P,S,\x1b]0;M\x81ller\x07 G\x94rlitz"}));

  ProcessResult result = run({"/I=POINTS"});

  EXPECT_THAT(result, ExitedWith(1));
  EXPECT_TRUE(harmlessOnATerminal(result.standardError))
      << result.standardError;
  EXPECT_THAT(linesOf(result.standardError),
              ElementsAre(asShown("tarnvek: failure 5 (Illegal function "
                                  "call): the point line lacks its baud rate "
                                  "(no comma after its phone number): "
                                  "\",1,N,P,S,\\x1B]0;M\x81ller\\x07 G\x94"
                                  "rlitz\"; in POINTS.123, line 2"),
                          kLeftAsItWas));
}

TEST_F(PassedOverTest, NameFoundByAPatternIsShownEscaped) {
  if (!hostIsLinux()) {
    GTEST_SKIP() << "needs a Linux host: Windows names hold no control bytes";
  }
  drive.put("FD/NODELIST/P\x1b]0;X\x07.123", dosLines({"Host,1,240/5,x,y,z"}));

  ProcessResult result = run({"/I=P*"});

  // A DOS name holds no control byte: the open is refused (64) and the
  // list, not open, ends the run (52).
  EXPECT_THAT(result, ExitedWith(1));
  EXPECT_TRUE(harmlessOnATerminal(result.standardError))
      << result.standardError;
  EXPECT_THAT(
      linesOf(result.standardError),
      ElementsAre("tarnvek: failure 64 (Bad file name): opening for reading "
                  "P\\x1B]0;X\\x07.123: not a valid DOS file name",
                  StartsWith("tarnvek: failure 52 (Bad file name or number): "),
                  kLeftAsItWas));
  EXPECT_THAT(result.standardError, HasSubstr("; in P\\x1B]0;X\\x07.123, "));
}

TEST_F(PassedOverTest, SetupFileWithoutAnEndIsShownInPart) {
  // The nodelist path runs on for 3 MB without the NUL that ends it, an
  // ESC and an umlaut among its first characters.
  const std::string front = "C:\\\x1bNO\x81";
  std::string setup = setupFileBytes("", "").substr(0, 9903) + front;
  setup += std::string(14699 - setup.size(), 'A') + std::string(3 << 20, 'B');
  drive.put("FD/SETUP.FD", setup);

  ProcessResult result = run({"/I=POINTS"});

  EXPECT_THAT(result, ExitedWith(1));
  EXPECT_TRUE(harmlessOnATerminal(result.standardError));
  // 60 characters of it, as the directory and as the setup file's text.
  const std::string shown =
      "C:\\\\x1BNO\x81" + std::string(60 - front.size(), 'A') + "...";
  EXPECT_THAT(
      linesOf(result.standardError),
      ElementsAre(asShown(
          "tarnvek: failure 76 (Path not found): directory not found: " +
          shown + "; the nodelist directory " + shown +
          " in C:\\FD\\setup.fd, which lacks its closing backslash")));
}

// As the variable sets it, on every host: a drive a variable maps wins
// over a real drive of that letter, and is not "not mapped".
TEST_F(PassedOverTest, DriveVariableNamingNoDirectorySaysSo) {
  drive.put("file", "x");
  drive.environment()["FD"] = "D:\\FD";
  for (const auto& [name, what] :
       {std::pair<std::string, std::string>{"missing", " does not exist"},
        {"file", " is not a directory"}}) {
    drive.environment()["TARNVEK_DRIVE_D"] = drive.host(name);

    ProcessResult result = run({"/I=POINTS"});

    EXPECT_THAT(result, ExitedWith(1)) << name;
    EXPECT_THAT(linesOf(result.standardError),
                ElementsAre("tarnvek: failure 68 (Device unavailable): drive "
                            "D: names no directory: TARNVEK_DRIVE_D=" +
                            drive.host(name) + what +
                            "; FrontDoor's directory, from FD=D:\\FD"));
  }
}

TEST_F(PassedOverTest, FileHeldByAnotherProgramIsSaidToBeHeld) {
  drive.put("FD/NODELIST/POINTS.123", dosLines({"Host,1,240/5,x,y,z"}));
  drive.put("FD/NODELIST/FDPOINT.PVT", "yesterday's\r\n");
  ProcessResult result;
  {
    // FrontDoor compiling its nodelist: no one else may touch the file.
    ForeignOpen frontDoor(drive.host("FD/NODELIST/FDPOINT.PVT"), true, false,
                          Deny::kReadWrite);
    ASSERT_TRUE(frontDoor.taken());
    result = run({"/I=POINTS"});
  }

  EXPECT_THAT(result, ExitedWith(1));
  std::vector<std::string> lines = linesOf(result.standardError);
  ASSERT_THAT(lines, Not(IsEmpty()));
  // Windows, whose names match without regard to case, names the file as
  // the run spells it: fdpoint.pvt.
  EXPECT_THAT(dosUpper(lines.front()),
              StartsWith("TARNVEK: FAILURE 70 (PERMISSION DENIED): "
                         "C:\\FD\\NODELIST\\FDPOINT.PVT IS HELD BY ANOTHER "
                         "PROGRAM ("));
}

TEST_F(PassedOverTest, FullDiskNamesTheLineWhoseRecordDidNotFit) {
  if (!hostIsLinux()) {
    GTEST_SKIP() << "needs a Linux host: a file-size limit (RLIMIT_FSIZE) "
                    "stands in for the full disk";
  }
  std::string pointlist = dosLines({"Host,1,240/5,Stade,Boss,1-2-3,9600,"});
  std::size_t written = std::string("Boss, 2:240/5\r\n").size();
  constexpr std::uint64_t kLimit = 400;
  std::optional<int> firstLeftOut;
  for (int point = 1; point <= 40; ++point) {
    std::string number = std::to_string(point);
    pointlist += dosLines({"," + number + ",Name,Place_" + number +
                           ",Sysop,-Unpublished-,9600,CM"});
    std::size_t record =
        2 * std::string("Place_" + number).size() + number.size() +
        std::string(",,,,Sysop,-Unpublished-,9600,\r\n").size();
    if (!firstLeftOut && written + record > kLimit) {
      firstLeftOut = point + 1;  // the boss line is line 1
    }
    written += record;
  }
  pointlist += ";the last line\r\n";
  drive.put("FD/NODELIST/POINTS.123", pointlist);
  ProcessResult result = drive.run({"/I=POINTS"}, "", kLimit);

  EXPECT_THAT(result, ExitedWith(1));
  ASSERT_TRUE(firstLeftOut);
  EXPECT_THAT(
      linesOf(result.standardError),
      ElementsAre("tarnvek: failure 61 (Disk full): writing "
                  "C:\\FD\\NODELIST\\FDPOINT.$$$; in POINTS.123, line " +
                      std::to_string(*firstLeftOut),
                  kLeftAsItWas));
}

}  // namespace
}  // namespace tarnvek
