// tests/dry_run_test.cpp: the built program's dry run against its run, each
// in a tree of its own: the sample installation's dry run line for line,
// and the bad input a dry run must meet as the run does (a log held, a
// link, a directory, in a missing directory, on a drive not mapped) with
// the same status and failure lines, while its tree stays as it was.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/drive_tree.h"
#include "tests/log_text.h"
#include "tests/process.h"
#include "tests/program_output.h"
#include "tests/run_test_support.h"

namespace tarnvek {
namespace {

namespace fs = std::filesystem;
using tarnvek::PrintTo;  // the tables' cases by their names
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;
using testing::StartsWith;

const char kEarlierEntry[] = "? an entry of an earlier run\r\n";
const char kOldOutput[] = "Boss,2:240/1\r\n";
const char kWouldBeLeft[] =
    "tarnvek: dry run: FDPOINT.PVT would be left as it was";

/// Every entry of the tree by its path: its kind, its modification time
/// and, for a file, its bytes.
std::map<std::string, std::string> treeState(const DriveTree& tree) {
  std::map<std::string, std::string> state;
  for (const auto& entry : fs::recursive_directory_iterator(tree.host(""))) {
    std::string text;
    if (entry.is_symlink()) {
      text = "link to " + fs::read_symlink(entry.path()).string();
    } else {
      text = std::to_string(entry.last_write_time().time_since_epoch().count());
      if (entry.is_regular_file()) {
        text += " " + readFileBytes(entry.path().string());
      }
    }
    state[entry.path().string()] = text;
  }
  return state;
}

/// Standard error line by line, without the CR a Windows program's lines
/// end in, the clock masked.
std::vector<std::string> linesOf(const std::string& standardError) {
  std::vector<std::string> lines;
  std::istringstream stream(standardError);
  for (std::string line; std::getline(stream, line);) {
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    lines.push_back(maskClock(line));
  }
  return lines;
}

/// The failure and warning lines a run and its dry run share: all but the
/// run's "left as it was", which the dry run says in its own last line, and
/// the summary, which a dry run gives wherever standard error goes.
std::vector<std::string> sharedLines(const std::string& standardError) {
  std::vector<std::string> lines;
  for (const std::string& line : linesOf(standardError)) {
    if (line.starts_with("tarnvek: ") &&
        !line.starts_with("tarnvek: dry run: ") && !isSummaryLine(line) &&
        line != "tarnvek: warning: FDPOINT.PVT is left as it was") {
      lines.push_back(line);
    }
  }
  return lines;
}

/// The sample installation of examples/ on drive C:, with a log that holds
/// an earlier run's entry.
void addSample(DriveTree& tree) {
  fs::copy(std::string(TARNVEK_SOURCE_DIR) + "/examples/fd", tree.host(""),
           fs::copy_options::recursive);
  tree.put("TARNVEK.LOG", kEarlierEntry);
}

TEST(ExecutableDryRun, OfTheSampleInstallationTellsWhatTheRunWouldDo) {
  DriveTree dryTree;
  addSample(dryTree);
  std::map<std::string, std::string> before = treeState(dryTree);

  ProcessResult dry = dryTree.run({"--dry-run", "/ZYX", "/I=POINTS"});

  EXPECT_THAT(dry, ExitedWith(0));
  EXPECT_THAT(
      linesOf(dry.standardError),
      ElementsAre("----------  TARNVEK v1.00, mm-dd-yyyy",
                  "+ hh:mm:ss  including Z_PNT_B.350 to FDPOINT.PVT",
                  "+ hh:mm:ss  converting POINTS.352",
                  "tarnvek: dry run: lookups search "
                  "C:\\FD\\NODELIST\\NODELIST.351",
                  "? hh:mm:ss  Error at 0/0 , compared to actual nodelist"
                  "            changed to Boss,2:2438/318",
                  "? hh:mm:ss  Error at new_boss , canceled",
                  "tarnvek: warning: POINTS.352 line 27: boss new_boss left "
                  "out with its 1 point lines (no nodelist line has its phone "
                  "49-5852-5550777)",
                  "tarnvek: POINTS.352: 7 bosses, 14 points; 1 bosses "
                  "corrected, 1 left out; FDPOINT.PVT left as it was",
                  "tarnvek: dry run: FDPOINT.PVT would be replaced (33 "
                  "lines)"));
  EXPECT_EQ(before, treeState(dryTree));

  // The run itself: the same screen, the entries in the log, and the 33
  // lines in FDPOINT.PVT.
  DriveTree runTree;
  addSample(runTree);
  ProcessResult run = runTree.run({"/ZYX", "/I=POINTS"});
  EXPECT_THAT(run, ExitedWith(0));
  EXPECT_THAT(linesOf(run.standardError),
              ElementsAre(StartsWith("tarnvek: warning: POINTS.352 line 27: "
                                     "boss new_boss left out")));
  EXPECT_EQ(maskClock(run.standardOutput), maskClock(dry.standardOutput));
  std::string output = runTree.read("FD/NODELIST/FDPOINT.PVT");
  EXPECT_EQ(33, std::count(output.begin(), output.end(), '\n'));
  std::string log = maskClock(runTree.read("TARNVEK.LOG"));
  std::vector<std::string> entries;
  for (const std::string& line : linesOf(dry.standardError)) {
    if (!line.starts_with("tarnvek: ")) {
      entries.push_back(line);
    }
  }
  std::string shown = kEarlierEntry;
  for (const std::string& entry : entries) {
    shown += entry + "\r\n";
  }
  // The log holds each entry with its CRs, which standard error leaves out.
  std::string logWithoutCrs;
  for (std::size_t at = 0; at < log.size(); ++at) {
    if (log[at] != '\r' || (at + 1 < log.size() && log[at + 1] == '\n')) {
      logWithoutCrs += log[at];
    }
  }
  EXPECT_EQ(shown, logWithoutCrs);
}

struct BadInputCase {
  const char* name;
  /// Puts the bad input in place in a tree; what it hands back stays open
  /// while the program runs.
  std::function<std::unique_ptr<ForeignOpen>(DriveTree&)> arrange;
  std::vector<std::string> arguments;
  int exitStatus;
  std::vector<int> failures;  // the numbers of the failure lines, in order
  bool linuxOnly = false;     // links need privileges on Windows
};

std::unique_ptr<ForeignOpen> nothingHeld(DriveTree&) {
  return nullptr;
}

const BadInputCase kBadInputCases[] = {
    // Another program appends to the log and denies writing to others.
    {"LogHeld",
     [](DriveTree& tree) {
       return std::make_unique<ForeignOpen>(tree.host("TARNVEK.LOG"), false,
                                            true, Deny::kWrite);
     },
     {"/I=POINTS"},
     255,
     {70, 52}},
    {"LogIsALink",
     [](DriveTree& tree) {
       fs::create_symlink(tree.host("FD/SETUP.FD"), tree.host("RUN.LOG"));
       return std::unique_ptr<ForeignOpen>();
     },
     {"/I=POINTS", "/L=RUN.LOG"},
     255,
     {75, 52},
     true},
    {"LogIsADirectory", nothingHeld, {"/I=POINTS", "/L=FD"}, 255, {75, 52}},
    {"LogInAMissingDirectory",
     nothingHeld,
     {"/I=POINTS", "/L=NODIR\\X.LOG"},
     255,
     {76, 52}},
    // A path on a drive that is not mapped names the drive's variable.
    {"LogOnADriveNotMapped",
     nothingHeld,
     {"/I=POINTS", "/L=Q:\\X.LOG"},
     255,
     {68, 52}},
    // Checked as the run would create it, and not created.
    {"LogNotThere", nothingHeld, {"/I=POINTS", "/L=NEW.LOG"}, 0, {}},
    // The run removes it at step 16; the dry run leaves it.
    {"WorkFileLeftByAKilledRun",
     [](DriveTree& tree) {
       tree.put("FD/NODELIST/FDPOINT.$$$", "Boss,2:240/1\r\n,1,half a rec");
       return std::unique_ptr<ForeignOpen>();
     },
     {"/I=POINTS"},
     0,
     {}},
    {"OldOutputHeld",
     [](DriveTree& tree) {
       return std::make_unique<ForeignOpen>(
           tree.host("FD/NODELIST/FDPOINT.PVT"), true, false, Deny::kNone);
     },
     {"/I=POINTS"},
     1,
     {70}},
};

class DryRunBadInputTest : public testing::TestWithParam<BadInputCase> {};

TEST_P(DryRunBadInputTest, EndsAsTheRunAndChangesNothing) {
  const BadInputCase& example = GetParam();
  if (example.linuxOnly && !hostIsLinux()) {
    GTEST_SKIP() << "a link needs privileges on this host";
  }
  auto arrange = [&example](DriveTree& tree) {
    tree.addInstallation();
    tree.put("FD/NODELIST/POINTS.123", kPointlist);
    tree.put("FD/NODELIST/FDPOINT.PVT", kOldOutput);
    tree.put("TARNVEK.LOG", kEarlierEntry);
    return example.arrange(tree);
  };
  DriveTree runTree;
  std::unique_ptr<ForeignOpen> heldInRun = arrange(runTree);
  DriveTree dryTree;
  std::unique_ptr<ForeignOpen> heldInDry = arrange(dryTree);
  std::map<std::string, std::string> before = treeState(dryTree);
  std::vector<std::string> dryArguments = {"--dry-run"};
  dryArguments.insert(dryArguments.end(), example.arguments.begin(),
                      example.arguments.end());

  ProcessResult run = runTree.run(example.arguments);
  ProcessResult dry = dryTree.run(dryArguments);

  EXPECT_THAT(run, ExitedWith(example.exitStatus));
  EXPECT_THAT(failureNumbers(run.standardError),
              ElementsAreArray(example.failures));
  EXPECT_THAT(dry, ExitedWith(example.exitStatus));
  EXPECT_EQ(sharedLines(run.standardError), sharedLines(dry.standardError));
  EXPECT_EQ(before, treeState(dryTree));
  std::vector<std::string> lines = linesOf(dry.standardError);
  ASSERT_THAT(lines, testing::Not(IsEmpty()));
  EXPECT_EQ(example.exitStatus == 0
                ? "tarnvek: dry run: FDPOINT.PVT would be replaced (5 lines)"
                : kWouldBeLeft,
            lines.back());
}

INSTANTIATE_TEST_SUITE_P(Executable, DryRunBadInputTest,
                         testing::ValuesIn(kBadInputCases),
                         [](const testing::TestParamInfo<BadInputCase>& info) {
                           return info.param.name;
                         });

}  // namespace
}  // namespace tarnvek
