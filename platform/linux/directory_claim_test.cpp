// platform/linux/directory_claim_test.cpp: one claim of a directory at a
// time, among the opens of this process and against another.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

#include "platform/host_file_system.h"
#include "run/failure.h"
#include "tests/host_file_system_test_support.h"
#include "tests/linux_host_fixture.h"

namespace tarnvek {
namespace {

TEST_F(LinuxHostFileSystemTest, DirectoryClaimIsOneAtATime) {
  std::unique_ptr<DirectoryClaim> first = directory.claim("C:\\NODELIST");
  ASSERT_NE(nullptr, first);
  // Also through another descriptor of the same directory.
  EXPECT_THAT([&] { directory.claim("C:\\NODELIST"); }, throwsFailure(70));
  EXPECT_THAT([&] { host.openDirectory(dir.path(), "N")->claim("N"); },
              throwsFailure(70));
  // Another process meets the same flock.
  pid_t pid = ::fork();
  if (pid == 0) {
    int fd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
    ::_exit(::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK ? 0
                                                                        : 1);
  }
  int status = -1;
  ASSERT_EQ(pid, ::waitpid(pid, &status, 0));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  first.reset();
  EXPECT_NE(nullptr, directory.claim("C:\\NODELIST"));
}

}  // namespace
}  // namespace tarnvek
