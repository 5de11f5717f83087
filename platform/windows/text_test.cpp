// platform/windows/text_test.cpp: code page 437 at the host's edge: texts,
// glyphs and paths.
#include "platform/windows/text.h"

#include <gtest/gtest.h>

namespace tarnvek {
namespace {

TEST(WindowsText, CodePage437AndPaths) {
  EXPECT_EQ(L"M\u00fcller \u2592", cp437ToWide("M\x81ller \xb1"));
  EXPECT_EQ(std::optional<std::string>("M\x81ller \xb1"),
            wideToCp437(L"M\u00fcller \u2592"));
  EXPECT_EQ(std::nullopt, wideToCp437(L"\u4e2d"));  // no place in 437
  EXPECT_EQ("a?b", wideToCp437Lossy(L"a\u4e2db"));
  EXPECT_EQ(L'\u263a', cp437Glyph(1));  // a control shows as its glyph
  EXPECT_EQ(L"C:\\FD\\SETUP.FD", windowsPath("C:/FD/SETUP.FD"));
  EXPECT_EQ(L"\\\\?\\C:\\" + std::wstring(300, L'x'),
            windowsPath("C:/" + std::string(300, 'x')));
  EXPECT_EQ(std::optional<std::string>("C:/FD"), hostPathOf(L"\\\\?\\c:\\FD"));
  EXPECT_EQ(std::optional<std::string>("D:/"), hostPathOf(L"d:"));
  EXPECT_EQ(std::optional<std::string>("//server/share/fd"),
            hostPathOf(L"\\\\?\\UNC\\server\\share\\fd"));
}

}  // namespace
}  // namespace tarnvek
