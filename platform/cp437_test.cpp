// platform/cp437_test.cpp: code page 437 to UTF-8.
#include "platform/cp437.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tarnvek
