// platform/windows/errors_test.cpp: Windows error codes as the failure
// numbers the program reports for them, as DOS did: 53 for a missing file,
// 70 for a file another program holds. Each condition is made to happen on
// the real host (Wine in the tests) where that is cheap, and the code
// GetLastError then gives is the one translated: the test holds what the
// host says, not a list of constants.
#include "platform/windows/errors.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/windows/host.h"
#include "platform/windows/text.h"
#include "run/failure.h"
#include "tests/process.h"

namespace tarnvek {
namespace {

// The error code of a call that failed; 0 when it did not fail.
DWORD errorOf(bool failed) {
  return failed ? ::GetLastError() : 0;
}

// The error code of opening `path`; the handle, when the open succeeds,
// is closed.
DWORD openError(const std::wstring& path, DWORD access, DWORD share,
                DWORD disposition) {
  HANDLE handle = ::CreateFileW(path.c_str(), access, share, nullptr,
                                disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return ::GetLastError();
  }
  ::CloseHandle(handle);
  return 0;
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE;

struct HostCondition {
  const char* condition;
  std::function<DWORD()> error;  // makes it happen; the code it gives
  int failure;
};

void expectFailures(const std::vector<HostCondition>& conditions) {
  for (const HostCondition& c : conditions) {
    DWORD error = c.error();
    ASSERT_NE(0u, error) << c.condition << ": the host call succeeded";
    EXPECT_EQ(c.failure, failureNumberForWindowsError(error))
        << c.condition << " (error " << error << ")";
  }
}

struct FailureNumberForWindowsErrorTest : testing::Test {
  ScopedTempDir scratch;
  std::string dir = *windowsRealDirectory(scratch.path());
  std::wstring file = windowsPath(dir + "/POINTS.PVT");
  std::wstring subdirectory = windowsPath(dir + "/NODELIST");

  void SetUp() override {
    writeFileBytes(dir + "/POINTS.PVT", "Boss,2:240/5\r\n");
    ASSERT_TRUE(::CreateDirectoryW(subdirectory.c_str(), nullptr));
  }
};

TEST_F(FailureNumberForWindowsErrorTest, FilesAndPathsAsTheHostRefusesThem) {
  std::wstring missing = windowsPath(dir + "/NONE.PVT");
  std::wstring inMissingDirectory = windowsPath(dir + "/GONE/POINTS.PVT");
  std::wstring badName = windowsPath(dir + "/POINTS<1>.PVT");
  expectFailures({
      {"a file that is not there",
       [&] {
         return openError(missing, GENERIC_READ, kShareAll, OPEN_EXISTING);
       },
       53},
      {"a file named as a directory of the path",
       [&] {
         return openError(file + L"\\X.PVT", GENERIC_READ, kShareAll,
                          OPEN_EXISTING);
       },
       76},
      {"a file made the current directory",
       [&] { return errorOf(!::SetCurrentDirectoryW(file.c_str())); }, 76},
      {"a directory of the path that is not there",
       [&] {
         return openError(inMissingDirectory, GENERIC_READ, kShareAll,
                          OPEN_EXISTING);
       },
       76},
      {"a directory opened where a file is written",
       [&] {
         return openError(subdirectory, GENERIC_WRITE, kShareAll,
                          OPEN_EXISTING);
       },
       75},
      {"a new file whose name is taken",
       [&] { return openError(file, GENERIC_WRITE, kShareAll, CREATE_NEW); },
       75},
      {"a read-only file deleted",
       [&] {
         std::wstring readOnly = windowsPath(dir + "/READONLY.PVT");
         writeFileBytes(dir + "/READONLY.PVT", "x");
         ::SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY);
         DWORD error = errorOf(!::DeleteFileW(readOnly.c_str()));
         ::SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
         return error;
       },
       75},
      {"a new directory whose name is taken",
       [&] {
         return errorOf(!::CreateDirectoryW(subdirectory.c_str(), nullptr));
       },
       75},
      {"a name with a character Windows refuses",
       [&] {
         return openError(badName, GENERIC_READ, kShareAll, OPEN_EXISTING);
       },
       64},
  });
}

TEST_F(FailureNumberForWindowsErrorTest, HeldByAnotherOpenIs70) {
  HANDLE holder = ::CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, holder);
  std::wstring locked = windowsPath(dir + "/LOCKED.PVT");
  writeFileBytes(dir + "/LOCKED.PVT", "Boss,2:240/5\r\n");
  HANDLE locker = ::CreateFileW(locked.c_str(), GENERIC_READ | GENERIC_WRITE,
                                kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
  HANDLE other = ::CreateFileW(locked.c_str(), GENERIC_READ | GENERIC_WRITE,
                               kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_TRUE(locker != INVALID_HANDLE_VALUE && other != INVALID_HANDLE_VALUE);
  ASSERT_TRUE(::LockFile(locker, 0, 0, 4, 0));
  expectFailures({
      {"a file another open shares with none",
       [&] { return openError(file, GENERIC_READ, kShareAll, OPEN_EXISTING); },
       70},
      {"a file deleted while another open holds it",
       [&] { return errorOf(!::DeleteFileW(file.c_str())); }, 70},
      {"bytes locked by another open",
       [&] { return errorOf(!::LockFile(other, 0, 0, 4, 0)); }, 70},
  });
  ::UnlockFile(locker, 0, 0, 4, 0);
  for (HANDLE handle : {holder, locker, other}) {
    ::CloseHandle(handle);
  }
}

// Under Wine drive Z: is the Unix root, and a write to /dev/full fails as
// a full disk does.
TEST(FailureNumberForWindowsError, FullDiskIs61) {
  HANDLE full = ::CreateFileW(L"Z:\\dev\\full", GENERIC_WRITE, kShareAll,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  if (full == INVALID_HANDLE_VALUE) {
    GTEST_SKIP() << "no Z:\\dev\\full: not under Wine";
  }
  DWORD written = 0;
  DWORD error = errorOf(!::WriteFile(full, "x", 1, &written, nullptr));
  ::CloseHandle(full);
  ASSERT_NE(0u, error);
  EXPECT_EQ(61, failureNumberForWindowsError(error)) << "error " << error;
}

TEST(FailureNumberForWindowsError, MemoryExhaustedIs7) {
  // The 32-bit program's address space reserved, 64 MB at a time, until
  // there is no more. The 64-bit program's hundred terabytes are too many
  // to fill (Wine keeps a byte for each of their pages).
  if (sizeof(void*) != 4) {
    GTEST_SKIP() << "the 64-bit address space is too large to fill";
  }
  std::vector<void*> reserved;
  DWORD error = 0;
  while (error == 0 && reserved.size() < 256) {
    void* more =
        ::VirtualAlloc(nullptr, SIZE_T{1} << 26, MEM_RESERVE, PAGE_NOACCESS);
    if (more == nullptr) {
      error = ::GetLastError();
    } else {
      reserved.push_back(more);
    }
  }
  for (void* each : reserved) {
    ::VirtualFree(each, 0, MEM_RELEASE);
  }
  ASSERT_NE(0u, error) << reserved.size() << " pieces reserved";
  EXPECT_EQ(7, failureNumberForWindowsError(error)) << "error " << error;
}

// What cannot be made cheaply here, by the meaning Windows documents for
// the code.
TEST(FailureNumberForWindowsError, ErrorsByTheirMeaning) {
  struct Case {
    DWORD error;
    const char* meaning;
    int failure;
  };
  const Case cases[] = {
      {ERROR_DISK_FULL, "there is not enough space on the disk", 61},
      {ERROR_HANDLE_DISK_FULL, "the disk is full", 61},
      {ERROR_TOO_MANY_OPEN_FILES, "the system cannot open the file", 67},
      {ERROR_NOT_ENOUGH_MEMORY, "not enough memory", 7},
      {ERROR_OUTOFMEMORY, "not enough memory to complete the operation", 7},
      {ERROR_WRITE_PROTECT, "the media is write protected", 75},
      {ERROR_NOT_READY, "the device is not ready", 71},
      {ERROR_INVALID_DRIVE, "the system cannot find the drive", 68},
      {ERROR_DEV_NOT_EXIST, "the network resource is no longer there", 68},
      {ERROR_BAD_NETPATH, "the network path was not found", 76},
      {ERROR_BAD_NET_NAME, "the network name cannot be found", 76},
      {ERROR_BAD_PATHNAME, "the path is invalid", 64},
      {ERROR_FILENAME_EXCED_RANGE, "the file name is too long", 64},
      {ERROR_CRC, "data error (cyclic redundancy check)", 57},
      {ERROR_GEN_FAILURE, "a device attached is not functioning", 57},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.failure, failureNumberForWindowsError(c.error)) << c.meaning;
  }
}

TEST(FailureNumberForWindowsError, EveryCodeGivesANumberWithItsText) {
  for (DWORD error = 0; error < 16000; ++error) {
    EXPECT_STRNE("Unprintable error",
                 failureText(failureNumberForWindowsError(error)))
        << "error " << error;
  }
}

}  // namespace
}  // namespace tarnvek
