// run/warnings_test.cpp: one warning line for each thing a run passes over,
// what else it changes (the exit status, nothing more), and none where
// nothing is passed over.
#include "run/warnings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/conversion_fixture.h"
#include "tests/test_random.h"

namespace tarnvek {
namespace {

using testing::ElementsAreArray;

const char kNoBossLine[] =
    "pointlist POINTS.123 gave no boss line (none begins with \"Host\"): "
    "nothing of it converted";

// Bytes that no editor wrote: a fixed sequence, so every run sees the same.
std::string randomBytes(std::size_t size) {
  std::string bytes;
  TestRandom random(19930306);
  while (bytes.size() < size) {
    bytes.push_back(static_cast<char>(random.next() >> 7));
  }
  return bytes;
}

struct WarningCase {
  const char* name;
  std::string commandLine;
  std::string pointlist;  // POINTS.123; the lists A to G are always there
  std::vector<std::string> warnings;
  int exitStatus = 0;
};

const std::string kPointlist =
    dosLines({"Host,1,240/5,x,y,z,300", ",1,N,A,S,P,300,"});

const WarningCase kCases[] = {
    {"NothingPassedOver", "/UP /NOLOOK /I=POINTS", kPointlist, {}},
    {"SwitchInsideALongerWord", "/UPP /I=POINTS", kPointlist, {}},  // /UP
    {"MisspeltSwitch",
     "/NOLOOOK /I=POINTS",
     kPointlist,
     {"command word without a switch passed over: /NOLOOOK"}},
    {"MisspeltSwitchBeforeTheHelp",
     "/X /HELP /Y",
     kPointlist,
     {"command word without a switch passed over: /X"}},
    {"ControlByteInAWord",
     "/X\x1b]0;Y\x07 /I=POINTS",
     kPointlist,
     {"command word without a switch passed over: /X\\x1B]0;Y\\x07"}},
    {"SixthAndSeventhList",
     "/I=A /I=B /I=C /I=D /I=E /I=F /I=G",
     kPointlist,
     {"pointlist beyond the fifth passed over: /I=F",
      "pointlist beyond the fifth passed over: /I=G"}},
    {"ElevenWords",
     "/I=POINTS /UP /UP /UP /UP /UP /UP /UP /UP /UP /NOLOOK /I=A",
     kPointlist,
     {"command words beyond the tenth passed over: /NOLOOK /I=A"}},
    // A one-character word without "/" splits to an empty word, where the
    // switches end.
    {"OneCharacterWord",
     "/I=POINTS X /NOLOOK /UP",
     kPointlist,
     {"command words after a one-character word without \"/\" passed over: "
      "/NOLOOK /UP"}},
    {"ListsAfterAnEmptyName",
     "/I=A /I= /I=B /I=C",
     kPointlist,
     {"pointlists after an empty /I= name passed over: B C"}},
    {"EmptyList", "/I=POINTS", "", {kNoBossLine}, 1},
    {"OnlyComments", "/I=POINTS", dosLines({";A", ";S"}), {kNoBossLine}, 1},
    {"OnlyEmptyLines", "/I=POINTS", "\r\n\r\n\n\r", {kNoBossLine}, 1},
    {"ByteOrderMarkAndComment",
     "/I=POINTS",
     "\xEF\xBB\xBF;A\r\n",
     {kNoBossLine},
     1},
    {"HostInLowerCase",
     "/I=POINTS",
     dosLines({"host,1,240/5,x,y,z,300", ",1,N,A,S,P,300,"}),
     {kNoBossLine},
     1},
    // A private nodelist where a pointlist should be.
    {"AnotherFormat",
     "/I=POINTS",
     dosLines({"Boss,2:240/5", ",1,A,A,S,P,300,"}),
     {kNoBossLine},
     1},
    {"RandomBytes", "/I=POINTS", randomBytes(1 << 16), {kNoBossLine}, 1},
    // A list with a boss line is no list without one, even if the boss was
    // dropped; but a run that gives no line keeps the old FDPOINT.PVT.
    {"OnlyADroppedBoss",
     "/NOLOOK /I=POINTS",
     dosLines({"Host,1,0/0,x,y,z,300"}),
     {"POINTS.123 line 1: boss 0/0 left out with its 0 point lines (its "
      "address is unusable and /NOLOOK is set)",
      "the run gave no line for FDPOINT.PVT"},
     1},
};

void PrintTo(const WarningCase& example, std::ostream* out) {
  *out << example.name;
}

class WarningTest : public testing::TestWithParam<WarningCase> {};

TEST_P(WarningTest, OneLineForEachThingPassedOver) {
  const WarningCase& example = GetParam();
  Installation fd;
  for (const char* name : {"A", "B", "C", "D", "E", "F", "G"}) {
    fd.addNodelistFile(std::string(name) + ".100", kPointlist);
  }
  fd.addNodelistFile("POINTS.123", example.pointlist);
  EXPECT_EQ(example.exitStatus, fd.run(example.commandLine));
  std::vector<std::string> expected;
  for (const std::string& warning : example.warnings) {
    expected.push_back("tarnvek: warning: " + warning);
  }
  // A run that fell short leaves FDPOINT.PVT as it was, and says so last.
  if (example.exitStatus != 0) {
    expected.push_back(kLeftAsItWas);
  }
  EXPECT_THAT(fd.platform.recorder.failureLines, ElementsAreArray(expected));
}

INSTANTIATE_TEST_SUITE_P(Warnings, WarningTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<WarningCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(WarningTest, CommandWordsBeyondTheTenthAreNotApplied) {
  Installation fd;
  fd.addNodelistFile("POINTS.123",
                     dosLines({"Host,1,0/0,x,y,z,300", ",1,N,A,S,P,300,"}));
  // The eleventh word would switch the lookup off: without it the lookup
  // runs and finds no nodelist (failure 52).
  EXPECT_EQ(1, fd.run("/I=POINTS /UP /UP /UP /UP /UP /UP /UP /UP /UP "
                      "/NOLOOK"));
  EXPECT_THAT(fd.platform.recorder.failureLines,
              testing::ElementsAre(
                  "tarnvek: warning: command words beyond the tenth passed "
                  "over: /NOLOOK",
                  testing::StartsWith("tarnvek: failure 52 "), kLeftAsItWas));
}

TEST(WarningTest, NamesFoundInADirectoryAreCut) {
  Installation fd;
  // Names found by a pattern, longer than a line should show, and a day
  // 002 beside a day 365: the year-end warning names both.
  std::string name = "P\x81" + std::string(70, 'N');
  fd.addNodelistFile(name + ".365", kPointlist);
  fd.addNodelistFile(name + ".002", kPointlist);
  EXPECT_EQ(0, fd.run("/I=P*"));
  std::string shown = "P\x81" + std::string(58, 'N') + "...";
  EXPECT_THAT(fd.platform.recorder.failureLines,
              testing::ElementsAre(
                  "tarnvek: warning: took " + shown +
                  " for the highest day number, but " + shown +
                  " may be this year's (after the year's end); remove the "
                  "old file if it is"));
}

}  // namespace
}  // namespace tarnvek
