// platform/linux/errors_test.cpp: host errors as the failure numbers the
// program reports for them, as DOS did: 53 for a missing file, 75 for
// access refused, 61 for a full disk. Each condition is made to happen on
// the real host where that is cheap, and the errno the host then gives is
// the one translated: the test holds what the host says, not a list of
// errno constants.
#include "platform/linux/errors.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include "run/failure.h"
#include "tests/process.h"

namespace tarnvek {
namespace {

// The errno of a call that failed (-1); 0 when it did not fail.
int errorOf(long result) {
  return result == -1 ? errno : 0;
}

// A child's exit status when `call` could not be put in place at all.
constexpr int kCannotArrange = 255;

// The errno `call` reports, run in a child process that may lower its own
// limits or give up root first.
int errorInChild(const std::function<int()>& call) {
  pid_t child = ::fork();
  if (child == 0) {
    ::_exit(call());
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child ||
      !WIFEXITED(status)) {
    return kCannotArrange;
  }
  return WEXITSTATUS(status);
}

// Takes this (child) process from root to user nobody, so that the host's
// access checks apply to it; a process that is not root stays as it is.
bool asUnprivilegedUser() {
  if (::geteuid() != 0) {
    return true;
  }
  const passwd* nobody = ::getpwnam("nobody");
  return nobody != nullptr && ::setgroups(0, nullptr) == 0 &&
         ::setresgid(nobody->pw_gid, nobody->pw_gid, nobody->pw_gid) == 0 &&
         ::setresuid(nobody->pw_uid, nobody->pw_uid, nobody->pw_uid) == 0;
}

struct HostCondition {
  const char* condition;
  std::function<int()> error;  // makes it happen; the errno it gives
  int failure;
};

struct FailureNumberForErrnoTest : testing::Test {
  ScopedTempDir scratch;
  std::string dir = scratch.path();
  std::string file = dir + "/POINTS.PVT";
  std::string subdirectory = dir + "/NODELIST";

  void SetUp() override {
    writeFileBytes(file, "Boss,2:240/5\r\n");
    ASSERT_EQ(0, ::mkdir(subdirectory.c_str(), 0755));
    // User nobody, in a child, must reach the entries of the scratch tree.
    ASSERT_EQ(0, ::chmod(dir.c_str(), 0755));
  }

  static void expectFailures(const std::vector<HostCondition>& conditions) {
    for (const HostCondition& c : conditions) {
      int error = c.error();
      ASSERT_NE(0, error) << c.condition << ": the host call succeeded";
      ASSERT_NE(kCannotArrange, error) << c.condition << ": cannot be made";
      EXPECT_EQ(c.failure, failureNumberForErrno(error))
          << c.condition << " (errno " << error << ")";
    }
  }
};

TEST_F(FailureNumberForErrnoTest, FilesAndPathsAsTheHostRefusesThem) {
  std::string link = dir + "/LINK.PVT";
  ASSERT_EQ(0, ::symlink(file.c_str(), link.c_str()));
  std::string longName = dir + "/" + std::string(300, 'N');
  expectFailures({
      {"a file that is not there",
       [&] { return errorOf(::open((dir + "/NONE.PVT").c_str(), O_RDONLY)); },
       53},
      // The host says ENOTDIR: there is no directory of that name.
      {"a file named as a directory of the path",
       [&] { return errorOf(::open((file + "/X.PVT").c_str(), O_RDONLY)); },
       76},
      {"a directory opened where a file is written",
       [&] { return errorOf(::open(subdirectory.c_str(), O_WRONLY)); }, 75},
      {"a new file whose name is taken",
       [&] {
         return errorOf(
             ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644));
       },
       75},
      {"a link where a write follows none",
       [&] { return errorOf(::open(link.c_str(), O_WRONLY | O_NOFOLLOW)); },
       75},
      {"a name longer than the host takes",
       [&] { return errorOf(::open(longName.c_str(), O_RDONLY)); }, 64},
  });
}

TEST_F(FailureNumberForErrnoTest, AccessRefusedIs75) {
  std::string locked = dir + "/LOCKED";
  ASSERT_EQ(0, ::mkdir(locked.c_str(), 0755));
  writeFileBytes(locked + "/INSIDE.PVT", "x");
  ASSERT_EQ(0, ::chmod(locked.c_str(), 0));
  std::string readOnly = dir + "/READONLY.PVT";
  writeFileBytes(readOnly, "x");
  ASSERT_EQ(0, ::chmod(readOnly.c_str(), 0444));
  auto refused = [](const std::function<long()>& call) {
    return [call] {
      return errorInChild([&] {
        return asUnprivilegedUser() ? errorOf(call()) : kCannotArrange;
      });
    };
  };
  std::vector<HostCondition> conditions = {
      {"a file in a directory that refuses access", refused([&] {
         return ::open((locked + "/INSIDE.PVT").c_str(), O_RDONLY);
       }),
       75},
      {"a read-only file opened for writing",
       refused([&] { return ::open(readOnly.c_str(), O_WRONLY); }), 75},
  };
  std::string sticky = dir + "/STICKY";
  if (::geteuid() == 0) {
    // EPERM: another user's file deleted from a sticky directory.
    ASSERT_EQ(0, ::mkdir(sticky.c_str(), 01777));
    ASSERT_EQ(0, ::chmod(sticky.c_str(), 01777));
    writeFileBytes(sticky + "/ROOTS.PVT", "x");
    conditions.push_back({"another user's file deleted", refused([&] {
                            return ::unlink((sticky + "/ROOTS.PVT").c_str());
                          }),
                          75});
  }
  expectFailures(conditions);
  ::chmod(locked.c_str(), 0755);  // so that the scratch tree can go
}

TEST_F(FailureNumberForErrnoTest, FullDiskAndTooLargeFileAre61) {
  expectFailures({
      {"a write to a full disk (/dev/full)",
       [] {
         int fd = ::open("/dev/full", O_WRONLY);
         if (fd < 0) {
           return kCannotArrange;
         }
         int error = errorOf(::write(fd, "x", 1));
         ::close(fd);
         return error;
       },
       61},
      {"a write past the largest file the host allows",
       [&] {
         return errorInChild([&] {
           std::signal(SIGXFSZ, SIG_IGN);
           rlimit none{0, 0};
           int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC);
           if (fd < 0 || ::setrlimit(RLIMIT_FSIZE, &none) != 0) {
             return kCannotArrange;
           }
           return errorOf(::write(fd, "x", 1));
         });
       },
       61},
  });
}

TEST_F(FailureNumberForErrnoTest, OutOfFileHandlesIs67) {
  expectFailures({
      {"an open with every file handle taken",
       [&] {
         return errorInChild([&] {
           rlimit none{0, 0};
           if (::setrlimit(RLIMIT_NOFILE, &none) != 0) {
             return kCannotArrange;
           }
           return errorOf(::open(file.c_str(), O_RDONLY));
         });
       },
       67},
  });
}

TEST_F(FailureNumberForErrnoTest, LockHeldByAnotherOpenIs70) {
  int holder = ::open(file.c_str(), O_RDWR);
  int other = ::open(file.c_str(), O_RDWR);
  int directory = ::open(subdirectory.c_str(), O_RDONLY | O_DIRECTORY);
  int directoryAgain = ::open(subdirectory.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_TRUE(holder >= 0 && other >= 0 && directory >= 0 &&
              directoryAgain >= 0);
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_len = 1;
  ASSERT_EQ(0, ::fcntl(holder, F_OFD_SETLK, &lock));
  ASSERT_EQ(0, ::flock(directory, LOCK_EX | LOCK_NB));
  expectFailures({
      {"a byte locked by another open",
       [&] { return errorOf(::fcntl(other, F_OFD_SETLK, &lock)); }, 70},
      {"a directory claimed by another open",
       [&] { return errorOf(::flock(directoryAgain, LOCK_EX | LOCK_NB)); }, 70},
  });
  for (int fd : {holder, other, directory, directoryAgain}) {
    ::close(fd);
  }
}

// What cannot be made cheaply here, by the meaning POSIX gives the error.
TEST(FailureNumberForErrno, ErrorsByTheirMeaning) {
  struct Case {
    int error;
    const char* meaning;
    int failure;
  };
  const Case cases[] = {
      {EIO, "input/output error", 57},
      {EDQUOT, "disk quota exceeded", 61},
      {ENFILE, "too many open files in the system", 67},
      {EROFS, "read-only file system", 75},
      {EBUSY, "device or resource busy", 70},
      {ETXTBSY, "text file busy: a running program", 70},
#ifdef ENOMEDIUM
      {ENOMEDIUM, "no medium found", 71},
#endif
      {ENXIO, "no such device or address", 71},
      {ENODEV, "no such device", 71},
      {ENOMEM, "not enough space: memory exhausted", 7},
      // Errors no file operation of the program means: a device I/O error.
      {EINVAL, "invalid argument", 57},
      {ECONNRESET, "connection reset", 57},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.failure, failureNumberForErrno(c.error)) << c.meaning;
  }
}

TEST(FailureNumberForErrno, EveryErrorGivesANumberWithItsText) {
  for (int error = 0; error < 4096; ++error) {
    EXPECT_STRNE("Unprintable error", failureText(failureNumberForErrno(error)))
        << "errno " << error;
  }
}

}  // namespace
}  // namespace tarnvek
