// platform/cp437_test.cpp: code page 437 to UTF-8, and the test for UTF-8
// text.
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tests/test_random.h"

namespace tarnvek {
namespace {

TEST(Cp437ToUtf8, GivesTheGlyphOfEachCharacter) {
  struct Case {
    unsigned char character;
    const char* utf8;
  };
  const Case cases[] = {
      {0x00, " "},       // shown as a blank, never a NUL
      {0x01, "\u263A"},  // a control code shows its glyph
      {0x0A, "\u25D9"},  // LF too: no raw control byte goes out
      {0x1B, "\u2190"},  // ESC too
      {'A', "A"},        // ASCII as it is
      {0x7F, "\u2302"},  // DEL is the house glyph
      {0x80, "\u00C7"},  // the high half starts with C cedilla
      {177, "\u2592"},   // the medium shade of progress bars
      {0xC4, "\u2500"},  // box drawing
      {0xFF, "\u00A0"},  // no-break space, not a blank
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.utf8, cp437ToUtf8(c.character))
        << "character " << int{c.character};
  }
}

TEST(Cp437ToUtf8, EveryCharacterIsOneCodePointWithoutControlBytes) {
  for (int character = 0; character < 256; ++character) {
    std::string utf8 = cp437ToUtf8(static_cast<unsigned char>(character));
    ASSERT_FALSE(utf8.empty()) << "character " << character;
    unsigned char lead = static_cast<unsigned char>(utf8[0]);
    std::size_t length = lead < 0x80   ? 1
                         : lead < 0xE0 ? 2
                         : lead < 0xF0 ? 3
                                       : 4;
    EXPECT_EQ(length, utf8.size()) << "character " << character;
    EXPECT_TRUE(lead >= 0x20 && lead != 0x7F) << "character " << character;
  }
}

TEST(Cp437ToUtf8, ConvertsATextCharacterByCharacter) {
  EXPECT_EQ("\u2592\u2592 ok \u2588", cp437ToUtf8("\xB1\xB1 ok \xDB"));
  EXPECT_EQ("", cp437ToUtf8(std::string_view()));
}

// The plain rule: decode each sequence and judge it by the code point it
// gives, as RFC 3629 states it.
bool holdsUtf8ByCodePoints(std::string_view text) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    auto lead = static_cast<unsigned char>(text[at]);
    std::size_t size = lead >= 0xF0   ? 4
                       : lead >= 0xE0 ? 3
                       : lead >= 0xC0 ? 2
                                      : 0;
    if (size == 0 || lead > 0xF7 || at + size > text.size()) {
      continue;
    }
    std::uint32_t point = lead & (0x7F >> size);
    bool continued = true;
    for (std::size_t next = 1; next < size; ++next) {
      auto byte = static_cast<unsigned char>(text[at + next]);
      continued = continued && (byte & 0xC0) == 0x80;
      point = (point << 6) | (byte & 0x3F);
    }
    const std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (continued && point >= smallest[size] && point <= 0x10FFFF &&
        (point < 0xD800 || point > 0xDFFF)) {
      return true;
    }
  }
  return false;
}

TEST(HoldsUtf8Text, FindsValidSequencesOfTwoToFourBytes) {
  struct Case {
    std::string text;
    bool holds;
  };
  const Case cases[] = {
      {"M\xC3\xBCller", true},  // u with diaeresis
      {"M\x81ller", false},     // the same in code page 437
      {"Stra\xE1"
       "e",
       false},                      // sharp s in code page 437
      {"\xC4\xC4\xC4", false},      // a box line in code page 437
      {"\xE2\x82\xAC", true},       // the euro sign
      {"\xF0\x9F\x98\x80", true},   // four bytes
      {"\xC3", false},              // cut at the end
      {"\xC3(", false},             // no continuation byte
      {"\xC0\xAF", false},          // overlong
      {"\xC1\xBF", false},          // overlong
      {"\xE0\x80\xAF", false},      // overlong
      {"\xED\xA0\x80", false},      // a surrogate
      {"\xF4\x90\x80\x80", false},  // beyond U+10FFFF
      {"\xF5\x80\x80\x80", false},  // no such lead
      {"\xE1\xC3\xBC", true},       // a false lead, then a sequence
      {std::string(40, 'a') + "\xC3\xBC", true},  // past a vector's width
      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.holds, holdsUtf8Text(c.text)) << "text: " << c.text;
    EXPECT_EQ(c.holds, holdsUtf8ByCodePoints(c.text)) << "text: " << c.text;
  }
}

TEST(HoldsUtf8Text, AgreesWithThePlainRuleOnGeneratedBytes) {
  TestRandom random(437);
  for (int i = 0; i < 200000; ++i) {
    std::string text;
    std::size_t length = random.below(9);
    for (std::size_t at = 0; at < length; ++at) {
      // Mostly bytes around the edges of the ranges.
      const unsigned char edges[] = {0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F,
                                     0xA0, 0xBF, 0xC0, 0xC1, 0xC2, 0xDF,
                                     0xE0, 0xED, 0xEF, 0xF0, 0xF4, 0xF5};
      text.push_back(static_cast<char>(
          random.below(4) == 0 ? random.below(256) : edges[random.below(18)]));
    }
    ASSERT_EQ(holdsUtf8ByCodePoints(text), holdsUtf8Text(text)) << "case " << i;
  }
}

}  // namespace
}  // namespace tarnvek
