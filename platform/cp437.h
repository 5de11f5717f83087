// platform/cp437.h: code page 437 characters as UTF-8, for showing the
// screen on a modern terminal. Control codes come out as their CP437
// glyphs, so no raw control byte ever reaches the terminal. And the test
// for UTF-8 text where code page 437 is due.
#pragma once

#include <string>
#include <string_view>

namespace tarnvek {

/// The UTF-8 of one code page 437 character; 0x00 is a blank.
std::string cp437ToUtf8(unsigned char character);
/// The UTF-8 of a code page 437 text, character by character.
std::string cp437ToUtf8(std::string_view text);
/// Appends the UTF-8 of `character` to `out` (no string of its own).
void appendCp437AsUtf8(std::string& out, unsigned char character);

/// Whether `text` holds a valid UTF-8 sequence of two to four bytes (0xC2
/// to 0xF4, then its continuation bytes, no overlong form, surrogate or
/// value past U+10FFFF).
bool holdsUtf8Text(std::string_view text);

}  // namespace tarnvek
