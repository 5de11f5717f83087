// platform/linux/host_file_system_test.cpp: the Linux host layer on real
// files in a fresh temporary directory: kinds, listings, open modes, the
// sharing protocol (within this process and against another), writes cut
// back when the host refuses them, links never written through or removed
// for what they point at, and directories held while they are swapped.
#include "platform/linux/host_file_system.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <thread>

#include "platform/dos_file_system.h"
#include "platform/host_file_system.h"
#include "platform/linux/sharing_locks.h"
#include "run/failure.h"
#include "tests/host_file_system_test_support.h"
#include "tests/linux_process.h"
#include "tests/process.h"

namespace tarnvek {
namespace {

using testing::ElementsAre;
using testing::Field;

struct LinuxHostFileSystemTest : testing::Test {
  ScopedTempDir dir;
  std::string file = dir.path() + "/POINTS.PVT";
  LinuxHostFileSystem host;
  std::unique_ptr<HostDirectory> held = host.openDirectory(dir.path(), "C:\\");
  HostDirectory& directory = *held;
};

TEST_F(LinuxHostFileSystemTest, KindFollowsLinks) {
  writeFileBytes(file, "x");
  std::filesystem::create_directory(dir.path() + "/NET");
  std::filesystem::create_symlink(file, dir.path() + "/to-file");
  std::filesystem::create_symlink(dir.path() + "/NET", dir.path() + "/to-dir");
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
  EXPECT_EQ(HostKind::kOther, host.openDirectory("/dev", "")->kind("null"));
}

TEST_F(LinuxHostFileSystemTest, ListGivesEntriesInByteOrderWithKinds) {
  writeFileBytes(dir.path() + "/b.txt", "");
  writeFileBytes(dir.path() + "/B.TXT", "");
  std::filesystem::create_directory(dir.path() + "/NET");
  std::filesystem::create_symlink(dir.path() + "/NET", dir.path() + "/link");
  std::filesystem::create_symlink(dir.path() + "/gone", dir.path() + "/x");
  std::filesystem::create_symlink(dir.path() + "/b.txt", dir.path() + "/y");
  std::vector<HostEntry> entries = directory.list();
  auto entry = [](const char* name, HostKind kind, bool isLink = false) {
    return testing::AllOf(Field(&HostEntry::name, name),
                          Field(&HostEntry::kind, kind),
                          Field(&HostEntry::isLink, isLink));
  };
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
  writeFileBytes(file, "written again, and longer");
  EXPECT_EQ(before, trusted());
  struct Change {
    const char* what;
    std::function<void()> make;
  };
  std::string path = dir.path();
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
    EXPECT_NE(before, directory.stamp()) << change.what;
    std::optional<DirectoryStamp> after = trusted();
    ASSERT_TRUE(after) << change.what;
    EXPECT_NE(before, after) << change.what;
    before = after;
  }
  // Another directory never has the same stamp.
  std::filesystem::create_directory(path + "/NET");
  std::unique_ptr<HostDirectory> net =
      directory.openDirectory("NET", "C:\\NET");
  std::optional<DirectoryStamp> other = net->stamp();
  EXPECT_TRUE(!other || other->inode != trusted()->inode);
}

TEST_F(LinuxHostFileSystemTest, OpensDirectoriesThroughLinksAndNothingElse) {
  writeFileBytes(file, "x");
  std::filesystem::create_directory(dir.path() + "/NET");
  writeFileBytes(dir.path() + "/NET/IN", "in");
  std::filesystem::create_symlink(dir.path() + "/NET", dir.path() + "/link");
  std::filesystem::create_symlink(dir.path() + "/gone", dir.path() + "/x");
  for (const char* name : {"missing", "POINTS.PVT", "x"}) {
    EXPECT_EQ(nullptr, directory.openDirectory(name, "N")) << name;
    EXPECT_EQ(nullptr, host.openDirectory(dir.path() + "/" + name, "N"))
        << name;
  }
  EXPECT_EQ(nullptr, host.openDirectory(file + "/below", "N"));
  // Directories may be links: followed when opened.
  std::unique_ptr<HostDirectory> linked = directory.openDirectory("link", "L");
  ASSERT_NE(nullptr, linked);
  EXPECT_THAT(linked->list(), ElementsAre(Field(&HostEntry::name, "IN")));
}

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

// The sharing bytes an open holds, as seen by another open of the file:
// the digits of the bytes held, "013" for B+0, B+1 and B+3.
std::string heldSharingBytes(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  std::string held;
  for (int byte = 0; byte < 4; ++byte) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = kSharingLockBase + byte;
    lock.l_len = 1;
    if (::fcntl(fd, F_OFD_GETLK, &lock) != 0) {
      held += "?";
    } else if (lock.l_type != F_UNLCK) {
      held += static_cast<char>('0' + byte);
    }
  }
  ::close(fd);
  return held;
}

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

// Another process holding the sharing locks of one open, the way any
// program taking part in the protocol would, until this is destroyed.
class LockingChild {
 public:
  LockingChild(const std::string& path, const std::vector<int>& bytes) {
    int ready[2];
    if (::pipe(ready) != 0 || ::pipe(release_) != 0) {
      std::abort();
    }
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(release_[1]);
      char status = 'y';
      int fd = ::open(path.c_str(), O_RDWR);
      if (fd < 0 || !takeSharingLocks(fd, bytes)) {
        status = 'n';
      }
      ssize_t ignored = ::write(ready[1], &status, 1);
      ignored = ::read(release_[0], &status, 1);  // until the parent closes
      (void)ignored;
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release_[0]);
    char status = 'n';
    locked = ::read(ready[0], &status, 1) == 1 && status == 'y';
    ::close(ready[0]);
  }
  ~LockingChild() {
    ::close(release_[1]);
    ::waitpid(pid_, nullptr, 0);
  }
  LockingChild(const LockingChild&) = delete;
  LockingChild& operator=(const LockingChild&) = delete;

  bool locked = false;

 private:
  pid_t pid_ = -1;
  int release_[2] = {-1, -1};
};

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

// A listening UNIX socket bound at `path`; its descriptor, -1 on failure.
int listeningSocket(const std::string& path) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (fd < 0 || path.size() >= sizeof address.sun_path) {
    return -1;
  }
  path.copy(address.sun_path, path.size());
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, 1) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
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

// An entry's kind, mode, size, times and bytes, or "none": what an open
// that changes nothing must leave exactly as it was.
std::string entryState(const std::string& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) {
    return "none";
  }
  return std::to_string(status.st_mode) + " " + std::to_string(status.st_size) +
         " " + std::to_string(status.st_mtim.tv_sec) + "." +
         std::to_string(status.st_mtim.tv_nsec) + " " +
         std::to_string(status.st_ctim.tv_sec) + "." +
         std::to_string(status.st_ctim.tv_nsec) + " " +
         (S_ISREG(status.st_mode) ? readFileBytes(path) : "");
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
  drives[2] = drive.path();
  DosFileSystem files(host, drives, drive.path());
  files.changeDirectory("C:\\NET");
  std::unique_ptr<File> before =
      files.open("POINTS.123", OpenMode::kRead, Deny::kNone);

  std::filesystem::rename(drive.path() + "/NET", drive.path() + "/MOVED");
  std::filesystem::create_directory_symlink(outside.path(),
                                            drive.path() + "/NET");
  writeFileBytes(outside.path() + "/POINTS.123", "planted");

  EXPECT_EQ("points",
            readAll(*files.open("POINTS.123", OpenMode::kRead, Deny::kNone)));
  EXPECT_EQ("points", readAll(*files.open("C:\\NET\\POINTS.123",
                                          OpenMode::kRead, Deny::kNone)));
  auto out = files.open("FDPOINT.$$$", OpenMode::kCreateNew, Deny::kReadWrite);
  out->write("new", 3);
  out->makeDurable();
  files.open("TARNVEK.LOG", OpenMode::kAppend, Deny::kWrite)->close();
  EXPECT_THAT(*files.listFiles(""), ElementsAre("FDPOINT.$$$", "FDPOINT.PVT",
                                                "POINTS.123", "TARNVEK.LOG"));
  std::unique_ptr<DirectoryClaim> claim = files.claimDirectory("");
  files.replace(*out, "FDPOINT.PVT");
  files.remove("TARNVEK.LOG");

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
  EXPECT_NE(0, ::flock(other, LOCK_EX | LOCK_NB));
  ::close(other);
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
