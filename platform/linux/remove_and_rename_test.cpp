// platform/linux/remove_and_rename_test.cpp: deletes and replaces in a held
// directory on real files: by the entry's own kind, refused while another
// open holds the file, only of the file held, with the old file's
// permissions, and judged before anything changes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host_file_system.h"
#include "platform/linux/sharing_locks.h"
#include "run/failure.h"
#include "tests/host_file_system_test_support.h"
#include "tests/linux_host_fixture.h"
#include "tests/process.h"

namespace tarnvek {
namespace {

// A delete judges the entry by its own kind: a file or a link goes (the
// link itself), anything else is 75 and stays.
TEST_F(LinuxHostFileSystemTest, RemoveTakesFilesAndLinksOnly) {
  ScopedTempDir outside;
  std::string target = outside.path() + "/victim";
  writeFileBytes(target, "precious");
  std::filesystem::create_directory(outside.path() + "/DIR");
  std::string name = dir.path() + "/FDPOINT.$$$";
  struct Case {
    const char* name;
    std::function<void()> plant;
    int failure;  // 0: removed
  };
  int listening = -1;
  const Case cases[] = {
      {"a file", [&] { writeFileBytes(name, "old"); }, 0},
      {"a link to a file",
       [&] { std::filesystem::create_symlink(target, name); }, 0},
      {"a dangling link",
       [&] { std::filesystem::create_symlink(outside.path() + "/none", name); },
       0},
      {"a link to a directory",
       [&] {
         std::filesystem::create_directory_symlink(outside.path() + "/DIR",
                                                   name);
       },
       0},
      {"a directory", [&] { std::filesystem::create_directory(name); }, 75},
      {"a FIFO", [&] { ::mkfifo(name.c_str(), 0666); }, 75},
      {"a socket", [&] { listening = listeningSocket(name); }, 75},
      {"nothing", [] {}, 53},
  };
  for (const Case& c : cases) {
    c.plant();
    try {
      directory.remove("FDPOINT.$$$", "C:\\FDPOINT.$$$");
      EXPECT_EQ(0, c.failure) << c.name;
      EXPECT_FALSE(std::filesystem::exists(
          std::filesystem::symlink_status(std::filesystem::path(name))))
          << c.name;
    } catch (const Failure& failure) {
      EXPECT_EQ(c.failure, failure.number()) << c.name;
    }
    EXPECT_EQ("precious", readFileBytes(target)) << c.name;
    EXPECT_TRUE(std::filesystem::is_directory(outside.path() + "/DIR"))
        << c.name;
    std::filesystem::remove(name);
    if (listening >= 0) {
      ::close(listening);
      listening = -1;
    }
  }
}

TEST_F(LinuxHostFileSystemTest, RemoveIsRefusedWhileAnotherOpenHoldsTheFile) {
  writeFileBytes(file, "held");
  for (Deny deny : {Deny::kNone, Deny::kWrite, Deny::kReadWrite}) {
    auto holder = directory.open("POINTS.PVT", OpenMode::kRead, deny, "P");
    EXPECT_THAT([&] { directory.remove("POINTS.PVT", "P"); }, throwsFailure(70))
        << static_cast<int>(deny);
    EXPECT_EQ("held", readFileBytes(file));
    EXPECT_EQ(deny == Deny::kNone    ? "0"
              : deny == Deny::kWrite ? "03"
                                     : "023",
              heldSharingBytes(file));  // the refused delete kept nothing
  }
  {
    LockingChild writer(file, {kWritesByte});
    ASSERT_TRUE(writer.locked);
    EXPECT_THAT([&] { directory.remove("POINTS.PVT", "P"); },
                throwsFailure(70));
  }
  directory.remove("POINTS.PVT", "P");
  EXPECT_EQ(HostKind::kMissing, directory.kind("POINTS.PVT"));
}

TEST_F(LinuxHostFileSystemTest, RenameReplacesInOneStepUnlessTheOldIsHeld) {
  std::string fresh = dir.path() + "/FDPOINT.$$$";
  writeFileBytes(file, "old");
  std::unique_ptr<File> created = createdWith(directory, "FDPOINT.$$$", "new");
  auto rename = [&](const char* to) {
    directory.rename(*created, "FDPOINT.$$$", to, "W", to);
  };
  {
    LockingChild reader(file, {kReadsByte});
    ASSERT_TRUE(reader.locked);
    EXPECT_THAT([&] { rename("POINTS.PVT"); }, throwsFailure(70));
  }
  EXPECT_EQ("old", readFileBytes(file));
  rename("POINTS.PVT");
  created->close();
  EXPECT_EQ("new", readFileBytes(file));
  EXPECT_EQ(HostKind::kMissing, directory.kind("FDPOINT.$$$"));
  EXPECT_EQ("", heldSharingBytes(file));  // the check let go of the file
  // A link at the old name is replaced itself, not followed.
  std::string target = dir.path() + "/target";
  writeFileBytes(target, "elsewhere");
  ASSERT_EQ(0, ::unlink(file.c_str()));
  ASSERT_EQ(0, ::symlink(target.c_str(), file.c_str()));
  created = createdWith(directory, "FDPOINT.$$$", "newer");
  rename("POINTS.PVT");
  EXPECT_EQ("newer", readFileBytes(file));
  EXPECT_FALSE(std::filesystem::is_symlink(file));
  EXPECT_EQ("elsewhere", readFileBytes(target));
  // A directory at the old name is no file to replace, nor is a read-only
  // file one, as DOS does not delete it.
  created = createdWith(directory, "FDPOINT.$$$", "newest");
  std::filesystem::create_directory(dir.path() + "/NET");
  EXPECT_THAT([&] { rename("NET"); }, throwsFailure(75));
  ASSERT_EQ(0, ::chmod(file.c_str(), 0444));
  EXPECT_THAT([&] { directory.checkReplaceable("POINTS.PVT", "P"); },
              throwsFailure(75));
  EXPECT_THAT([&] { rename("POINTS.PVT"); }, throwsFailure(75));
  EXPECT_EQ("newer", readFileBytes(file));
  EXPECT_EQ("newest", readFileBytes(fresh));
}

// The rename takes the name only while it is the very file held open, of
// no other name: whatever a user who may write the directory put there
// instead (a file of any kind, a link of either kind, a second name of it)
// is refused with 75, and nothing changes. The end then removes nothing
// that is not the held file.
TEST_F(LinuxHostFileSystemTest, RenameTakesOnlyTheFileHeld) {
  ScopedTempDir outside;
  std::string victim = outside.path() + "/victim";
  std::string work = dir.path() + "/FDPOINT.$$$";
  struct Case {
    const char* name;
    std::function<void()> swap;
    const char* why;
    bool ownAtName = false;  // the name is still the file held
  };
  const Case cases[] = {
      {"another file",
       [&] {
         ASSERT_EQ(0, ::unlink(work.c_str()));
         writeFileBytes(work, "planted");
       },
       kNotTheCreatedFileWhy},
      {"a symbolic link",
       [&] {
         ASSERT_EQ(0, ::unlink(work.c_str()));
         ASSERT_EQ(0, ::symlink(victim.c_str(), work.c_str()));
       },
       kNotTheCreatedFileWhy},
      {"a hard link to another file",
       [&] {
         ASSERT_EQ(0, ::unlink(work.c_str()));
         ASSERT_EQ(0, ::link(victim.c_str(), work.c_str()));
       },
       kNotTheCreatedFileWhy},
      {"nothing", [&] { ASSERT_EQ(0, ::unlink(work.c_str())); },
       kNotTheCreatedFileWhy},
      {"a second name of the file",
       [&] {
         ASSERT_EQ(0, ::link(work.c_str(), (outside.path() + "/copy").c_str()));
       },
       kCreatedFileLinkedWhy, true},
  };
  for (const Case& c : cases) {
    writeFileBytes(victim, "precious");
    writeFileBytes(file, "old");
    std::unique_ptr<File> created = createdWith(directory, "FDPOINT.$$$", "a");
    c.swap();
    created->write("b", 1);
    try {
      directory.rename(*created, "FDPOINT.$$$", "POINTS.PVT", "C:\\W", "P");
      ADD_FAILURE() << c.name << ": renamed";
    } catch (const Failure& failure) {
      EXPECT_EQ(75, failure.number()) << c.name;
      EXPECT_EQ("C:\\W" + std::string(c.why), failure.name()) << c.name;
    }
    EXPECT_EQ("old", readFileBytes(file)) << c.name;
    EXPECT_EQ("precious", readFileBytes(victim)) << c.name;
    auto before = std::filesystem::symlink_status(work).type();
    directory.removeHeld(*created, "FDPOINT.$$$", "C:\\W");
    EXPECT_EQ(c.ownAtName ? std::filesystem::file_type::not_found : before,
              std::filesystem::symlink_status(work).type())
        << c.name;
    EXPECT_EQ("precious", readFileBytes(victim)) << c.name;
    std::filesystem::remove(work);
    std::filesystem::remove(outside.path() + "/copy");
  }
  // Undisturbed, the end removes the file by its name.
  std::unique_ptr<File> created = createdWith(directory, "FDPOINT.$$$", "a");
  directory.removeHeld(*created, "FDPOINT.$$$", "C:\\W");
  EXPECT_EQ(HostKind::kMissing, directory.kind("FDPOINT.$$$"));
}

// The new file is what the old one was to its readers: its permission bits,
// and its group where this process may give it one (root: any; another
// user: a group of its own).
TEST_F(LinuxHostFileSystemTest, RenameGivesTheOldFilesPermissionsAndGroup) {
  std::vector<gid_t> groups(64);
  int count = ::getgroups(static_cast<int>(groups.size()), groups.data());
  groups.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
  std::erase(groups, ::getegid());
  std::optional<gid_t> other;
  if (::geteuid() == 0) {
    other = 4242;  // root may give any group, one without a name too
  } else if (!groups.empty()) {
    other = groups.front();
  }
  struct Case {
    mode_t mode;
    std::optional<gid_t> group;  // the old file's, when not this user's own
  };
  const Case cases[] = {{0640, other}, {0600, std::nullopt}, {0664, other}};
  for (const Case& c : cases) {
    std::filesystem::remove(file);
    writeFileBytes(file, "old");
    ASSERT_EQ(0, ::chmod(file.c_str(), c.mode));
    if (c.group) {
      ASSERT_EQ(0, ::chown(file.c_str(), static_cast<uid_t>(-1), *c.group));
    }
    std::unique_ptr<File> created =
        createdWith(directory, "FDPOINT.$$$", "new");
    directory.rename(*created, "FDPOINT.$$$", "POINTS.PVT", "W", "P");
    created->close();
    struct stat status {};
    ASSERT_EQ(0, ::stat(file.c_str(), &status));
    EXPECT_EQ(c.mode, status.st_mode & 07777) << std::oct << c.mode;
    EXPECT_EQ(c.group.value_or(::getegid()), status.st_gid)
        << std::oct << c.mode;
    EXPECT_EQ(::geteuid(), status.st_uid);
  }
  if (!other) {
    GTEST_SKIP() << "this user is in no second group to give the file";
  }
}

// What a replace would refuse, told before anything changes: the entry by
// its own kind, a link never followed, whatever holds what it points at.
TEST_F(LinuxHostFileSystemTest, CheckReplaceableJudgesTheEntryItself) {
  ScopedTempDir outside;
  std::string target = outside.path() + "/victim";
  writeFileBytes(target, "precious");
  std::filesystem::create_directory(outside.path() + "/DIR");
  LockingChild holder(target, {kReadsByte, kDeniesWriteByte});
  ASSERT_TRUE(holder.locked);
  struct Case {
    const char* name;
    std::function<void()> plant;
    int failure;  // 0: a replace may take its place
  };
  int listening = -1;
  const Case cases[] = {
      {"a file", [&] { writeFileBytes(file, "old"); }, 0},
      {"a link to a held file",
       [&] { std::filesystem::create_symlink(target, file); }, 0},
      {"a dangling link",
       [&] { std::filesystem::create_symlink(outside.path() + "/none", file); },
       0},
      {"a link to a directory",
       [&] {
         std::filesystem::create_directory_symlink(outside.path() + "/DIR",
                                                   file);
       },
       0},
      {"a directory", [&] { std::filesystem::create_directory(file); }, 75},
      {"a FIFO", [&] { ::mkfifo(file.c_str(), 0666); }, 75},
      {"a socket", [&] { listening = listeningSocket(file); }, 75},
      {"nothing", [] {}, 0},
  };
  for (const Case& c : cases) {
    c.plant();
    auto before = std::filesystem::symlink_status(file).type();
    try {
      directory.checkReplaceable("POINTS.PVT", "P");
      EXPECT_EQ(0, c.failure) << c.name;
    } catch (const Failure& failure) {
      EXPECT_EQ(c.failure, failure.number()) << c.name;
    }
    EXPECT_EQ(before, std::filesystem::symlink_status(file).type()) << c.name;
    EXPECT_EQ("precious", readFileBytes(target)) << c.name;
    std::filesystem::remove(file);
    if (listening >= 0) {
      ::close(listening);
      listening = -1;
    }
  }
  writeFileBytes(file, "held");
  LockingChild reader(file, {kReadsByte});
  ASSERT_TRUE(reader.locked);
  EXPECT_THAT([&] { directory.checkReplaceable("POINTS.PVT", "P"); },
              throwsFailure(70));
  EXPECT_EQ("held", readFileBytes(file));
}

TEST_F(LinuxHostFileSystemTest, CheckRemovableJudgesAsTheRemoveAndKeeps) {
  std::string name = dir.path() + "/FDPOINT.$$$";
  struct Case {
    const char* name;
    std::function<void()> plant;
  };
  const Case cases[] = {
      {"a file", [&] { writeFileBytes(name, "old"); }},
      {"a link", [&] { std::filesystem::create_symlink(file, name); }},
      {"a directory", [&] { std::filesystem::create_directory(name); }},
      {"a FIFO", [&] { ::mkfifo(name.c_str(), 0666); }},
      {"nothing", [] {}},
  };
  for (const Case& c : cases) {
    c.plant();
    std::string before = entryState(name);
    std::string checked = "removable";
    try {
      directory.checkRemovable("FDPOINT.$$$", "C:\\FDPOINT.$$$");
    } catch (const Failure& failure) {
      checked = failureLine(failure);
    }
    EXPECT_EQ(before, entryState(name)) << c.name;
    std::string removed = "removable";
    try {
      directory.remove("FDPOINT.$$$", "C:\\FDPOINT.$$$");
    } catch (const Failure& failure) {
      removed = failureLine(failure);
    }
    EXPECT_EQ(removed, checked) << c.name;
    std::filesystem::remove(name);
  }
  writeFileBytes(name, "held");
  LockingChild reader(name, {kReadsByte});
  ASSERT_TRUE(reader.locked);
  EXPECT_THAT(
      [&] { directory.checkRemovable("FDPOINT.$$$", "C:\\FDPOINT.$$$"); },
      throwsFailure(70));
  EXPECT_EQ("held", readFileBytes(name));
}

}  // namespace
}  // namespace tarnvek
