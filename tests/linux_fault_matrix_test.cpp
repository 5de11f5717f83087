// tests/linux_fault_matrix_test.cpp: the built program on scratch trees, one
// fault at a time: what each gives as failure number, exit status and standard
// error line, that no entry the log already held is lost, and that a run
// that does not succeed leaves the old FDPOINT.PVT as it was, byte for byte.
// Also twenty runs started together on one nodelist directory.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/linux/sharing_locks.h"
#include "run/failure.h"
#include "tests/linux_process.h"
#include "tests/log_text.h"
#include "tests/process.h"
#include "tests/program_output.h"
#include "tests/run_test_support.h"
#include "tests/scratch_drive.h"
#include "tests/signal_at_call.h"

namespace tarnvek {
namespace {

namespace fs = std::filesystem;
using testing::EndsWith;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::StartsWith;

const std::string kEarlierEntry = "? an entry of an earlier run\r\n";
const std::string kOldOutput = "Boss,2:240/1\r\n,1,of an earlier run\r\n";

std::string dosLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line + "\r\n";
  }
  return text;
}

// Two bosses, the second with an unusable address that the nodelist
// lookup corrects, so that every file of a run is opened.
const std::string kPointlist = dosLines({
    "Zone,2,Europe,Bremen,Zone_Coord,49-421-1,9600,CM",
    "Host,24370,240/5,Stade,Boss_One,49-4141-1,9600,CM",
    ",1,Point_One,Stade,Jo_Doe,49-4141-2,9600,CM",
    "Host,24371,0/0,Horneburg,Boss_Two,49-4163-1,9600,CM",
    ",1,Point_Two,Horneburg,Ute_Poe,-Unpublished-,9600,V32b",
});
const std::string kConverted = dosLines({
    "Boss,2:240/5",
    ",1,Stade,Stade,Jo_Doe,49-4141-2,9600,",
    "Boss,2:240/7",
    ",1,ERROR_in_Pointlist,ERROR_in_Pointlist,Ute_Poe,-Unpublished-,9600,",
});
const std::string kNodelist = dosLines({
    "Zone,2,Europe,Bremen,Zone_Coord,49-421-1,9600,CM",
    "Host,240,Elbe,Stade,Net_Coord,49-4141-0,9600,CM",
    ",7,Horneburg,Horneburg,Boss_Two,49-4163-1,9600,CM",
});
const std::string kPrivateList =
    dosLines({"Boss,16:4900/1", ",1,Gate,x,y,1-2,9600,"});

/// A pointlist of one boss and `points` points, and what it converts to.
std::pair<std::string, std::string> longPointlist(int points) {
  std::string list = "Host,1,240/5,Stade,Boss,1-2-3,9600,\r\n";
  std::string records = "Boss, 2:240/5\r\n";
  for (int point = 1; point <= points; ++point) {
    std::string number = std::to_string(point);
    list += "," + number + ",Name,Place_" + number + ",Sysop_" + number +
            ",-Unpublished-,9600,CM\r\n";
    records += "," + number + ",Place_" + number + ",Place_" + number +
               ",Sysop_" + number + ",-Unpublished-,9600,\r\n";
  }
  return {list, records};
}

/// A scratch directory as drive C: with FrontDoor in C:\FD, its nodelist
/// directory C:\FD\NODELIST holding the lists and an earlier run's
/// FDPOINT.PVT, and a run log that already holds an entry. Descriptors the
/// test holds open close with it.
class FaultTree : public ScratchDrive {
 public:
  FaultTree() {
    put("FD/SETUP.FD", setupFileBytes("C:\\FD\\NODELIST\\", "Test Sysop"));
    put("FD/NODELIST/POINTS.123", kPointlist);
    put("FD/NODELIST/NODELIST.064", kNodelist);
    put("FD/NODELIST/FDPOINT.PVT", kOldOutput);
    put("TARNVEK.LOG", kEarlierEntry);
  }
  ~FaultTree() {
    for (int fd : held_) {
      ::close(fd);
    }
    if (mounted_) {
      ::umount2(host("FD/NODELIST").c_str(), MNT_DETACH);
    }
    // A read-only directory must be writable again to be removed.
    std::error_code ignored;
    for (const auto& entry :
         fs::recursive_directory_iterator(root(), ignored)) {
      if (entry.is_directory(ignored)) {
        fs::permissions(entry.path(), fs::perms::owner_all,
                        fs::perm_options::add, ignored);
      }
    }
  }
  FaultTree(const FaultTree&) = delete;
  FaultTree& operator=(const FaultTree&) = delete;

  void remove(const std::string& path) { fs::remove(host(path)); }
  void makeFifo(const std::string& path) {
    remove(path);
    ASSERT_EQ(0, ::mkfifo(host(path).c_str(), 0666)) << path;
  }
  /// Another program's open of the file under the sharing protocol.
  void hold(const std::string& path, const std::vector<int>& bytes) {
    int fd = ::open(host(path).c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0) << path;
    held_.push_back(fd);
    ASSERT_TRUE(takeSharingLocks(fd, bytes)) << path;
  }
  /// Another run's claim of a directory.
  void claim(const std::string& path) {
    int fd = ::open(host(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0) << path;
    held_.push_back(fd);
    ASSERT_EQ(0, ::flock(fd, LOCK_EX | LOCK_NB));
  }
  /// The nodelist directory on a tmpfs of `bytes`; false where the host
  /// does not let this process mount.
  bool mountSmallDisk(std::size_t bytes) {
    std::string options = "size=" + std::to_string(bytes);
    if (::mount("tmpfs", host("FD/NODELIST").c_str(), "tmpfs", 0,
                options.c_str()) != 0) {
      return false;
    }
    mounted_ = true;
    return true;
  }

 private:
  std::vector<int> held_;
  bool mounted_ = false;
};

// --- What each fault needs ------------------------------------------------

bool isRoot() {
  return ::geteuid() == 0;
}

// Whether every directory above `path` lets others through, so that a
// child running as another user can reach it.
bool reachableByOthers(const std::string& path) {
  for (fs::path step = fs::path(path).parent_path(); !step.empty();
       step = step.parent_path()) {
    struct stat status {};
    if (::stat(step.c_str(), &status) != 0 || (status.st_mode & S_IXOTH) == 0) {
      return false;
    }
    if (step == step.root_path()) {
      break;
    }
  }
  return true;
}

/// The run as an unprivileged user: as this one when it is not root, else
/// as "nobody" on a tree handed to it. A reason when that cannot be done.
std::optional<std::string> asUnprivilegedUser(FaultTree& tree,
                                              ProcessOptions& options) {
  if (!isRoot()) {
    return std::nullopt;
  }
  const passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr) {
    return "root, and there is no user nobody to run as";
  }
  if (!reachableByOthers(TARNVEK_EXECUTABLE) ||
      !reachableByOthers(tree.host(""))) {
    return "root, and user nobody cannot reach the program or the tree";
  }
  for (const auto& entry : fs::recursive_directory_iterator(tree.host(""))) {
    if (::lchown(entry.path().c_str(), nobody->pw_uid, nobody->pw_gid) != 0) {
      return "cannot hand the tree to nobody";
    }
  }
  if (::chown(tree.host("").c_str(), nobody->pw_uid, nobody->pw_gid) != 0) {
    return "cannot hand the tree to nobody";
  }
  options.user = std::make_pair(nobody->pw_uid, nobody->pw_gid);
  return std::nullopt;
}

/// An owner and group for FDPOINT.PVT that this process may give a file:
/// root gives any (the user nobody, the group fido where the host has one,
/// else a group of no name); another user keeps itself and gives a second
/// group of its own. Nothing when it has none.
std::optional<std::pair<uid_t, gid_t>> anotherOwner() {
  if (isRoot()) {
    const passwd* nobody = ::getpwnam("nobody");
    const group* fido = ::getgrnam("fido");
    return std::make_pair(nobody != nullptr ? nobody->pw_uid : 4242,
                          fido != nullptr ? fido->gr_gid : 4242);
  }
  std::vector<gid_t> groups(64);
  int count = ::getgroups(static_cast<int>(groups.size()), groups.data());
  for (int index = 0; index < count; ++index) {
    if (groups[index] != ::getegid()) {
      return std::make_pair(::geteuid(), groups[index]);
    }
  }
  return std::nullopt;
}

// --- The matrix -----------------------------------------------------------

struct FaultCase {
  const char* name;
  /// Puts the fault in place; a reason to skip when it cannot be.
  std::function<std::optional<std::string>(FaultTree&, ProcessOptions&)>
      arrange;
  std::vector<std::string> arguments;
  int exitStatus;
  /// The standard error lines, in order: the numbers of the failure lines,
  /// and kLeftAsItWasLine for the warning that FDPOINT.PVT is left as it was.
  std::vector<int> failures;
  /// What the run left behind, beyond status and standard error.
  std::function<void(FaultTree&, const ProcessResult&)> check = nullptr;
  bool logIsAFile = true;
  /// The signal the program gets at one of its system calls (by strace).
  std::function<SignalAtCall(FaultTree&)> signalAt = nullptr;
  /// The signal the last standard error line says stopped the run.
  int stoppedBy = 0;
  /// Why a dry run, which writes nothing, cannot meet this fault; null
  /// when it meets it as the run does.
  const char* notInADryRun = nullptr;
};

void PrintTo(const FaultCase& example, std::ostream* out) {
  *out << example.name;
}

/// How a run ended, for failed expectations.
std::string describe(const ProcessResult& result) {
  return "{exit " + std::to_string(result.exitStatus) +
         (result.timedOut ? ", timed out" : "") +
         (result.signal != 0 ? ", signal " + std::to_string(result.signal)
                             : "") +
         ", stderr \"" + result.standardError + "\"}";
}

/// In FaultCase::failures: the warning of a run that came to the old
/// FDPOINT.PVT and did not replace it.
constexpr int kLeftAsItWasLine = 0;

const char kWorkFile[] = "FD/NODELIST/FDPOINT.$$$";

void convertedWhole(FaultTree& tree, const ProcessResult&) {
  EXPECT_EQ(kConverted, tree.read("FD/NODELIST/FDPOINT.PVT"));
}

// Several buffers of records: the run is far from its end when the second
// goes out.
constexpr int kSignalledPoints = 100'000;

const std::vector<int> kWriterDenyingWrites = {kWritesByte, kDeniesWriteByte};

const FaultCase kFaultCases[] = {
    {"MissingFd",
     [](FaultTree& tree, ProcessOptions&) {
       tree.environment().erase("FD");
       return std::optional<std::string>();
     },
     {"/I=POINTS"},
     1,
     {5}},
    {"UnmappedDrive",
     [](FaultTree& tree, ProcessOptions&) {
       tree.environment()["FD"] = "Q:\\FD";
       return std::optional<std::string>();
     },
     {"/I=POINTS"},
     1,
     {68}},
    // A missing setup file reads as empty: it names no nodelist directory.
    {"MissingSetupFile",
     [](FaultTree& tree, ProcessOptions&) {
       tree.remove("FD/SETUP.FD");
       return std::optional<std::string>();
     },
     {"/I=POINTS"},
     1,
     {5}},
    {"MissingNodelistDirectory",
     [](FaultTree& tree, ProcessOptions&) {
       tree.put("FD/SETUP.FD", setupFileBytes("C:\\FD\\GONE\\", "Test Sysop"));
       return std::optional<std::string>();
     },
     {"/I=POINTS"},
     1,
     {76}},
    {"ReadOnlyNodelistDirectory",
     [](FaultTree& tree, ProcessOptions& options) {
       std::optional<std::string> skip = asUnprivilegedUser(tree, options);
       fs::permissions(tree.host("FD/NODELIST"),
                       fs::perms::owner_write | fs::perms::group_write |
                           fs::perms::others_write,
                       fs::perm_options::remove);
       return skip;
     },
     // Step 16 creates nothing: the create of FDPOINT.$$$ is refused, shown
     // and passed over, and the first record then has no file.
     {"/I=POINTS"},
     1,
     {75, 52, kLeftAsItWasLine}},
    {"FileSizeLimit",
     [](FaultTree& tree, ProcessOptions& options) {
       tree.put("FD/NODELIST/POINTS.123", longPointlist(40).first);
       options.fileSizeLimit = 400;  // far below the records; room for the log
       return std::optional<std::string>();
     },
     {"/I=POINTS"},
     1,
     {61, kLeftAsItWasLine},
     nullptr,
     true,
     nullptr,
     0,
     "the limit is met only by a write"},
    {"FullTmpfs",
     [](FaultTree& tree, ProcessOptions&) -> std::optional<std::string> {
       if (!isRoot()) {
         return "mounting a small tmpfs needs root";
       }
       if (!tree.mountSmallDisk(64 * 1024)) {
         return "this host does not let root mount a tmpfs";
       }
       // The new file (16 KB) would fit once the old one (39 KB) is gone,
       // but not beside it.
       tree.put("FD/NODELIST/POINTS.123", longPointlist(300).first);
       tree.put("FD/NODELIST/NODELIST.064", kNodelist);
       tree.put("FD/NODELIST/FDPOINT.PVT", longPointlist(700).second);
       return std::nullopt;
     },
     {"/I=POINTS"},
     1,
     {61, kLeftAsItWasLine},
     nullptr,
     true,
     nullptr,
     0,
     "the disk fills only with the records written"},
    // Another run holds the log: the general failure's entry has no log.
    {"HeldLog",
     [](FaultTree& tree, ProcessOptions&) {
       tree.hold("TARNVEK.LOG", kWriterDenyingWrites);
       return std::optional<std::string>();
     },
     {"/I=POINTS"},
     255,
     {70, 52}},
    // Refused, shown and passed over; the first read of it then fails.
    {"HeldPointlist",
     [](FaultTree& tree, ProcessOptions&) {
       tree.hold("FD/NODELIST/POINTS.123", kWriterDenyingWrites);
       return std::optional<std::string>();
     },
     {"/I=POINTS"},
     1,
     {70, 52, kLeftAsItWasLine}},
    {"HeldNodelist",
     [](FaultTree& tree, ProcessOptions&) {
       tree.hold("FD/NODELIST/NODELIST.064", kWriterDenyingWrites);
       return std::optional<std::string>();
     },
     {"/I=POINTS"},
     1,
     {70, kLeftAsItWasLine}},
    {"HeldOutput",
     [](FaultTree& tree, ProcessOptions&) {
       tree.put("FD/NODELIST/FDPOINT.PVT", "another run's\r\n");
       tree.hold("FD/NODELIST/FDPOINT.PVT",
                 {kWritesByte, kDeniesReadByte, kDeniesWriteByte});
       return std::optional<std::string>();
     },
     {"/I=POINTS"},
     1,
     {70, kLeftAsItWasLine}},
    // A viewer that only reads it keeps the run out too: the replace could
    // not take its place.
    {"OutputHeldByAReader",
     [](FaultTree& tree, ProcessOptions&) {
       tree.hold("FD/NODELIST/FDPOINT.PVT", {kReadsByte});
       return std::optional<std::string>();
     },
     {"/I=POINTS"},
     1,
     {70, kLeftAsItWasLine}},
    // A second spelling of the name, open in another program: DOS with
    // file sharing refuses to delete it.
    {"HeldSecondSpellingOfTheOutput",
     [](FaultTree& tree, ProcessOptions&) {
       tree.put("FD/NODELIST/fdpoint.pvt", "another run's\r\n");
       tree.hold("FD/NODELIST/fdpoint.pvt", {kReadsByte});
       return std::optional<std::string>();
     },
     {"/I=POINTS"},
     1,
     {70, kLeftAsItWasLine},
     [](FaultTree& tree, const ProcessResult&) {
       EXPECT_EQ("another run's\r\n", tree.read("FD/NODELIST/fdpoint.pvt"));
     }},
    {"LogIsAFifo",
     [](FaultTree& tree, ProcessOptions&) {
       tree.makeFifo("TARNVEK.LOG");
       return std::optional<std::string>();
     },
     {"/I=POINTS"},
     255,
     {75, 52},
     nullptr,
     false},
    {"SetupFileIsAFifo",
     [](FaultTree& tree, ProcessOptions&) {
       tree.makeFifo("FD/SETUP.FD");
       return std::optional<std::string>();
     },
     {"/I=POINTS"},
     1,
     {75}},
    {"OutputIsAFifo",
     [](FaultTree& tree, ProcessOptions&) {
       tree.makeFifo("FD/NODELIST/FDPOINT.PVT");
       return std::optional<std::string>();
     },
     {"/I=POINTS"},
     1,
     {75, kLeftAsItWasLine}},
    // What a run killed without an end left is removed; a run's own
    // FDPOINT.$$$ is created anew, never appended to.
    {"WorkFileOfAKilledRun",
     [](FaultTree& tree, ProcessOptions&) {
       tree.put(kWorkFile, "Boss,2:240/1\r\n,1,half a rec");
       return std::optional<std::string>();
     },
     {"/I=POINTS"},
     0,
     {},
     convertedWhole},
    {"WorkFileIsADirectory",
     [](FaultTree& tree, ProcessOptions&) {
       fs::create_directories(tree.host(kWorkFile));
       return std::optional<std::string>();
     },
     {"/I=POINTS"},
     1,
     {75, kLeftAsItWasLine},
     [](FaultTree& tree, const ProcessResult&) {
       EXPECT_TRUE(fs::is_directory(tree.host(kWorkFile)));
     }},
    {"WorkFileIsAFifo",
     [](FaultTree& tree, ProcessOptions&) {
       tree.makeFifo(kWorkFile);
       return std::optional<std::string>();
     },
     {"/I=POINTS"},
     1,
     {75, kLeftAsItWasLine}},
    // The new FDPOINT.PVT is to FrontDoor what the old one was: its
    // permission bits, its group and, for root, its owner.
    {"OutputOfAnotherGroupAndMode",
     [](FaultTree& tree, ProcessOptions&) -> std::optional<std::string> {
       std::optional<std::pair<uid_t, gid_t>> owner = anotherOwner();
       if (!owner) {
         return "this user is in no second group to give the file";
       }
       std::string output = tree.host("FD/NODELIST/FDPOINT.PVT");
       if (::chown(output.c_str(), owner->first, owner->second) != 0 ||
           ::chmod(output.c_str(), 0640) != 0) {
         return "cannot give FDPOINT.PVT another group";
       }
       return std::nullopt;
     },
     {"/I=POINTS"},
     0,
     {},
     [](FaultTree& tree, const ProcessResult&) {
       convertedWhole(tree, {});
       struct stat status {};
       ASSERT_EQ(0,
                 ::stat(tree.host("FD/NODELIST/FDPOINT.PVT").c_str(), &status));
       std::pair<uid_t, gid_t> owner = *anotherOwner();
       EXPECT_EQ(0640u, status.st_mode & 07777);
       EXPECT_EQ(owner.second, status.st_gid);
       EXPECT_EQ(owner.first, status.st_uid);
     }},
    // A read-only FDPOINT.PVT is refused at step 16, as DOS refuses to
    // delete one, and stays as it was; what a killed run left goes all the
    // same.
    {"ReadOnlyOutput",
     [](FaultTree& tree, ProcessOptions&) {
       tree.put(kWorkFile, "Boss,2:240/1\r\n,1,half a rec");
       fs::permissions(tree.host("FD/NODELIST/FDPOINT.PVT"),
                       fs::perms::owner_read | fs::perms::group_read |
                           fs::perms::others_read);
       return std::optional<std::string>();
     },
     {"/I=POINTS"},
     1,
     {75, kLeftAsItWasLine},
     [](FaultTree& tree, const ProcessResult& result) {
       EXPECT_THAT(result.standardError,
                   StartsWith("tarnvek: failure 75 (Path/File access error): "
                              "replacing C:\\FD\\NODELIST\\FDPOINT.PVT: a "
                              "read-only file, which DOS does not replace\n"));
       EXPECT_EQ(
           fs::perms::owner_read | fs::perms::group_read |
               fs::perms::others_read,
           fs::status(tree.host("FD/NODELIST/FDPOINT.PVT")).permissions());
       EXPECT_THAT(tree.read("TARNVEK.LOG"),
                   HasSubstr("a general error occured"));
     }},
    // FDPOINT.$$$ lies beside FDPOINT.PVT, so the rename never crosses
    // file systems, wherever the run starts.
    {"NodelistDirectoryOnItsOwnFileSystem",
     [](FaultTree& tree, ProcessOptions&) -> std::optional<std::string> {
       if (!isRoot()) {
         return "mounting a tmpfs needs root";
       }
       if (!tree.mountSmallDisk(1024 * 1024)) {
         return "this host does not let root mount a tmpfs";
       }
       tree.put("FD/NODELIST/POINTS.123", kPointlist);
       tree.put("FD/NODELIST/NODELIST.064", kNodelist);
       tree.put("FD/NODELIST/FDPOINT.PVT", kOldOutput);
       return std::nullopt;
     },
     {"/I=POINTS"},
     0,
     {},
     convertedWhole},
    // In the day-numbered search a FIFO is passed over: the newest file
    // below it is found.
    {"PointlistIsAFifo",
     [](FaultTree& tree, ProcessOptions&) {
       tree.makeFifo("FD/NODELIST/POINTS.200");
       return std::optional<std::string>();
     },
     {"/I=POINTS"},
     0,
     {},
     convertedWhole},
    {"NodelistIsAFifo",
     [](FaultTree& tree, ProcessOptions&) {
       tree.makeFifo("FD/NODELIST/NODELIST.200");
       return std::optional<std::string>();
     },
     {"/I=POINTS"},
     0,
     {},
     convertedWhole},
    {"PrivateListIsAFifo",
     [](FaultTree& tree, ProcessOptions&) {
       tree.put("FD/NODELIST/Z_PNT_B.100", kPrivateList);
       tree.makeFifo("FD/NODELIST/Z_PNT_B.200");
       return std::optional<std::string>();
     },
     {"/ZYX", "/I=POINTS"},
     0,
     {},
     [](FaultTree& tree, const ProcessResult&) {
       EXPECT_THAT(tree.read("FD/NODELIST/FDPOINT.PVT"),
                   EndsWith(kPrivateList + kConverted));
     }},
    {"SecondRunOnTheDirectory",
     [](FaultTree& tree, ProcessOptions&) {
       tree.put("FD/NODELIST/FDPOINT.PVT", "another run's\r\n");
       tree.claim("FD/NODELIST");
       return std::optional<std::string>();
     },
     {"/I=POINTS"},
     1,
     {70, kLeftAsItWasLine}},
    // Stopped as the second buffer of records goes to FDPOINT.$$$: whole
    // log entries, no snapshot, and FDPOINT.PVT as it was.
    {"SignalMidRun",
     [](FaultTree& tree, ProcessOptions&) {
       tree.put("FD/NODELIST/POINTS.123",
                longPointlist(kSignalledPoints).first);
       return std::optional<std::string>();
     },
     {"/I=POINTS"},
     128 + SIGTERM,
     {kLeftAsItWasLine},
     [](FaultTree& tree, const ProcessResult& result) {
       EXPECT_EQ(kEarlierEntry + kMaskedRunHeader +
                     "+ hh:mm:ss  converting POINTS.123\r\n",
                 maskClock(tree.read("TARNVEK.LOG")));
       EXPECT_THAT(result.standardOutput, IsEmpty());
     },
     true,
     [](FaultTree& tree) {
       return SignalAtCall{"write", 2, "SIGTERM", {tree.host(kWorkFile)}};
     },
     SIGTERM,
     "the signal comes at a write of FDPOINT.$$$"},
    {"OutOfMemory",
     [](FaultTree& tree,
        ProcessOptions& options) -> std::optional<std::string> {
#if defined(__SANITIZE_ADDRESS__)
       (void)tree;
       (void)options;
       return "AddressSanitizer reserves more address space than the limit";
#else
       // A 100 MB line under a 150 MB address-space limit.
       tree.put(
           "FD/NODELIST/POINTS.123",
           kPointlist + "," + std::string(100 * 1000 * 1000, 'x') + "\r\n");
       options.addressSpaceLimit = 150 * 1024 * 1024;
       return std::nullopt;
#endif
     },
     {"/I=POINTS"},
     1,
     {7, kLeftAsItWasLine},
     [](FaultTree&, const ProcessResult& result) {
       EXPECT_THAT(result.standardOutput, StartsWith(" 7  7\n"));
     }},
};

class FaultMatrixTest : public testing::TestWithParam<FaultCase> {};

TEST_P(FaultMatrixTest, GivesItsFailureAndKeepsTheLog) {
  const FaultCase& example = GetParam();
  FaultTree tree;
  ProcessOptions options = tree.options(example.arguments);
  if (std::optional<std::string> skip = example.arrange(tree, options)) {
    GTEST_SKIP() << *skip;
  }
  options = [&] {
    // The environment may have changed; the limits and user stay.
    ProcessOptions fresh = tree.options(example.arguments);
    fresh.fileSizeLimit = options.fileSizeLimit;
    fresh.addressSpaceLimit = options.addressSpaceLimit;
    fresh.user = options.user;
    return fresh;
  }();

  if (example.signalAt) {
    std::optional<std::string> strace = straceProgram();
    if (!strace) {
      GTEST_SKIP() << noStraceReason();
    }
    options = withSignalAtCall(options, *strace, example.signalAt(tree));
  }
  // Yesterday's file as the fault left it, when it is a file.
  std::string outputPath = tree.host("FD/NODELIST/FDPOINT.PVT");
  std::optional<std::string> oldOutput;
  if (fs::is_regular_file(fs::symlink_status(outputPath))) {
    oldOutput = readFileBytes(outputPath);
  }

  ProcessResult result = runProcess(options);

  ASSERT_FALSE(result.timedOut) << "the run waited";
  EXPECT_TRUE(result.exited) << describe(result);
  EXPECT_EQ(example.exitStatus, result.exitStatus) << describe(result);
  // One line per failure, each beginning with its number and text; what
  // follows the colon names DOS names, never where the host keeps them.
  std::vector<std::string> lines;
  std::istringstream stream(result.standardError);
  for (std::string line; std::getline(stream, line);) {
    EXPECT_THAT(line, Not(HasSubstr(tree.host(""))));
    lines.push_back(line);
  }
  if (example.stoppedBy != 0) {
    ASSERT_THAT(lines, Not(IsEmpty())) << describe(result);
    EXPECT_EQ("tarnvek: stopped by signal " +
                  std::to_string(example.stoppedBy) + " (SIGTERM)",
              lines.back());
    lines.pop_back();
  }
  ASSERT_EQ(example.failures.size(), lines.size()) << describe(result);
  for (std::size_t index = 0; index < lines.size(); ++index) {
    int number = example.failures[index];
    if (number == kLeftAsItWasLine) {
      EXPECT_EQ(kLeftAsItWas, lines[index]);
      continue;
    }
    EXPECT_THAT(lines[index],
                StartsWith("tarnvek: failure " + std::to_string(number) + " (" +
                           failureText(number) + "): "));
  }
  // Only a run that succeeds replaces FDPOINT.PVT; none leaves FDPOINT.$$$.
  if (example.exitStatus != 0 && oldOutput) {
    EXPECT_EQ(*oldOutput, readFileBytes(outputPath));
  }
  EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(tree.host(kWorkFile))));
  if (example.logIsAFile) {
    EXPECT_THAT(tree.read("TARNVEK.LOG"), StartsWith(kEarlierEntry));
    EXPECT_THAT(tree.read("TARNVEK.LOG"), EndsWith("\r\n"));
  }
  if (example.check) {
    example.check(tree, result);
  }
}

INSTANTIATE_TEST_SUITE_P(Executable, FaultMatrixTest,
                         testing::ValuesIn(kFaultCases),
                         [](const testing::TestParamInfo<FaultCase>& info) {
                           return info.param.name;
                         });

// --- Dry runs of the same trees -------------------------------------------

/// Every entry below `root` by its path: its kind, mode, size,
/// modification time (ns) and, for a file, its bytes; a link's target.
std::map<std::string, std::string> treeState(const std::string& root) {
  std::map<std::string, std::string> state;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    struct stat status {};
    std::string path = entry.path().string();
    if (::lstat(path.c_str(), &status) != 0) {
      state[path] = "gone";
      continue;
    }
    std::string text = std::to_string(status.st_mode) + " " +
                       std::to_string(status.st_size) + " " +
                       std::to_string(status.st_mtim.tv_sec) + "." +
                       std::to_string(status.st_mtim.tv_nsec);
    if (S_ISREG(status.st_mode)) {
      text += " " + readFileBytes(path);
    } else if (S_ISLNK(status.st_mode)) {
      text += " -> " + fs::read_symlink(entry.path()).string();
    }
    state[path] = text;
  }
  return state;
}

/// The lines of standard error that a run and its dry run share: the
/// failures and warnings, less the run's "left as it was", which the dry
/// run's last line says instead, and the summary, which only a dry run
/// gives into a file.
std::vector<std::string> sharedLines(const std::string& standardError) {
  std::vector<std::string> lines;
  std::istringstream stream(standardError);
  for (std::string line; std::getline(stream, line);) {
    if (line.starts_with("tarnvek: ") &&
        !line.starts_with("tarnvek: dry run: ") && !isSummaryLine(line) &&
        line != kLeftAsItWas) {
      lines.push_back(line);
    }
  }
  return lines;
}

/// A tree with the case's fault, and the options of a run of it;
/// `arguments` before the case's own. A reason when it cannot be made.
std::optional<std::string> arrangeCase(const FaultCase& example,
                                       FaultTree& tree,
                                       const std::vector<std::string>& first,
                                       ProcessOptions& options) {
  std::vector<std::string> arguments = first;
  arguments.insert(arguments.end(), example.arguments.begin(),
                   example.arguments.end());
  options = tree.options(arguments);
  std::optional<std::string> skip = example.arrange(tree, options);
  ProcessOptions fresh = tree.options(arguments);
  fresh.fileSizeLimit = options.fileSizeLimit;
  fresh.addressSpaceLimit = options.addressSpaceLimit;
  fresh.user = options.user;
  options = fresh;
  return skip;
}

class DryFaultMatrixTest : public testing::TestWithParam<FaultCase> {};

// The same fault, run and dry run each in a tree of its own: the same exit
// status and failure lines, and the dry run's tree as it was, byte for byte
// and to the nanosecond of every modification time.
TEST_P(DryFaultMatrixTest, DryRunMeetsWhatTheRunMeetsAndChangesNothing) {
  const FaultCase& example = GetParam();
  if (example.notInADryRun != nullptr) {
    GTEST_SKIP() << "not foreseen by a dry run: " << example.notInADryRun;
  }
  if (example.signalAt) {
    GTEST_SKIP() << "a signal at a chosen call is no fault of the tree";
  }
  FaultTree runTree;
  ProcessOptions runOptions;
  if (std::optional<std::string> skip =
          arrangeCase(example, runTree, {}, runOptions)) {
    GTEST_SKIP() << *skip;
  }
  FaultTree dryTree;
  ProcessOptions dryOptions;
  if (std::optional<std::string> skip =
          arrangeCase(example, dryTree, {"--dry-run"}, dryOptions)) {
    GTEST_SKIP() << *skip;
  }
  std::map<std::string, std::string> before = treeState(dryTree.host(""));

  ProcessResult run = runProcess(runOptions);
  ProcessResult dry = runProcess(dryOptions);

  ASSERT_TRUE(dry.exited && !dry.timedOut) << describe(dry);
  EXPECT_EQ(run.exitStatus, dry.exitStatus) << describe(dry);
  EXPECT_EQ(sharedLines(run.standardError), sharedLines(dry.standardError));
  // Its last line, at every end but a help screen, which is no run.
  bool help = run.standardOutput.find("Read documentation for details") !=
              std::string::npos;
  std::string last;
  std::istringstream stream(dry.standardError);
  for (std::string line; std::getline(stream, line);) {
    last = line;
  }
  EXPECT_EQ(!help, last.starts_with("tarnvek: dry run: FDPOINT.PVT would be "))
      << describe(dry);
  EXPECT_EQ(before, treeState(dryTree.host("")));
}

INSTANTIATE_TEST_SUITE_P(Executable, DryFaultMatrixTest,
                         testing::ValuesIn(kFaultCases),
                         [](const testing::TestParamInfo<FaultCase>& info) {
                           return info.param.name;
                         });

// --- Runs side by side --------------------------------------------------

// FrontDoor tasks, each with its own start directory and log, all at once
// on one nodelist directory: one of them writes FDPOINT.PVT, each other one
// either ran whole before or after it or found the directory claimed.
TEST(FaultMatrix, TwentyRunsTogetherLeaveOneRunsOutput) {
  constexpr int kRuns = 20;
  FaultTree tree;
  auto [list, records] = longPointlist(100'000);
  tree.put("FD/NODELIST/POINTS.123", list);
  std::vector<RunningProcess> processes;
  for (int run = 0; run < kRuns; ++run) {
    std::string start = "TASK" + std::to_string(run);
    fs::create_directories(tree.host(start));
    processes.push_back(
        startProcess(tree.options({"/I=POINTS", "/L=RUN.LOG"}, start)));
  }
  int converted = 0;
  for (int run = 0; run < kRuns; ++run) {
    ProcessResult result = finishProcess(processes[run]);
    std::string log =
        maskClock(tree.read("TASK" + std::to_string(run) + "/RUN.LOG"));
    ASSERT_TRUE(result.exited) << describe(result);
    if (result.exitStatus == 0) {
      ++converted;
      EXPECT_THAT(result.standardError, IsEmpty());
      EXPECT_EQ(kMaskedRunHeader + "+ hh:mm:ss  converting POINTS.123\r\n",
                log);
    } else {
      EXPECT_EQ(1, result.exitStatus) << describe(result);
      EXPECT_THAT(result.standardError,
                  StartsWith("tarnvek: failure 70 (Permission denied): "));
      EXPECT_THAT(result.standardError, EndsWith("\n" + kLeftAsItWas + "\n"));
      EXPECT_EQ(2, std::count(result.standardError.begin(),
                              result.standardError.end(), '\n'));
      EXPECT_EQ(kMaskedRunHeader + generalFailureEntry("setup.fd"), log);
    }
  }
  EXPECT_GE(converted, 1);
  EXPECT_EQ(records, tree.read("FD/NODELIST/FDPOINT.PVT"));
}

// --- Every limit in turn -------------------------------------------------

/// What every run under a tight limit must leave, however far it came:
/// an end of its own (no signal, a status of its own), FDPOINT.PVT the old
/// file or the new one whole, no FDPOINT.$$$, and the log's entries whole.
void expectAnOrderlyEnd(FaultTree& tree, const ProcessResult& result,
                        const std::string& limit) {
  EXPECT_TRUE(result.exited) << limit << " " << describe(result);
  EXPECT_THAT(result.exitStatus, testing::AnyOf(0, 1, 255))
      << limit << " " << describe(result);
  std::string output = tree.read("FD/NODELIST/FDPOINT.PVT");
  EXPECT_TRUE(output == kOldOutput || output == kConverted)
      << limit << ": FDPOINT.PVT of " << output.size() << " bytes";
  EXPECT_FALSE(fs::exists(fs::symlink_status(tree.host(kWorkFile)))) << limit;
  EXPECT_THAT(tree.read("TARNVEK.LOG"), StartsWith(kEarlierEntry)) << limit;
  EXPECT_THAT(tree.read("TARNVEK.LOG"), EndsWith("\r\n")) << limit;
}

// From a limit too low to load the program up to one the run needs, each
// in turn: wherever the descriptors run out, the run ends on its own, and
// an FDPOINT.$$$ that it created just before (the next call finding none
// left) goes again.
TEST(FaultMatrix, EveryDescriptorLimitEndsInOrder) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers check memory through descriptors of their "
                  "own, and report faults that are none when a limit leaves "
                  "them none";
#endif
  int createsRefused = 0;
  bool succeeded = false;
  for (std::uint64_t limit = 3; limit <= 64 && !succeeded; ++limit) {
    FaultTree tree;
    ProcessOptions options = tree.options({"/I=POINTS"});
    options.descriptorLimit = limit;
    ProcessResult result = runProcess(options);
    std::string named = "descriptor limit " + std::to_string(limit);
    // Too few to load the C++ library: the loader says so itself.
    if (result.exited && result.exitStatus == 127) {
      EXPECT_THAT(result.standardError, HasSubstr("shared libraries")) << named;
      continue;
    }
    expectAnOrderlyEnd(tree, result, named);
    succeeded = result.exitStatus == 0;
    // The first failure is that one; others may follow from it (52: a
    // file that could not be opened).
    std::vector<int> numbers = failureNumbers(result.standardError);
    if (!succeeded) {
      EXPECT_THAT(numbers, testing::Not(IsEmpty())) << named;
      EXPECT_THAT(numbers, testing::Each(testing::AnyOf(67, 52)))
          << named << " " << describe(result);
      EXPECT_EQ(67, numbers.empty() ? 0 : numbers.front()) << named;
    }
    if (result.standardError.find("(Too many files): creating "
                                  "C:\\FD\\NODELIST\\FDPOINT.$$$") !=
        std::string::npos) {
      ++createsRefused;
    }
  }
  EXPECT_TRUE(succeeded) << "no limit up to 64 let the run through";
  EXPECT_GE(createsRefused, 1) << "no limit met the create of FDPOINT.$$$";
  RecordProperty("createsRefused", createsRefused);
}

// From an address space too small to load the program up to one the run
// needs, in steps of 64 KiB: memory exhausted anywhere, before main() or
// in the run, is failure 7 or the loader's own message, never an abort.
TEST(FaultMatrix, EveryAddressSpaceLimitEndsInOrder) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the "
                  "limits";
#else
  constexpr std::uint64_t kStep = 64 * 1024;
  int outOfMemory = 0;
  bool succeeded = false;
  for (std::uint64_t limit = 2 * 1024 * 1024;
       limit <= 256 * 1024 * 1024 && !succeeded; limit += kStep) {
    FaultTree tree;
    ProcessOptions options = tree.options({"/I=POINTS"});
    options.addressSpaceLimit = limit;
    ProcessResult result = runProcess(options);
    std::string named =
        "address space of " + std::to_string(limit / 1024) + " KiB";
    if (result.exited && result.exitStatus == 127) {
      // The loader, in one of its words for it, before any code of ours.
      EXPECT_THAT(result.standardError, Not(StartsWith("tarnvek: "))) << named;
      continue;
    }
    expectAnOrderlyEnd(tree, result, named);
    succeeded = result.exitStatus == 0;
    std::vector<int> numbers = failureNumbers(result.standardError);
    if (!succeeded) {
      EXPECT_THAT(numbers, testing::Not(IsEmpty())) << named;
      EXPECT_THAT(numbers, testing::Each(testing::AnyOf(7, 52)))
          << named << " " << describe(result);
      EXPECT_EQ(7, numbers.empty() ? 0 : numbers.front()) << named;
    }
    outOfMemory += result.exitStatus != 0 ? 1 : 0;
  }
  EXPECT_TRUE(succeeded) << "no limit up to 256 MiB let the run through";
  EXPECT_GE(outOfMemory, 1);
  RecordProperty("outOfMemory", outOfMemory);
#endif
}

}  // namespace
}  // namespace tarnvek
