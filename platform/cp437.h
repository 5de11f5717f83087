// platform/cp437.h: code page 437 characters as UTF-8, for showing the
// screen on a modern terminal. Control codes come out as their CP437
// glyphs, so no raw control byte ever reaches the terminal.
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

}  // namespace tarnvek
