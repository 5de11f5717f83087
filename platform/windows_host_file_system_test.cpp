// platform/windows_host_file_system_test.cpp: the Windows host layer on
// real files in a fresh temporary directory: kinds, listings, open modes,
// the share flags against another open, deletes of held files, and the
// error table.
#include "platform/windows_host_file_system.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>

#include "platform/windows_errors.h"
#include "platform/windows_platform.h"
#include "run/failure.h"
#include "tests/process.h"

namespace tarnvek {
namespace {

using testing::ElementsAre;
using testing::Field;
using testing::Property;
using testing::Throws;

// Matches a callable, which is why the tests wrap each call in a lambda: the matcher runs it and
// passes only if it throws a Failure whose number() equals `number`. No exception, or one of
// another type, fails the expectation.
auto throwsFailure(int number) {
  return Throws<Failure>(Property(&Failure::number, number));
}

// Reads from the file's current position until a read returns 0. Each round appends `count` bytes,
// not the buffer size, so a short last read adds no stale bytes: 12 bytes need at least two reads
// that return data.
std::string readAll(File& file) {
  std::string contents;
  char buffer[7];  // small, so that a read takes several calls
  while (std::size_t count = file.read(buffer, sizeof buffer)) {
    contents.append(buffer, count);
  }
  return contents;
}

// GoogleTest builds a new fixture for each test, so no test sees another's files. The order of the
// members matters: `dir` is computed from `scratch` and `file` from `dir`, and members are
// initialised in the order they are declared.
struct WindowsHostFileSystemTest : testing::Test {
  ScopedTempDir scratch;
  // The host's form of the scratch directory: "C:/users/.../tarnvek-e2e-N".
  std::string dir = *windowsRealDirectory(scratch.path());
  // Only a path: the file does not exist until a test writes or creates it.
  std::string file = dir + "/POINTS.PVT";
  WindowsHostFileSystem host;
};

TEST_F(WindowsHostFileSystemTest, KindsAndListingInByteOrder) {
  writeFileBytes(dir + "/b.txt", "b");
  // The name differs from "b.txt" by more than case, because Windows normally treats names that
  // differ only in case as one file.
  writeFileBytes(dir + "/B.TXT2", "B");
  std::filesystem::create_directory(dir + "/Sub");
  EXPECT_EQ(HostKind::kFile, host.kind(dir + "/b.txt"));
  EXPECT_EQ(HostKind::kDirectory, host.kind(dir + "/Sub"));
  EXPECT_EQ(HostKind::kMissing, host.kind(dir + "/none"));
  EXPECT_EQ(HostKind::kMissing, host.kind(dir + "/none/deeper"));
  EXPECT_EQ(HostKind::kDirectory, host.kind(dir.substr(0, 3)));  // "C:/"
  // Byte order puts 'B' (0x42) before 'S' (0x53) before 'b' (0x62). An order that ignored case
  // would put "b.txt" first and "Sub" last.
  EXPECT_THAT(*host.list(dir), ElementsAre(Field(&HostEntry::name, "B.TXT2"),
                                           Field(&HostEntry::name, "Sub"),
                                           Field(&HostEntry::name, "b.txt")));
  // The result is an empty optional, not an empty vector, so a caller can tell a missing path from
  // a directory with no entries.
  EXPECT_EQ(std::nullopt, host.list(dir + "/none"));
  EXPECT_EQ(std::nullopt, host.list(dir + "/b.txt"));
}

TEST_F(WindowsHostFileSystemTest, NamesAreCodePage437) {
  // 0x81 is u-umlaut in code page 437.
  host.open(dir + "/M\x81LLER.LOG", OpenMode::kCreate, Deny::kNone, "M")
      ->close();
  // Looks the file up by its UTF-16 name, past the host layer. A listing alone would not show a
  // wrong conversion that is undone on the way back.
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(scratch.path()) /
                                      L"M\u00fcLLER.LOG"));
  EXPECT_THAT(*host.list(dir),
              ElementsAre(Field(&HostEntry::name, "M\x81LLER.LOG")));
}

TEST_F(WindowsHostFileSystemTest, OpenModes) {
  writeFileBytes(file, "old contents");
  auto reader = host.open(file, OpenMode::kRead, Deny::kNone, "POINTS.PVT");
  char buffer[3];
  // Offset 4 is the 'c' of "old contents", after "old" and the blank, so three bytes give "con".
  EXPECT_EQ(3u, reader->readAt(4, buffer, 3));
  EXPECT_EQ("con", std::string(buffer, 3));
  EXPECT_EQ("old contents", readAll(*reader));  // readAt did not move
  EXPECT_EQ(12u, reader->identity().size);
  reader->close();
  EXPECT_THAT([&] { reader->read(buffer, 1); }, throwsFailure(52));

  auto appender = host.open(file, OpenMode::kAppend, Deny::kWrite, "F");
  appender->write("+1", 2);
  appender->close();
  EXPECT_EQ("old contents+1", readFileBytes(file));
  auto creator = host.open(file, OpenMode::kCreate, Deny::kReadWrite, "F");
  EXPECT_EQ("", readFileBytes(scratch.path() + "/POINTS.PVT"));
  creator->write("new", 3);
  creator->close();
  EXPECT_EQ("new", readFileBytes(file));
  // The file does not exist yet, so this takes the creating side of kReadOrCreate.
  host.open(dir + "/EMPTY", OpenMode::kReadOrCreate, Deny::kNone, "E")->close();
  EXPECT_EQ(HostKind::kFile, host.kind(dir + "/EMPTY"));
}

TEST_F(WindowsHostFileSystemTest, OpenFailures) {
  std::filesystem::create_directory(dir + "/Sub");
  EXPECT_THAT(
      [&] { host.open(dir + "/none", OpenMode::kRead, Deny::kNone, "N"); },
      throwsFailure(53));
  // The directory "no" is missing, not just the file, which gives 76 instead of 53. kAppend can't
  // make up for that by creating the file.
  EXPECT_THAT(
      [&] { host.open(dir + "/no/x", OpenMode::kAppend, Deny::kNone, "N"); },
      throwsFailure(76));
  EXPECT_THAT(
      [&] { host.open(dir + "/Sub", OpenMode::kRead, Deny::kNone, "S"); },
      throwsFailure(75));
  // A device by name is no file.
  EXPECT_THAT(
      [&] { host.open(dir + "/NUL", OpenMode::kRead, Deny::kNone, "N"); },
      throwsFailure(75));
  EXPECT_THAT([&] { host.remove(dir + "/none", "N"); }, throwsFailure(53));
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
  // Windows checks sharing both ways: the second open's access against what the first denies, and
  // the second's denial against the access the first already has. In "writer then reader denying
  // writes" the first open denies nothing, yet the second gets 70 because a writer is already
  // there.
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
  for (const Case& c : cases) {
    // `first` must stay open while the second open is tried, and be released at the end of the
    // round. The exclusive open of the third case would otherwise make the fourth fail.
    auto first = host.open(file, c.first, c.firstDeny, "F");
    if (c.refused) {
      EXPECT_THAT([&] { host.open(file, c.second, c.secondDeny, "F"); },
                  throwsFailure(70))
          << c.name;
    } else {
      EXPECT_NO_THROW(host.open(file, c.second, c.secondDeny, "F")) << c.name;
    }
  }
  // A refused kCreate empties nothing.
  writeFileBytes(file, "kept");
  {
    // Denies writing only, so it is the write access of kCreate that is refused. The block ends
    // the hold before the contents are checked.
    auto reader = host.open(file, OpenMode::kRead, Deny::kWrite, "F");
    EXPECT_THAT([&] { host.open(file, OpenMode::kCreate, Deny::kNone, "F"); },
                throwsFailure(70));
  }
  // Holds only because kCreate empties the file after the open has succeeded; emptying it as part
  // of a refused attempt would lose "kept".
  EXPECT_EQ("kept", readFileBytes(file));
}

TEST_F(WindowsHostFileSystemTest, DeletingAHeldFileIsRefused) {
  writeFileBytes(file, "x");
  {
    // Deny::kNone denies neither reading nor writing, but the delete is still refused while this
    // open lasts.
    ForeignOpen other(scratch.path() + "/POINTS.PVT", true, false, Deny::kNone);
    // An ASSERT, not an EXPECT: if the file is not held, the delete below would succeed and its
    // result would say nothing about sharing.
    ASSERT_TRUE(other.taken());
    EXPECT_THAT([&] { host.remove(file, "POINTS.PVT"); }, throwsFailure(70));
  }
  // The same call succeeds once the block has closed the other open, so the hold was the only
  // obstacle.
  host.remove(file, "POINTS.PVT");
  EXPECT_EQ(HostKind::kMissing, host.kind(file));
}

TEST_F(WindowsHostFileSystemTest, OneClaimPerDirectoryAndItsFilesStayFree) {
  std::string nodelist = dir + "/NODELIST";
  std::filesystem::create_directory(nodelist);
  writeFileBytes(nodelist + "/FDPOINT.PVT", "old");
  {
    WindowsDirectoryClaim claim(nodelist, "C:\\NODELIST");
    // The refused constructor throws, so no second object exists and `claim` keeps its hold for
    // the steps below.
    EXPECT_THAT([&] { WindowsDirectoryClaim(nodelist, "C:\\NODELIST"); },
                throwsFailure(70));
    // The run itself, and every other program, still works in it.
    host.remove(nodelist + "/FDPOINT.PVT", "FDPOINT.PVT");
    // Deny::kReadWrite applies to this file alone and does not clash with the claim, which is an
    // open of the directory itself.
    auto created = host.open(nodelist + "/FDPOINT.PVT", OpenMode::kCreate,
                             Deny::kReadWrite, "FDPOINT.PVT");
    created->write("new", 3);
    created->close();
    EXPECT_THAT(*host.list(nodelist),
                ElementsAre(Field(&HostEntry::name, "FDPOINT.PVT")));
  }
  // Leaving the block has released the first claim. This one is a temporary and is gone again at
  // the end of the statement.
  EXPECT_NO_THROW(WindowsDirectoryClaim(nodelist, "C:\\NODELIST"));
  // A missing directory gives 53 here, the number for a missing file, since its parent exists.
  EXPECT_THAT([&] { WindowsDirectoryClaim(dir + "/none", "C:\\NONE"); },
              throwsFailure(53));
}

TEST(WindowsErrors, MapToFailureNumbers) {
  // Several Windows errors may share one number: both disk-full codes give 61, and sharing and
  // lock violations both give 70. ERROR_CRC checks the fallback, 57.
  const std::pair<DWORD, int> cases[] = {
      {ERROR_SHARING_VIOLATION, 70},   {ERROR_LOCK_VIOLATION, 70},
      {ERROR_PATH_NOT_FOUND, 76},      {ERROR_FILE_NOT_FOUND, 53},
      {ERROR_DISK_FULL, 61},           {ERROR_HANDLE_DISK_FULL, 61},
      {ERROR_INVALID_DRIVE, 68},       {ERROR_NOT_READY, 71},
      {ERROR_ACCESS_DENIED, 75},       {ERROR_INVALID_NAME, 64},
      {ERROR_TOO_MANY_OPEN_FILES, 67}, {ERROR_CRC, 57},  // not in the table
  };
  for (const auto& [error, failure] : cases) {
    // The Windows code is printed on a mismatch, as the loop would otherwise not show which pair
    // failed.
    EXPECT_EQ(failure, failureNumberForWindowsError(error)) << error;
  }
}

}  // namespace
}  // namespace tarnvek
