// platform/windows/host_test.cpp: the pieces the Windows host is built
// from: the drives, the start directory and the standard handles.
#include "platform/windows/host.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cwctype>
#include <filesystem>

#include "platform/windows/newer_calls.h"
#include "tests/process.h"
#include "tests/virtual_platform.h"

namespace tarnvek {
namespace {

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

TEST(WindowsStandardHandles, MissingOnesBecomeNul) {
  HANDLE saved = ::GetStdHandle(STD_ERROR_HANDLE);
  ::SetStdHandle(STD_ERROR_HANDLE, nullptr);
  fillMissingStandardHandles();
  HANDLE filled = ::GetStdHandle(STD_ERROR_HANDLE);
  EXPECT_NE(nullptr, filled);
  EXPECT_NE(INVALID_HANDLE_VALUE, filled);
  EXPECT_EQ(static_cast<DWORD>(FILE_TYPE_CHAR), ::GetFileType(filled));
  ::SetStdHandle(STD_ERROR_HANDLE, saved);
  ::CloseHandle(filled);
  // One that is there stays.
  fillMissingStandardHandles();
  EXPECT_EQ(saved, ::GetStdHandle(STD_ERROR_HANDLE));
}

}  // namespace
}  // namespace tarnvek
