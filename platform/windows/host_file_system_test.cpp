// platform/windows/host_file_system_test.cpp: the Windows host layer on
// real files in a fresh temporary directory: kinds, listings, open modes,
// the share flags against another open, deletes and replaces of held
// files, held directories, links not written through.
#include "platform/windows/host_file_system.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>

#include "platform/windows/device_names.h"
#include "platform/windows/host.h"
#include "platform/windows/text.h"
#include "run/failure.h"
#include "tests/host_file_system_test_support.h"
#include "tests/process.h"

namespace tarnvek {
namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::Field;

struct WindowsHostFileSystemTest : testing::Test {
  ScopedTempDir scratch;
  // The host's form of the scratch directory: "C:/users/.../tarnvek-e2e-N".
  std::string dir = *windowsRealDirectory(scratch.path());
  std::string file = dir + "/POINTS.PVT";
  WindowsHostFileSystem host;
  std::unique_ptr<HostDirectory> held = host.openDirectory(dir, "C:\\");
  HostDirectory& directory = *held;
};

TEST_F(WindowsHostFileSystemTest, KindsAndListingInByteOrder) {
  writeFileBytes(dir + "/b.txt", "b");
  writeFileBytes(dir + "/B.TXT2", "B");
  std::filesystem::create_directory(dir + "/Sub");
  EXPECT_EQ(HostKind::kFile, directory.kind("b.txt"));
  EXPECT_EQ(HostKind::kDirectory, directory.kind("Sub"));
  EXPECT_EQ(HostKind::kMissing, directory.kind("none"));
  EXPECT_NE(nullptr, host.openDirectory(dir.substr(0, 3), "C:\\"));  // "C:/"
  EXPECT_THAT(directory.list(), ElementsAre(Field(&HostEntry::name, "B.TXT2"),
                                            Field(&HostEntry::name, "Sub"),
                                            Field(&HostEntry::name, "b.txt")));
  EXPECT_EQ(nullptr, directory.openDirectory("none", "N"));
  EXPECT_EQ(nullptr, directory.openDirectory("b.txt", "B"));
  EXPECT_EQ(nullptr, host.openDirectory(dir + "/none/deeper", "N"));
  EXPECT_THAT(host.openDirectory(dir + "/Sub", "S")->list(), ElementsAre());
}

TEST_F(WindowsHostFileSystemTest, NamesAreCodePage437) {
  // 0x81 is u-umlaut in code page 437.
  directory.open("M\x81LLER.LOG", OpenMode::kCreate, Deny::kNone, "M")->close();
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(scratch.path()) /
                                      L"M\u00fcLLER.LOG"));
  EXPECT_THAT(directory.list(),
              ElementsAre(Field(&HostEntry::name, "M\x81LLER.LOG")));
}

TEST_F(WindowsHostFileSystemTest, OpenModes) {
  writeFileBytes(file, "old contents");
  auto reader =
      directory.open("POINTS.PVT", OpenMode::kRead, Deny::kNone, "POINTS.PVT");
  char buffer[3];
  EXPECT_EQ(3u, reader->readAt(4, buffer, 3));
  EXPECT_EQ("con", std::string(buffer, 3));
  EXPECT_EQ("old contents", readAll(*reader));  // readAt did not move
  EXPECT_EQ(12u, reader->identity().size);
  reader->close();
  EXPECT_THAT([&] { reader->read(buffer, 1); }, throwsFailure(52));

  auto appender =
      directory.open("POINTS.PVT", OpenMode::kAppend, Deny::kWrite, "F");
  appender->write("+1", 2);
  appender->close();
  EXPECT_EQ("old contents+1", readFileBytes(file));
  auto creator =
      directory.open("POINTS.PVT", OpenMode::kCreate, Deny::kReadWrite, "F");
  EXPECT_EQ("", readFileBytes(scratch.path() + "/POINTS.PVT"));
  creator->write("new", 3);
  creator->makeDurable();
  creator->close();
  EXPECT_EQ("new", readFileBytes(file));
  directory.open("EMPTY", OpenMode::kReadOrCreate, Deny::kNone, "E")->close();
  EXPECT_EQ(HostKind::kFile, directory.kind("EMPTY"));
  directory.open("NEW", OpenMode::kCreateNew, Deny::kReadWrite, "N")->close();
  EXPECT_THAT(
      [&] {
        directory.open("NEW", OpenMode::kCreateNew, Deny::kReadWrite, "N");
      },
      throwsFailure(75));
}

TEST_F(WindowsHostFileSystemTest, OpenFailures) {
  std::filesystem::create_directory(dir + "/Sub");
  EXPECT_THAT(
      [&] { directory.open("none", OpenMode::kRead, Deny::kNone, "N"); },
      throwsFailure(53));
  EXPECT_THAT([&] { directory.open("Sub", OpenMode::kRead, Deny::kNone, "S"); },
              throwsFailure(75));
  EXPECT_THAT(
      [&] { directory.open("Sub", OpenMode::kAppend, Deny::kNone, "S"); },
      throwsFailure(75));
  // A device by name is no file.
  EXPECT_THAT([&] { directory.open("NUL", OpenMode::kRead, Deny::kNone, "N"); },
              throwsFailure(75));
  EXPECT_THAT([&] { directory.remove("none", "N"); }, throwsFailure(53));
  EXPECT_THAT([&] { directory.remove("Sub", "S"); }, throwsFailure(75));
}

// Windows opens the device for these names in any directory, so no open
// of them reaches Windows: every mode is 75 and nothing is made.
TEST_F(WindowsHostFileSystemTest, DeviceNamesAreRefusedBeforeAnyOpen) {
  for (const char* name :
       {"CON", "con", "PRN", "AUX", "NUL", "Nul", "COM1", "COM9", "LPT1",
        "lpt9", "CON.TXT", "nul.123", "AUX.LOG.OLD", "COM1.", "CON ",
        "NUL .TXT", "PRN:", "LPT3:X"}) {
    EXPECT_TRUE(isWindowsDeviceName(name)) << name;
    EXPECT_EQ(HostKind::kOther, directory.kind(name)) << name;
    for (OpenMode mode :
         {OpenMode::kRead, OpenMode::kReadOrCreate, OpenMode::kAppend,
          OpenMode::kCreate, OpenMode::kCreateNew}) {
      try {
        directory.open(name, mode, Deny::kNone, "C:\\FD\\DEVICE");
        ADD_FAILURE() << name << " opened in mode " << static_cast<int>(mode);
      } catch (const Failure& failure) {
        EXPECT_EQ(75, failure.number()) << name;
        EXPECT_EQ("C:\\FD\\DEVICE: a device on Windows, not a file",
                  failure.name())
            << name;
      }
    }
  }
  EXPECT_THAT(directory.list(), ElementsAre());
  // Names that only look like one are files.
  for (const char* name : {"CONSOLE", "CON1", "XCON", "NULL.TXT", "COM0",
                           "COM10", "LPT", "COM1X.LOG", "A.CON", "AUX_LOG"}) {
    EXPECT_FALSE(isWindowsDeviceName(name)) << name;
    directory.open(name, OpenMode::kCreate, Deny::kNone, name)->close();
    EXPECT_EQ(HostKind::kFile, directory.kind(name)) << name;
  }
  EXPECT_EQ(10u, directory.list().size());
}

// A file stored under a device's name (made through the long-path form,
// which no device takes) is listed as no file: a search passes it over.
TEST_F(WindowsHostFileSystemTest, FileStoredUnderADeviceNameIsNoFile) {
  std::wstring stored = L"\\\\?\\" + windowsPath(dir) + L"\\NUL.123";
  HANDLE handle = ::CreateFileW(stored.c_str(), GENERIC_WRITE, 0, nullptr,
                                CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, handle);
  ::CloseHandle(handle);
  EXPECT_THAT(directory.list(),
              ElementsAre(AllOf(Field(&HostEntry::name, "NUL.123"),
                                Field(&HostEntry::kind, HostKind::kOther))));
  EXPECT_THAT(
      [&] { directory.open("NUL.123", OpenMode::kRead, Deny::kNone, "N"); },
      throwsFailure(75));
  ::DeleteFileW(stored.c_str());
}

TEST_F(WindowsHostFileSystemTest, ShareFlagsHoldBetweenOpens) {
  writeFileBytes(file, "x");
  struct Case {
    const char* name;
    OpenMode first;
    Deny firstDeny;
    OpenMode second;
    Deny secondDeny;
    bool refused;
  };
  const Case cases[] = {
      {"log then reader", OpenMode::kAppend, Deny::kWrite, OpenMode::kRead,
       Deny::kNone, false},
      {"log then writer", OpenMode::kAppend, Deny::kWrite, OpenMode::kAppend,
       Deny::kNone, true},
      {"exclusive then reader", OpenMode::kCreate, Deny::kReadWrite,
       OpenMode::kRead, Deny::kNone, true},
      {"readers denying writes", OpenMode::kRead, Deny::kWrite, OpenMode::kRead,
       Deny::kWrite, false},
      {"writer then reader denying writes", OpenMode::kAppend, Deny::kNone,
       OpenMode::kRead, Deny::kWrite, true},
      // A program that only appends does not read, so a denied reading
      // does not keep it out.
      {"reader denying all then appender", OpenMode::kRead, Deny::kReadWrite,
       OpenMode::kAppend, Deny::kNone, true},
  };
  auto open = [&](OpenMode mode, Deny deny) {
    return directory.open("POINTS.PVT", mode, deny, "F");
  };
  for (const Case& c : cases) {
    auto first = open(c.first, c.firstDeny);
    if (c.refused) {
      EXPECT_THAT([&] { open(c.second, c.secondDeny); }, throwsFailure(70))
          << c.name;
    } else {
      EXPECT_NO_THROW(open(c.second, c.secondDeny)) << c.name;
    }
  }
  // A refused kCreate empties nothing.
  writeFileBytes(file, "kept");
  {
    auto reader = open(OpenMode::kRead, Deny::kWrite);
    EXPECT_THAT([&] { open(OpenMode::kCreate, Deny::kNone); },
                throwsFailure(70));
  }
  EXPECT_EQ("kept", readFileBytes(file));
}

TEST_F(WindowsHostFileSystemTest, DeletingOrReplacingAHeldFileIsRefused) {
  writeFileBytes(file, "x");
  std::unique_ptr<File> created = createdWith(directory, "FDPOINT.$$$", "new");
  auto rename = [&](const char* to) {
    directory.rename(*created, "FDPOINT.$$$", to, "W", to);
  };
  {
    ForeignOpen other(scratch.path() + "/POINTS.PVT", true, false, Deny::kNone);
    ASSERT_TRUE(other.taken());
    EXPECT_THAT([&] { directory.remove("POINTS.PVT", "POINTS.PVT"); },
                throwsFailure(70));
    EXPECT_THAT([&] { directory.checkReplaceable("POINTS.PVT", "P"); },
                throwsFailure(70));
    EXPECT_THAT([&] { rename("POINTS.PVT"); }, throwsFailure(70));
  }
  EXPECT_EQ("x", readFileBytes(file));
  EXPECT_NO_THROW(directory.checkReplaceable("POINTS.PVT", "P"));
  rename("POINTS.PVT");
  created->close();
  EXPECT_EQ("new", readFileBytes(file));
  EXPECT_EQ(HostKind::kMissing, directory.kind("FDPOINT.$$$"));
  EXPECT_NO_THROW(directory.makeDurable("P"));  // written through already
  directory.remove("POINTS.PVT", "POINTS.PVT");
  EXPECT_EQ(HostKind::kMissing, directory.kind("POINTS.PVT"));
  EXPECT_NO_THROW(directory.checkReplaceable("POINTS.PVT", "P"));
  // A directory at the name is no file to replace.
  std::filesystem::create_directory(dir + "/NET");
  created = createdWith(directory, "FDPOINT.$$$", "newer");
  EXPECT_THAT([&] { directory.checkReplaceable("NET", "NET"); },
              throwsFailure(75));
  EXPECT_THAT([&] { rename("NET"); }, throwsFailure(75));
  created->close();
  EXPECT_EQ("newer", readFileBytes(dir + "/FDPOINT.$$$"));
}

// A read-only old file is not replaced, as DOS does not delete one; any
// other attribute of it goes to the new file.
TEST_F(WindowsHostFileSystemTest, ReplaceRefusesReadOnlyAndTakesAttributes) {
  std::wstring old = windowsPath(file);
  writeFileBytes(file, "old");
  ASSERT_TRUE(::SetFileAttributesW(old.c_str(), FILE_ATTRIBUTE_READONLY));
  std::unique_ptr<File> created = createdWith(directory, "FDPOINT.$$$", "new");
  EXPECT_THAT([&] { directory.checkReplaceable("POINTS.PVT", "P"); },
              throwsFailure(75));
  EXPECT_THAT(
      [&] {
        directory.rename(*created, "FDPOINT.$$$", "POINTS.PVT", "W", "P");
      },
      throwsFailure(75));
  EXPECT_EQ("old", readFileBytes(file));
  ASSERT_TRUE(::SetFileAttributesW(
      old.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
  directory.rename(*created, "FDPOINT.$$$", "POINTS.PVT", "W", "P");
  created->close();
  EXPECT_EQ("new", readFileBytes(file));
  EXPECT_EQ(DWORD{FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE},
            ::GetFileAttributesW(old.c_str()) &
                (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE |
                 FILE_ATTRIBUTE_READONLY));
}

// The held file shares no deleting, so nobody can take its name while it is
// held; a file with other names (hard links) is never written, and the end
// removes the created file by its name.
TEST_F(WindowsHostFileSystemTest, HeldCreatedFileKeepsItsNameAndGoesByIt) {
  std::unique_ptr<File> created = createdWith(directory, "FDPOINT.$$$", "a");
  std::wstring work = windowsPath(dir + "/FDPOINT.$$$");
  EXPECT_FALSE(
      ::MoveFileExW(work.c_str(), windowsPath(dir + "/AWAY").c_str(), 0));
  EXPECT_FALSE(::DeleteFileW(work.c_str()));
  directory.removeHeld(*created, "FDPOINT.$$$", "W");
  EXPECT_EQ(HostKind::kMissing, directory.kind("FDPOINT.$$$"));

  writeFileBytes(dir + "/victim", "precious");
  if (!::CreateHardLinkW(windowsPath(file).c_str(),
                         windowsPath(dir + "/victim").c_str(), nullptr)) {
    GTEST_SKIP() << "this file system makes no hard links";
  }
  for (OpenMode mode : {OpenMode::kAppend, OpenMode::kCreate}) {
    EXPECT_THAT([&] { directory.open("POINTS.PVT", mode, Deny::kWrite, "P"); },
                throwsFailure(75))
        << static_cast<int>(mode);
  }
  EXPECT_EQ("precious", readFileBytes(dir + "/victim"));
}

TEST_F(WindowsHostFileSystemTest, OneClaimPerDirectoryAndItsFilesStayFree) {
  std::filesystem::create_directory(dir + "/NODELIST");
  writeFileBytes(dir + "/NODELIST/FDPOINT.PVT", "old");
  std::unique_ptr<HostDirectory> nodelist =
      directory.openDirectory("NODELIST", "C:\\NODELIST");
  {
    std::unique_ptr<DirectoryClaim> claim = nodelist->claim("C:\\NODELIST");
    EXPECT_THAT([&] { nodelist->claim("C:\\NODELIST"); }, throwsFailure(70));
    // The run itself, and every other program, still works in it.
    nodelist->remove("FDPOINT.PVT", "FDPOINT.PVT");
    auto created = nodelist->open("FDPOINT.PVT", OpenMode::kCreate,
                                  Deny::kReadWrite, "FDPOINT.PVT");
    created->write("new", 3);
    created->close();
    EXPECT_THAT(nodelist->list(),
                ElementsAre(Field(&HostEntry::name, "FDPOINT.PVT")));
  }
  EXPECT_NO_THROW(nodelist->claim("C:\\NODELIST"));
}

// A directory held cannot be renamed or removed under the run, nor can the
// directories above it; once it is let go, it can.
TEST_F(WindowsHostFileSystemTest, HeldDirectoriesStayWhereTheyAre) {
  std::filesystem::create_directories(dir + "/FD/NODELIST");
  std::wstring fd = windowsPath(dir + "/FD");
  std::wstring nodelist = windowsPath(dir + "/FD/NODELIST");
  std::unique_ptr<HostDirectory> heldNodelist =
      host.openDirectory(dir + "/FD/NODELIST", "C:\\FD\\NODELIST");
  ASSERT_NE(nullptr, heldNodelist);
  EXPECT_FALSE(::MoveFileExW(nodelist.c_str(),
                             windowsPath(dir + "/FD/MOVED").c_str(), 0));
  EXPECT_FALSE(
      ::MoveFileExW(fd.c_str(), windowsPath(dir + "/MOVED").c_str(), 0));
  EXPECT_FALSE(::RemoveDirectoryW(nodelist.c_str()));
  heldNodelist.reset();
  EXPECT_TRUE(::MoveFileExW(nodelist.c_str(),
                            windowsPath(dir + "/FD/MOVED").c_str(), 0));
}

// A link to a file, where the host lets the test make one:
// CreateSymbolicLinkW is not in Windows XP and needs a privilege before
// Windows 10's developer mode.
bool makeFileLink(const std::string& link, const std::string& target) {
  using Create = BOOLEAN(WINAPI*)(LPCWSTR, LPCWSTR, DWORD);
  auto create =
      reinterpret_cast<Create>(reinterpret_cast<void*>(::GetProcAddress(
          ::GetModuleHandleW(L"kernel32.dll"), "CreateSymbolicLinkW")));
  if (create == nullptr ||
      !create(windowsPath(link).c_str(), windowsPath(target).c_str(), 0)) {
    return false;
  }
  // Wine 8 says yes and makes nothing.
  DWORD attributes = ::GetFileAttributesW(windowsPath(link).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

TEST_F(WindowsHostFileSystemTest, WritesNeverFollowALink) {
  ScopedTempDir outsideScratch;
  std::string outside = *windowsRealDirectory(outsideScratch.path());
  writeFileBytes(outside + "/victim", "precious");
  if (!makeFileLink(dir + "/LINK", outside + "/victim")) {
    GTEST_SKIP() << "this host makes no symbolic link here";
  }
  EXPECT_THAT(directory.list(),
              ElementsAre(testing::AllOf(Field(&HostEntry::name, "LINK"),
                                         Field(&HostEntry::isLink, true))));
  for (OpenMode mode :
       {OpenMode::kAppend, OpenMode::kCreate, OpenMode::kCreateNew}) {
    EXPECT_THAT([&] { directory.open("LINK", mode, Deny::kNone, "L"); },
                throwsFailure(75))
        << static_cast<int>(mode);
  }
  EXPECT_EQ("precious", readAll(*directory.open("LINK", OpenMode::kRead,
                                                Deny::kNone, "L")));
  EXPECT_EQ("precious", readFileBytes(outside + "/victim"));
  directory.remove("LINK", "L");  // the link, not what it points at
  EXPECT_EQ(HostKind::kMissing, directory.kind("LINK"));
  EXPECT_EQ("precious", readFileBytes(outside + "/victim"));
}

// The stamp of a directory once its last change can be trusted (waited
// for on the clock, not on this process's speed): the same while files in
// it are only read and written, another with every entry added, renamed or
// removed. A file system that keeps no such times gives none.
TEST_F(WindowsHostFileSystemTest, StampMovesWithEveryEntryAndOnlyThen) {
  auto trusted = [this] {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    std::optional<DirectoryStamp> stamp = directory.stamp();
    while (!stamp && std::chrono::steady_clock::now() < deadline) {
      ::Sleep(5);
      stamp = directory.stamp();
    }
    return stamp;
  };
  writeFileBytes(file, "x");
  std::optional<DirectoryStamp> before = trusted();
  if (!before) {
    GTEST_SKIP() << "this file system keeps no directory write times";
  }
  EXPECT_EQ(before, directory.stamp());
  writeFileBytes(file, "written again, and longer");
  EXPECT_EQ(before, trusted());
  struct Change {
    const char* what;
    std::function<void()> make;
  };
  const Change changes[] = {
      {"a file added", [&] { writeFileBytes(dir + "/NODELIST.101", ""); }},
      {"renamed",
       [&] {
         std::filesystem::rename(dir + "/NODELIST.101", dir + "/NODELIST.102");
       }},
      {"renamed over another",
       [&] {
         ::MoveFileExW(windowsPath(dir + "/NODELIST.102").c_str(),
                       windowsPath(file).c_str(), MOVEFILE_REPLACE_EXISTING);
       }},
      {"removed", [&] { std::filesystem::remove(file); }},
  };
  for (const Change& change : changes) {
    change.make();
    EXPECT_NE(before, directory.stamp()) << change.what;
    std::optional<DirectoryStamp> after = trusted();
    ASSERT_TRUE(after) << change.what;
    EXPECT_NE(before, after) << change.what;
    before = after;
  }
}

// What tells a file found again from another: the same open or a new one
// of the same file agree; bytes written, or another file renamed over it,
// make it another.
TEST_F(WindowsHostFileSystemTest, IdentityTellsTheSameFileFromAnother) {
  auto identityOf = [this] {
    return directory.open("POINTS.PVT", OpenMode::kRead, Deny::kWrite, "P")
        ->identity();
  };
  writeFileBytes(file, "first");
  FileIdentity first = identityOf();
  EXPECT_EQ(5u, first.size);
  EXPECT_EQ(first, identityOf());
  writeFileBytes(file, "second, longer");
  FileIdentity second = identityOf();
  EXPECT_NE(first, second);
  EXPECT_EQ(first.inode, second.inode);
  EXPECT_EQ(first.device, second.device);
  writeFileBytes(dir + "/OTHER", "second, longer");
  ASSERT_TRUE(::MoveFileExW(windowsPath(dir + "/OTHER").c_str(),
                            windowsPath(file).c_str(),
                            MOVEFILE_REPLACE_EXISTING));
  EXPECT_NE(second.inode, identityOf().inode);
}

}  // namespace
}  // namespace tarnvek
