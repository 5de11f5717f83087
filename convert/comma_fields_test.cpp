// convert/comma_fields_test.cpp: what boss, point and nodelist lines share:
// cutting after the first comma, and the failure of a missing field.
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

TEST(RaiseMissingField, IsFailure5SayingWhatTheLineLacks) {
  const std::string longLine = ",1," + std::string(70, 'n');
  struct Case {
    std::string line;
    std::string consoleLine;
  };
  const Case cases[] = {
      {",1,Name",
       "tarnvek: failure 5 (Illegal function call): X lacks Y: "
       "\",1,Name\""},
      // The line as text from a file is shown: 60 characters at most.
      {longLine,
       "tarnvek: failure 5 (Illegal function call): X lacks Y: \",1," +
           std::string(57, 'n') + "...\""},
  };
  for (const Case& c : cases) {
    try {
      raiseMissingField("X lacks Y", c.line);
      ADD_FAILURE() << "no failure for " << c.line;
    } catch (const Failure& failure) {
      EXPECT_EQ(5, failure.number());
      EXPECT_EQ(c.consoleLine, failureLine(failure)) << "line: " << c.line;
    }
  }
}

}  // namespace
}  // namespace tarnvek
