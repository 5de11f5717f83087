// platform/linux/directory_test.cpp: held directories on real files in a
// fresh temporary directory: kinds with links followed, listings in byte
// order, the stamp, subdirectories opened through links, and a directory
// held while it is swapped for a link.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos_file_system.h"
#include "platform/host_file_system.h"
#include "platform/linux/host_file_system.h"
#include "run/failure.h"
#include "tests/host_file_system_test_support.h"
#include "tests/linux_host_fixture.h"
#include "tests/process.h"

namespace tarnvek {
namespace {

using testing::ElementsAre;
using testing::Field;

// Each row asks for the kind of one name in the held directory. A link reports what it leads to,
// so a name that exists but leads nowhere has to be told apart from a name that is not there.
TEST_F(LinuxHostFileSystemTest, KindFollowsLinks) {
  writeFileBytes(file, "x");
  std::filesystem::create_directory(dir.path() + "/NET");
  std::filesystem::create_symlink(file, dir.path() + "/to-file");
  std::filesystem::create_symlink(dir.path() + "/NET", dir.path() + "/to-dir");
  // Making a symlink does not check its target, so a path that is never created gives a dangling
  // link.
  std::filesystem::create_symlink(dir.path() + "/gone",
                                  dir.path() + "/dangling");
  struct Case {
    const char* name;
    HostKind kind;
  };
  const Case cases[] = {
      {"POINTS.PVT", HostKind::kFile}, {"NET", HostKind::kDirectory},
      {"to-file", HostKind::kFile},    {"to-dir", HostKind::kDirectory},
      {"dangling", HostKind::kOther},  // the name is there, its file is not
      {"missing", HostKind::kMissing},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.kind, directory.kind(c.name)) << c.name;
  }
  // /dev/null is a character device, neither a regular file nor a directory, so it shares kOther
  // with the dangling link.
  EXPECT_EQ(HostKind::kOther, host.openDirectory("/dev", "")->kind("null"));
}

TEST_F(LinuxHostFileSystemTest, ListGivesEntriesInByteOrderWithKinds) {
  // Two names that differ in case alone: this needs a case-sensitive file system, and it shows
  // that the order is by byte and not by letter.
  writeFileBytes(dir.path() + "/b.txt", "");
  writeFileBytes(dir.path() + "/B.TXT", "");
  std::filesystem::create_directory(dir.path() + "/NET");
  std::filesystem::create_symlink(dir.path() + "/NET", dir.path() + "/link");
  std::filesystem::create_symlink(dir.path() + "/gone", dir.path() + "/x");
  std::filesystem::create_symlink(dir.path() + "/b.txt", dir.path() + "/y");
  std::vector<HostEntry> entries = directory.list();
  // Matches one listed entry by name, kind and link flag together; the flag defaults to false for
  // the plain entries.
  auto entry = [](const char* name, HostKind kind, bool isLink = false) {
    return testing::AllOf(Field(&HostEntry::name, name),
                          Field(&HostEntry::kind, kind),
                          Field(&HostEntry::isLink, isLink));
  };
  // By first byte: B (0x42), N (0x4E), b (0x62), l, x, y. ElementsAre also fixes the count, so "."
  // and ".." may not appear. The kind is that of the link's target while isLink tells of the entry
  // itself: "link" is a directory and a link at once.
  EXPECT_THAT(entries, ElementsAre(entry("B.TXT", HostKind::kFile),
                                   entry("NET", HostKind::kDirectory),
                                   entry("b.txt", HostKind::kFile),
                                   entry("link", HostKind::kDirectory, true),
                                   entry("x", HostKind::kOther, true),
                                   entry("y", HostKind::kFile, true)));
}

// The stamp of a directory once its last change can be trusted (waited
// for on the clock, not on this process's speed): the same while files in
// it are only read and written, another with every entry added, renamed or
// removed.
TEST_F(LinuxHostFileSystemTest, StampMovesWithEveryEntryAndOnlyThen) {
  // stamp() gives nothing while the last change is too fresh to trust, so this polls every 5 ms
  // for up to 10 s. Past the deadline it returns an empty value, which the callers check with
  // ASSERT_TRUE.
  auto trusted = [this] {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::optional<DirectoryStamp> stamp = directory.stamp();
    while (!stamp && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      stamp = directory.stamp();
    }
    return stamp;
  };
  writeFileBytes(file, "x");
  std::optional<DirectoryStamp> before = trusted();
  ASSERT_TRUE(before);
  EXPECT_EQ(before, directory.stamp());
  // New content and length change the file's own inode; the directory's entries stay as they were,
  // so the stamp has to as well.
  writeFileBytes(file, "written again, and longer");
  EXPECT_EQ(before, trusted());
  struct Change {
    const char* what;
    std::function<void()> make;
  };
  std::string path = dir.path();
  // The rows run in order and build on each other: NODELIST.101 becomes .102, which then replaces
  // the fixture's file, and the link .103 is removed by the last row.
  const Change changes[] = {
      {"a file added", [&] { writeFileBytes(path + "/NODELIST.101", ""); }},
      {"renamed",
       [&] {
         std::filesystem::rename(path + "/NODELIST.101",
                                 path + "/NODELIST.102");
       }},
      {"renamed over another",
       [&] { std::filesystem::rename(path + "/NODELIST.102", file); }},
      {"a link added",
       [&] { std::filesystem::create_symlink(file, path + "/NODELIST.103"); }},
      {"removed", [&] { std::filesystem::remove(path + "/NODELIST.103"); }},
  };
  for (const Change& change : changes) {
    change.make();
    // Straight after the change the stamp may still be empty, which also differs from `before`.
    // What must not come back is the old stamp.
    EXPECT_NE(before, directory.stamp()) << change.what;
    std::optional<DirectoryStamp> after = trusted();
    ASSERT_TRUE(after) << change.what;
    EXPECT_NE(before, after) << change.what;
    // The next change is measured against the state just before it, not against the start of the
    // test.
    before = after;
  }
  // Another directory never has the same stamp.
  std::filesystem::create_directory(path + "/NET");
  std::unique_ptr<HostDirectory> net =
      directory.openDirectory("NET", "C:\\NET");
  std::optional<DirectoryStamp> other = net->stamp();
  // NET was just created, so its stamp may not be trusted yet; the inodes are compared when there
  // is one.
  EXPECT_TRUE(!other || other->inode != trusted()->inode);
}

TEST_F(LinuxHostFileSystemTest, OpensDirectoriesThroughLinksAndNothingElse) {
  writeFileBytes(file, "x");
  std::filesystem::create_directory(dir.path() + "/NET");
  writeFileBytes(dir.path() + "/NET/IN", "in");
  std::filesystem::create_symlink(dir.path() + "/NET", dir.path() + "/link");
  std::filesystem::create_symlink(dir.path() + "/gone", dir.path() + "/x");
  // An absent name, a regular file and a dangling link give null rather than a raised failure,
  // both relative to the held directory and by full host path.
  for (const char* name : {"missing", "POINTS.PVT", "x"}) {
    EXPECT_EQ(nullptr, directory.openDirectory(name, "N")) << name;
    EXPECT_EQ(nullptr, host.openDirectory(dir.path() + "/" + name, "N"))
        << name;
  }
  // Here a regular file stands in the middle of the path, which is null too.
  EXPECT_EQ(nullptr, host.openDirectory(file + "/below", "N"));
  // Directories may be links: followed when opened.
  std::unique_ptr<HostDirectory> linked = directory.openDirectory("link", "L");
  ASSERT_NE(nullptr, linked);
  EXPECT_THAT(linked->list(), ElementsAre(Field(&HostEntry::name, "IN")));
}

// A directory made current is held: renamed away and replaced by a link
// to somewhere else, every open, listing, delete, replace and claim still
// lands in it, and nothing reaches where the link leads.
TEST(LinuxHeldDirectory, SwappedForALinkRedirectsNothing) {
  ScopedTempDir drive;
  ScopedTempDir outside;
  std::filesystem::create_directory(drive.path() + "/NET");
  writeFileBytes(drive.path() + "/NET/POINTS.123", "points");
  writeFileBytes(drive.path() + "/NET/FDPOINT.PVT", "old");
  LinuxHostFileSystem host;
  DriveMap drives;
  // Drives count from A as 0, so index 2 is C:.
  drives[2] = drive.path();
  DosFileSystem files(host, drives, drive.path());
  files.changeDirectory("C:\\NET");
  std::unique_ptr<File> before =
      files.open("POINTS.123", OpenMode::kRead, Deny::kNone);

  // A rename keeps the directory's inode, so a descriptor opened earlier still leads to it under
  // its new name, while the old path now leads outside.
  std::filesystem::rename(drive.path() + "/NET", drive.path() + "/MOVED");
  std::filesystem::create_directory_symlink(outside.path(),
                                            drive.path() + "/NET");
  // The same name with other content: a read that followed the link would give "planted" instead
  // of "points".
  writeFileBytes(outside.path() + "/POINTS.123", "planted");

  EXPECT_EQ("points",
            readAll(*files.open("POINTS.123", OpenMode::kRead, Deny::kNone)));
  // The full DOS path names the directory whose host path is now the link, and must still reach
  // the held one.
  EXPECT_EQ("points", readAll(*files.open("C:\\NET\\POINTS.123",
                                          OpenMode::kRead, Deny::kNone)));
  auto out = files.open("FDPOINT.$$$", OpenMode::kCreateNew, Deny::kReadWrite);
  out->write("new", 3);
  out->makeDurable();
  files.open("TARNVEK.LOG", OpenMode::kAppend, Deny::kWrite)->close();
  EXPECT_THAT(*files.listFiles(""), ElementsAre("FDPOINT.$$$", "FDPOINT.PVT",
                                                "POINTS.123", "TARNVEK.LOG"));
  // Kept in a variable until the test ends, because destroying the claim would end the flock
  // tested last.
  std::unique_ptr<DirectoryClaim> claim = files.claimDirectory("");
  files.replace(*out, "FDPOINT.PVT");
  files.remove("TARNVEK.LOG");

  // Read through the directory's new host path, independently of the held descriptor.
  EXPECT_EQ("new", readFileBytes(drive.path() + "/MOVED/FDPOINT.PVT"));
  EXPECT_THAT(files.listFiles("").value(),
              ElementsAre("FDPOINT.PVT", "POINTS.123"));
  std::vector<std::string> outsideNames;
  for (const auto& entry :
       std::filesystem::directory_iterator(outside.path())) {
    outsideNames.push_back(entry.path().filename().string());
  }
  EXPECT_THAT(outsideNames, ElementsAre("POINTS.123"));
  EXPECT_EQ("planted", readFileBytes(outside.path() + "/POINTS.123"));
  // The held directory's own descriptor took the claim.
  int other = ::open((drive.path() + "/MOVED").c_str(), O_RDONLY | O_DIRECTORY);
  // flock belongs to the open file description, so a second open conflicts even within one
  // process. Had the claim followed the link, the lock would be on the outside directory and this
  // call would succeed.
  EXPECT_NE(0, ::flock(other, LOCK_EX | LOCK_NB));
  ::close(other);
}

}  // namespace
}  // namespace tarnvek
