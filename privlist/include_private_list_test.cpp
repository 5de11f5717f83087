// privlist/include_private_list_test.cpp: the ZyXELNET private list under
// the output header: which lines are copied, the log and screen, failures.
#include "privlist/include_private_list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "privlist/output_header.h"
#include "run/failure.h"
#include "tests/conversion_fixture.h"

namespace tarnvek {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;

const std::string kBlanks31(31, ' ');

std::string includingEntry(const std::string& fileName) {
  return "+ 12:34:56  including " + fileName + " to FDPOINT.PVT\r\n";
}

// The header as FDPOINT.PVT must begin, with the credit of columns 45 to 57
// as the program chose it.
std::string expectedHeader() {
  const std::string credit = outputHeaderLines()[2].substr(44, 13);
  const std::string border = ";##" + std::string(74, ' ') + "##";
  return dosLines({";" + std::string(78, '#'), border,
                   ";##       FDPOINT.PVT made by TARNVEK v1.00 " + credit +
                       std::string(20, ' ') + "##",
                   border});
}

TEST(OutputHeader, FourLinesOf79CharactersWithTheCreditInPlace) {
  const std::array<std::string, 4>& lines = outputHeaderLines();
  for (const std::string& line : lines) {
    EXPECT_EQ(79u, line.size()) << line;
  }
  EXPECT_EQ(
      ";##############################################################"
      "################",
      lines[0]);
  EXPECT_EQ(
      ";##                                                             "
      "             ##",
      lines[1]);
  EXPECT_EQ(lines[1], lines[3]);
  EXPECT_EQ(";##       FDPOINT.PVT made by TARNVEK v1.00 ",
            lines[2].substr(0, 44));
  EXPECT_EQ(std::string(20, ' ') + "##", lines[2].substr(57));
  const std::string credit = lines[2].substr(44, 13);
  EXPECT_NE(std::string(13, ' '), credit);
  EXPECT_EQ(std::string::npos, credit.find_first_of("\r\n\x1a"));
}

TEST(IsCopiedPrivateLine, LeavesOutOnlyTheThreeExactKinds) {
  struct Case {
    std::string line;
    bool copied;
  };
  const Case cases[] = {
      {";S", false},
      {";S ZyXELNET private pointlist", false},
      {";", false},
      {";" + kBlanks31, false},
      {";" + kBlanks31.substr(1), true},  // 30 blanks
      {";" + kBlanks31 + " ", true},      // 32 blanks
      {";s lower-case s", true},
      {"; S", true},
      {" ;S", true},
      {";A comment", true},
      {"", true},
      {"Boss,16:490/102", true},
      {",1,Ort,Ort,Sysop,-Unpublished-,9600,", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.copied, isCopiedPrivateLine(c.line))
        << "line: \"" << c.line << "\"";
  }
}

TEST(IncludePrivateList, NewestListGoesUnderTheHeaderBeforeThePointlists) {
  Installation fd;
  fd.addNodelistFile("Z_PNT_B.120", dosLines({"Boss,16:1/1", ";A old"}));
  fd.addNodelistFile("Z_PNT_B.345",
                     dosLines({";S ZyXELNET private pointlist, day 345", ";",
                               ";" + kBlanks31, ";A kept", ";s kept",
                               ";" + kBlanks31.substr(1), "", "Boss,16:490/102",
                               ",1,Ort,Ort,Sysop,-Unpublished-,9600,", ";Sx"}));
  fd.addNodelistFile("ZPOINTS.123",
                     dosLines({"Zone,16,ZyXELNET", "Host,1,490/5,x,y,z,300",
                               ",1,N,Dorf,S,P,300,"}));
  EXPECT_EQ(0, fd.run("/ZYX /I=ZPOINTS"));
  EXPECT_EQ(
      expectedHeader() +
          dosLines({";A kept", ";s kept", ";" + kBlanks31.substr(1), "",
                    "Boss,16:490/102", ",1,Ort,Ort,Sysop,-Unpublished-,9600,",
                    "Boss,16:490/5", ",1,Dorf,Dorf,S,P,300,"}),
      fd.output());
  EXPECT_EQ(kRunHeader + includingEntry("Z_PNT_B.345") +
                "+ 12:34:56  converting ZPOINTS.123\r\n",
            fd.log());
  // The private list may be read by others; FDPOINT.$$$ is theirs to touch
  // at no time while it is written: created by the inclusion, held open
  // and written on by the pass.
  EXPECT_THAT(fd.nodelistDirectoryOpens(),
              ElementsAre("/c/NODELIST/Z_PNT_B.345 read deny-write",
                          "/c/NODELIST/FDPOINT.$$$ create-new deny-read-write",
                          "/c/NODELIST/ZPOINTS.123 read deny-write"));
}

TEST(IncludePrivateList, FileHoldsTheHeaderAndTheCopiedLines) {
  struct Case {
    std::string list;
    std::string copied;
  };
  const Case cases[] = {
      {dosLines({"Boss,16:490/102", ",1,Ort,Ort,S,P,9600,"}),
       dosLines({"Boss,16:490/102", ",1,Ort,Ort,S,P,9600,"})},
      {"", ""},  // an empty list: the header alone
      {dosLines({";S only", ";", ";" + kBlanks31}), ""},
      {"Boss,16:490/102", dosLines({"Boss,16:490/102"})},  // no line end
  };
  for (const Case& c : cases) {
    StepRun inclusion;
    inclusion.addNodelistFile("z_pnt_b.200", c.list);
    includePrivateList(inclusion.stretch);
    EXPECT_EQ(expectedHeader() + c.copied, inclusion.output())
        << "list: " << c.list;
    EXPECT_EQ(includingEntry("z_pnt_b.200"), inclusion.log());
    EXPECT_EQ(boxRowWith(41, "including z_pnt_b.200 to FDPOINT.PVT"),
              inclusion.row(12));
  }
}

// A ZyXELNET run that names no pointlist is one of the private list alone.
TEST(IncludePrivateList, WithoutPointlistsTheRunEndsWithTheList) {
  Installation fd;
  fd.addNodelistFile("z_pnt_b.200", dosLines({"Boss,16:490/102"}));
  EXPECT_EQ(0, fd.run("/ZYX"));
  EXPECT_EQ(expectedHeader() + dosLines({"Boss,16:490/102"}), fd.output());
  EXPECT_EQ(kRunHeader + includingEntry("z_pnt_b.200"), fd.log());
}

TEST(IncludePrivateList, MissingListIsShownAndNoHeaderWritten) {
  Installation fd;
  fd.addNodelistFile("Z_PNT_B.000", "Boss,16:1/1\r\n");
  fd.addNodelistFile("Z_PNT_B.TXT", "Boss,16:1/2\r\n");
  EXPECT_EQ(1, fd.run("/ZYX"));
  EXPECT_THAT(fd.platform.recorder.failureLines,
              ElementsAre("tarnvek: warning: no private point list: no "
                          "Z_PNT_B.001 to .366 in C:\\NODELIST; FDPOINT.PVT "
                          "has no header",
                          kLeftAsItWas));
  EXPECT_EQ(statusRow("Error, no Z_PNT_B.??? found !"), fd.row(16));
  EXPECT_FALSE(fd.hasOutput());
  EXPECT_EQ(kRunHeader, fd.log());

  Installation withList;
  withList.addNodelistFile("ZPOINTS.123", dosLines({"Host,1,490/5,x,y,z"}));
  // The run did less than it was asked: yesterday's file stays.
  EXPECT_EQ(1, withList.run("/ZYX /I=ZPOINTS"));
  EXPECT_EQ(dosLines({"Boss, 2:490/5"}), withList.discarded());
  EXPECT_FALSE(withList.hasOutput());
}

TEST(IncludePrivateList, NotLookedAtWithoutZyxSwitch) {
  Installation fd;
  fd.addNodelistFile("Z_PNT_B.345", dosLines({"Boss,16:490/102"}));
  fd.addNodelistFile("ZPOINTS.123", dosLines({"Host,1,490/5,x,y,z"}));
  EXPECT_EQ(0, fd.run("/I=ZPOINTS"));
  EXPECT_EQ(dosLines({"Boss, 2:490/5"}), fd.output());
  EXPECT_THAT(fd.platform.host.opens(), Not(Contains(HasSubstr("Z_PNT_B"))));
}

TEST(IncludePrivateList, FullDiskLeavesOutEachLineThatFailsAndGoesOn) {
  Installation fd;
  fd.addNodelistFile("Z_PNT_B.345",
                     dosLines({"Boss,16:490/102", ";A",
                               ",1,Ort,Ort,Sysop,-Unpublished-,9600,"}));
  // Room for the log, two header lines and five bytes more: the other
  // header lines fail, and of the list only ";A" fits.
  std::string logged = kRunHeader + includingEntry("Z_PNT_B.345");
  fd.platform.host.setSpaceLeft(logged.size() + 2 * 81 + 5);
  EXPECT_EQ(1, fd.run("/ZYX"));
  EXPECT_EQ(
      outputHeaderLines()[0] + "\r\n" + outputHeaderLines()[1] + "\r\n;A\r\n",
      fd.discarded());
  EXPECT_EQ(logged, fd.log());
  // Four failures, each shown on row 24 and scrolled up by its line end.
  for (int row = 20; row <= 23; ++row) {
    EXPECT_EQ(" 61  61", fd.row(row)) << "row " << row;
  }
  EXPECT_EQ("", fd.row(24));
  EXPECT_EQ("Ready, have fun!", fd.row(10).substr(29, 16));
  // Standard error tells which lines of the list went missing.
  EXPECT_THAT(
      fd.platform.recorder.failureLines,
      ElementsAre(EndsWith("; copying Z_PNT_B.345, before its first line"),
                  EndsWith("; copying Z_PNT_B.345, before its first line"),
                  EndsWith("; copying Z_PNT_B.345, line 1"),
                  EndsWith("; copying Z_PNT_B.345, line 3"), kLeftAsItWas));
}

TEST(IncludePrivateList, ReadThatFailsNamesTheLineItWasReading) {
  Installation fd;
  // The second line is longer than the reader's buffer; memory runs out in
  // the middle of it.
  fd.addNodelistFile("Z_PNT_B.345", "Boss,16:490/102\r\n;" +
                                        std::string(3 << 20, 'x') + "\r\n");
  fd.platform.host.exhaustMemoryOnRead("/c/NODELIST/Z_PNT_B.345", 1 << 20);
  EXPECT_EQ(1, fd.run("/ZYX"));
  EXPECT_EQ(expectedHeader() + dosLines({"Boss,16:490/102"}), fd.discarded());
  EXPECT_THAT(
      fd.platform.recorder.failureLines,
      ElementsAre(EndsWith("; copying Z_PNT_B.345, line 2"), kLeftAsItWas));
}

TEST(IncludePrivateList, UnopenableListGivesHeaderAloneAndTheRunGoesOn) {
  Installation fd;
  fd.addNodelistFile("Z_PNT_B.345", dosLines({"Boss,16:490/102", ";A"}));
  fd.platform.host.failNextOpen("/c/NODELIST/Z_PNT_B.345",
                                failures::kPermissionDenied);
  fd.addNodelistFile("ZPOINTS.123", dosLines({"Host,1,490/5,x,y,z"}));
  EXPECT_EQ(1, fd.run("/ZYX /I=ZPOINTS"));
  EXPECT_EQ(expectedHeader() + dosLines({"Boss, 2:490/5"}), fd.discarded());
  EXPECT_EQ(kRunHeader + includingEntry("Z_PNT_B.345") +
                "+ 12:34:56  converting ZPOINTS.123\r\n",
            fd.log());
  // The refused open is shown; so is the end test of the list that is not
  // open, which ends the copy.
  EXPECT_EQ(" 70  70", fd.row(22));
  EXPECT_EQ(" 52  52", fd.row(23));
}

// Every operation of the inclusion is one the output failure goes on
// after, the warning of a list not found too: a nodelist directory that
// cannot be listed from step 17 on fails the search and the warning's look
// for an archive alike, and the lists are still looked for.
TEST(IncludePrivateList, FailingWarningOfNoListLetsTheRunGoOn) {
  Installation fd;
  fd.platform.whenAsked = [&fd](int ask) {
    if (ask == 2) {  // between step 16 and step 17
      fd.platform.host.failListing("/c/NODELIST", failures::kPermissionDenied);
    }
  };
  EXPECT_EQ(1, fd.run("/ZYX /I=ZPOINTS"));
  const std::vector<std::string>& lines = fd.platform.recorder.failureLines;
  ASSERT_EQ(4u, lines.size());
  EXPECT_THAT(lines[0], testing::StartsWith("tarnvek: failure 70"));
  EXPECT_THAT(lines[1], testing::StartsWith("tarnvek: failure 70"));
  EXPECT_THAT(lines[2], EndsWith("; the pointlist, from /I=ZPOINTS"));
  EXPECT_EQ(kLeftAsItWas, lines[3]);
  EXPECT_THAT(fd.log(), HasSubstr("ZPOINTS not available !"));
}

}  // namespace
}  // namespace tarnvek
