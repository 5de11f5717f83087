// platform/dos_names.h: how DOS compares names: letters without regard to
// case, and the patterns '*' (any run of characters) and '?' (any one).
#pragma once

#include <string>
#include <string_view>

namespace tarnvek {

/// a to z as A to Z; every other character unchanged.
char dosUpper(char c);
/// `text` with a to z as A to Z.
std::string dosUpper(std::string_view text);
/// A to Z or a to z: a character that can name a drive.
bool isDriveLetter(char c);
bool sameNameIgnoringCase(std::string_view a, std::string_view b);
/// `name` matches `pattern` without regard to case.
bool matchesPattern(std::string_view name, std::string_view pattern);
/// No NUL, control character or one of " < > | (and, unless patterns are
/// allowed, * ?).
bool isValidDosName(std::string_view name, bool allowPatterns);

}  // namespace tarnvek
