// tests/linux_crash_points_test.cpp: the real program killed (SIGKILL) at
// each of its writes, renames, unlinks and fsyncs in turn, through strace:
// after every one FDPOINT.PVT is the old file or the new one byte for byte,
// the log ends on a whole entry, and the next run ends 0 with the result of
// a run never disturbed and no stray file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/log_text.h"
#include "tests/run_test_support.h"
#include "tests/scratch_drive.h"
#include "tests/signal_at_call.h"

namespace tarnvek {
namespace {

namespace fs = std::filesystem;
using testing::EndsWith;
using testing::StartsWith;

// The calls that change what lies on the disk, in each spelling a host
// may make them in.
const std::vector<std::string> kCrashCalls = {
    "write",     "pwrite64", "writev",   "rename", "renameat",
    "renameat2", "unlink",   "unlinkat", "fsync",  "fdatasync"};

const std::string kEarlierEntry = "? an entry of an earlier run\r\n";
const std::string kOldOutput = "Boss,2:240/1\r\n,1,of an earlier run\r\n";

// Some 3 MB of records, so that FDPOINT.$$$ takes several writes of its
// 1 MiB buffer; an unusable boss in the middle gives a log entry that
// waits for the records before it.
std::string bigPointlist() {
  std::string list;
  for (int boss = 1; boss <= 2; ++boss) {
    list += "Host,1,240/" + std::to_string(boss) + ",Stade,Boss,1-2,9600,\r\n";
    for (int point = 1; point <= 25'000; ++point) {
      std::string number = std::to_string(point);
      list += "," + number + ",Name,Place_" + number + ",Sysop_" + number +
              ",-Unpublished-,9600,CM\r\n";
    }
    list += "Host,2,0/0,Horneburg,Boss,1-3,9600,\r\n,1,N,P,S,1-4,9600,\r\n";
  }
  return list;
}

/// How often the run `options` describe makes each of `calls` (strace's
/// names); calls it never makes are left out.
std::map<std::string, int> countCalls(const std::string& strace,
                                      const ProcessOptions& options,
                                      const std::vector<std::string>& calls) {
  ScopedTempDir scratch;
  std::string trace = scratch.path() + "/trace";
  std::string set;
  for (const std::string& call : calls) {
    set += (set.empty() ? "" : ",") + call;
  }
  ProcessOptions counted = options;
  counted.program = strace;
  counted.arguments = {
      "-f", "-qq",          "-o", trace,
      "-e", "trace=" + set, "-E", "ASAN_OPTIONS=detect_leaks=0",
      "--", options.program};
  counted.arguments.insert(counted.arguments.end(), options.arguments.begin(),
                           options.arguments.end());
  runProcess(counted);
  // A line per call, "name(arguments) = result", a pid before it when
  // there is more than one process.
  std::map<std::string, int> counts;
  std::istringstream lines(readFileBytes(trace));
  const std::regex call(R"(^(?:\[pid\s+\d+\]\s+|\d+\s+)?([a-z0-9_]+)\()");
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    if (std::regex_search(line, match, call)) {
      ++counts[match[1]];
    }
  }
  return counts;
}

/// FrontDoor's installation with yesterday's FDPOINT.PVT, the FDPOINT.$$$
/// a killed run left, and a log holding an earlier entry.
class CrashTree : public ScratchDrive {
 public:
  explicit CrashTree(const std::string& pointlist) {
    put("FD/SETUP.FD", setupFileBytes("C:\\FD\\NODELIST\\", "Test Sysop"));
    put("FD/NODELIST/POINTS.123", pointlist);
    put("FD/NODELIST/FDPOINT.PVT", kOldOutput);
    put("FD/NODELIST/FDPOINT.$$$", "Boss,2:240/1\r\n,1,half a rec");
    put("TARNVEK.LOG", kEarlierEntry);
  }
  ProcessOptions run() const { return options({"/NOLOOK", "/I=POINTS"}); }
  std::vector<std::string> nodelistNames() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(host("FD/NODELIST"))) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST(CrashPoints, OldOrNewFileWhereverTheRunIsKilled) {
  std::optional<std::string> strace = straceProgram();
  if (!strace) {
    GTEST_SKIP() << noStraceReason();
  }
  const std::string pointlist = bigPointlist();
  // The run undisturbed: its FDPOINT.PVT and log, and its calls.
  CrashTree undisturbed(pointlist);
  ProcessResult plain = runProcess(undisturbed.run());
  ASSERT_TRUE(plain.exited && plain.exitStatus == 0) << plain.standardError;
  const std::string newOutput = undisturbed.read("FD/NODELIST/FDPOINT.PVT");
  const std::string log = maskClock(undisturbed.read("TARNVEK.LOG"));
  ASSERT_GT(newOutput.size(), 2u * 1024 * 1024);
  const std::vector<std::string> names = undisturbed.nodelistNames();
  CrashTree counted(pointlist);
  std::map<std::string, int> counts =
      countCalls(*strace, counted.run(), kCrashCalls);
  ASSERT_GE(counts["write"] + counts["pwrite64"] + counts["writev"], 5);

  std::map<std::string, std::map<std::string, int>> outcomes;
  int points = 0;
  for (const auto& [call, count] : counts) {
    for (int number = 1; number <= count; ++number) {
      std::string point = call + " #" + std::to_string(number);
      CrashTree tree(pointlist);
      ProcessResult killed = runProcess(
          withSignalAtCall(tree.run(), *strace, {call, number, "SIGKILL", {}}));
      ++points;
      std::string output = tree.read("FD/NODELIST/FDPOINT.PVT");
      bool isOld = output == kOldOutput;
      EXPECT_TRUE(isOld || output == newOutput)
          << point << ": FDPOINT.PVT of " << output.size() << " bytes";
      // strace ends as its program did: killed by the signal.
      bool wasKilled = !killed.exited || killed.exitStatus == 128 + 9;
      EXPECT_TRUE(wasKilled) << point << ": " << killed.standardError;
      ++outcomes[call][isOld ? "old file" : "new file"];
      std::string logged = maskClock(tree.read("TARNVEK.LOG"));
      EXPECT_THAT(log, StartsWith(logged)) << point;
      EXPECT_THAT(logged, EndsWith("\r\n")) << point;

      // The next run mends everything.
      ProcessResult next = runProcess(tree.run());
      EXPECT_TRUE(next.exited && next.exitStatus == 0)
          << point << ": " << next.standardError;
      // Only what the undisturbed run says: the bosses it leaves out.
      EXPECT_EQ(plain.standardError, next.standardError) << point;
      EXPECT_EQ(newOutput, tree.read("FD/NODELIST/FDPOINT.PVT")) << point;
      EXPECT_EQ(names, tree.nodelistNames()) << point;
      std::string after = maskClock(tree.read("TARNVEK.LOG"));
      EXPECT_EQ(logged + log.substr(kEarlierEntry.size()), after) << point;
    }
  }
  // The figures, for whoever reads the test's output.
  std::cout << "crash points tried: " << points << "\n";
  for (const auto& [call, byOutcome] : outcomes) {
    std::cout << "  " << call << ":";
    for (const auto& [outcome, times] : byOutcome) {
      std::cout << " " << outcome << " " << times;
    }
    std::cout << "\n";
  }
  EXPECT_GE(points, 8);
}

}  // namespace
}  // namespace tarnvek
