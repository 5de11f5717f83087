// nodelist/lookup_boss_test.cpp: correcting an unusable boss from the
// nodelist: which line is the hit, the record, log and screen, the index.
#include "nodelist/lookup_boss.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "nodelist/locate_nodelist.h"
#include "nodelist/nodelist_index.h"
#include "run/failure.h"
#include "run/output_writer.h"
#include "run/run.h"
#include "tests/conversion_fixture.h"
#include "tests/test_data.h"

namespace tarnvek {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;
using testing::Property;
using testing::Throws;

// A small nodelist with the traps of a real one: comments, a longer number
// holding a shorter one, a shared number, a Hub, a node named "..._Host",
// -Unpublished- in two spellings, and a number listed before any Zone,
// Region or Host line.
const std::string kNodelist = dosLines({
    ";A Test nodelist for Friday, March 5, 1993 -- Day number 064",
    ";S 49-40-123456 is listed below",
    ",1,Early_Node,Nowhere,Sysop,49-30-000,9600,CM",
    "Zone,2,Europe,Brussels,ZC2,32-3-111,9600,CM",
    "Region,24,Germany,Berlin,RC24,49-30-222,9600,CM",
    "Host,240,Hamburg_Net,Hamburg,NC240,49-40-999,9600,CM",
    ",7,Longer_Number,Hamburg,Sysop,49-40-1234567,9600,CM",
    ",5,Node_5,Hamburg,Sysop,49-40-123456,9600,CM",
    ",6,Same_Phone,Hamburg,Sysop,49-40-123456,9600,CM",
    "Hub,100,Hub_100,Hamburg,Hubsysop,49-40-777,9600,CM",
    ",8,Unlisted,Hamburg,Sysop,-Unpublished-,300,CM",
    ",16,Shouting,Hamburg,Sysop,-UNPUBLISHED-,300,CM",
    ",9,Big_Host,Hamburg,Sysop,49-40-888,9600,CM",
    ",10,Node_10,Hamburg,Sysop,49-40-555,9600,CM",
    "Down,15,Gone,Hamburg,Sysop,49-40-666,9600,CM",
    ",11,Last_Field,Hamburg,Sysop,49-40-444",
    ",12,Short,49-40-333",
    "Host,241,Kiel_Net,Kiel,NC241,49-431-999,9600,CM",
    ",3,Node_3,Kiel,Sysop,49-431-333,9600,CM",
    ",4,Late,Kiel,Sysop,49-30-000,9600,CM",
    ";,13,Old_Entry,Kiel,Sysop,49-431-555,9600,CM",
    ",14,New_Entry,Kiel,Sysop,49-431-555,9600,CM",
});

const char kCorrectedPoint[] =
    ",1,ERROR_in_Pointlist,ERROR_in_Pointlist,Sysop,-Unpublished-,9600,";

std::string bossWithPhone(const std::string& phone) {
  return "Host,1,0/0,Name,Place," + phone + ",9600,CM";
}

std::string correctedEntry(const std::string& address,
                           const std::string& record) {
  return "? 12:34:56  Error at " + address +
         " , compared to actual nodelist\r            changed to " + record +
         "\r\r\n";
}

std::string canceledEntry(const std::string& address) {
  return "? 12:34:56  Error at " + address + " , canceled\r\n";
}

const std::string kConverting = "+ 12:34:56  converting POINTS.123\r\n";

// lookupBoss on its own, with FDPOINT.$$$ open as a list pass has it, so
// that the nodelist can also change between two lookups.
struct LookupRun : StepRun {
  LookupRun() { openOutputInSlotOne(); }
  /// The record a lookup of `phone` writes, or "(no hit)".
  std::string lookUp(const std::string& phone) {
    run.state.bossRest = "0/0,Name,Place," + phone + ",9600,CM";
    run.state.bossAddress = "0/0";
    run.state.skipPoints = true;
    locateNodelist(run);
    lookupBoss(run);
    return run.state.skipPoints ? "(no hit)" : run.state.bossRecord;
  }
  void addNodelist(const std::string& name, const std::string& net,
                   const std::string& node) {
    addNodelistFile(name, dosLines({"Host," + net + ",Net,x,y,1-1,300",
                                    "," + node + ",Node,x,y,49-40-1,300"}));
  }
};

TEST(LookupBoss, HitIsFirstLineWhoseSixthFieldIsThePhone) {
  struct Case {
    const char* phone;
    const char* record;  // nullptr: no hit
    const char* zonePrefix = " 2:";
  };
  const Case cases[] = {
      // Not the comment, not the longer number, the first of two.
      {"49-40-123456", "Boss, 2:240/5"},
      {"49-40-999", "Boss, 2:240/0"},    // a Host line: its own net, node 0
      {"49-30-222", "Boss, 2:24/0"},     // a Region line
      {"32-3-111", "Boss, 2:2/0"},       // a Zone line
      {"49-40-777", "Boss, 2:240/100"},  // a Hub is a node of its net
      {"49-40-555", "Boss, 2:240/10"},   // "Big_Host," is no Host line
      {"49-40-666", "Boss, 2:240/15"},   // a Down node, too
      {"49-40-444", "Boss, 2:240/11"},   // the sixth field ends the line
      {"49-431-333", "Boss, 2:241/3"},   // the nearest Host above
      {"49-431-555", "Boss, 2:241/14"},  // a commented-out line is no hit
      // The zone is the pointlist's, not the nodelist's.
      {"49-40-123456", "Boss,16:240/5", "16:"},
      {"49-40-333", nullptr},    // that line has no sixth field
      {"49-40-12345", nullptr},  // only inside longer numbers
      {"99-99-999", nullptr},
      // Its first line has no Zone, Region or Host above: the search ends.
      {"49-30-000", nullptr},
      {"-Unpublished-", nullptr},
      {"-UNPUBLISHED-", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    LookupRun lookup;
    lookup.addNodelistFile("NODELIST.064", kNodelist);
    lookup.run.state.zonePrefix[0] = c.zonePrefix;
    if (c.record == nullptr) {
      EXPECT_EQ("(no hit)", lookup.lookUp(c.phone)) << "phone: " << c.phone;
      EXPECT_EQ("", lookup.output()) << "phone: " << c.phone;
      EXPECT_EQ(canceledEntry("0/0"), lookup.log()) << "phone: " << c.phone;
    } else {
      EXPECT_EQ(c.record, lookup.lookUp(c.phone)) << "phone: " << c.phone;
      EXPECT_EQ(dosLines({c.record}), lookup.output()) << "phone: " << c.phone;
      EXPECT_EQ(correctedEntry("0/0", c.record), lookup.log())
          << "phone: " << c.phone;
      EXPECT_EQ(statusRow(std::string("Hit !  Changed to ") + c.record),
                lookup.row(16))
          << "phone: " << c.phone;
    }
  }
}

// In a run: the wait is shown while the nodelist is searched, the points
// of a boss found follow it (a boss at 0/0 gives them no place), and those
// of a boss not found are dropped.
TEST(LookupBoss, UnusableBossesOfAListAreLookedUpInTheRun) {
  Installation fd;
  fd.addNodelistFile("NODELIST.064", kNodelist);
  fd.addNodelistFile(
      "POINTS.123",
      dosLines({bossWithPhone("49-40-123456"),
                ",1,Pt,Ort,Sysop,-Unpublished-,9600,",
                bossWithPhone("99-99-999"), ",1,Pt,Ort,Sysop,1-2-3,9600,"}));
  EXPECT_EQ(0, fd.run("/I=POINTS"));
  EXPECT_EQ(dosLines({"Boss, 2:240/5", kCorrectedPoint}), fd.output());
  EXPECT_EQ(kRunHeader + kConverting + correctedEntry("0/0", "Boss, 2:240/5") +
                canceledEntry("0/0"),
            fd.log());
  EXPECT_EQ(statusRow("Error at 0/0 , comparing to actual nodelist, "
                      "please wait !"),
            fd.row(16));
}

TEST(LookupBoss, CorrectedRecordHasNoMarkerAndItsPointsFollow) {
  Installation fd;
  fd.addNodelistFile("NODELIST.064", kNodelist);
  fd.addNodelistFile(
      "POINTS.123",
      dosLines({"Host,1,-240/5,Hold,Hamburg,49-40-123456,9600,CM",
                ",1,Pt,Ort,Sysop,-Unpublished-,9600,",
                ",2,Pt,Dorf,Sysop,-Unpublished-,9600,",
                "Host,1,240/6,x,y,z,300", ",3,Pt,Stadt,Sysop,1-2-3,9600,"}));
  EXPECT_EQ(0, fd.run("/I=POINTS"));
  EXPECT_EQ(dosLines({"Boss, 2:240/5", ",1,Ort,Ort,Sysop,-Unpublished-,9600,",
                      ",2,Dorf,Dorf,Sysop,-Unpublished-,9600,", "Boss, 2:240/6",
                      ",3,Stadt,Stadt,Sysop,1-2-3,9600,"}),
            fd.output());
  EXPECT_EQ(
      kRunHeader + kConverting + correctedEntry("-240/5", "Boss, 2:240/5"),
      fd.log());
  // The nodelist is only read, and others may read it meanwhile.
  EXPECT_THAT(fd.nodelistDirectoryOpens(),
              Contains("/c/NODELIST/NODELIST.064 read deny-write"));
}

TEST(LookupBoss, EntryRowShowsTheListAddressOfACorrectedBoss) {
  Installation fd;
  fd.addNodelistFile("NODELIST.064", kNodelist);
  fd.addNodelistFile("POINTS.123",
                     dosLines({"Host,1,-240/5,Hold,Hamburg,49-40-123456,9600",
                               ",1,Pt,Ort,Sysop,-Unpublished-,9600,"}));
  EXPECT_EQ(0, fd.run("/I=POINTS"));
  EXPECT_EQ("-240/5", fd.row(14).substr(41, 6));
}

TEST(LookupBoss, WithoutLookupTheNodelistIsNeverOpened) {
  Installation fd;
  fd.addNodelistFile("NODELIST.064", kNodelist);
  fd.addNodelistFile("POINTS.123", dosLines({bossWithPhone("49-40-123456"),
                                             ",1,Pt,Ort,Sysop,P,9600,",
                                             "Host,1,240/5,x,y,1-1,300"}));
  EXPECT_EQ(0, fd.run("/I=POINTS /NOLOOK"));
  EXPECT_EQ("Boss, 2:240/5\r\n", fd.output());
  EXPECT_THAT(fd.platform.host.opens(),
              Not(Contains(HasSubstr("NODELIST.064"))));
  EXPECT_EQ(
      kRunHeader + kConverting + "? 12:34:56  Error at 0/0 , canceled !\r\n",
      fd.log());
}

TEST(LookupBoss, NewestNodelistIsSearched) {
  Installation fd;
  fd.addNodelistFile("NODELIST.012", dosLines({"Host,100,Old,x,y,49-40-1,300",
                                               ",1,x,y,z,1-1,9"}));
  fd.addNodelistFile("nodelist.365", dosLines({"Host,200,New,x,y,49-40-1,300",
                                               ",2,x,y,z,1-1,9"}));
  fd.addNodelistFile("NODELIST.367", dosLines({"Host,300,Bad,x,y,49-40-1,300",
                                               ",3,x,y,z,1-1,9"}));
  fd.addNodelistFile("POINTS.123", dosLines({bossWithPhone("1-1")}));
  EXPECT_EQ(0, fd.run("/I=POINTS"));
  EXPECT_EQ(dosLines({"Boss, 2:200/2"}), fd.output());
  EXPECT_THAT(fd.nodelistDirectoryOpens(),
              Contains("/c/NODELIST/nodelist.365 read deny-write"));
}

TEST(LookupBoss, EveryLookupOpensTheNodelistAgain) {
  Installation fd;
  fd.addNodelistFile("NODELIST.064", kNodelist);
  // Later in the nodelist, earlier, not in it, and in between: the
  // answers must not depend on how far earlier lookups read.
  fd.addNodelistFile(
      "POINTS.123",
      dosLines({bossWithPhone("49-431-333"), bossWithPhone("49-40-123456"),
                bossWithPhone("99-99-999"), bossWithPhone("49-40-777"),
                bossWithPhone("49-431-555")}));
  EXPECT_EQ(0, fd.run("/I=POINTS"));
  EXPECT_EQ(dosLines({"Boss, 2:241/3", "Boss, 2:240/5", "Boss, 2:240/100",
                      "Boss, 2:241/14"}),
            fd.output());
  EXPECT_EQ(kRunHeader + kConverting + correctedEntry("0/0", "Boss, 2:241/3") +
                correctedEntry("0/0", "Boss, 2:240/5") + canceledEntry("0/0") +
                correctedEntry("0/0", "Boss, 2:240/100") +
                correctedEntry("0/0", "Boss, 2:241/14"),
            fd.log());
  std::vector<std::string> opens = fd.nodelistDirectoryOpens();
  EXPECT_EQ(5, std::count(opens.begin(), opens.end(),
                          "/c/NODELIST/NODELIST.064 read deny-write"));
}

TEST(LookupBoss, FailuresEndTheRunKeepingEarlierRecords) {
  struct Case {
    const char* what;
    const char* nodelist;  // nullptr: none
    std::string boss;
    int failure;
    bool held = false;  // another program holds the nodelist
  };
  const Case cases[] = {
      {"no nodelist", nullptr, bossWithPhone("49-40-123456"), 52},
      // An unsearchable phone still opens and reads the nodelist.
      {"no nodelist, empty phone", nullptr, bossWithPhone(""), 52},
      {"no nodelist, unpublished", nullptr, bossWithPhone("-Unpublished-"), 52},
      // The first line is read before the end is tested.
      {"empty nodelist", "", bossWithPhone("49-40-123456"), 62},
      {"empty nodelist, empty phone", "", bossWithPhone(""), 62},
      {"nodelist of only ^Z", "\x1a\r\n", bossWithPhone("49-40-123456"), 62},
      // The phone is taken before the nodelist is opened.
      {"no comma after the phone", nullptr,
       "Host,1,0/0,Name,Place,49-40-123456", 5},
      {"nodelist held", "", bossWithPhone("49-40-123456"), 70, true},
  };
  for (const Case& c : cases) {
    Installation fd;
    if (c.nodelist != nullptr) {
      fd.addNodelistFile("NODELIST.064", c.held ? kNodelist : c.nodelist);
    }
    if (c.held) {
      fd.platform.host.failNextOpen("/c/NODELIST/NODELIST.064",
                                    failures::kPermissionDenied);
    }
    fd.addNodelistFile("POINTS.123",
                       dosLines({"Host,1,240/5,x,y,z,300", ",1,N,A,S,P,300,",
                                 c.boss, ",2,N,B,S,P,300,"}));
    EXPECT_EQ(1, fd.run("/I=POINTS")) << c.what;
    EXPECT_EQ(dosLines({"Boss, 2:240/5", ",1,A,A,S,P,300,"}), fd.discarded())
        << c.what;
    std::string twice =
        " " + std::to_string(c.failure) + "  " + std::to_string(c.failure);
    EXPECT_EQ(twice, fd.row(1)) << c.what;
    EXPECT_EQ(rowWith(30, "Ready, have fun!"), fd.row(10)) << c.what;
    EXPECT_EQ(kRunHeader + kConverting, fd.log()) << c.what;
  }
}

// A cut of a real FidoNet nodelist (day 122 of 2014), kept with Unix line
// ends and a final ^Z; as distributed it had CR LF. See tests/data.
std::string realNodelist() {
  return testData("NODELIST.122");
}

std::string withCrLf(const std::string& text) {
  std::string converted;
  for (char c : text) {
    if (c == '\n') {
      converted += '\r';
    }
    converted += c;
  }
  return converted;
}

TEST(LookupBoss, FindsBossesInARealNodelist) {
  std::string nodelist = realNodelist();
  struct Case {
    const char* phone;
    const char* record;
  };
  // Read off the file: the first line carrying the phone, and the nearest
  // Zone, Region or Host line above it.
  const Case cases[] = {
      {"46-8-6598148", "Boss, 2:201/614"},  // ,614,44:an under Host,201
      {"46-31-960447", "Boss, 2:2/2"},      // first of four, under Zone,2
      {"47-55961259", "Boss, 2:21/0"},      // the Region,21 line itself
      {"32-3-4480880", "Boss, 2:2/0"},      // the Zone,2 line itself
  };
  // The same hits with the file as it is kept and as it was distributed.
  for (bool crLf : {false, true}) {
    for (const Case& c : cases) {
      LookupRun lookup;
      lookup.addNodelistFile("NODELIST.122",
                             crLf ? withCrLf(nodelist) : nodelist);
      EXPECT_EQ(c.record, lookup.lookUp(c.phone))
          << c.phone << " crLf " << crLf;
    }
  }
}

TEST(LookupBoss, YearEndNodelistIsWarnedOfOnceAndStillUsed) {
  Installation fd;
  fd.addNodelistFile("NODELIST.362", kNodelist);
  fd.addNodelistFile("NODELIST.003", dosLines({";A the new year's"}));
  fd.addNodelistFile("POINTS.123", dosLines({bossWithPhone("49-40-123456"),
                                             bossWithPhone("49-40-999")}));
  EXPECT_EQ(0, fd.run("/I=POINTS"));
  EXPECT_EQ(dosLines({"Boss, 2:240/5", "Boss, 2:240/0"}), fd.output());
  EXPECT_THAT(fd.platform.recorder.failureLines,
              ElementsAre("tarnvek: warning: took NODELIST.362 for the highest "
                          "day number, but NODELIST.003 may be this year's "
                          "(after the year's end); remove the old file if it "
                          "is"));
}

TEST(LookupBoss, NoNodelistIsFailure52ThatSaysSo) {
  Installation fd;
  fd.addNodelistFile("POINTS.123", dosLines({bossWithPhone("49-40-123456")}));
  EXPECT_EQ(1, fd.run("/I=POINTS"));
  EXPECT_THAT(fd.platform.recorder.failureLines,
              ElementsAre("tarnvek: failure 52 (Bad file name or number): no "
                          "nodelist to look up the boss 0/0 in: no "
                          "NODELIST.001 to .366 in C:\\NODELIST (or run with "
                          "/NOLOOK); in POINTS.123, line 1",
                          kLeftAsItWas));
}

TEST(LookupBoss, NodelistThatChangedBetweenLookupsIsReadAfresh) {
  LookupRun lookups;
  lookups.addNodelist("NODELIST.100", "240", "5");
  EXPECT_EQ("Boss, 2:240/5", lookups.lookUp("49-40-1"));
  EXPECT_EQ("Boss, 2:240/5", lookups.lookUp("49-40-1"));
  // A newer nodelist arrives.
  lookups.addNodelist("NODELIST.101", "300", "1");
  EXPECT_EQ("Boss, 2:300/1", lookups.lookUp("49-40-1"));
  // It is replaced under the same name by a file of another size, then by
  // one of the same size.
  lookups.addNodelist("NODELIST.101", "4000", "22");
  EXPECT_EQ("Boss, 2:4000/22", lookups.lookUp("49-40-1"));
  lookups.addNodelist("NODELIST.101", "4000", "33");
  EXPECT_EQ("Boss, 2:4000/33", lookups.lookUp("49-40-1"));
  // It goes away again.
  lookups.platform.files().remove("NODELIST.101");
  EXPECT_EQ("Boss, 2:240/5", lookups.lookUp("49-40-1"));
  EXPECT_EQ("(no hit)", lookups.lookUp("49-40-2"));
}

// NodelistIndex over kNodelist, read through a reader that starts where the
// index says reading goes on.
struct IndexOverNodelist {
  IndexOverNodelist() {
    platform.addFile("C:\\NODELIST\\NODELIST.064", kNodelist);
    index.reset("NODELIST.064", open()->identity());
  }
  std::unique_ptr<File> open() {
    return platform.files().open("NODELIST.064", OpenMode::kRead, Deny::kWrite);
  }
  /// "net/node" of `phone`, or "(no hit)".
  std::string find(const std::string& phone) {
    LineReader reader(open(), index.resumeOffset());
    std::optional<NodelistHit> hit = index.find(phone, reader);
    return hit ? hit->net + "/" + hit->node : "(no hit)";
  }
  /// Bytes of kNodelist up to and including the line holding `text`.
  static std::uint64_t endOfLineWith(const std::string& text) {
    return kNodelist.find("\r\n", kNodelist.find(text)) + 2;
  }

  VirtualPlatform platform{"/c/NODELIST"};
  NodelistIndex index;
};

TEST(NodelistIndex, ReadsOnlyAsFarAsALookupNeedsAndGoesOnFromThere) {
  IndexOverNodelist nodelist;
  EXPECT_EQ("240/100", nodelist.find("49-40-777"));
  EXPECT_EQ(IndexOverNodelist::endOfLineWith("49-40-777"),
            nodelist.index.resumeOffset());
  // Read before: answered from what the index holds, nothing more read.
  EXPECT_EQ("240/5", nodelist.find("49-40-123456"));
  EXPECT_EQ(IndexOverNodelist::endOfLineWith("49-40-777"),
            nodelist.index.resumeOffset());
  // Further on, under the Host line read by the first lookup.
  EXPECT_EQ("240/10", nodelist.find("49-40-555"));
  EXPECT_EQ(IndexOverNodelist::endOfLineWith("49-40-555"),
            nodelist.index.resumeOffset());
  EXPECT_FALSE(nodelist.index.isComplete());
  EXPECT_EQ("(no hit)", nodelist.find("99-99-999"));
  EXPECT_TRUE(nodelist.index.isComplete());
  EXPECT_EQ(kNodelist.size(), nodelist.index.resumeOffset());
  EXPECT_EQ("241/14", nodelist.find("49-431-555"));
  EXPECT_EQ("(no hit)", nodelist.find("49-30-000"));
}

TEST(NodelistIndex, UnsearchablePhoneReadsToTheEnd) {
  for (const char* phone : {"", "-Unpublished-", "-unpublished-"}) {
    IndexOverNodelist nodelist;
    EXPECT_EQ("(no hit)", nodelist.find(phone)) << "phone: " << phone;
    EXPECT_TRUE(nodelist.index.isComplete()) << "phone: " << phone;
    EXPECT_EQ("241/3", nodelist.find("49-431-333")) << "phone: " << phone;
  }
}

TEST(NodelistIndex, IsForTheFileItWasMadeFromOnly) {
  FileIdentity identity;
  identity.size = 100;
  identity.modifiedNanoseconds = 7;
  identity.inode = 42;
  NodelistIndex index;
  EXPECT_FALSE(index.isFor("NODELIST.064", identity));
  index.reset("NODELIST.064", identity);
  EXPECT_TRUE(index.isFor("NODELIST.064", identity));
  EXPECT_FALSE(index.isFor("NODELIST.065", identity));
  for (FileIdentity other :
       {FileIdentity{101, 7, 0, 42}, FileIdentity{100, 8, 0, 42},
        FileIdentity{100, 7, 1, 42}, FileIdentity{100, 7, 0, 43}}) {
    EXPECT_FALSE(index.isFor("NODELIST.064", other));
  }
}

TEST(NodelistIndex, EmptyNodelistRaisesFailure62) {
  VirtualPlatform platform{"/c/NODELIST"};
  platform.addFile("C:\\NODELIST\\NODELIST.064", "");
  NodelistIndex index;
  index.reset("NODELIST.064", FileIdentity());
  LineReader reader(
      platform.files().open("NODELIST.064", OpenMode::kRead, Deny::kWrite));
  EXPECT_THAT([&] { index.find("49-40-1", reader); },
              Throws<Failure>(Property(&Failure::number, 62)));
}

TEST(ParseNodelistLine, FindsSecondAndSixthFields) {
  struct Case {
    const char* line;
    bool keyword;
    const char* second;
    bool hasSixth;
    const char* sixth;
  };
  const Case cases[] = {
      {",5,Name,Place,Sysop,49-40-1,9600,CM", false, "5", true, "49-40-1"},
      {",5,Name,Place,Sysop,49-40-1", false, "5", true, "49-40-1"},
      {",5,Name,Place,Sysop,", false, "5", true, ""},
      {",5,Name,Place,Sysop", false, "5", false, ""},  // four commas
      {"Host,240,Net,Place,NC,1-1,300", true, "240", true, "1-1"},
      {"Region,24,R,Place,RC,1-1,300", true, "24", true, "1-1"},
      {"Zone,2", true, "2", false, ""},
      {"Hosts,240,Net,Place,NC,1-1,300", false, "240", true, "1-1"},
      {"Host", false, "", false, ""},
      {"HOST,240,Net,Place,NC,1-1,300", false, "240", true, "1-1"},
      {";S,240,Net,Place,NC,1-1,300", false, "", false, ""},  // a comment
  };
  for (const Case& c : cases) {
    NodelistLine parsed = parseNodelistLine(c.line);
    EXPECT_EQ(c.keyword, parsed.isKeywordLine) << "line: " << c.line;
    EXPECT_EQ(c.second, parsed.secondField) << "line: " << c.line;
    EXPECT_EQ(c.hasSixth, parsed.hasSixthField) << "line: " << c.line;
    if (c.hasSixth) {
      EXPECT_EQ(c.sixth, parsed.sixthField) << "line: " << c.line;
    }
  }
}

TEST(PhoneTextOf, TakesTheSixthFieldOfTheBossLine) {
  struct Case {
    std::string bossRest;  // the boss line from field 3 on
    std::string phone;
  };
  const Case cases[] = {
      {"0/0,Name,Place,49-40-1,9600,CM", "49-40-1"},
      {"0/0,Name,Place,,9600", ""},
      {"0/0,,,-Unpublished-,", "-Unpublished-"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.phone, phoneTextOf(c.bossRest)) << "rest: " << c.bossRest;
  }
}

TEST(PhoneTextOf, NoCommaAfterThePhoneRaisesFailure5) {
  const std::string rests[] = {
      "0/0,Name,Place,49-40-1",
      "0/0,Name",
      "0/0",
      // The cuts keep 200 characters: the phone's commas lie beyond them.
      "0/0," + std::string(250, 'n') + ",Place,49-40-1,9600",
  };
  for (const std::string& rest : rests) {
    EXPECT_THAT([&] { phoneTextOf(rest); },
                Throws<Failure>(Property(&Failure::number, 5)))
        << "rest: " << rest.substr(0, 40);
  }
}

}  // namespace
}  // namespace tarnvek
