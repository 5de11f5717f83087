// platform/windows/host_test.cpp: the pieces the Windows platform is
// built from: code page 437 at the host's edge, the drives, the start
// directory and the environment.
#include "platform/windows/host.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cwctype>
#include <filesystem>

#include "platform/windows/newer_calls.h"
#include "platform/windows/text.h"
#include "tests/process.h"
#include "tests/virtual_platform.h"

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

TEST(WindowsDriveMap, RealDrivesUnlessMappedToAFolder) {
  ScopedTempDir dir;
  std::filesystem::create_directory(dir.path() + "/Dos");
  writeFileBytes(dir.path() + "/file.txt", "x");
  std::string real = *windowsRealDirectory(dir.path());
  VirtualEnvironment environment;
  environment.variables = {
      {"TARNVEK_DRIVE_D", dir.path() + "\\dos\\..\\DOS\\"},  // case as stored
      {"TARNVEK_DRIVE_E", dir.path() + "/missing"},
      {"TARNVEK_DRIVE_F", dir.path() + "/file.txt"},  // no directory
  };
  DriveMap drives = windowsDriveMap(environment);
  EXPECT_EQ(real + "/Dos", drives['D' - 'A']);
  // Set, but naming no directory: kept as set, for the failure to tell.
  EXPECT_EQ(dir.path() + "/missing", drives['E' - 'A']);
  EXPECT_EQ(dir.path() + "/file.txt", drives['F' - 'A']);
  // The system drive is the real one, its root kept whole.
  wchar_t system[MAX_PATH] = {};
  ASSERT_GT(::GetWindowsDirectoryW(system, MAX_PATH), 0u);
  int letter = std::towupper(system[0]) - L'A';
  EXPECT_EQ(std::string(1, static_cast<char>('A' + letter)) + ":/",
            drives[letter]);
}

// What XP, which lacks GetFinalPathNameByHandleW, gets instead.
TEST(WindowsLongPath, GivesTheNamesInTheirStoredCase) {
  ScopedTempDir dir;
  std::filesystem::create_directories(dir.path() + "/Dos/Fd");
  std::wstring base = std::filesystem::path(dir.path()).wstring();
  std::optional<std::wstring> real = longPathOf(base + L"\\dos\\FD");
  ASSERT_TRUE(real.has_value());
  EXPECT_EQ(*longPathOf(base) + L"\\Dos\\Fd", *real);
  EXPECT_EQ(std::nullopt, longPathOf(base + L"\\missing"));
}

TEST(WindowsCurrentDirectory, IsTheRealHostPath) {
  WindowsStart start = windowsCurrentDirectory();
  EXPECT_EQ(':', start.directory[1]);
  EXPECT_EQ('/', start.directory[2]);
  EXPECT_EQ(start.directory, windowsRealDirectory("."));
  EXPECT_EQ("", start.unnamable);
}

// Made current for a test, and the test's own current directory again
// afterwards.
struct CurrentDirectoryFor {
  explicit CurrentDirectoryFor(const std::wstring& directory) {
    ::GetCurrentDirectoryW(MAX_PATH, saved);
    changed = ::SetCurrentDirectoryW(directory.c_str()) != 0;
  }
  ~CurrentDirectoryFor() { ::SetCurrentDirectoryW(saved); }
  wchar_t saved[MAX_PATH] = {};
  bool changed = false;
};

TEST(WindowsCurrentDirectory, ThatCodePage437CannotHoldIsToldAndNotTaken) {
  ScopedTempDir dir;
  std::wstring base = std::filesystem::path(dir.path()).wstring();
  std::wstring unnamable = base + L"\\\u4e2d\u6587";
  ASSERT_TRUE(::CreateDirectoryW(unnamable.c_str(), nullptr));
  WindowsStart start;
  {
    CurrentDirectoryFor current(unnamable);
    ASSERT_TRUE(current.changed);
    start = windowsCurrentDirectory();
  }
  // The root of its drive stands in, so that the drives can be built; the
  // run is then refused (HostPlatform::checkStart).
  std::string real = *windowsRealDirectory(dir.path());
  EXPECT_EQ(real.substr(0, 2) + "/", start.directory);
  std::string shown = real;
  for (char& c : shown) {
    c = c == '/' ? '\\' : c;
  }
  EXPECT_EQ(shown + "\\??", start.unnamable);
}

TEST(WindowsDriveDirectories, AreWhatCmdKeepsWhereThereIsOne) {
  ScopedTempDir dir;
  std::filesystem::create_directory(dir.path() + "/Net");
  std::filesystem::create_directory(std::filesystem::path(dir.path()) /
                                    L"\u4e2d");
  std::string real = *windowsRealDirectory(dir.path());
  std::wstring base = std::filesystem::path(dir.path()).wstring();
  struct Case {
    std::wstring value;  // of "=Q:"
    std::optional<std::string> directory;
  };
  const Case cases[] = {
      {base + L"\\NET", real + "/Net"},  // as stored
      {base + L"\\missing", std::nullopt},
      {base + L"\\\u4e2d", std::nullopt},  // code page 437 cannot hold it
  };
  for (const Case& c : cases) {
    ::SetEnvironmentVariableW(L"=Q:", c.value.c_str());
    EXPECT_EQ(c.directory, windowsDriveDirectories()['Q' - 'A'])
        << std::filesystem::path(c.value).string();
  }
  ::SetEnvironmentVariableW(L"=Q:", nullptr);
  EXPECT_EQ(std::nullopt, windowsDriveDirectories()['Q' - 'A']);
}

// The command line is split at blanks, so a folder whose name has one is
// named by its 8.3 short name, as `dir /x` shows it.
TEST(WindowsShortNames, ReachAFolderWhoseNameHasABlank) {
  ScopedTempDir dir;
  std::filesystem::create_directory(dir.path() + "/My Lists");
  writeFileBytes(dir.path() + "/My Lists/NET.123", "x");
  std::wstring longName =
      std::filesystem::path(dir.path() + "/My Lists").wstring();
  wchar_t shortName[MAX_PATH] = {};
  ASSERT_GT(::GetShortPathNameW(longName.c_str(), shortName, MAX_PATH), 0u);
  std::string leaf = std::filesystem::path(shortName).filename().string();
  if (leaf.find(' ') != std::string::npos) {
    GTEST_SKIP() << "this volume keeps no 8.3 names";
  }
  WindowsHostFileSystem host;
  DriveMap drives;
  drives['D' - 'A'] = windowsRealDirectory(dir.path());
  DosFileSystem files(host, drives, *drives['D' - 'A']);
  char byte = 0;
  EXPECT_EQ(
      1u, files.open("D:\\" + leaf + "\\NET.123", OpenMode::kRead, Deny::kNone)
              ->read(&byte, 1))
      << leaf;
}

TEST(WindowsEnvironment, ValuesInCodePage437) {
  ::SetEnvironmentVariableW(L"TARNVEK_TEST_VALUE", L"C:\\M\u00fcller");
  WindowsEnvironment environment;
  EXPECT_EQ(std::optional<std::string>("C:\\M\x81ller"),
            environment.get("TARNVEK_TEST_VALUE"));
  ::SetEnvironmentVariableW(L"TARNVEK_TEST_VALUE", L"");
  EXPECT_EQ(std::optional<std::string>(""),
            environment.get("TARNVEK_TEST_VALUE"));
  ::SetEnvironmentVariableW(L"TARNVEK_TEST_VALUE", nullptr);
  EXPECT_EQ(std::nullopt, environment.get("TARNVEK_TEST_VALUE"));
}

}  // namespace
}  // namespace tarnvek
