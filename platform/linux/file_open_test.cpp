// platform/linux/file_open_test.cpp: the opens of files in a held directory
// on real files: the modes, their failures, only regular files and no
// wait, links and other names never written through, a create undone, and
// the open that changes nothing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/host_file_system.h"
#include "run/failure.h"
#include "tests/host_file_system_test_support.h"
#include "tests/linux_host_fixture.h"
#include "tests/process.h"

namespace tarnvek {
namespace {

TEST_F(LinuxHostFileSystemTest, ModesReadCreateAppendAndEmpty) {
  struct Case {
    OpenMode mode;
    bool exists;            // the file is there before the open, with "old"
    const char* readsBack;  // what the open reads, "-" for a writing open
    const char* after;      // the file after writing "new" (when writing)
  };
  const Case cases[] = {
      {OpenMode::kRead, true, "old", "old"},
      {OpenMode::kReadOrCreate, true, "old", "old"},
      {OpenMode::kReadOrCreate, false, "", ""},
      {OpenMode::kAppend, true, "-", "oldnew"},
      {OpenMode::kAppend, false, "-", "new"},
      {OpenMode::kCreate, true, "-", "new"},
      {OpenMode::kCreate, false, "-", "new"},
  };
  int row = 0;
  for (const Case& c : cases) {
    std::filesystem::remove(file);
    if (c.exists) {
      writeFileBytes(file, "old");
    }
    auto opened = directory.open("POINTS.PVT", c.mode, Deny::kNone, "P");
    if (std::string(c.readsBack) != "-") {
      EXPECT_EQ(c.readsBack, readAll(*opened)) << "row " << row;
    } else {
      opened->write("new", 3);
    }
    opened->close();
    EXPECT_EQ(c.after, readFileBytes(file)) << "row " << row;
    ++row;
  }
}

// Also where the directory has gone after it was opened: no open creates
// a file there.
TEST_F(LinuxHostFileSystemTest, MissingFileRaises53WithWhatAndName) {
  std::filesystem::create_directory(dir.path() + "/GONE");
  std::unique_ptr<HostDirectory> gone =
      directory.openDirectory("GONE", "C:\\GONE");
  std::filesystem::remove(dir.path() + "/GONE");
  struct Case {
    OpenMode mode;
    const char* doing;
  };
  const Case cases[] = {
      {OpenMode::kRead, "opening for reading"},
      {OpenMode::kReadOrCreate, "opening for reading"},
      {OpenMode::kAppend, "opening for appending"},
      {OpenMode::kCreate, "creating"},
  };
  for (const Case& c : cases) {
    try {
      gone->open("FILE", c.mode, Deny::kNone, "C:\\GONE\\FILE");
      ADD_FAILURE() << c.doing << ": no failure";
    } catch (const Failure& failure) {
      EXPECT_EQ(53, failure.number()) << c.doing;
      EXPECT_EQ(c.doing, failure.doing());
      EXPECT_EQ("C:\\GONE\\FILE", failure.name()) << c.doing;
    }
  }
}

TEST_F(LinuxHostFileSystemTest, DirectoryOpenedAsFileRaises75) {
  std::filesystem::create_directory(dir.path() + "/NET");
  for (OpenMode mode :
       {OpenMode::kRead, OpenMode::kReadOrCreate, OpenMode::kAppend,
        OpenMode::kCreate, OpenMode::kCreateNew}) {
    EXPECT_THAT([&] { directory.open("NET", mode, Deny::kNone, "NET"); },
                throwsFailure(75))
        << "mode " << static_cast<int>(mode);
  }
}

// None of these may wait for a partner: with no writer or reader on the
// FIFO, an open that waited would hang the test.
TEST_F(LinuxHostFileSystemTest, OnlyRegularFilesOpenAndNoneWaits) {
  ASSERT_EQ(0, ::mkfifo(file.c_str(), 0666));
  int listening = listeningSocket(dir.path() + "/SOCKET.PVT");
  ASSERT_GE(listening, 0);
  std::unique_ptr<HostDirectory> devices = host.openDirectory("/dev", "");
  struct Case {
    HostDirectory& directory;
    const char* name;
  };
  const Case cases[] = {
      {directory, "POINTS.PVT"}, {directory, "SOCKET.PVT"}, {*devices, "null"}};
  for (const Case& c : cases) {
    for (OpenMode mode : {OpenMode::kRead, OpenMode::kReadOrCreate,
                          OpenMode::kAppend, OpenMode::kCreate}) {
      EXPECT_THAT([&] { c.directory.open(c.name, mode, Deny::kNone, "X"); },
                  throwsFailure(75))
          << c.name << " mode " << static_cast<int>(mode);
    }
    EXPECT_EQ(HostKind::kOther, c.directory.kind(c.name)) << c.name;
  }
  ::close(listening);
  // A file opened that way reads and writes as ever: blocking was only
  // lifted for the open.
  auto out = directory.open("OUT", OpenMode::kCreate, Deny::kWrite, "OUT");
  out->write("abc", 3);
  out->makeDurable();
  out->close();
  EXPECT_EQ("abc", readFileBytes(dir.path() + "/OUT"));
}

// What a write meets at its name: a link is never written through, whether
// it leads to a file, nowhere or a directory; the file behind it keeps its
// bytes and no file is created where a dangling one points. Reads follow.
TEST_F(LinuxHostFileSystemTest, WritesNeverFollowALinkAtTheName) {
  ScopedTempDir outside;  // outside every drive
  std::string target = outside.path() + "/victim";
  writeFileBytes(target, "precious");
  std::filesystem::create_directory(outside.path() + "/DIR");
  struct Case {
    const char* name;
    std::string target;  // what the link at LINK points to
    OpenMode mode;
    int failure;  // 0: the open succeeds
  };
  const std::string nowhere = outside.path() + "/nowhere";
  const std::string directoryTarget = outside.path() + "/DIR";
  const Case cases[] = {
      {"append to a link to a file", target, OpenMode::kAppend, 75},
      {"create over a link to a file", target, OpenMode::kCreate, 75},
      {"create new at a link to a file", target, OpenMode::kCreateNew, 75},
      {"append to a dangling link", nowhere, OpenMode::kAppend, 75},
      {"create at a dangling link", nowhere, OpenMode::kCreate, 75},
      {"create new at a dangling link", nowhere, OpenMode::kCreateNew, 75},
      {"read or create at a dangling link", nowhere, OpenMode::kReadOrCreate,
       75},
      {"append to a link to a directory", directoryTarget, OpenMode::kAppend,
       75},
      {"read through a link", target, OpenMode::kRead, 0},
      {"read or create through a link", target, OpenMode::kReadOrCreate, 0},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(dir.path() + "/LINK");
    ASSERT_EQ(0, ::symlink(c.target.c_str(), (dir.path() + "/LINK").c_str()));
    try {
      auto opened = directory.open("LINK", c.mode, Deny::kNone, "C:\\LINK");
      EXPECT_EQ(0, c.failure) << c.name;
      EXPECT_EQ("precious", readAll(*opened)) << c.name;
    } catch (const Failure& failure) {
      EXPECT_EQ(c.failure, failure.number()) << c.name;
      EXPECT_THAT(failureLine(failure), testing::HasSubstr("C:\\LINK"))
          << c.name;
    }
    EXPECT_EQ("precious", readFileBytes(target)) << c.name;
    EXPECT_FALSE(std::filesystem::exists(nowhere)) << c.name;
    EXPECT_TRUE(std::filesystem::is_empty(directoryTarget)) << c.name;
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path() + "/LINK")) << c.name;
  }
}

// A file with other names is another name's file too: no write goes to it,
// and nothing is written before the open is refused.
TEST_F(LinuxHostFileSystemTest, WritesRefuseAFileWithOtherNames) {
  ScopedTempDir outside;
  std::string victim = outside.path() + "/victim";
  writeFileBytes(victim, "precious");
  ASSERT_EQ(0, ::link(victim.c_str(), file.c_str()));
  for (OpenMode mode : {OpenMode::kAppend, OpenMode::kCreate}) {
    try {
      directory.open("POINTS.PVT", mode, Deny::kWrite, "C:\\P");
      ADD_FAILURE() << static_cast<int>(mode) << ": opened";
    } catch (const Failure& failure) {
      EXPECT_EQ(75, failure.number());
      EXPECT_EQ("C:\\P" + std::string(kHardLinkWhy), failure.name());
    }
    EXPECT_EQ("precious", readFileBytes(victim)) << static_cast<int>(mode);
  }
  EXPECT_EQ("precious", readAll(*directory.open("POINTS.PVT", OpenMode::kRead,
                                                Deny::kNone, "P")));
}

// An open that created its file and then fails (here: no descriptor left
// for the directory it syncs) takes the file away again, and leaks no
// descriptor.
TEST_F(LinuxHostFileSystemTest, CreateThatFailsAfterwardsLeavesNoFile) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers check memory through descriptors of their "
                  "own, and report faults that are none when a limit leaves "
                  "them none";
#endif
  pid_t pid = ::fork();
  if (pid == 0) {
    int lowest = ::dup(0);
    ::close(lowest);
    // The create takes the lowest free descriptor; nothing more is left.
    struct rlimit limit = {static_cast<rlim_t>(lowest) + 1,
                           static_cast<rlim_t>(lowest) + 1};
    if (lowest < 0 || ::setrlimit(RLIMIT_NOFILE, &limit) != 0) {
      ::_exit(100);
    }
    int number = 0;
    try {
      directory.open("FDPOINT.$$$", OpenMode::kCreateNew, Deny::kReadWrite,
                     "W");
    } catch (const Failure& failure) {
      number = failure.number();
    }
    int again = ::dup(0);  // the created file's descriptor was closed
    ::_exit(number == 67 && again == lowest ? 0 : 1 + number % 99);
  }
  int status = -1;
  ASSERT_EQ(pid, ::waitpid(pid, &status, 0));
  EXPECT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(0, WEXITSTATUS(status));
  EXPECT_EQ(HostKind::kMissing, directory.kind("FDPOINT.$$$"));
}

TEST_F(LinuxHostFileSystemTest, CreateNewRefusesAnyEntryAtTheName) {
  std::string target = dir.path() + "/target";
  writeFileBytes(target, "elsewhere");
  ASSERT_EQ(0, ::symlink((dir.path() + "/none").c_str(),
                         (dir.path() + "/dangling").c_str()));
  ASSERT_EQ(0, ::symlink(target.c_str(), (dir.path() + "/linked").c_str()));
  for (const char* name : {"target", "dangling", "linked"}) {
    EXPECT_THAT(
        [&] {
          directory.open(name, OpenMode::kCreateNew, Deny::kReadWrite, "X");
        },
        throwsFailure(75))
        << name;
  }
  EXPECT_EQ("elsewhere", readFileBytes(target));
  EXPECT_EQ(HostKind::kMissing, directory.kind("none"));
  directory.open("POINTS.PVT", OpenMode::kCreateNew, Deny::kReadWrite, "X")
      ->close();
  EXPECT_EQ(HostKind::kFile, directory.kind("POINTS.PVT"));
}

// What a dry run's open meets is what the open meets, failure line and
// sharing locks alike; nothing is created, emptied or touched.
TEST_F(LinuxHostFileSystemTest, OpenWithoutChangingMeetsWhatTheOpenMeets) {
  ScopedTempDir outside;
  std::string target = outside.path() + "/victim";
  writeFileBytes(target, "precious");
  struct Case {
    const char* name;
    std::function<void(const std::string&)> plant;  // at the path given
  };
  int listening = -1;
  const Case cases[] = {
      {"a file", [](const std::string& at) { writeFileBytes(at, "old"); }},
      {"nothing", [](const std::string&) {}},
      {"a link to a file",
       [&](const std::string& at) {
         std::filesystem::create_symlink(target, at);
       }},
      {"a dangling link",
       [&](const std::string& at) {
         std::filesystem::create_symlink(outside.path() + "/none", at);
       }},
      {"a directory",
       [](const std::string& at) { std::filesystem::create_directory(at); }},
      {"a FIFO", [](const std::string& at) { ::mkfifo(at.c_str(), 0666); }},
      {"a socket",
       [&](const std::string& at) { listening = listeningSocket(at); }},
  };
  std::string runs = dir.path() + "/RUN";
  std::string dries = dir.path() + "/DRY";
  std::filesystem::create_directory(runs);
  std::filesystem::create_directory(dries);
  std::unique_ptr<HostDirectory> runDirectory =
      directory.openDirectory("RUN", "R");
  std::unique_ptr<HostDirectory> dryDirectory =
      directory.openDirectory("DRY", "D");
  auto textOf = [](const std::function<void()>& open) {
    try {
      open();
      return std::string("opened");
    } catch (const Failure& failure) {
      return failureLine(failure);
    }
  };
  for (const Case& c : cases) {
    for (OpenMode mode : {OpenMode::kReadOrCreate, OpenMode::kAppend,
                          OpenMode::kCreate, OpenMode::kCreateNew}) {
      std::string which = std::string(c.name) + ", mode " +
                          std::to_string(static_cast<int>(mode));
      for (const std::string& at : {runs + "/LOG", dries + "/LOG"}) {
        std::filesystem::remove(at);
        c.plant(at);
        if (listening >= 0) {
          ::close(listening);  // the socket file stays
          listening = -1;
        }
      }
      std::string before = entryState(dries + "/LOG");
      std::string run = textOf([&] {
        runDirectory->open("LOG", mode, Deny::kWrite, "C:\\LOG")->close();
      });
      std::string dry = textOf([&] {
        std::unique_ptr<File> opened = dryDirectory->openWithoutChanging(
            "LOG", mode, Deny::kWrite, "C:\\LOG");
        if (opened) {
          // Held as the run holds it.
          EXPECT_EQ(mode == OpenMode::kReadOrCreate ? "03" : "13",
                    heldSharingBytes(dries + "/LOG"))
              << which;
          opened->close();
        }
      });
      EXPECT_EQ(run, dry) << which;
      EXPECT_EQ(before, entryState(dries + "/LOG")) << which;
      EXPECT_EQ("precious", readFileBytes(target)) << which;
    }
  }
}

}  // namespace
}  // namespace tarnvek
