// platform/linux/host_test.cpp: the pieces the Linux platform is built
// from: drive directories from the environment, the start directory, the
// command line and the standard descriptors.
#include "platform/linux/host.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <vector>

#include "tests/process.h"
#include "tests/virtual_platform.h"

namespace tarnvek {
namespace {

TEST(HostDriveMap, DirectoriesAreRealAndMissingOnesKeepTheirValue) {
  ScopedTempDir dir;
  std::filesystem::create_directory(dir.path() + "/dos");
  std::filesystem::create_directory_symlink(dir.path() + "/dos",
                                            dir.path() + "/link");
  std::ofstream(dir.path() + "/file.txt") << "x";
  VirtualEnvironment environment;
  environment.variables = {
      {"TARNVEK_DRIVE_C", dir.path() + "/link"},
      {"TARNVEK_DRIVE_D", dir.path() + "/dos/../dos/"},
      {"TARNVEK_DRIVE_E", dir.path() + "/missing"},
      {"TARNVEK_DRIVE_F", dir.path() + "/file.txt"},  // no directory
      {"TARNVEK_DRIVE_G", "."},  // relative to the current directory
      {"TARNVEK_DRIVE_H", ""},
  };
  DriveMap drives = hostDriveMap(environment);
  EXPECT_EQ(dir.path() + "/dos", drives['C' - 'A']);
  EXPECT_EQ(dir.path() + "/dos", drives['D' - 'A']);
  // No drive (the DOS layer finds no directory there), but what the
  // variable names stays for its failure to tell.
  EXPECT_EQ(dir.path() + "/missing", drives['E' - 'A']);
  EXPECT_EQ(dir.path() + "/file.txt", drives['F' - 'A']);
  EXPECT_EQ(hostCurrentDirectory(), drives['G' - 'A']);
  EXPECT_EQ(std::nullopt, drives['H' - 'A']);
  EXPECT_EQ(std::nullopt, drives['A' - 'A']);
  EXPECT_EQ("/", drives['Z' - 'A']);
}

TEST(HostDriveMap, DriveZCanBeMappedElsewhere) {
  ScopedTempDir dir;
  VirtualEnvironment environment;
  environment.variables = {{"TARNVEK_DRIVE_Z", dir.path()}};
  EXPECT_EQ(dir.path(), hostDriveMap(environment)['Z' - 'A']);
}

TEST(HostCurrentDirectory, IsTheRealAbsolutePath) {
  std::string current = hostCurrentDirectory();
  EXPECT_EQ('/', current.front());
  EXPECT_EQ(std::filesystem::canonical(".").string(), current);
}

TEST(JoinArguments, JoinsTheArgumentsAfterTheNameWithSingleBlanks) {
  struct Case {
    std::vector<const char*> argv;
    const char* line;
  };
  const Case cases[] = {
      {{"tarnvek"}, ""},
      {{"tarnvek", "/zyx", "/i=points"}, "/zyx /i=points"},
      {{"tarnvek", "/zyx /i=points"}, "/zyx /i=points"},  // the same line
      {{"tarnvek", "", "x"}, " x"},  // an empty argument still gets its blank
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.line,
              joinArguments(static_cast<int>(c.argv.size()), c.argv.data()))
        << c.line;
  }
}

TEST(LinuxHost, IgnoresSizeLimitAndPipeSignalsAndKeepsTheCommandLine) {
  // The test process gets its own dispositions back at the end, so that an
  // interrupt still ends it.
  const int kSignals[] = {SIGXFSZ, SIGPIPE, SIGINT, SIGTERM, SIGHUP};
  struct sigaction saved[5]{};
  for (int index = 0; index < 5; ++index) {
    ASSERT_EQ(0, ::sigaction(kSignals[index], nullptr, &saved[index]));
  }
  // Ignored at the start (as under nohup): it stays ignored.
  ::signal(SIGHUP, SIG_IGN);
  ::signal(SIGINT, SIG_DFL);
  ::signal(SIGTERM, SIG_DFL);
  {
    const char* argv[] = {"tarnvek", "/zyx", "/i=points"};
    HostPlatform platform(std::make_unique<LinuxHost>(3, argv));
    EXPECT_EQ("/zyx /i=points", platform.commandLine());
    EXPECT_EQ(0, platform.stopSignal());
  }
  struct sigaction action {};
  ASSERT_EQ(0, ::sigaction(SIGXFSZ, nullptr, &action));
  EXPECT_EQ(SIG_IGN, action.sa_handler);
  ASSERT_EQ(0, ::sigaction(SIGPIPE, nullptr, &action));
  EXPECT_EQ(SIG_IGN, action.sa_handler);
  ASSERT_EQ(0, ::sigaction(SIGHUP, nullptr, &action));
  EXPECT_EQ(SIG_IGN, action.sa_handler);
  // The stop signals are recorded, and a blocking read they interrupt
  // returns instead of going on.
  for (int signal : {SIGINT, SIGTERM}) {
    ASSERT_EQ(0, ::sigaction(signal, nullptr, &action));
    EXPECT_NE(SIG_DFL, action.sa_handler) << signal;
    EXPECT_NE(SIG_IGN, action.sa_handler) << signal;
    EXPECT_EQ(0, action.sa_flags & SA_RESTART) << signal;
  }
  for (int index = 0; index < 5; ++index) {
    ::sigaction(kSignals[index], &saved[index], nullptr);
  }
}

// In a child, so that the test's own descriptors stay as they are: each
// set of closed standard descriptors is filled with /dev/null, and the
// next file opened gets a descriptor above them.
TEST(FillClosedStandardDescriptors, PutsDevNullInTheirPlace) {
  struct stat null {};
  ASSERT_EQ(0, ::stat("/dev/null", &null));
  const std::vector<std::vector<int>> cases = {{2}, {1}, {0}, {0, 1, 2}, {}};
  for (const std::vector<int>& closed : cases) {
    pid_t pid = ::fork();
    if (pid == 0) {
      for (int fd : closed) {
        ::close(fd);
      }
      fillClosedStandardDescriptors();
      for (int fd : closed) {
        struct stat status {};
        if (::fstat(fd, &status) != 0 || status.st_rdev != null.st_rdev) {
          ::_exit(10 + fd);
        }
      }
      ::_exit(::open("/dev/null", O_RDONLY) > 2 ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(pid, ::waitpid(pid, &status, 0));
    EXPECT_TRUE(WIFEXITED(status)) << closed.size();
    EXPECT_EQ(0, WEXITSTATUS(status)) << testing::PrintToString(closed);
  }
}

}  // namespace
}  // namespace tarnvek
