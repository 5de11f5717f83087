// platform/linux/file_test.cpp: an open file of the Linux host on real
// files: reads at an offset, seeks and identity, what a closed or reading
// open refuses, and a write cut back when the host refuses it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <string_view>

#include "platform/host_file_system.h"
#include "run/failure.h"
#include "tests/host_file_system_test_support.h"
#include "tests/linux_host_fixture.h"
#include "tests/process.h"

namespace tarnvek {
namespace {

TEST_F(LinuxHostFileSystemTest, ReadAtSeekAndIdentity) {
  writeFileBytes(file, "0123456789");
  auto opened =
      directory.open("POINTS.PVT", OpenMode::kRead, Deny::kNone, "POINTS.PVT");
  char buffer[4];
  ASSERT_EQ(3u, opened->readAt(7, buffer, sizeof buffer));
  EXPECT_EQ("789", std::string(buffer, 3));
  ASSERT_EQ(4u, opened->read(buffer, sizeof buffer));  // readAt did not move
  EXPECT_EQ("0123", std::string(buffer, 4));
  opened->seek(8);
  EXPECT_EQ("89", readAll(*opened));
  EXPECT_EQ(0u, opened->readAt(50, buffer, sizeof buffer));

  struct stat status {};
  ASSERT_EQ(0, ::stat(file.c_str(), &status));
  FileIdentity identity = opened->identity();
  EXPECT_EQ(10u, identity.size);
  EXPECT_EQ(static_cast<std::uint64_t>(status.st_ino), identity.inode);
  EXPECT_EQ(static_cast<std::uint64_t>(status.st_dev), identity.device);
  EXPECT_EQ(status.st_mtim.tv_sec * 1'000'000'000LL + status.st_mtim.tv_nsec,
            identity.modifiedNanoseconds);
  EXPECT_EQ("POINTS.PVT", opened->name());
}

TEST_F(LinuxHostFileSystemTest, WriteToReadingOpenAndUseAfterCloseRaise) {
  writeFileBytes(file, "old");
  auto opened = directory.open("POINTS.PVT", OpenMode::kRead, Deny::kNone, "P");
  EXPECT_THAT([&] { opened->write("x", 1); }, throwsFailure(57));
  opened->close();
  opened->close();  // a second close has nothing left to do
  char buffer[1];
  EXPECT_THAT([&] { opened->read(buffer, 1); }, throwsFailure(52));
  EXPECT_EQ("old", readFileBytes(file));
}

// Runs `body` in a child process with a file-size limit of `limit` bytes
// and SIGXFSZ ignored; gives the child's exit status, or -1.
template <typename Body>
int inChildWithSizeLimit(rlim_t limit, Body body) {
  pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit size = {limit, limit};
    if (::setrlimit(RLIMIT_FSIZE, &size) != 0) {
      ::_exit(100);
    }
    ::_exit(body());
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
    return -1;
  }
  return WEXITSTATUS(status);
}

TEST_F(LinuxHostFileSystemTest, WritePastSizeLimitRaises61AndIsCutBack) {
  struct Case {
    const char* first;   // written while within the limit
    const char* second;  // the write that crosses the limit of 10 bytes
  };
  const Case cases[] = {
      {"12345", "6789abcdef"},  // partly written, then refused
      {"0123456789", "x"},      // refused outright at the limit
  };
  for (const Case& c : cases) {
    int exitStatus = inChildWithSizeLimit(10, [&] {
      try {
        auto out = directory.open("POINTS.PVT", OpenMode::kCreate, Deny::kWrite,
                                  "OUT");
        std::string_view first = c.first;
        std::string_view second = c.second;
        out->write(first.data(), first.size());
        out->write(second.data(), second.size());
        return 0;
      } catch (const Failure& failure) {
        return failure.number();
      }
    });
    EXPECT_EQ(61, exitStatus) << c.second;
    EXPECT_EQ(c.first, readFileBytes(file)) << c.second;
  }
}

}  // namespace
}  // namespace tarnvek
