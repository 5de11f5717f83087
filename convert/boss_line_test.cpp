// convert/boss_line_test.cpp: boss lines to boss records: doubled and leading
// zone prefixes, status markers, unusable addresses and missing fields.
#include "convert/boss_line.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "run/failure.h"
#include "run/output_writer.h"
#include "run/run.h"
#include "tests/conversion_fixture.h"
#include "tests/virtual_platform.h"

namespace tarnvek {
namespace {

using testing::AllOf;
using testing::Property;
using testing::Throws;

// One boss line handled with FDPOINT.PVT and the log open in C:\NODELIST,
// as a list pass has them.
struct BossLineRun {
  explicit BossLineRun(const std::string& zonePrefix = "2:") {
    run.log.open(platform.files(), "TARNVEK.LOG");
    run.state.output = std::make_unique<OutputWriter>(
        platform.files().open("FDPOINT.PVT", OpenMode::kAppend,
                              Deny::kReadWrite),
        run.log);
    run.state.listIndex = 1;
    run.state.zonePrefix[0] = zonePrefix;
  }
  /// Handles `line`; what FDPOINT.PVT then holds.
  std::string handle(const std::string& line) {
    run.state.currentLine = line;
    run.state.skipPoints = false;
    handleBossLine(run);
    run.state.output->flush();
    return platform.content("C:\\NODELIST\\FDPOINT.PVT");
  }

  VirtualPlatform platform{"/c/NODELIST"};
  Run run{platform};
};

// The doubled-prefix rule as the old program ran it: search the whole line
// again after every cut, the first pattern of the order that occurs first.
std::string cutAsTheOldProgramDid(std::string line) {
  static const char* const kPatterns[] = {
      "2:2:", "16:16:", "3:3:", "4:4:", "5:5:", "6:6:", "1:1:"};
  for (;;) {
    bool cut = false;
    for (const char* pattern : kPatterns) {
      std::size_t at = line.find(pattern);
      if (at != std::string::npos) {
        line.erase(at, std::strlen(pattern));
        cut = true;
        break;
      }
    }
    if (!cut) {
      return line;
    }
  }
}

TEST(CutDoubledZonePrefixes, CutsUntilNoneIsLeft) {
  struct Case {
    const char* line;
    const char* cut;
  };
  const Case cases[] = {
      {"Host,1,2:2:240/5,x", "Host,1,240/5,x"},
      {"Host,1,2:2:2:2:240/5", "Host,1,240/5"},
      {"Host,1,2:2:2:240/5", "Host,1,2:240/5"},
      {"Host,1,16:16:50/7", "Host,1,50/7"},
      {"1:1:1:", "1:"},
      {"2:1:1:2:", ""},  // cutting 1:1: brings 2:2: together
      {"16:6:6:", "16:"},
      // 6:6: comes before 1:1: in the order, so it is cut first and 16:16:
      // never forms; cutting the 1:1: first would form it and leave "6:".
      {"16:11:1:6:6:", "16:1"},
      {"Host,2:2:1,240/5,2:2:", "Host,1,240/5,"},  // in any field
      // The old program cuts the pattern wherever it stands, even out of a
      // longer zone number: 12:2: loses its 2:2:. We keep that.
      {"Host,1,12:2:240/5", "Host,1,1240/5"},
      {"Host,1,7:7:240/5", "Host,1,7:7:240/5"},  // not one of the patterns
      {"", ""},
  };
  for (const Case& c : cases) {
    std::string line = c.line;
    cutDoubledZonePrefixes(line);
    EXPECT_EQ(c.cut, line) << "line: " << c.line;
  }
}

TEST(CutDoubledZonePrefixes, AgreesWithTheOldRepeatedSearch) {
  // The second alphabet holds only what 16:16:, 6:6: and 1:1: are made of:
  // where those overlap, the order of the cuts decides the result.
  for (const std::string alphabet : {"123456:x,", "16:"}) {
    std::mt19937 random(19930306);
    std::uniform_int_distribution<int> lengthOf(0, 40);
    std::uniform_int_distribution<std::size_t> letterOf(0, alphabet.size() - 1);
    for (int i = 0; i < 200000; ++i) {
      std::string line(lengthOf(random), ' ');
      for (char& c : line) {
        c = alphabet[letterOf(random)];
      }
      std::string cut = line;
      cutDoubledZonePrefixes(cut);
      ASSERT_EQ(cutAsTheOldProgramDid(line), cut) << "line: " << line;
    }
  }
}

TEST(StripZonePrefixes, RemovesEveryLeadingZoneNumberAndColon) {
  struct Case {
    const char* rest;
    const char* stripped;
    const char* lastPrefix;
  };
  const Case cases[] = {
      {"240/5,x", "240/5,x", ""},
      {"2:240/5,x", "240/5,x", "2:"},
      {"21:3/9,x", "3/9,x", "21:"},
      {"2:1:5/3,x", "5/3,x", "1:"},
      {"17:16:1:9/9", "9/9", "1:"},
      {"123456:1/1", "1/1", "123456:"},
      {" 2:240/5", " 2:240/5", ""},  // a blank first: no prefix
      {":240/5", ":240/5", ""},      // a colon without digits
      {"240/5,2:x", "240/5,2:x", ""},
      {"2:", "", "2:"},
      {"2", "2", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    std::string_view lastPrefix = "left over";
    EXPECT_EQ(c.stripped, stripZonePrefixes(c.rest, &lastPrefix))
        << "rest: " << c.rest;
    EXPECT_EQ(c.lastPrefix, lastPrefix) << "rest: " << c.rest;
  }
}

TEST(StatusMarker, OnlyWholeFieldsCountPvtOverHoldOverDown) {
  struct Case {
    const char* rest;  // the boss line from field 3 on
    const char* marker;
  };
  const Case cases[] = {
      {"240/5,Name,Place,49-1,300,CM", ""},
      {"240/5,Down,Place", "_down"},
      {"240/5,Down Town,Place", ""},  // a place, not a status
      {"240/5,Holdorf,x", ""},
      {"240/5,X,Hold,Pvt,x", "_pvt"},
      {"240/5,Pvt,Hold,Down", "_pvt"},
      {"240/5,Hold,Down", "_hold"},
      {"240/5,x,Hold", "_hold"},  // the last field needs no comma after it
      {"240/5,,Down,", "_down"},
      {"240/5,down,hold,pvt", ""},  // case counts
      {"240/5, Hold,Pvt ", ""},     // so do blanks
      {"Down,x", "_down"},          // field 3 itself
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(c.marker, statusMarker(c.rest)) << "rest: " << c.rest;
  }
}

TEST(HandleBossLine, UsableAddressGivesBossRecord) {
  const std::string window193(193, 'n');  // field 2 up to the window's edge
  struct Case {
    std::string line;
    std::string record;
    std::string zonePrefix = "2:";
  };
  const Case cases[] = {
      {"Host,1,240/5,Name,Place,49-1,300,CM", "Boss,2:240/5"},
      {"Host,1,2:240/5,Name,Place,49-1,300,CM", "Boss,2:240/5"},
      {"Host,1,2:2:240/5,Name,Place,49-1,300,CM", "Boss,2:240/5"},
      {"Host,1,16:50/7,Name,Place,49-1,300,CM", "Boss,16:50/7", "16:"},
      // An address with its own zone keeps it, the last of its prefixes.
      {"Host,1,21:3/9,Name,Place,49-1,300,CM", "Boss,21:3/9"},
      {"Host,1,2:1:5/3,Name,Place,49-1,300,CM", "Boss,1:5/3"},
      {"Host,1,2:1:5/3,Name,Place,49-1,300,CM", "Boss,1:5/3", " 2:"},
      {"Host,1,16:4900/5,Name,Place,49-1,300", "Boss,16:4900/5", " 2:"},
      {"Host,1,2:240/5,Name,Place,49-1,300", "Boss,2:240/5", " 2:"},
      // The doubled prefix is cut out first, so none is left to keep.
      {"Host,1,2:2:240/5,Name,Place,49-1,300", "Boss, 2:240/5", " 2:"},
      {"Host,1,16:50/7,Down,Place,49-1,300", "Boss,_down16:50/7", " 2:"},
      {"Host,1,240/5,Down Town,Place,49-1,300,CM", "Boss,2:240/5"},
      {"Host,1,240/5,Holdorf,Place,49-1,300,CM", "Boss,2:240/5"},
      {"Host,1,240/5,Down,Place,49-1,300,CM", "Boss,_down2:240/5"},
      {"Host,1,240/5,X,Hold,Pvt,300,CM", "Boss,_pvt2:240/5"},
      {"Host,1,240/5,Hold", "Boss,_hold2:240/5"},
      {"Host,Pvt,240/5,Name,Place", "Boss,2:240/5"},  // field 2 is no status
      {"Host,1,240/5,", "Boss,2:240/5"},
      {"Host,1,240/5,x", "Boss, 2:240/5", " 2:"},  // no zone line yet
      {"Host,1,9,x", "Boss,2:9"},  // only the first digit counts
      // The third comma as the 200th character after the first still counts.
      {"Host," + window193 + ",240/5,x", "Boss,2:240/5"},
      // A status word beyond the 200 characters is not seen.
      {"Host,1,240/5," + std::string(200, 'x') + ",Pvt", "Boss,2:240/5"},
  };
  for (const Case& c : cases) {
    BossLineRun boss(c.zonePrefix);
    EXPECT_EQ(c.record + "\r\n", boss.handle(c.line)) << "line: " << c.line;
    EXPECT_FALSE(boss.run.state.skipPoints) << "line: " << c.line;
  }
}

TEST(HandleBossLine, MegabyteOfDoubledPrefixesIsCutAway) {
  std::string prefixes;
  for (int i = 0; i < 262144; ++i) {
    prefixes += "2:";
  }
  BossLineRun boss;
  EXPECT_EQ("Boss,2:240/5\r\n",
            boss.handle("Host,1," + prefixes + "240/5,Name,Place,49-1,300"));
  EXPECT_EQ("240/5", boss.run.state.bossAddress);
}

TEST(HandleBossLine, UnusableAddressWithoutLookupIsCanceled) {
  for (const char* address : {"0/0", " 240/5", "", "Net240/5", "-1/5", "0"}) {
    BossLineRun boss;
    boss.run.settings.noLookup = true;
    std::string line =
        std::string("Host,1,") + address + ",Name,Place,49-1,300,CM";
    EXPECT_EQ("", boss.handle(line)) << "address: " << address;
    EXPECT_TRUE(boss.run.state.skipPoints) << "address: " << address;
    EXPECT_EQ(address, boss.run.state.bossAddress);
    std::string text = std::string("Error at ") + address + " , canceled !";
    EXPECT_EQ(statusRow(text), boss.platform.console_.row(16))
        << "address: " << address;
    EXPECT_EQ("? 12:34:56  " + text + "\r\n",
              boss.platform.content("C:\\NODELIST\\TARNVEK.LOG"))
        << "address: " << address;
  }
}

TEST(HandleBossLine, MissingAddressFieldRaisesFailure5) {
  const char kNoAddress[] =
      "the boss line lacks its address (its third field):";
  const char kNoComma[] =
      "the boss line lacks its fourth field (no comma after its address):";
  struct Case {
    std::string line;
    const char* doing;
  };
  const Case cases[] = {
      {"Host,1,240/5", kNoComma},
      {"Host,1", kNoAddress},
      {"Host", kNoAddress},
      // The third comma is the 201st character after the first.
      {"Host," + std::string(194, 'n') + ",240/5,x", kNoComma},
  };
  for (const Case& c : cases) {
    BossLineRun boss;
    EXPECT_THAT([&] { boss.handle(c.line); },
                Throws<Failure>(AllOf(Property(&Failure::number, 5),
                                      Property(&Failure::doing, c.doing))))
        << "line: " << c.line.substr(0, 40);
    boss.run.state.output->flush();
    EXPECT_EQ("", boss.platform.content("C:\\NODELIST\\FDPOINT.PVT"));
  }
}

}  // namespace
}  // namespace tarnvek
