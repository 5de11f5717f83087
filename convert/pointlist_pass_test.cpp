// convert/pointlist_pass_test.cpp: the pointlist pass, on its own and in
// whole runs: slots, zone prefixes, line classes, opens, log and screen, and
// failures.
#include "convert/pointlist_pass.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "run/failure.h"
#include "tests/conversion_fixture.h"
#include "tests/test_random.h"

namespace tarnvek {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::EndsWith;
using testing::Property;
using testing::StartsWith;
using testing::Throws;
using namespace std::string_literals;

const char kReady[] = "Ready, have fun!";

std::string convertingEntry(const std::string& fileName) {
  return "+ 12:34:56  converting " + fileName + "\r\n";
}

// The screen a list failure leaves: cleared, the number twice on row 1,
// then the normal end.
void expectListFailureScreen(const Installation& fd, int number) {
  std::string twice =
      " " + std::to_string(number) + "  " + std::to_string(number);
  EXPECT_EQ(twice, fd.row(1));
  EXPECT_EQ(rowWith(30, kReady), fd.row(10));
  for (int row : {2, 9, 14, 16, 23, 24}) {
    EXPECT_EQ("", fd.row(row)) << "row " << row;
  }
}

TEST(PointlistPass, ConvertsFakeNetListOfSeveralZones) {
  Installation fd;
  // FTS-5002 "fake net" lines: Host,<fake net>,<boss>,...; the zone line
  // comes only after the first bosses.
  fd.addNodelistFile(
      "POINTS.123",
      dosLines({
          ";A Sample pointlist for Friday, May 3, 1996 -- Day number 123",
          "Host,32061,2446/301,Uedem,Lothar_Behet,49-2824-922240,9600,CM",
          ",1,2446/301.1,Emmerich,John_Doe,49-2824-922240,9600,",
          ",2,2446/301.2,Goch,Jim_Doe,-Unpublished-,9600,XA,V34",
          "Host,10005,240/5496,Moisburg,Christian_Schmidt,49-4165-971143,9600",
          ",1,Chrissie.1,Moisburg,Christian_Schmidt,49-4165-971143,9600,",
          "Zone,1,North_America,Somewhere,ZC1,1-555-0100,9600,CM",
          "Host,20001,1:396/45,New_Orleans,Mark_Doe,1-504-555-0101,9600,CM",
          ",1,396/45.1,Metairie,Ann_Doe,-Unpublished-,300,",
          "Zone,16,ZyXELNET",
          "Host,30001,16:16:490/102,Hamburg,Quarnel,49-40-555,19200,CM,Pvt",
          ",3,490/102.3,Hamburg,Quarnel,49-40-555,19200,XA",
      }));
  EXPECT_EQ(0, fd.run("/I=POINTS"));

  EXPECT_EQ(dosLines({
                "Boss, 2:2446/301",
                ",1,Emmerich,Emmerich,John_Doe,49-2824-922240,9600,",
                ",2,Goch,Goch,Jim_Doe,-Unpublished-,9600,",
                "Boss, 2:240/5496",
                ",1,Moisburg,Moisburg,Christian_Schmidt,49-4165-971143,9600,",
                "Boss,1:396/45",
                ",1,Metairie,Metairie,Ann_Doe,-Unpublished-,300,",
                "Boss,_pvt16:490/102",
                ",3,Hamburg,Hamburg,Quarnel,49-40-555,19200,",
            }),
            fd.output());
  EXPECT_EQ(kRunHeader + convertingEntry("POINTS.123"), fd.log());
  // No old FDPOINT.PVT to check: the pass opens the list (others may read
  // it) and creates FDPOINT.$$$ (others may do nothing), which then
  // replaces FDPOINT.PVT.
  EXPECT_THAT(
      fd.nodelistDirectoryOpens(),
      ElementsAre("/c/NODELIST/POINTS.123 read deny-write",
                  "/c/NODELIST/FDPOINT.$$$ create-new deny-read-write"));
  EXPECT_EQ(boxRowWith(41, "adding converted POINTS.123 to FDPOINT.PVT"),
            fd.row(12));
  std::string entryRow = emptyBoxRow();
  entryRow.replace(9, 54,
                   "     using Zone:         Boss:                 Point: ");
  entryRow.replace(25, 3, "16:");
  entryRow.replace(41, 7, "490/102");
  entryRow.replace(63, 1, "3");
  EXPECT_EQ(entryRow, fd.row(14));
  EXPECT_EQ(emptyBoxRow(), fd.row(16));
  EXPECT_EQ(kReady, fd.row(10).substr(29, 16));
}

// The pass on its own.
struct PassRun : StepRun {
  /// Converts the lists `names`, one slot each; what FDPOINT.PVT then holds.
  std::string convert(const std::vector<std::string>& names) {
    for (std::size_t slot = 0; slot < names.size(); ++slot) {
      run.settings.pointlistNames[slot] = names[slot];
    }
    // The slots as the run sequence walks them.
    for (int slot = 1; slot <= kListSlots; ++slot) {
      SlotList list = openSlotList(stretch, slot);
      if (list == SlotList::kEmpty) {
        break;
      }
      if (list == SlotList::kOpened) {
        convertOpenList(run);
      }
    }
    return output();
  }
};

TEST(PointlistPass, ZonePrefixStartsAgainForEveryList) {
  PassRun pass;
  pass.addNodelistFile("FIRST.100",
                       dosLines({"Zone,16,ZyXELNET", "Host,1,490/102,x,y,z,300",
                                 ",1,N,Ort,Sys,-Unpublished-,300,"}));
  pass.addNodelistFile("SECOND.100", dosLines({"Host,1,240/5,x,y,z,300",
                                               ",1,N,Ort,Sys,1-2-3,300,"}));
  EXPECT_EQ(dosLines({"Boss,16:490/102", ",1,Ort,Ort,Sys,-Unpublished-,300,",
                      "Boss, 2:240/5", ",1,Ort,Ort,Sys,1-2-3,300,"}),
            pass.convert({"FIRST", "SECOND"}));
  EXPECT_EQ(convertingEntry("FIRST.100") + convertingEntry("SECOND.100"),
            pass.log());
}

TEST(PointlistPass, BossAddressWithItsOwnZoneKeepsItInTheRecordOnly) {
  PassRun pass;
  pass.addNodelistFile("NODELIST.100",
                       dosLines({"Host,2401,Net,Place,Nc,49-9,300",
                                 ",5,Node,Place,Sysop,49-1,300"}));
  pass.addNodelistFile("POINTS.100", dosLines({
                                         "Host,1,16:4900/5,x,y,49-5,300",
                                         ",1,N,A,S,P,300,",
                                         // corrected from the nodelist
                                         "Host,1,16:0/0,x,y,49-1,300",
                                         ",2,N,B,S,P,300,",
                                         "Host,1,240/7,x,y,49-7,300",
                                     }));
  EXPECT_EQ(dosLines({"Boss,16:4900/5", ",1,A,A,S,P,300,", "Boss, 2:2401/5",
                      ",2,ERROR_in_Pointlist,ERROR_in_Pointlist,S,P,300,",
                      "Boss, 2:240/7"}),
            pass.convert({"POINTS"}));
  // The entry row shows the list's zone, as it always did.
  EXPECT_EQ(" 2:", pass.row(14).substr(25, 3));
  EXPECT_EQ("0/0", pass.row(14).substr(41, 3));
}

TEST(PointlistPass, CommentRegionAndZoneLinesDoNotEndABoss) {
  PassRun pass;
  pass.addNodelistFile(
      "POINTS.001",
      dosLines({"Host,1,240/5,x,y,z,300", ",1,N,A,S,P,300,", ";S a comment",
                ",2,N,B,S,P,300,", "Region,24,Germany", ",3,N,C,S,P,300,",
                "Zone,2,Europe", ",4,N,D,S,P,300,"}));
  EXPECT_EQ(dosLines({"Boss, 2:240/5", ",1,A,A,S,P,300,", ",2,B,B,S,P,300,",
                      ",3,C,C,S,P,300,", ",4,D,D,S,P,300,"}),
            pass.convert({"POINTS"}));
  // The old program writes the zone text over the entry row without
  // clearing it: "2:" over " 2:" leaves the old colon standing. So do we.
  EXPECT_EQ("2::", pass.row(14).substr(25, 3));
}

TEST(PointlistPass, EmptyLinesArePassedOverWhereverTheyStand) {
  PassRun pass;
  // Empty after the line end and the NULs are taken off: at the start,
  // among the points, between two bosses and at the end, as editors leave
  // them; the list after it is converted too.
  pass.addNodelistFile("FIRST.100",
                       "\r\n"
                       "Host,1,240/5,x,y,z,300\r\n"
                       "\r\n"
                       ",1,N,A,S,P,300,\r\n"
                       "\0\r\n"
                       "\n"
                       "Host,1,240/6,x,y,z,300\r\n"
                       ",2,N,B,S,P,300,\r\n"
                       "\r\n"s);
  pass.addNodelistFile("SECOND.100", dosLines({"Host,1,240/7,x,y,z,300", ""}));
  EXPECT_EQ(dosLines({"Boss, 2:240/5", ",1,A,A,S,P,300,", "Boss, 2:240/6",
                      ",2,B,B,S,P,300,", "Boss, 2:240/7"}),
            pass.convert({"FIRST", "SECOND"}));
  EXPECT_THAT(pass.platform.console_.failureLines, testing::IsEmpty());
}

TEST(PointlistPass, PointLinesBeforeFirstBossOfAListAreIgnored) {
  PassRun pass;
  pass.addNodelistFile(
      "FIRST.100", dosLines({",1,Early,Lost,Sys,P,300,", "Host,1,240/5,x,y,z",
                             ",2,N,Kept,Sys,P,300,"}));
  // These must not join the last boss of the list before.
  pass.addNodelistFile(
      "SECOND.100", dosLines({",3,Early,Lost,Sys,P,300,", "",
                              "Host,1,240/6,x,y,z", ",4,N,Kept,Sys,P,300,"}));
  EXPECT_EQ(dosLines({"Boss, 2:240/5", ",2,Kept,Kept,Sys,P,300,",
                      "Boss, 2:240/6", ",4,Kept,Kept,Sys,P,300,"}),
            pass.convert({"FIRST", "SECOND"}));
}

TEST(PointlistPass, PointsOfCanceledBossAreDroppedUpToNextBoss) {
  PassRun pass;
  pass.run.settings.noLookup = true;
  pass.addNodelistFile(
      "POINTS.200",
      dosLines({"Host,1,240/5,Down,y,z,300", ",1,N,A,S,P,300,",
                "Host,1,0/0,Name,Place,49-1,300", ",2,N,B,S,P,300,",
                "",  // no fields, but no boss to convert it for
                ",3,N,C,S,P,300,", "Host,1,240/7,x,y,z", ",4,N,D,S,P,300,"}));
  EXPECT_EQ(dosLines({"Boss,_down 2:240/5", ",1,A,A,S,P,300,", "Boss, 2:240/7",
                      ",4,D,D,S,P,300,"}),
            pass.convert({"POINTS"}));
  EXPECT_EQ(convertingEntry("POINTS.200") +
                "? 12:34:56  Error at 0/0 , canceled !\r\n",
            pass.log());
  EXPECT_EQ(statusRow("Error at 0/0 , canceled !"), pass.row(16));
}

TEST(PointlistPass, BossWithMoreThan999PointsIsConvertedInFull) {
  std::string list = "Host,1,240/5,x,y,z\r\n";
  std::string expected = "Boss, 2:240/5\r\n";
  for (int point = 1; point <= 1500; ++point) {
    std::string number = std::to_string(point);
    list += "," + number + ",Name,Ort" + number + ",Sysop,1-2-3,9600,CM\r\n";
    expected += "," + number + ",Ort" + number + ",Ort" + number +
                ",Sysop,1-2-3,9600,\r\n";
  }
  PassRun pass;
  pass.addNodelistFile("POINTS.123", list);
  EXPECT_EQ(expected, pass.convert({"POINTS"}));
  EXPECT_EQ("1500 ", pass.row(14).substr(63, 5));
}

TEST(PointlistPass, UnpublishedSwitchMarksEveryPhone) {
  Installation fd;
  fd.addNodelistFile("POINTS.001", dosLines({"Host,1,240/5,x,y,49-1,300",
                                             ",1,N,A,S,49-40-1,300,",
                                             ",2,N,B,S,-Unpublished-,300,"}));
  EXPECT_EQ(0, fd.run("/UP /I=POINTS"));
  EXPECT_EQ(dosLines({"Boss, 2:240/5", ",1,A,A,S,-unpublished,300,",
                      ",2,B,B,S,-unpublished,300,"}),
            fd.output());
}

TEST(PointlistPass, LineWithoutItsFieldsEndsTheRunKeepingEarlierRecords) {
  const char* const badLines[] = {
      "Point,2,Name,Place",         // a point line short of fields
      ",2,Name,Place,Sysop,1-2-3",  // no comma after the phone
      " ",                          // a line of blanks is not empty
      "Host,1,240/6",               // a boss without its third comma
      "Zone,12345,Big",             // a zone number of five digits
      "Zone",
  };
  for (const char* bad : badLines) {
    Installation fd;
    fd.addNodelistFile(
        "FIRST.100", dosLines({"Host,1,240/5,x,y,z,300", ",1,N,A,S,P,300,", bad,
                               ",3,N,C,S,P,300,"}));
    fd.addNodelistFile("SECOND.100", dosLines({"Host,1,240/9,x,y,z,300"}));
    EXPECT_EQ(1, fd.run("/I=FIRST /I=SECOND")) << "line: " << bad;
    EXPECT_EQ(dosLines({"Boss, 2:240/5", ",1,A,A,S,P,300,"}), fd.discarded())
        << "line: " << bad;
    EXPECT_FALSE(fd.hasOutput()) << "line: " << bad;
    EXPECT_EQ(kRunHeader + convertingEntry("FIRST.100"), fd.log())
        << "line: " << bad;
    expectListFailureScreen(fd, 5);
  }
}

TEST(PointlistPass, MissingListIsReportedAndTheNextConverted) {
  Installation fd;
  fd.addNodelistFile("ALPHA.100", dosLines({"Host,1,240/1,x,y,z"}));
  fd.addNodelistFile("GAMMA.200", dosLines({"Host,1,240/3,x,y,z"}));
  fd.addNodelistFile("BETA.TXT", dosLines({"Host,1,240/2,x,y,z"}));
  // The run did less than it was asked to: exit status 1, and a warning.
  EXPECT_EQ(1, fd.run("/I=ALPHA /I=BETA /I=GAMMA"));
  EXPECT_THAT(fd.platform.recorder.failureLines,
              ElementsAre("tarnvek: warning: pointlist BETA not found: no "
                          "BETA.001 to .366 in C:\\NODELIST",
                          kLeftAsItWas));
  EXPECT_EQ(dosLines({"Boss, 2:240/1", "Boss, 2:240/3"}), fd.discarded());
  EXPECT_FALSE(fd.hasOutput());
  EXPECT_EQ(kRunHeader + convertingEntry("ALPHA.100") +
                "?           Error: BETA not available !\r\n" +
                convertingEntry("GAMMA.200"),
            fd.log());
  // The notice of the missing list stays while the lists after it run.
  EXPECT_EQ(statusRow("  BETA.??? not available !"), fd.row(16));
  EXPECT_EQ(boxRowWith(41, "adding converted GAMMA.200 to FDPOINT.PVT"),
            fd.row(12));
}

TEST(PointlistPass, FiveListsAreConvertedInSlotOrder) {
  Installation fd;
  fd.addNodelistFile("NET1.001", dosLines({"Host,1,1/1,x,y,z"}));
  fd.addNodelistFile("NET1.366", dosLines({"Host,1,1/366,x,y,z"}));
  fd.addNodelistFile("NET2.050", dosLines({"Host,1,2/1,x,y,z"}));
  fd.addNodelistFile("NET3.050", dosLines({"Host,1,3/1,x,y,z"}));
  fd.addNodelistFile("NET4.050", dosLines({"Host,1,4/1,x,y,z"}));
  fd.addNodelistFile("NET5.050", dosLines({"Host,1,5/1,x,y,z"}));
  fd.addNodelistFile("NET6.050", dosLines({"Host,1,6/1,x,y,z"}));
  EXPECT_EQ(0, fd.run("/I=NET3 /I=NET1 /I=NET5 /I=NET2 /I=NET4 /I=NET6"));
  // Only five slots: the sixth name is never looked at.
  EXPECT_EQ(dosLines({"Boss, 2:3/1", "Boss, 2:1/366", "Boss, 2:5/1",
                      "Boss, 2:2/1", "Boss, 2:4/1"}),
            fd.output());
  EXPECT_EQ(kRunHeader + convertingEntry("NET3.050") +
                convertingEntry("NET1.366") + convertingEntry("NET5.050") +
                convertingEntry("NET2.050") + convertingEntry("NET4.050"),
            fd.log());
}

TEST(PointlistPass, ListWithDirectoryPartIsReadWhereItWasFound) {
  Installation fd;
  fd.platform.addFile("C:\\LISTS\\NET.100",
                      dosLines({"Host,1,240/5,x,y,z", ",1,N,A,S,P,300,"}));
  EXPECT_EQ(0, fd.run("/I=C:\\LISTS\\NET"));
  EXPECT_EQ(dosLines({"Boss, 2:240/5", ",1,A,A,S,P,300,"}), fd.output());
  EXPECT_EQ(kRunHeader + convertingEntry("NET.100"), fd.log());
  EXPECT_THAT(fd.platform.host.opens(),
              Contains("/c/LISTS/NET.100 read deny-write"));
}

// A list in a directory that is not there is not available; on a drive
// that does not exist the search fails with 68, which the output failure
// shows on row 24 before the list is not available all the same. D:'s
// current directory is D:\FD, E: names no directory.
TEST(PointlistPass, ListInMissingDirectoryOrOnMissingDriveIsNotAvailable) {
  struct Case {
    const char* name;
    const char* line;  // the line on standard error before kLeftAsItWas
    bool shown;        // 68 on row 24
  };
  const Case cases[] = {
      {"C:\\NOPE\\NET",
       "tarnvek: warning: pointlist C:\\NOPE\\NET not found: no "
       "C:\\NOPE\\NET.001 to .366 in C:\\NOPE",
       false},
      {"D:NET",
       "tarnvek: warning: pointlist D:NET not found: no D:NET.001 to .366 in "
       "D:\\FD",
       false},
      {"Q:\\LISTS\\NET",
       "tarnvek: failure 68 (Device unavailable): drive Q: is not mapped: set "
       "TARNVEK_DRIVE_Q to its host directory; the pointlist, from "
       "/I=Q:\\LISTS\\NET",
       true},
      {"Q:NET",
       "tarnvek: failure 68 (Device unavailable): drive Q: is not mapped: set "
       "TARNVEK_DRIVE_Q to its host directory; the pointlist, from /I=Q:NET",
       true},
      {"E:NET",
       "tarnvek: failure 68 (Device unavailable): drive E: names no "
       "directory: TARNVEK_DRIVE_E=/e does not exist; the pointlist, from "
       "/I=E:NET",
       true},
  };
  for (const Case& c : cases) {
    const std::string name = c.name;
    Installation fd;
    fd.addNodelistFile("NET.100", dosLines({"Host,1,240/5,x,y,z"}));
    fd.platform.host.addDirectory("/d/FD");
    fd.platform.files().changeDirectory("D:\\FD");
    EXPECT_EQ(1, fd.run("/I=" + name)) << name;
    EXPECT_THAT(fd.platform.recorder.failureLines,
                ElementsAre(c.line, kLeftAsItWas))
        << name;
    EXPECT_FALSE(fd.hasOutput()) << name;
    EXPECT_EQ(
        kRunHeader + "?           Error: " + name + " not available !\r\n",
        fd.log());
    EXPECT_EQ(statusRow("  " + name + ".??? not available !"), fd.row(16));
    const std::vector<ScreenImage>& pictures = fd.platform.recorder.pictures;
    EXPECT_EQ(c.shown, std::any_of(pictures.begin(), pictures.end(),
                                   [](auto& image) {
                                     // Its line end scrolls it up a row.
                                     return rowOf(image, 23) == " 68  68" &&
                                            rowOf(image, 24).empty();
                                   }))
        << name;
  }
}

// Once the first list is open the list failure is in force: a later
// list's drive that does not exist ends the run there.
TEST(PointlistPass, LaterListOnADriveThatDoesNotExistEndsTheRun) {
  Installation fd;
  fd.addNodelistFile("NET.100", dosLines({"Host,1,240/5,x,y,z"}));
  fd.addNodelistFile("LAST.100", dosLines({"Host,1,240/6,x,y,z"}));
  EXPECT_EQ(1, fd.run("/I=NET /I=Q:NET /I=LAST"));
  EXPECT_THAT(fd.platform.recorder.failureLines,
              ElementsAre("tarnvek: failure 68 (Device unavailable): drive Q: "
                          "is not mapped: set TARNVEK_DRIVE_Q to its host "
                          "directory; the pointlist, from /I=Q:NET",
                          kLeftAsItWas));
  expectListFailureScreen(fd, 68);
  EXPECT_FALSE(fd.hasOutput());
  EXPECT_EQ(dosLines({"Boss, 2:240/5"}), fd.discarded());
  EXPECT_EQ(kRunHeader + convertingEntry("NET.100"), fd.log());
}

TEST(PointlistPass, EmptyListIsAnnouncedAndWritesNothing) {
  Installation fd;
  fd.addNodelistFile("POINTS.123", "");
  // A list that gives no boss line ends the run as one not found does, and
  // so leaves FDPOINT.PVT as it was.
  EXPECT_EQ(1, fd.run("/I=POINTS"));
  EXPECT_FALSE(fd.hasOutput());
  EXPECT_EQ("", fd.discarded());
  EXPECT_EQ(kRunHeader + convertingEntry("POINTS.123"), fd.log());
  EXPECT_EQ(boxRowWith(41, "adding converted POINTS.123 to FDPOINT.PVT"),
            fd.row(12));
}

TEST(PointlistPass, UnopenableFirstListIsShownThenEndsWith52) {
  Installation fd;
  fd.addNodelistFile("POINTS.123", dosLines({"Host,1,240/5,x,y,z"}));
  fd.platform.host.failNextOpen("/c/NODELIST/POINTS.123",
                                failures::kPermissionDenied);
  EXPECT_EQ(1, fd.run("/I=POINTS"));
  // The output failure shows 70 on row 24 and its line end scrolls the
  // window up a row; FDPOINT.$$$ is still created, and the first end test
  // of the unopened list is failure 52 under the list failure.
  const std::vector<ScreenImage>& pictures = fd.platform.recorder.pictures;
  EXPECT_TRUE(std::any_of(pictures.begin(), pictures.end(), [](auto& image) {
    return rowOf(image, 23) == " 70  70" && rowOf(image, 24).empty() &&
           rowOf(image, 18) == std::string(78, kFrameCharacter);
  }));
  EXPECT_THAT(
      fd.nodelistDirectoryOpens(),
      ElementsAre("/c/NODELIST/POINTS.123 read deny-write",
                  "/c/NODELIST/FDPOINT.$$$ create-new deny-read-write"));
  expectListFailureScreen(fd, 52);
  EXPECT_FALSE(fd.hasOutput());
  EXPECT_FALSE(fd.platform.hasFile("C:\\NODELIST\\FDPOINT.$$$"));
  EXPECT_EQ(kRunHeader + convertingEntry("POINTS.123"), fd.log());
}

TEST(PointlistPass, FullDiskKeepsOnlyWholeRecords) {
  const std::string records[] = {"Boss, 2:240/5", ",1,A,A,S,P,300,",
                                 ",2,B,B,S,P,300,", ",3,C,C,S,P,300,"};
  Installation fd;
  fd.addNodelistFile("POINTS.123",
                     dosLines({"Host,1,240/5,x,y,z", ",1,N,A,S,P,300,",
                               ",2,N,B,S,P,300,", ",3,N,C,S,P,300,"}));
  // Room for the log, two records and all but one byte of the third.
  std::string logged = kRunHeader + convertingEntry("POINTS.123");
  fd.platform.host.setSpaceLeft(logged.size() + records[0].size() + 2 +
                                records[1].size() + 2 + records[2].size() + 1);
  EXPECT_EQ(1, fd.run("/I=POINTS"));
  EXPECT_EQ(dosLines({records[0], records[1]}), fd.discarded());
  EXPECT_FALSE(fd.hasOutput());
  EXPECT_EQ(logged, fd.log());
  expectListFailureScreen(fd, 61);
}

// The record of a point line as the cuts describe it, one at a time; empty
// when a cut lacks its comma.
std::string plainPointRecord(std::string_view line) {
  std::string_view cut = line;
  std::string_view fields[6];
  for (int field = 0; field < 6; ++field) {
    std::size_t comma = cut.find(',');
    cut = comma == std::string_view::npos ? cut.substr(0, 200)
                                          : cut.substr(comma + 1, 200);
    comma = cut.find(',');
    if (comma == std::string_view::npos && field < 5) {
      return "";
    }
    fields[field] = cut.substr(0, comma);
  }
  return "," + std::string(fields[0]) + "," + std::string(fields[2]) + "," +
         std::string(fields[2]) + "," + std::string(fields[3]) + "," +
         std::string(fields[4]) + "," + std::string(fields[5]) + ",";
}

TEST(PointlistPass, AgreesWithAPlainConversionOnGeneratedLists) {
  // Lists of some 1.5 MB, so that lines meet the reader's buffer end, with
  // every line end, fields of every length around the 200-character cuts
  // and lines without flags; the records are worked out field by field.
  TestRandom random(2024);
  const char* const lineEnds[] = {"\r\n", "\n", "\r", "\r\0\n"};
  for (int round = 0; round < 2; ++round) {
    std::string list;
    std::string expected;
    int boss = 0;
    while (list.size() < 1500000) {
      std::string line;
      std::string record;
      std::uint32_t kind = random.below(40);
      if (kind == 0) {
        line = ";" + random.letters(random.below(60));
      } else if (kind < 3) {
        ++boss;
        line = "Host,1,240/" + std::to_string(boss) + ",x,y,z";
        record = "Boss, 2:240/" + std::to_string(boss);
      } else if (boss > 0) {
        std::string fields[7];
        for (std::string& field : fields) {
          field = random.letters(random.below(12) == 0 ? 150 + random.below(60)
                                                       : random.below(12));
        }
        bool flags = random.below(3) != 0;
        line = "," + fields[0];
        for (int f = 1; f < 6; ++f) {
          line += "," + fields[f];
        }
        if (flags) {
          line += "," + fields[6];
        }
        std::string plain = plainPointRecord(line);
        if (plain.empty()) {
          continue;  // a cut lacks its comma: that ends a run, not wanted here
        }
        record = plain;
      } else {
        continue;
      }
      list += line + lineEnds[random.below(4)];
      if (!record.empty()) {
        expected += record + "\r\n";
      }
    }
    Installation fd;
    fd.addNodelistFile("POINTS.123", list);
    EXPECT_EQ(0, fd.run("/I=POINTS")) << "round " << round;
    EXPECT_TRUE(fd.output() == expected) << "round " << round;
  }
}

TEST(PointlistPass, LogNeverTellsOfRecordsTheFileLacks) {
  // Usable bosses with points, every third boss unusable (a log entry);
  // the disk fills at every few bytes along the run.
  std::vector<std::string> lines;
  std::vector<std::size_t> recordBytesBefore;  // of each log entry
  std::size_t recordBytes = 0;
  for (int boss = 1; boss <= 30; ++boss) {
    if (boss % 3 == 0) {
      lines.push_back("Host,1,0/" + std::to_string(boss) + ",x,y,z");
      recordBytesBefore.push_back(recordBytes);
      continue;
    }
    std::string address = "240/" + std::to_string(boss);
    lines.push_back("Host,1," + address + ",x,y,z");
    recordBytes += std::string("Boss, 2:" + address).size() + 2;
    for (int point = 1; point <= 3; ++point) {
      lines.push_back("," + std::to_string(point) + ",N,A,S,P,300,");
      recordBytes += std::string(",1,A,A,S,P,300,").size() + 2;
    }
  }
  std::string list;
  for (const std::string& line : lines) {
    list += line + "\r\n";
  }
  auto entry = [](std::size_t index) {
    return "? 12:34:56  Error at 0/" + std::to_string(3 * (index + 1)) +
           " , canceled !\r\n";
  };
  Installation whole;
  whole.addNodelistFile("POINTS.123", list);
  EXPECT_EQ(0, whole.run("/NOLOOK /I=POINTS"));
  std::string allEntries;
  for (std::size_t i = 0; i < recordBytesBefore.size(); ++i) {
    allEntries += entry(i);
  }
  const std::string start = kRunHeader + convertingEntry("POINTS.123");
  EXPECT_EQ(start + allEntries, whole.log());
  EXPECT_EQ(recordBytes, whole.output().size());

  for (std::size_t space = 0; space < recordBytes; space += 5) {
    Installation fd;
    fd.addNodelistFile("POINTS.123", list);
    fd.platform.host.setSpaceLeft(space, "/c/NODELIST/FDPOINT.$$$");
    fd.run("/NOLOOK /I=POINTS");
    std::string output = fd.discarded();
    // Whole records of the full run, and log entries in order, each of
    // them after records the file holds.
    ASSERT_EQ(whole.output().substr(0, output.size()), output) << space;
    ASSERT_TRUE(output.empty() || output.ends_with("\r\n")) << space;
    std::string log = fd.log();
    ASSERT_TRUE(log.starts_with(start)) << space;
    std::string entries = log.substr(start.size());
    ASSERT_EQ(allEntries.substr(0, entries.size()), entries) << space;
    for (std::size_t i = 0; i < recordBytesBefore.size(); ++i) {
      if (entries.find(entry(i)) != std::string::npos) {
        EXPECT_LE(recordBytesBefore[i], output.size()) << space;
      }
    }
  }
}

TEST(PointlistPass, FailureNamesTheLineWhoseRecordOrReadFailed) {
  // A boss, 40 points and a comment: FDPOINT.PVT is written only when the
  // list is closed, long after the line of the record that did not fit.
  std::string list = "Host,1,240/5,x,y,z,300\r\n";
  for (int point = 1; point <= 40; ++point) {
    list += "," + std::to_string(point) + ",N,Place,Sysop,1-2,300,\r\n";
  }
  list += ";the end\r\n";
  const std::string record = ",1,Place,Place,Sysop,1-2,300,\r\n";  // 31
  Installation full;
  full.addNodelistFile("POINTS.123", list);
  // The boss record (15 bytes) and three points fit; the fourth does not.
  full.platform.host.setSpaceLeft(15 + 3 * record.size() + 10,
                                  "/c/NODELIST/FDPOINT.$$$");
  EXPECT_EQ(1, full.run("/I=POINTS"));
  EXPECT_THAT(full.platform.recorder.failureLines,
              ElementsAre("tarnvek: failure 61 (Disk full): writing to "
                          "C:\\NODELIST\\FDPOINT.$$$; in POINTS.123, line 5",
                          kLeftAsItWas));

  // The read of a line longer than the reader's buffer runs out of memory
  // in the middle of line 3.
  Installation memory;
  memory.addNodelistFile("POINTS.123",
                         "Host,1,240/5,x,y,z,300\r\n"
                         ",1,N,A,S,P,300,\r\n," +
                             std::string(3 << 20, 'x') + "\r\n");
  memory.platform.host.exhaustMemoryOnRead("/c/NODELIST/POINTS.123", 1 << 20);
  EXPECT_EQ(1, memory.run("/I=POINTS"));
  EXPECT_THAT(memory.platform.recorder.failureLines,
              ElementsAre(StartsWith("tarnvek: failure 7 (Out of memory): "),
                          kLeftAsItWas));
  EXPECT_THAT(memory.platform.recorder.failureLines.front(),
              EndsWith("; in POINTS.123, line 3"));
}

TEST(PointlistPass, DosAndUnixLineEndsMixInOneList) {
  Installation fd;
  fd.addNodelistFile(
      "POINTS.123",
      "Host,1,240/5,x,y,z\r\n"
      ",1,Name,Pla,Sysop,1-2,300\n"        // a lone LF ends a line
      ",2,Name,Or\0te,Sysop,1-2,300,\r\n"  // a NUL is dropped
      ",3,Name,X,Sysop,1-2,300,\r"         // a CR alone ends a line
      ",4,Name,A,Sysop,1-2,300,\r\0\n"     // CR NUL LF: one line end
      "Host,1,240/6,x,y,z\n\r"             // LF CR: two, an empty line
      ";\r\n"
      ",6,Name,C,Sysop,1-2,300,\x1a"  // ^Z ends the file
      ",7,Name,D,Sysop,1-2,300,\r\n"
      "Host,1,240/7,x,y,z\r\n"s);
  EXPECT_EQ(0, fd.run("/I=POINTS"));  // the empty line is passed over
  EXPECT_EQ(std::string("Boss, 2:240/5\r\n") +
                ",1,Pla,Pla,Sysop,1-2,300,\r\n"
                ",2,Orte,Orte,Sysop,1-2,300,\r\n"
                ",3,X,X,Sysop,1-2,300,\r\n"
                ",4,A,A,Sysop,1-2,300,\r\n"
                "Boss, 2:240/6\r\n"
                ",6,C,C,Sysop,1-2,300,\r\n",
            fd.output());
  Installation plain;
  plain.addNodelistFile("POINTS.123",
                        "Host,1,240/6,x,y,z\r\n"
                        ",6,Name,C,Sysop,1-2,300,\x1a"
                        ",7,Name,D,Sysop,1-2,300,\r\n"s);
  EXPECT_EQ(0, plain.run("/I=POINTS"));
  EXPECT_EQ("Boss, 2:240/6\r\n,6,C,C,Sysop,1-2,300,\r\n", plain.output());
}

TEST(ClassifyLine, GoesByTheLineStartCaseSensitive) {
  struct Case {
    const char* line;
    LineClass lineClass;
  };
  const Case cases[] = {
      {";A comment", LineClass::kComment},
      {";", LineClass::kComment},
      {"Zone,2,Europe", LineClass::kZone},
      {"Zone", LineClass::kZone},
      {"Zonex,2", LineClass::kZone},  // the first four characters decide
      {"Region,24,Germany", LineClass::kRegion},
      {"Host,1,240/5", LineClass::kBoss},
      {"Host", LineClass::kBoss},
      {"Hostname,1,240/5", LineClass::kBoss},
      {"Zon", LineClass::kPoint},  // shorter than the keyword
      {"Regio", LineClass::kPoint},
      {"HOST,1,240/5", LineClass::kPoint},
      {"zone,2", LineClass::kPoint},
      {"Boss,2:240/5", LineClass::kPoint},
      {"Hub,100,x", LineClass::kPoint},
      {" Host,1,240/5", LineClass::kPoint},
      {",1,Name", LineClass::kPoint},
      {"", LineClass::kComment},  // an empty line is passed over
      {" ", LineClass::kPoint},   // a line of blanks is not empty
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.lineClass, classifyLine(c.line)) << "line: " << c.line;
  }
}

TEST(ZonePrefixOf, TakesZoneFromFourCharactersAfterFirstComma) {
  struct Case {
    const char* line;
    const char* prefix;
  };
  const Case cases[] = {
      {"Zone,2,Europe", "2:"},
      {"Zone,16,ZyXELNET", "16:"},
      {"Zone,123,x", "123:"},
      {"Zone,,x", ":"},
      {"Zone, 2,x", " 2:"},
      {"Zone,eu,x", "EU:"},  // letters go to upper case
      {"Zonex,3,y", "3:"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.prefix, zonePrefixOf(c.line)) << "line: " << c.line;
  }
}

TEST(ZonePrefixOf, NoCommaInTheFourCharactersRaisesFailure5) {
  for (const char* line : {"Zone,1234,x", "Zone,2", "Zone", "Zone,1234"}) {
    EXPECT_THAT([line] { zonePrefixOf(line); },
                Throws<Failure>(Property(&Failure::number, 5)))
        << "line: " << line;
  }
}

}  // namespace
}  // namespace tarnvek
