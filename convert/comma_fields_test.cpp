// convert/comma_fields_test.cpp: the two comma-field operations that boss,
// point and nodelist lines share: cutting after the first comma and taking a
// field.
#include "convert/comma_fields.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "run/failure.h"

namespace tarnvek {
namespace {

using testing::Property;
using testing::Throws;

TEST(CutAfterFirstComma, KeepsAtMost200CharactersAfterTheFirstComma) {
  const std::string letters250(250, 'a');
  struct Case {
    std::string text;
    std::string rest;
  };
  const Case cases[] = {
      {"Host,1,100/5", "1,100/5"},
      {",1,Name", "1,Name"},
      {"Zone,", ""},  // nothing after the comma
      {",,", ","},    // only the first comma goes
      {"", ""},       // no comma in an empty text
      {"no comma", "no comma"},
      {letters250, letters250.substr(0, 200)},  // no comma: the first 200
      {"x," + letters250, letters250.substr(0, 200)},
      {"x," + letters250.substr(0, 200), letters250.substr(0, 200)},
      // The comma is found wherever it lies; only what follows is limited.
      {letters250 + ",tail", "tail"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.rest, cutAfterFirstComma(c.text))
        << "text: " << c.text.substr(0, 40) << " (" << c.text.size()
        << " characters)";
  }
}

TEST(TakeField, ReturnsTextBeforeFirstComma) {
  struct Case {
    const char* text;
    const char* field;
  };
  const Case cases[] = {
      {"Host,1,100/5", "Host"},
      {",1,Name,Place", ""},  // an empty first field is still a field
      {"Zone,2,,", "Zone"},
      {" 240/5 ,x", " 240/5 "},  // blanks are part of the field
      {"a,", "a"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.field, takeField(c.text)) << "text: " << c.text;
  }
}

TEST(TakeField, TextWithoutCommaRaisesFailure5) {
  for (const char* text : {"Host", "", "240/5 Down"}) {
    EXPECT_THAT([text] { takeField(text); },
                Throws<Failure>(Property(&Failure::number, 5)))
        << "text: " << text;
  }
}

}  // namespace
}  // namespace tarnvek
