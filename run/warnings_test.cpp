// run/warnings_test.cpp: one warning line for each thing a run passes over,
// what else it changes (the exit status, nothing more), and none where
// nothing is passed over.
#include "run/warnings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "privlist/output_header.h"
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
  bool helpShown = false;  // the run ends before the old FDPOINT.PVT
};

const char kHelpShown[] = ": the help is shown and nothing converted";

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
     {"command word X does not begin with \"/\": read as \"\"",
      "command words after a one-character word without \"/\" passed over: "
      "/NOLOOK /UP"}},
    // The split reads from the next "/"; what it read is not warned of
    // again as a word without a switch.
    {"WordWithoutSlash",
     "/I=POINTS NL /UP",
     kPointlist,
     {"command word NL does not begin with \"/\": read as /"}},
    {"WordWithoutSlashAsTyped",
     "/I=POINTS NoLook /NOLOOK",
     kPointlist,
     {"command word NoLook does not begin with \"/\": read as /NOLO"}},
    {"WordWithoutSlashReadAsAList",
     "/I=POINTS NOLOOK /I=A",
     kPointlist,
     {"command word NOLOOK does not begin with \"/\": read as /I=A "}},
    {"UnknownLongWords",
     "--dryrun /I=POINTS --Dry-Rn --",
     kPointlist,
     {"unknown word --dryrun passed over", "unknown word --Dry-Rn passed over",
      "unknown word -- passed over"}},
    {"UnknownLongWordEscapedAndCut",
     "--x\x1b]0;T\x07 /I=POINTS --" + std::string(70, 'y'),
     kPointlist,
     {"unknown word --x\\x1B]0;T\\x07 passed over",
      "unknown word --" + std::string(58, 'y') + "... passed over"}},
    // Long words are taken out before anything is split.
    {"UnknownLongWordBeforeTheCommandWords",
     "/I=POINTS NL --z/UP /UP",
     kPointlist,
     {"unknown word --z/UP passed over",
      "command word NL does not begin with \"/\": read as /"}},
    {"HelpAskedFor", "/UP /h /I=POINTS", kPointlist, {}, 0, true},
    {"HelpWordInAnyCase", "/Help /I=POINTS", kPointlist, {}, 0, true},
    {"HelpHeldInAPath",
     "/i=c:/hub/points",
     kPointlist,
     {std::string("/i=c:/hub/points holds \"/H\"") + kHelpShown},
     1,
     true},
    {"QuestionMarkHeldInAWord",
     "/UP /X/? /I=POINTS",
     kPointlist,
     {std::string("/X/? holds \"/?\"") + kHelpShown},
     1,
     true},
    // The word read from the next "/" is named as read.
    {"HelpHeldInAWordRead",
     "ABCDEF /HOLD",
     kPointlist,
     {"command word ABCDEF does not begin with \"/\": read as /HOLD",
      std::string("/HOLD holds \"/H\"") + kHelpShown},
     1,
     true},
    // The conversion would stop at slot 1, before the list it names.
    {"EmptyNameFirst",
     "/I= /I=POINTS",
     kPointlist,
     {"pointlists after an empty /I= name passed over: POINTS"},
     1,
     true},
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
  if (example.exitStatus != 0 && !example.helpShown) {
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

// ---- Bosses left out, a run without a line, hints, UTF-8, the summary ----

const std::string kOldOutput = "Boss,2:240/1\r\n,1,Old,Old,S,P,300,\r\n";

/// A file of the nodelist directory.
struct ListFile {
  std::string name;
  std::string content;
};

/// A whole run on the virtual platform: the files it finds beside an old
/// FDPOINT.PVT, and exactly what it says on standard error, its status and
/// the FDPOINT.PVT it leaves.
struct ToldCase {
  const char* name;
  std::string commandLine;
  std::vector<ListFile> files;
  std::vector<std::string> lines;  // standard error, whole
  int exitStatus;
  std::string output;  // FDPOINT.PVT afterwards
  bool errorTerminal = false;
};

void PrintTo(const ToldCase& example, std::ostream* out) {
  *out << example.name;
}

std::string leftOut(const std::string& where, const std::string& boss,
                    int pointLines, const std::string& why) {
  return "tarnvek: warning: " + where + ": boss " + boss +
         " left out with its " + std::to_string(pointLines) + " point lines (" +
         why + ")";
}

const char kNoLook[] = "its address is unusable and /NOLOOK is set";

std::string noPhone(const std::string& phone) {
  return "no nodelist line has its phone " + phone;
}

const std::string kNoLine =
    "tarnvek: warning: the run gave no line for FDPOINT.PVT";

// A nodelist none of the lists' phones is in.
const ListFile kNodelist{
    "NODELIST.100",
    dosLines({"Host,240,Net,x,y,49-40-1,300", ",5,Node,x,y,49-40-5,300"})};

// `count` bosses at 0/0, each with one point, phones 1-1, 1-2, ...
std::string zeroBosses(int count) {
  std::string list;
  for (int boss = 1; boss <= count; ++boss) {
    list += "Host,1,0/0,x,y,1-" + std::to_string(boss) + ",300\r\n" +
            ",1,N,A,S,P,300,\r\n";
  }
  return list;
}

std::vector<std::string> tenLeftOut(const std::string& list) {
  std::vector<std::string> lines;
  for (int boss = 1; boss <= 10; ++boss) {
    lines.push_back(leftOut(list + " line " + std::to_string(2 * boss - 1),
                            "0/0", 1, noPhone("1-" + std::to_string(boss))));
  }
  return lines;
}

std::vector<std::string> joined(std::vector<std::string> lines,
                                const std::vector<std::string>& more) {
  lines.insert(lines.end(), more.begin(), more.end());
  return lines;
}

std::string headerLines() {
  std::string header;
  for (const std::string& line : outputHeaderLines()) {
    header += line + "\r\n";
  }
  return header;
}

const ToldCase kToldCases[] = {
    // Item 1: a boss left out is named once its point lines are counted:
    // only point lines count, up to the next boss line or the list's end.
    {"BossLeftOutUnderNoLook",
     "/NOLOOK /I=POINTS",
     {{"POINTS.123",
       dosLines({"Host,1,240/5,x,y,1-1,300", ",1,N,A,S,P,300,",
                 "Host,1,0/0,x,y,1-2,300", ",1,N,B,S,P,300,", ";a comment",
                 "Zone,2,Europe", ",2,N,C,S,P,300,", "",
                 "Host,1,240/6,x,y,1-3,300", ",1,N,D,S,P,300,"})}},
     {leftOut("POINTS.123 line 3", "0/0", 2, kNoLook)},
     0,
     dosLines({"Boss, 2:240/5", ",1,A,A,S,P,300,", "Boss,2:240/6",
               ",1,D,D,S,P,300,"})},
    {"BossLeftOutAtTheListsEnd",
     "/I=POINTS",
     {kNodelist,
      {"POINTS.123", dosLines({"Host,1,240/5,x,y,1-1,300", ",1,N,A,S,P,300,",
                               "Host,1,0/0,x,y,49-9,300", ",1,N,B,S,P,300,",
                               ",2,N,C,S,P,300,", ",3,N,C,S,P,300,"})}},
     {leftOut("POINTS.123 line 3", "0/0", 3, noPhone("49-9"))},
     0,
     dosLines({"Boss, 2:240/5", ",1,A,A,S,P,300,"})},
    // A boss corrected by the lookup is no boss left out.
    {"BossCorrectedIsNotLeftOut",
     "/I=POINTS",
     {kNodelist,
      {"POINTS.123",
       dosLines({"Host,1,0/0,x,y,49-40-5,300", ",1,N,A,S,P,300,"})}},
     {},
     0,
     dosLines({"Boss, 2:240/5",
               ",1,ERROR_in_Pointlist,ERROR_in_Pointlist,S,P,300,"})},
    // The address as text from a file: its control bytes escaped.
    {"AddressShownEscaped",
     "/NOLOOK /I=POINTS",
     {{"POINTS.123",
       dosLines({"Host,1,240/5,x,y,1-1,300", "Host,1,\x1b[2J,x,y,1-2,300"})}},
     {leftOut("POINTS.123 line 2", "\\x1B[2J", 0, kNoLook)},
     0,
     dosLines({"Boss, 2:240/5"})},
    // Eleven bosses left out in two lists: ten named, the eleventh counted
    // after the last list.
    {"ElevenBossesLeftOut",
     "/I=POINTS /I=MORE",
     {kNodelist,
      {"POINTS.123", dosLines({"Host,1,240/5,x,y,1-1,300"}) + zeroBosses(6)},
      {"MORE.123", zeroBosses(5)}},
     joined({leftOut("POINTS.123 line 2", "0/0", 1, noPhone("1-1")),
             leftOut("POINTS.123 line 4", "0/0", 1, noPhone("1-2")),
             leftOut("POINTS.123 line 6", "0/0", 1, noPhone("1-3")),
             leftOut("POINTS.123 line 8", "0/0", 1, noPhone("1-4")),
             leftOut("POINTS.123 line 10", "0/0", 1, noPhone("1-5")),
             leftOut("POINTS.123 line 12", "0/0", 1, noPhone("1-6"))},
            {leftOut("MORE.123 line 1", "0/0", 1, noPhone("1-1")),
             leftOut("MORE.123 line 3", "0/0", 1, noPhone("1-2")),
             leftOut("MORE.123 line 5", "0/0", 1, noPhone("1-3")),
             leftOut("MORE.123 line 7", "0/0", 1, noPhone("1-4")),
             "tarnvek: warning: 1 more bosses left out (the log names them)"}),
     0,
     dosLines({"Boss, 2:240/5"})},
    // Without a nodelist the lookup is failure 52, which names the boss and
    // ends the run at its line: no line counts its points.
    {"NoNodelistForALookup",
     "/I=POINTS",
     {{"POINTS.123", dosLines({"Host,1,240/5,x,y,1-1,300",
                               "Host,1,0/0,x,y,1-2,300", ",1,N,A,S,P,300,"})}},
     {"tarnvek: failure 52 (Bad file name or number): no nodelist to look "
      "up the boss 0/0 in: no NODELIST.001 to .366 in C:\\NODELIST (or run "
      "with /NOLOOK); in POINTS.123, line 2",
      kLeftAsItWas},
     1,
     kOldOutput},
    // A failure before the boss's point lines are counted: the run keeps
    // the old file, and the failure says where it stopped.
    {"FailureWithinALeftOutBoss",
     "/NOLOOK /I=POINTS",
     {{"POINTS.123",
       dosLines({"Host,1,240/5,x,y,1-1,300", "Host,1,0/0,x,y,1-2,300",
                 ",1,N,A,S,P,300,", "Zone,12345,x"})}},
     {"tarnvek: failure 5 (Illegal function call): the zone line has no "
      "comma after a zone number of at most three digits: Zone,12345,x; in "
      "POINTS.123, line 4",
      kLeftAsItWas},
     1,
     kOldOutput},

    // Item 2: a run that gives no line keeps the old file.
    {"OnlyUnusableBosses",
     "/NOLOOK /I=POINTS",
     {{"POINTS.123", dosLines({"Host,1,0/0,x,y,1-1,300", ",1,N,A,S,P,300,",
                               "Host,1,0/7,x,y,1-2,300"})}},
     {leftOut("POINTS.123 line 1", "0/0", 1, kNoLook),
      leftOut("POINTS.123 line 3", "0/7", 0, kNoLook), kNoLine, kLeftAsItWas},
     1,
     kOldOutput},
    // With /ZYX the header is a line: the file is replaced.
    {"OnlyUnusableBossesUnderTheHeader",
     "/ZYX /NOLOOK /I=POINTS",
     {{"Z_PNT_B.100", ""},
      {"POINTS.123", dosLines({"Host,1,0/0,x,y,1-1,300", ",1,N,A,S,P,300,"})}},
     {leftOut("POINTS.123 line 1", "0/0", 1, kNoLook)},
     0,
     headerLines()},
    // 400 bosses at 0/0 whose phones the nodelist lacks.
    {"FourHundredBossesNotInTheNodelist",
     "/I=POINTS24",
     {kNodelist, {"POINTS24.123", zeroBosses(400)}},
     joined(tenLeftOut("POINTS24.123"),
            {"tarnvek: warning: 390 more bosses left out (the log names "
             "them)",
             kNoLine, kLeftAsItWas}),
     1,
     kOldOutput},

    // Item 6: an archived day file where no day file is.
    {"ArchiveBesideTheDayFile",
     "/I=POINTS",
     {{"POINTS.Z52", "packed"},
      {"POINTS.123", dosLines({"Host,1,240/5,x,y,1-1,300"})}},
     {},
     0,
     dosLines({"Boss, 2:240/5"})},
    {"ArchiveAlone",
     "/I=POINTS /I=MORE",
     {{"POINTS.Z52", "packed"},
      {"MORE.123", dosLines({"Host,1,240/5,x,y,1-1,300"})}},
     {"tarnvek: warning: pointlist POINTS not found: no POINTS.001 to .366 "
      "in C:\\NODELIST; found POINTS.Z52, an archive: unpack it first",
      kLeftAsItWas},
     1,
     kOldOutput},
    // Of several, the highest two digits, and of those the first in byte
    // order; a day number is no archive, nor another base's archive.
    {"ArchivesOfSeveralDays",
     "/I=POINTS /I=MORE",
     {{"POINTS.Z03", "packed"},
      {"POINTS.Z52", "packed"},
      {"POINTS.a52", "packed"},
      {"POINTSX.Z99", "packed"},
      {"POINTS.523", "not a day"},
      {"MORE.123", dosLines({"Host,1,240/5,x,y,1-1,300"})}},
     {"tarnvek: warning: pointlist POINTS not found: no POINTS.001 to .366 "
      "in C:\\NODELIST; found POINTS.Z52, an archive: unpack it first",
      kLeftAsItWas},
     1,
     kOldOutput},
    {"NodelistArchiveForALookup",
     "/I=POINTS",
     {{"NODELIST.A03", "packed"},
      {"POINTS.123", dosLines({"Host,1,0/0,x,y,1-2,300"})}},
     {"tarnvek: failure 52 (Bad file name or number): no nodelist to look "
      "up the boss 0/0 in: no NODELIST.001 to .366 in C:\\NODELIST (or run "
      "with /NOLOOK); found NODELIST.A03, an archive: unpack it first; in "
      "POINTS.123, line 1",
      kLeftAsItWas},
     1,
     kOldOutput},
    {"PrivateListArchive",
     "/ZYX /I=POINTS",
     {{"Z_PNT_B.Z20", "packed"},
      {"POINTS.123", dosLines({"Host,1,240/5,x,y,1-1,300"})}},
     {"tarnvek: warning: no private point list: no Z_PNT_B.001 to .366 in "
      "C:\\NODELIST; FDPOINT.PVT has no header; found Z_PNT_B.Z20, an "
      "archive: unpack it first",
      kLeftAsItWas},
     1,
     kOldOutput},

    // Item 6: UTF-8 text in what goes to FDPOINT.PVT, once per file; code
    // page 437 text, and UTF-8 in what is not written, says nothing.
    {"Utf8AgainstCodePage437",
     "/I=POINTS /I=MORE",
     {{"POINTS.123",
       dosLines({"Host,1,240/5,x,y,1-1,300", ",1,N,A,M\x81ller,P,300,"})},
      {"MORE.123",
       dosLines({"Host,1,240/6,x,y,1-1,300", ";M\xC3\xBCller's list",
                 ",1,M\xC3\xBCller,A,S,P,300,F\xC3\xBC",
                 ",2,N,A,M\xC3\xBCller,P,300,", ",3,N,A,S\xC3\xBC,P,300,"})}},
     {"tarnvek: warning: MORE.123 line 4 holds UTF-8 text, written to "
      "FDPOINT.PVT unchanged (FrontDoor reads code page 437)"},
     0,
     dosLines({"Boss, 2:240/5", ",1,A,A,M\x81ller,P,300,", "Boss, 2:240/6",
               ",1,A,A,S,P,300,", ",2,A,A,M\xC3\xBCller,P,300,",
               ",3,A,A,S\xC3\xBC,P,300,"})},
    {"Utf8InTheBossAndThePrivateList",
     "/ZYX /NOLOOK /I=POINTS",
     {{"Z_PNT_B.100", dosLines({";S M\xC3\xBCller", "Boss,2:240/1",
                                ",1,A,A,\xE2\x82\xAC,P,,"})},
      {"POINTS.123", dosLines({"Host,1,240/\xF0\x9F\x98\x80,x,y,1-1,300",
                               "Host,1,0/\xC3\xBC,x,y,1-1,300"})}},
     {"tarnvek: warning: Z_PNT_B.100 line 3 holds UTF-8 text, written to "
      "FDPOINT.PVT unchanged (FrontDoor reads code page 437)",
      "tarnvek: warning: POINTS.123 line 1 holds UTF-8 text, written to "
      "FDPOINT.PVT unchanged (FrontDoor reads code page 437)",
      leftOut("POINTS.123 line 2", "0/\xC3\xBC", 0, kNoLook)},
     0,
     headerLines() + dosLines({"Boss,2:240/1", ",1,A,A,\xE2\x82\xAC,P,,",
                               "Boss, 2:240/\xF0\x9F\x98\x80"})},

    // Item 8: the summary, last, when standard error is a terminal.
    {"SummaryOfANormalEnd",
     "/ZYX /I=POINTS /I=MORE /I=NONE2",
     {kNodelist,
      {"Z_PNT_B.100", dosLines({"Boss,2:240/1", ",1,A,A,S,P,,"})},
      {"POINTS.123", dosLines({"Host,1,240/5,x,y,1-1,300", ",1,N,A,S,P,300,",
                               ",2,N,A,S,P,300,", "Host,1,0/0,x,y,49-40-5,300",
                               ",1,N,A,S,P,300,", "Host,1,0/0,x,y,49-9,300",
                               ",1,N,A,S,P,300,"})},
      {"MORE.123", dosLines({"Host,1,240/6,x,y,1-1,300"})}},
     {leftOut("POINTS.123 line 6", "0/0", 1, noPhone("49-9")),
      "tarnvek: warning: pointlist NONE2 not found: no NONE2.001 to .366 in "
      "C:\\NODELIST",
      kLeftAsItWas,
      "tarnvek: POINTS.123: 2 bosses, 3 points; MORE.123: 1 bosses, 0 "
      "points; 1 bosses corrected, 1 left out; FDPOINT.PVT left as it was"},
     1,
     kOldOutput,
     true},
    {"SummaryOfAReplace",
     "/ZYX /I=POINTS",
     {{"Z_PNT_B.100", dosLines({"Boss,2:240/1", ",1,A,A,S,P,,"})},
      {"POINTS.123",
       dosLines({"Host,1,240/5,x,y,1-1,300", ",1,N,A,S,P,300,"})}},
     {"tarnvek: POINTS.123: 1 bosses, 1 points; 0 bosses corrected, 0 left "
      "out; FDPOINT.PVT replaced (8 lines)"},
     0,
     headerLines() + dosLines({"Boss,2:240/1", ",1,A,A,S,P,,", "Boss, 2:240/5",
                               ",1,A,A,S,P,300,"}),
     true},
    // Cut by a failure: what the list gave up to it.
    {"SummaryOfAFailedList",
     "/I=POINTS",
     {{"POINTS.123",
       dosLines({"Host,1,240/5,x,y,1-1,300", ",1,N,A,S,P,300,", ",2,N"})}},
     {"tarnvek: failure 5 (Illegal function call): the point line lacks its "
      "location (no comma after its system name): \",2,N\"; in POINTS.123, "
      "line 3",
      kLeftAsItWas,
      "tarnvek: POINTS.123: 1 bosses, 1 points; 0 bosses corrected, 0 left "
      "out; FDPOINT.PVT left as it was"},
     1,
     kOldOutput,
     true},
    // The error end sums up too, before any list.
    {"SummaryOfTheErrorEnd",
     "/C /I=POINTS",
     {},
     {"tarnvek: failure 52 (Bad file name or number): opening for reading a "
      "file with no name; FrontDoor's setup file: /C without a task number "
      "names none",
      "tarnvek: 0 bosses corrected, 0 left out; FDPOINT.PVT left as it was"},
     1,
     kOldOutput,
     true},
    // The stop ends at once, without one.
    {"NoSummaryAtTheStop",
     "/I=POINTS /L=C:\\LOGS\\NOT.LOG",
     {},
     {"tarnvek: failure 76 (Path not found): opening for appending "
      "C:\\LOGS\\NOT.LOG: directory C:\\LOGS not found",
      "tarnvek: failure 52 (Bad file name or number): writing to the run log "
      "C:\\LOGS\\NOT.LOG, which could not be opened"},
     255,
     kOldOutput,
     true},
};

class ToldTest : public testing::TestWithParam<ToldCase> {};

TEST_P(ToldTest, GivesExactlyItsLines) {
  const ToldCase& example = GetParam();
  Installation fd;
  fd.addNodelistFile("FDPOINT.PVT", kOldOutput);
  for (const ListFile& file : example.files) {
    fd.addNodelistFile(file.name, file.content);
  }
  fd.platform.recorder.errorTerminal = example.errorTerminal;
  EXPECT_EQ(example.exitStatus, fd.run(example.commandLine));
  EXPECT_THAT(fd.platform.recorder.failureLines,
              ElementsAreArray(example.lines));
  EXPECT_EQ(example.output, fd.output());
  // The lines are standard error's alone.
  for (const char* part :
       {"left out with", "UTF-8", "archive", "gave no", "bosses corrected"}) {
    EXPECT_THAT(fd.log(), testing::Not(testing::HasSubstr(part)));
  }
}

INSTANTIATE_TEST_SUITE_P(Told, ToldTest, testing::ValuesIn(kToldCases),
                         [](const testing::TestParamInfo<ToldCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(SummaryTest, NotAtASignalsEndNorAtTheHelp) {
  struct Case {
    const char* name;
    std::string commandLine;
    int stopSignal;  // 0: none
    int exitStatus;
  };
  const Case cases[] = {
      {"Signal", "/I=POINTS", 15, 128 + 15},
      {"HelpAskedFor", "/H", 0, 0},
      {"NothingToConvert", "/UP", 0, 1},
  };
  for (const Case& c : cases) {
    Installation fd;
    fd.addNodelistFile("POINTS.123", kPointlist);
    fd.platform.recorder.errorTerminal = true;
    if (c.stopSignal != 0) {
      fd.platform.stopSignalNumber = c.stopSignal;
      fd.platform.stopAfterAsks = 3;
    }
    EXPECT_EQ(c.exitStatus, fd.run(c.commandLine)) << c.name;
    for (const std::string& line : fd.platform.recorder.failureLines) {
      EXPECT_THAT(line, testing::Not(testing::HasSubstr("bosses corrected")))
          << c.name;
    }
  }
}

// A list found but held by another program is not converted: the summary
// names only the lists read.
TEST(SummaryTest, LeavesOutAListThatCouldNotBeOpened) {
  Installation fd;
  fd.addNodelistFile("POINTS.123", kPointlist);
  fd.addNodelistFile("MORE.123", dosLines({"Host,1,240/6,x,y,1-1,300"}));
  fd.platform.host.failNextOpen("/c/NODELIST/MORE.123",
                                failures::kPermissionDenied);
  fd.platform.recorder.errorTerminal = true;
  // The first list's open is refused under the output failure, which
  // goes on; reading it then ends the run.
  EXPECT_EQ(1, fd.run("/I=MORE /I=POINTS"));
  ASSERT_THAT(fd.platform.recorder.failureLines,
              testing::Not(testing::IsEmpty()));
  EXPECT_EQ(
      "tarnvek: 0 bosses corrected, 0 left out; FDPOINT.PVT left as it was",
      fd.platform.recorder.failureLines.back());
}

}  // namespace
}  // namespace tarnvek
