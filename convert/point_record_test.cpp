// convert/point_record_test.cpp: point lines to point records: the fields
// taken, lines with and without flags, /UP, the "0/0" rule, the
// 200-character window and missing commas.
#include "convert/point_record.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "convert/comma_fields.h"
#include "run/failure.h"
#include "tests/test_random.h"

namespace tarnvek {
namespace {

using testing::Property;
using testing::Throws;

struct Built {
  std::string record;
  std::string pointNumber;
};

// The record as the conversion writes it into FDPOINT.PVT's buffer.
Built build(std::string_view line, std::string_view bossAddress = "240/5",
            bool markUnpublished = false) {
  PointRecord record = pointRecordOf(line, bossAddress, markUnpublished);
  std::string text(record.size(), '\0');
  record.writeTo(text.data());
  return Built{text, std::string(record.fields.number)};
}

TEST(PointRecord, TakesNumberLocationSysopPhoneAndBaud) {
  struct Case {
    std::string line;
    std::string record;
    std::string pointNumber;
  };
  const Case cases[] = {
      {"Point,1,Name,Place,Sysop,1-2-3,300,CM",
       ",1,Place,Place,Sysop,1-2-3,300,", "1"},
      {",7,Name,Place,Sysop,1-2-3,300,", ",7,Place,Place,Sysop,1-2-3,300,",
       "7"},
      {",,,,,,,", ",,,,,,,", ""},  // empty fields stay empty
      // Blanks and case are copied as they are.
      {", 3 ,a b, Ort ,Sys Op,-Unpublished-,9600,XA,V34",
       ", 3 , Ort , Ort ,Sys Op,-Unpublished-,9600,", " 3 "},
      // FTS-5002 fake-net point: field 3 holds the 3D address, unused.
      {",1,2446/301.1,Emmerich,John_Doe,49-2824-922240,9600,",
       ",1,Emmerich,Emmerich,John_Doe,49-2824-922240,9600,", "1"},
      // Fields past the baud rate are not looked at, however long.
      {",2,N,L,S,P,B," + std::string(500, 'f'), ",2,L,L,S,P,B,", "2"},
      // Without flags the baud rate ends the line, as FrontDoor writes them.
      {",1,The_Lab,Oetrange_L,JoHo,-Unpublished-,9600",
       ",1,Oetrange_L,Oetrange_L,JoHo,-Unpublished-,9600,", "1"},
      {"Point,1,Name,Place,Sysop,1-2-3,300", ",1,Place,Place,Sysop,1-2-3,300,",
       "1"},
      {",1,Name,Place,Sysop,1-2-3,", ",1,Place,Place,Sysop,1-2-3,,", "1"},
      {",,,,,,", ",,,,,,,", ""},
      {",3,N,L,S,P, 9600 ", ",3,L,L,S,P, 9600 ,", "3"},
  };
  for (const Case& c : cases) {
    Built built = build(c.line);
    EXPECT_EQ(c.record, built.record) << "line: " << c.line.substr(0, 60);
    EXPECT_EQ(c.pointNumber, built.pointNumber)
        << "line: " << c.line.substr(0, 60);
  }
}

TEST(PointRecord, UnpublishedAndZeroBossReplaceTheirFields) {
  const char line[] = "Point,1,Name,Place,Sysop,1-2-3,300,CM";
  EXPECT_EQ(",1,Place,Place,Sysop,-unpublished,300,",
            build(line, "240/5", true).record);
  EXPECT_EQ(",1,ERROR_in_Pointlist,ERROR_in_Pointlist,Sysop,1-2-3,300,",
            build(line, "0/0").record);
  EXPECT_EQ(",1,ERROR_in_Pointlist,ERROR_in_Pointlist,Sysop,-unpublished,300,",
            build(line, "0/0", true).record);
  // Only an address of exactly 0/0 counts.
  for (const char* boss : {"0/00", " 0/0", "0/0 ", "10/0", ""}) {
    EXPECT_EQ(",1,Place,Place,Sysop,1-2-3,300,", build(line, boss).record)
        << "boss: " << boss;
  }
}

TEST(PointRecord, OnlyTheWindowOf200CharactersTakesPart) {
  // After the first comma: "1," + name + ",L,S,P,B," holds the other six
  // commas; a name of 189 characters puts the seventh at character 200.
  auto lineWithName = [](std::size_t length) {
    return "Point,1," + std::string(length, 'n') + ",L,S,P,B,CM";
  };
  EXPECT_EQ(",1,L,L,S,P,B,", build(lineWithName(189)).record);
  // One more and the seventh comma falls outside: the line counts as one
  // without flags, and the baud rate is what is left of the window.
  EXPECT_EQ(",1,L,L,S,P,B,", build(lineWithName(190)).record);
  EXPECT_EQ(",1,L,L,S,P,,", build(lineWithName(191)).record);
  // The sixth comma must lie within the window.
  EXPECT_THAT([&] { build(lineWithName(192)); },
              Throws<Failure>(Property(&Failure::number, 5)));
}

TEST(PointRecord, LineWithoutFlagsTakesTheRestAsBaudRate) {
  EXPECT_EQ(",1,Place,Place,Sysop,1-2-3,300,",
            build(",1,Name,Place,Sysop,1-2-3,300").record);
  EXPECT_EQ(",,,,,,,", build(",,,,,,").record);
  EXPECT_EQ(",1,P,P,S,1-2,,", build("Point,1,N,P,S,1-2,").record);
}

TEST(PointRecord, FewerThanSixCommasRaiseFailure5) {
  for (const char* line :
       {"Point,1,Name,Place,Sysop,1-2-3", "Point,1,Name,Place", "", ",",
        "no commas at all", ",,,,,", ",1,Name,Place,Sysop"}) {
    EXPECT_THAT([line] { build(line); },
                Throws<Failure>(Property(&Failure::number, 5)))
        << "line: " << line;
  }
}

TEST(PointRecord, FailureNamesTheFieldTheLineLacks) {
  struct Case {
    std::string line;
    std::string lacking;
  };
  const std::string name192(192, 'n');
  const Case cases[] = {
      {"Point", "its point number (no comma after its keyword)"},
      {"", "its point number (no comma after its keyword)"},
      {",1", "its system name (no comma after its point number)"},
      {",1,Name", "its location (no comma after its system name)"},
      {",1,Name,Place", "its sysop name (no comma after its location)"},
      {",1,Name,Place,Sysop",
       "its phone number (no comma after its sysop "
       "name)"},
      {",1,Name,Place,Sysop,1-1",
       "its baud rate (no comma after its phone "
       "number)"},
      // The commas are there, but past what the old program looked at.
      {"Point,1," + name192 + ",L,S,P,B,CM",
       "its baud rate (no comma after its phone number in the 200 "
       "characters after its first comma)"},
  };
  for (const Case& c : cases) {
    for (bool plain : {false, true}) {
      try {
        plain ? pointFieldsByTheCuts(c.line) : splitPointLine(c.line);
        ADD_FAILURE() << "no failure: " << c.line.substr(0, 60);
      } catch (const Failure& failure) {
        EXPECT_EQ(5, failure.number());
        EXPECT_EQ("the point line lacks " + c.lacking + ":", failure.doing())
            << "line: " << c.line.substr(0, 60) << (plain ? " (plain)" : "");
        EXPECT_EQ("\"" + shownText(c.line) + "\"", failure.name());
      }
    }
  }
}

// The record put together field by field from the plain rule's fields.
std::string plainRecord(std::string_view line, std::string_view boss,
                        bool markUnpublished) {
  PointFields fields = pointFieldsByTheCuts(line);
  std::string location(boss == "0/0" ? "ERROR_in_Pointlist" : fields.location);
  std::string phone(markUnpublished ? "-unpublished" : fields.phone);
  return "," + std::string(fields.number) + "," + location + "," + location +
         "," + std::string(fields.sysop) + "," + phone + "," +
         std::string(fields.baud) + ",";
}

// The record or the failure's number and text.
std::string outcome(std::string_view line, std::string_view boss,
                    bool markUnpublished, bool plain) {
  try {
    return plain ? plainRecord(line, boss, markUnpublished)
                 : build(line, boss, markUnpublished).record;
  } catch (const Failure& failure) {
    return "failure " + std::to_string(failure.number()) + ": " +
           failureLine(failure);
  }
}

TEST(PointRecord, AgreesWithThePlainCutsOnGeneratedLines) {
  // Fields of every length around the 200-character windows, from none to
  // ten commas, so that every cut ends in every kind of place.
  TestRandom random(4711);
  const std::size_t lengths[] = {0,  1,  2,   15,  16,  17,  31,  32,
                                 33, 60, 194, 195, 196, 199, 200, 201};
  for (int i = 0; i < 20000; ++i) {
    std::string line = random.below(3) == 0 ? "Point" : "";
    std::size_t commas = random.below(11);
    for (std::size_t c = 0; c < commas; ++c) {
      line += ',';
      std::size_t length = random.below(2) == 0
                               ? lengths[random.below(std::size(lengths))]
                               : random.below(40);
      line += random.letters(length);
    }
    std::string_view boss = random.below(8) == 0 ? "0/0" : "240/5";
    bool markUnpublished = random.below(8) == 0;
    EXPECT_EQ(outcome(line, boss, markUnpublished, true),
              outcome(line, boss, markUnpublished, false))
        << line;
  }
}

}  // namespace
}  // namespace tarnvek
