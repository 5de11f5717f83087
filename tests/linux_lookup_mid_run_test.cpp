// tests/linux_lookup_mid_run_test.cpp: the built program's lookups use the
// nodelist the directory holds at each lookup, though it reads the
// directory again only when it has changed: a newer nodelist put there, the
// nodelist replaced by a rename and rewritten in place, and the nodelist
// held by another program, each while strace holds the program stopped
// between two lookups.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "platform/change_time.h"
#include "platform/linux/sharing_locks.h"
#include "tests/drive_tree.h"
#include "tests/linux_process.h"
#include "tests/process.h"
#include "tests/program_output.h"
#include "tests/signal_at_call.h"

namespace tarnvek {
namespace {

namespace fs = std::filesystem;
using tarnvek::PrintTo;  // the cases by their names

// Three bosses without a usable address, all of one phone, each with a
// point: three lookups.
const std::string kThreeLookups = dosLines({
    "Zone,2,Europe,Bremen,Zone_Coord,49-421-1,9600,CM",
    "Host,24371,0/0,Horneburg,Boss_One,49-4163-1,9600,CM",
    ",1,Point_One,Horneburg,Ute_Poe,-Unpublished-,9600,",
    "Host,24372,0/0,Horneburg,Boss_Two,49-4163-1,9600,CM",
    ",1,Point_Two,Horneburg,Jo_Doe,-Unpublished-,9600,",
    "Host,24373,0/0,Horneburg,Boss_Three,49-4163-1,9600,CM",
    ",1,Point_Three,Horneburg,Al_Roe,-Unpublished-,9600,",
});

/// A nodelist in which the bosses' phone is `net`/`node`.
std::string nodelistWith(const std::string& net, const std::string& node) {
  return dosLines({"Zone,2,Europe,Bremen,Zone_Coord,49-421-1,9600,CM",
                   "Host," + net + ",Elbe,Stade,Net_Coord,49-4141-0,9600,CM",
                   "," + node + ",Horneburg,Horneburg,Boss,49-4163-1,9600,CM"});
}

/// What the three lookups write, the third one's record given.
std::string convertedWith(const std::string& third) {
  return dosLines({
      "Boss,2:240/5",
      ",1,ERROR_in_Pointlist,ERROR_in_Pointlist,Ute_Poe,-Unpublished-,9600,",
      "Boss,2:240/5",
      ",1,ERROR_in_Pointlist,ERROR_in_Pointlist,Jo_Doe,-Unpublished-,9600,",
      third,
      ",1,ERROR_in_Pointlist,ERROR_in_Pointlist,Al_Roe,-Unpublished-,9600,",
  });
}

std::int64_t nanosecondsOf(const timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

/// Waits until the last change of `directory` is old enough for the
/// program to trust its stamp: a wait on the clock, with the program
/// stopped, so that its next lookup keeps what it finds.
void waitUntilTrusted(const std::string& directory) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    struct stat status {};
    timespec now{};
    ASSERT_EQ(0, ::stat(directory.c_str(), &status));
    ::clock_gettime(CLOCK_REALTIME, &now);
    if (isSettledChangeTime(nanosecondsOf(status.st_mtim),
                            nanosecondsOf(now)) ||
        isSettledChangeTime(nanosecondsOf(status.st_ctim),
                            nanosecondsOf(now))) {
      return;
    }
    ASSERT_LT(std::chrono::steady_clock::now(), deadline);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

/// A drive with FrontDoor, the three lookups' list and NODELIST.100.
struct LookupTree : DriveTree {
  LookupTree() {
    addInstallation();
    put("FD/NODELIST/POINTS.123", kThreeLookups);
    put("FD/NODELIST/NODELIST.100", nodelistWith("240", "5"));
  }
};

/// A run of the three lookups that strace stops (SIGSTOP) as the first and
/// the second lookup close the nodelist. At the first stop this waits until
/// the directory's last change (FDPOINT.$$$ created) can be trusted, so
/// that the second lookup keeps what it finds; at the second it makes
/// `change`. Nothing when strace cannot do its part (`skip` says why).
std::optional<ProcessResult> runWithChangeBetween(
    LookupTree& tree, const std::function<void()>& change, std::string& skip) {
  std::optional<std::string> strace = straceProgram();
  if (!strace) {
    skip = noStraceReason();
    return std::nullopt;
  }
  // The stops are told on standard error, with the traced closes.
  ProcessOptions options = tree.options({"/I=POINTS"});
  std::vector<std::string> words = {
      "-f", "-qq",
      "-E", "ASAN_OPTIONS=detect_leaks=0",
      "-e", "trace=close",
      "-e", "inject=close:signal=SIGSTOP:when=1..2",
      "-P", tree.host("FD/NODELIST/NODELIST.100"),
      "--", options.program};
  words.insert(words.end(), options.arguments.begin(), options.arguments.end());
  options.program = *strace;
  options.arguments = std::move(words);

  RunningProcess process = startProcess(options);
  const std::string stopped = "--- stopped by SIGSTOP ---";
  std::string early;
  bool first = readUntil(process.error, stopped, 1, early);
  if (first) {
    waitUntilTrusted(tree.host("FD/NODELIST"));
    ::kill(childOf(process.pid), SIGCONT);
  }
  bool second = first && readUntil(process.error, stopped, 2, early);
  if (second) {
    change();
    ::kill(childOf(process.pid), SIGCONT);
  }
  ProcessResult result = finishProcess(process);
  result.standardError = early + result.standardError;
  if (!second && result.standardError.find("strace: ") != std::string::npos) {
    skip = result.standardError;
    return std::nullopt;
  }
  EXPECT_TRUE(second) << result.standardError;
  return result;
}

struct MidRunCase {
  const char* name;
  std::function<void(DriveTree&)> change;
  const char* third;  // the third lookup's record
};

class LookupMidRunTest : public testing::TestWithParam<MidRunCase> {};

// The third lookup must use what the directory holds after the change.
TEST_P(LookupMidRunTest, NextLookupUsesWhatTheDirectoryHoldsNow) {
  LookupTree tree;
  std::string skip;
  std::optional<ProcessResult> result = runWithChangeBetween(
      tree, [&] { GetParam().change(tree); }, skip);
  if (!result) {
    GTEST_SKIP() << skip;
  }
  EXPECT_THAT(*result, ExitedWith(0));
  EXPECT_EQ(convertedWith(GetParam().third),
            tree.read("FD/NODELIST/FDPOINT.PVT"));
}

// Another program opens the nodelist for writing between the second and
// the third lookup, under the sharing protocol, and holds it: the third
// lookup is refused (70), though the nodelist it uses was found before.
TEST(ExecutableLookupMidRun, NodelistHeldByAnotherProgramRefusesTheNextLookup) {
  LookupTree tree;
  int held = -1;
  std::string skip;
  std::optional<ProcessResult> result = runWithChangeBetween(
      tree,
      [&] {
        held = ::open(tree.host("FD/NODELIST/NODELIST.100").c_str(), O_RDWR);
        EXPECT_TRUE(takeSharingLocks(held, {kWritesByte}));
      },
      skip);
  if (held >= 0) {
    ::close(held);
  }
  if (!result) {
    GTEST_SKIP() << skip;
  }
  EXPECT_THAT(*result, ExitedWith(1));
  EXPECT_THAT(result->standardError,
              testing::HasSubstr("tarnvek: failure 70 (Permission denied)"));
  EXPECT_FALSE(tree.exists("FD/NODELIST/FDPOINT.PVT"));
}

INSTANTIATE_TEST_SUITE_P(
    Executable, LookupMidRunTest,
    testing::Values(MidRunCase{"NewerNodelistPutThere",
                               [](DriveTree& tree) {
                                 tree.put("FD/NODELIST/NODELIST.101",
                                          nodelistWith("300", "1"));
                               },
                               "Boss,2:300/1"},
                    MidRunCase{"ReplacedByARename",
                               [](DriveTree& tree) {
                                 tree.put("FD/NODELIST/NODELIST.NEW",
                                          nodelistWith("4000", "22"));
                                 fs::rename(
                                     tree.host("FD/NODELIST/NODELIST.NEW"),
                                     tree.host("FD/NODELIST/NODELIST.100"));
                               },
                               "Boss,2:4000/22"},
                    // The directory stays as it is: the file is the same, its
                    // bytes are others.
                    MidRunCase{"RewrittenInPlace",
                               [](DriveTree& tree) {
                                 tree.put("FD/NODELIST/NODELIST.100",
                                          nodelistWith("4000", "33"));
                               },
                               "Boss,2:4000/33"}),
    [](const testing::TestParamInfo<MidRunCase>& info) {
      return info.param.name;
    });

}  // namespace
}  // namespace tarnvek
