// platform/linux/sharing_locks_test.cpp: the sharing protocol on real
// files: the bytes each open holds, the sharing matrix within this process
// and against another, and a refused open that leaves nothing behind.
#include "platform/linux/sharing_locks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host_file_system.h"
#include "run/failure.h"
#include "tests/host_file_system_test_support.h"
#include "tests/linux_host_fixture.h"
#include "tests/process.h"

namespace tarnvek {
namespace {

TEST_F(LinuxHostFileSystemTest, OpenHoldsTheBytesOfItsAccessAndDenyMode) {
  struct Case {
    OpenMode mode;
    Deny deny;
    const char* held;
  };
  const Case cases[] = {
      {OpenMode::kRead, Deny::kNone, "0"},
      {OpenMode::kRead, Deny::kWrite, "03"},
      {OpenMode::kRead, Deny::kReadWrite, "023"},
      {OpenMode::kReadOrCreate, Deny::kWrite, "03"},
      // Writing opens are read-write on the host but claim writing only.
      {OpenMode::kAppend, Deny::kNone, "1"},
      {OpenMode::kAppend, Deny::kWrite, "13"},
      {OpenMode::kCreate, Deny::kReadWrite, "123"},
  };
  writeFileBytes(file, "");
  int row = 0;
  for (const Case& c : cases) {
    auto opened = directory.open("POINTS.PVT", c.mode, c.deny, "POINTS.PVT");
    EXPECT_EQ(c.held, heldSharingBytes(file)) << "row " << row;
    opened->close();
    EXPECT_EQ("", heldSharingBytes(file)) << "row " << row << " closed";
    ++row;
  }
  auto dropped =
      directory.open("POINTS.PVT", OpenMode::kRead, Deny::kWrite, "P");
  dropped.reset();  // the destructor closes, and the locks go with it
  EXPECT_EQ("", heldSharingBytes(file));
}

// The six kinds of open in the sharing matrix: read or write access, each
// with no deny, deny write, deny read and write.
struct OpenKind {
  OpenMode mode;
  Deny deny;
  std::vector<int> bytes;  // the sharing bytes such an open holds
};
const OpenKind kOpenKinds[] = {
    {OpenMode::kRead, Deny::kNone, {kReadsByte}},
    {OpenMode::kRead, Deny::kWrite, {kReadsByte, kDeniesWriteByte}},
    {OpenMode::kRead,
     Deny::kReadWrite,
     {kReadsByte, kDeniesReadByte, kDeniesWriteByte}},
    {OpenMode::kAppend, Deny::kNone, {kWritesByte}},
    {OpenMode::kAppend, Deny::kWrite, {kWritesByte, kDeniesWriteByte}},
    {OpenMode::kAppend,
     Deny::kReadWrite,
     {kWritesByte, kDeniesReadByte, kDeniesWriteByte}},
};

// Row: the open already there; column: the second open, in the order of
// kOpenKinds (read/none, read/write, read/all, write/none, write/write,
// write/all). 'Y' the second open is allowed, 'N' it is refused with 70.
const char* const kSharingMatrix[] = {
    "YYNYYN",  // read, deny none
    "YYNNNN",  // read, deny write
    "NNNNNN",  // read, deny read and write
    "YNNYNN",  // write, deny none
    "YNNNNN",  // write, deny write
    "NNNNNN",  // write, deny read and write
};

// Whether `second` may open `name` now; raises for anything but 70.
bool opens(HostDirectory& directory, const std::string& name,
           const OpenKind& second) {
  try {
    directory.open(name, second.mode, second.deny, "POINTS.PVT");
    return true;
  } catch (const Failure& failure) {
    if (failure.number() != failures::kPermissionDenied) {
      throw;
    }
    return false;
  }
}

TEST_F(LinuxHostFileSystemTest, SharingMatrixWithinOneProcess) {
  writeFileBytes(file, "data");
  for (int first = 0; first < 6; ++first) {
    auto firstOpen = directory.open("POINTS.PVT", kOpenKinds[first].mode,
                                    kOpenKinds[first].deny, "POINTS.PVT");
    for (int second = 0; second < 6; ++second) {
      EXPECT_EQ(kSharingMatrix[first][second] == 'Y',
                opens(directory, "POINTS.PVT", kOpenKinds[second]))
          << "first " << first << ", second " << second;
    }
  }
}

TEST_F(LinuxHostFileSystemTest, SharingMatrixAgainstAnotherProcess) {
  writeFileBytes(file, "data");
  for (int first = 0; first < 6; ++first) {
    LockingChild child(file, kOpenKinds[first].bytes);
    ASSERT_TRUE(child.locked) << "first " << first;
    for (int second = 0; second < 6; ++second) {
      EXPECT_EQ(kSharingMatrix[first][second] == 'Y',
                opens(directory, "POINTS.PVT", kOpenKinds[second]))
          << "first " << first << ", second " << second;
    }
  }
}

TEST_F(LinuxHostFileSystemTest, RefusedOpenLeavesNoLocksAndNoDamage) {
  writeFileBytes(file, "keep");
  auto reader =
      directory.open("POINTS.PVT", OpenMode::kRead, Deny::kWrite, "P");
  EXPECT_THAT(
      [&] {
        directory.open("POINTS.PVT", OpenMode::kCreate, Deny::kReadWrite, "P");
      },
      throwsFailure(70));
  // The refused create neither emptied the file nor kept its deny-read.
  EXPECT_EQ("keep", readFileBytes(file));
  EXPECT_EQ("03", heldSharingBytes(file));
  auto second = directory.open("POINTS.PVT", OpenMode::kRead, Deny::kNone, "P");
  EXPECT_EQ("keep", readAll(*second));
}

}  // namespace
}  // namespace tarnvek
