// platform/windows/text.h: Windows speaks UTF-16; the program speaks code
// page 437, as DOS did. Names, paths, the environment and the command line
// are converted here, at the host's edge.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarnvek {

/// The UTF-16 of a code page 437 text (0x00-0x7F as ASCII).
std::wstring cp437ToWide(std::string_view text);
/// The code page 437 of a UTF-16 text; nothing when a character has no
/// place in code page 437.
std::optional<std::string> wideToCp437(std::wstring_view text);
/// As wideToCp437, a character without a place becoming '?'.
std::string wideToCp437Lossy(std::wstring_view text);
/// The Unicode character a code page 437 cell shows (controls as glyphs,
/// 0x00 as a blank), as the screen draws it.
wchar_t cp437Glyph(unsigned char character);
/// A host path ("C:/FD/SETUP.FD", code page 437) as Windows takes it:
/// UTF-16, '\' separators, and "\\?\" before one too long for the plain
/// form.
std::wstring windowsPath(const std::string& hostPath);
/// A Windows path without the "\\?\" or "\\?\UNC\" before a long one
/// ("\\?\UNC\server\x" is "\\server\x").
std::wstring withoutLongPathPrefix(std::wstring_view windowsPath);
/// A Windows path as a host path: '/' separators, the drive letter upper
/// case, "\\?\" and "\\?\UNC\" taken off; nothing when it has no place in
/// code page 437.
std::optional<std::string> hostPathOf(std::wstring_view windowsPath);

}  // namespace tarnvek
