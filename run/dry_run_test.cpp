// run/dry_run_test.cpp: a dry run predicts the run. The same tree is run
// twice on the virtual platform, once as a run and once as a dry run: the
// same exit status, the same failure and warning lines, the run's log
// entries on the dry run's standard error, its own lines, and the dry
// run's tree exactly as it was.
#include "run/dry_run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/run_test_support.h"
#include "tests/test_random.h"

namespace tarnvek {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

const char kDryRun[] = "tarnvek: dry run: ";
const std::string kWouldBeLeft =
    "tarnvek: dry run: FDPOINT.PVT would be left as it was";

/// A tree as a case makes it; what it hands back stays open for the runs
/// (the opens of another program).
using Arrange =
    std::function<std::vector<std::unique_ptr<File>>(VirtualPlatform&)>;

/// One tree, run as a run and as a dry run.
struct TwoRuns {
  TwoRuns(const Arrange& arrange, const std::string& commandLine) {
    addInstallation(run);
    addInstallation(dry);
    std::vector<std::unique_ptr<File>> heldInRun = arrange(run);
    std::vector<std::unique_ptr<File>> heldInDry = arrange(dry);
    before = dry.host.entries();
    runBefore = run.host.entries();
    runStatus = runWith(run, commandLine);
    dryStatus = runWith(dry, "--dry-run " + commandLine);
  }

  /// The run's failure and warning lines, less the one its dry run says in
  /// its own way.
  std::vector<std::string> runLines() const {
    std::vector<std::string> lines;
    for (const std::string& line : run.console_.failureLines) {
      if (line != kLeftAsItWas) {
        lines.push_back(line);
      }
    }
    return lines;
  }
  /// The dry run's failure and warning lines, less the summary, which the
  /// run gives only on a terminal.
  std::vector<std::string> dryLines() const {
    std::vector<std::string> lines;
    for (const std::string& line : dry.console_.failureLines) {
      if (line.starts_with("tarnvek: ") && !line.starts_with(kDryRun) &&
          !isSummaryLine(line)) {
        lines.push_back(line);
      }
    }
    return lines;
  }
  /// The dry run's own lines.
  std::vector<std::string> ownLines() const {
    std::vector<std::string> lines;
    for (const std::string& line : dry.console_.failureLines) {
      if (line.starts_with(kDryRun)) {
        lines.push_back(line);
      }
    }
    return lines;
  }
  /// The entries the run added to its log `hostPath`, one line each as a
  /// dry run shows them; and the entries the dry run showed.
  std::vector<std::string> runEntries(const std::string& hostPath) const {
    std::string added = run.host.content(hostPath);
    auto old = runBefore.find(hostPath);
    if (old != runBefore.end() && old->second.starts_with("file ")) {
      std::string oldContent = old->second.substr(old->second.find(' ', 5) + 1);
      added = added.substr(oldContent.size());
    }
    std::vector<std::string> entries;
    std::size_t start = 0;
    while (start < added.size()) {
      std::size_t end = added.find("\r\n", start);
      std::string entry;
      for (std::size_t at = start; at < end; ++at) {
        if (added[at] != '\r' && added[at] != '\n') {
          entry += added[at];
        }
      }
      if (!entry.empty()) {
        entries.push_back(entry);
      }
      start = end + 2;
    }
    return entries;
  }
  std::vector<std::string> dryEntries() const {
    std::vector<std::string> entries;
    for (const std::string& line : dry.console_.failureLines) {
      if (!line.starts_with("tarnvek: ")) {
        entries.push_back(line);
      }
    }
    return entries;
  }
  /// The dry run's last line as the run's tree after it says it should be.
  std::string lastLineByTheRun() const {
    const std::string output = "/c/NODELIST/FDPOINT.PVT";
    std::map<std::string, std::string> after = run.host.entries();
    auto old = runBefore.find(output);
    auto now = after.find(output);
    bool replaced = now != after.end() &&
                    (old == runBefore.end() || old->second != now->second);
    if (!replaced) {
      return kWouldBeLeft;
    }
    const std::string& content = run.host.content(output);
    std::size_t lines = 0;
    for (std::size_t at = content.find("\r\n"); at != std::string::npos;
         at = content.find("\r\n", at + 2)) {
      ++lines;
    }
    return std::string(kDryRun) + "FDPOINT.PVT would be replaced (" +
           std::to_string(lines) + " lines)";
  }

  VirtualPlatform run;
  VirtualPlatform dry;
  std::map<std::string, std::string> before;
  std::map<std::string, std::string> runBefore;
  int runStatus = -1;
  int dryStatus = -1;
};

std::unique_ptr<File> heldBy(VirtualPlatform& platform,
                             const std::string& hostPath) {
  return platform.host.open(hostPath, OpenMode::kAppend, Deny::kWrite,
                            "another program's");
}

const char kList[] =
    "Host,1,240/5,Stade,Boss,1-2,9600,\r\n,1,A,B,C,D,300,\r\n"
    "Host,1,0/0,Lost,Boss,49-1-1,9600,\r\n,1,E,F,G,H,300,\r\n";
const char kNodelist[] =
    "Zone,2,Europe,Brussels,ZC2,32-3-111,9600,CM\r\n"
    "Host,240,Net,Hamburg,NC240,49-40-999,9600,CM\r\n"
    ",5,Lost,Hamburg,Sysop,49-1-1,9600,CM\r\n";

struct DryCase {
  const char* name;
  std::string commandLine;
  Arrange arrange;
  int exitStatus;
  std::vector<std::string> ownLines;  // the dry run's own, in order
  const char* log = "/c/TARNVEK.LOG";
};

void PrintTo(const DryCase& example, std::ostream* out) {
  *out << example.name;
}

Arrange withList(std::function<void(VirtualPlatform&)> more = nullptr) {
  return [more](VirtualPlatform& platform) {
    platform.addFile("C:\\NODELIST\\P.001", kList);
    platform.addFile("C:\\NODELIST\\FDPOINT.PVT", "Boss,2:240/1\r\n");
    platform.addFile("C:\\TARNVEK.LOG", "? an earlier run\r\n");
    if (more) {
      more(platform);
    }
    return std::vector<std::unique_ptr<File>>();
  };
}

Arrange holding(Arrange arrange, std::string hostPath) {
  return [arrange, hostPath](VirtualPlatform& platform) {
    std::vector<std::unique_ptr<File>> held = arrange(platform);
    if (!platform.host.hasFile(hostPath)) {
      platform.host.addFile(hostPath, "");
    }
    held.push_back(heldBy(platform, hostPath));
    return held;
  };
}

const DryCase kDryCases[] = {
    {"Succeeds",
     "/NOLOOK /I=P",
     withList(),
     0,
     {"tarnvek: dry run: FDPOINT.PVT would be replaced (2 lines)"}},
    {"LooksUpInTheNodelist",
     "/I=P",
     withList([](VirtualPlatform& platform) {
       platform.addFile("C:\\NODELIST\\NODELIST.001", kNodelist);
     }),
     0,
     {"tarnvek: dry run: lookups search C:\\NODELIST\\NODELIST.001",
      "tarnvek: dry run: FDPOINT.PVT would be replaced (4 lines)"}},
    {"FindsNoNodelist",
     "/I=P",
     withList(),
     1,
     {"tarnvek: dry run: lookups find no nodelist", kWouldBeLeft}},
    {"WithThePrivateList",
     "/ZYX /NOLOOK /I=P",
     withList([](VirtualPlatform& platform) {
       platform.addFile("C:\\NODELIST\\Z_PNT_B.100", ",1,x,y,z,p,9600,\r\n");
     }),
     0,
     {"tarnvek: dry run: FDPOINT.PVT would be replaced (7 lines)"}},
    // The run removes it at step 16; the dry run leaves it.
    {"ALeftoverWorkFileStays",
     "/NOLOOK /I=P",
     withList([](VirtualPlatform& platform) {
       platform.addFile("C:\\NODELIST\\FDPOINT.$$$", "left by a killed run");
     }),
     0,
     {"tarnvek: dry run: FDPOINT.PVT would be replaced (2 lines)"}},
    {"ALeftoverWorkFileHeld",
     "/NOLOOK /I=P",
     holding(withList(), "/c/NODELIST/FDPOINT.$$$"),
     1,
     {kWouldBeLeft}},
    {"OldOutputHeld",
     "/NOLOOK /I=P",
     holding(withList(), "/c/NODELIST/FDPOINT.PVT"),
     1,
     {kWouldBeLeft}},
    {"OldOutputIsADirectory",
     "/NOLOOK /I=P",
     [](VirtualPlatform& platform) {
       platform.addFile("C:\\NODELIST\\P.001", kList);
       platform.host.addDirectory("/c/NODELIST/FDPOINT.PVT");
       return std::vector<std::unique_ptr<File>>();
     },
     1,
     {kWouldBeLeft}},
    {"AListNotFound", "/NOLOOK /I=P /I=GONE", withList(), 1, {kWouldBeLeft}},
    // The log's bad input: its failures are the run's, and the stop.
    {"LogHeld",
     "/NOLOOK /I=P",
     holding(withList(), "/c/TARNVEK.LOG"),
     255,
     {kWouldBeLeft}},
    {"LogIsALink",
     "/NOLOOK /I=P /L=RUN.LOG",
     withList([](VirtualPlatform& platform) {
       platform.host.addLink("/c/RUN.LOG", "/c/TARNVEK.LOG");
     }),
     255,
     {kWouldBeLeft}},
    {"LogIsADirectory",
     "/NOLOOK /I=P /L=C:\\NODELIST",
     withList(),
     255,
     {kWouldBeLeft}},
    {"LogInAMissingDirectory",
     "/NOLOOK /I=P /L=NODIR\\X.LOG",
     withList(),
     255,
     {kWouldBeLeft}},
    {"LogOnADriveNotMapped",
     "/NOLOOK /I=P /L=Q:\\X.LOG",
     withList(),
     255,
     {kWouldBeLeft}},
    {"LogWithABadName",
     "/NOLOOK /I=P /L=X|Y.LOG",
     withList(),
     255,
     {kWouldBeLeft}},
    // A log that is not there: checked, not created.
    {"NewLog",
     "/NOLOOK /I=P /L=C:\\FD\\RUN.LOG",
     withList(),
     0,
     {"tarnvek: dry run: FDPOINT.PVT would be replaced (2 lines)"},
     "/c/FD/RUN.LOG"},
    // Ends before the conversion: the general failure's error end.
    {"FrontDoorsDirectoryMissing",
     "/NOLOOK /I=P",
     withList([](VirtualPlatform& platform) {
       platform.environment_.variables["FD"] = "C:\\NOFD";
     }),
     1,
     {kWouldBeLeft}},
    // Help screens are no runs: nothing to foretell.
    {"FdNotSet",
     "/I=P",
     withList([](VirtualPlatform& platform) {
       platform.environment_.variables.erase("FD");
     }),
     1,
     {}},
    {"NothingToConvert", "/UP", withList(), 1, {}},
    {"HelpAskedFor", "/I=P /H", withList(), 0, {}},
};

class DryRunTest : public testing::TestWithParam<DryCase> {};

TEST_P(DryRunTest, PredictsTheRunAndChangesNothing) {
  const DryCase& example = GetParam();
  TwoRuns runs(example.arrange, example.commandLine);

  EXPECT_EQ(example.exitStatus, runs.runStatus);
  EXPECT_EQ(runs.runStatus, runs.dryStatus);
  EXPECT_EQ(runs.runLines(), runs.dryLines());
  EXPECT_EQ(example.ownLines, runs.ownLines());
  EXPECT_EQ(runs.runEntries(example.log), runs.dryEntries());
  EXPECT_EQ(runs.before, runs.dry.host.entries());
  EXPECT_THAT(runs.dry.host.madeDurable(), IsEmpty());
  EXPECT_FALSE(runs.dry.host.isClaimed("/c/NODELIST"));
  // Same screen, too.
  for (int row = 1; row <= kScreenRows; ++row) {
    EXPECT_EQ(runs.run.console_.row(row), runs.dry.console_.row(row))
        << "row " << row;
  }
  // Its last line says what became of FDPOINT.PVT in the run.
  if (!example.ownLines.empty()) {
    EXPECT_EQ(runs.lastLineByTheRun(), runs.ownLines().back());
  }
}

INSTANTIATE_TEST_SUITE_P(Trees, DryRunTest, testing::ValuesIn(kDryCases),
                         [](const testing::TestParamInfo<DryCase>& info) {
                           return info.param.name;
                         });

TEST(DryRun, LastLineComesAfterTheSignalsLine) {
  VirtualPlatform platform;
  addInstallation(platform);
  platform.addFile("C:\\NODELIST\\P.001", kList);
  platform.stopSignalNumber = 15;
  platform.stopAfterAsks = 3;
  EXPECT_EQ(128 + 15, runWith(platform, "--dry-run /NOLOOK /I=P"));
  EXPECT_THAT(
      platform.console_.failureLines,
      ElementsAre("----------  TARNVEK v1.00, 03-06-1993",
                  "tarnvek: stopped by signal 15 (SIGTERM)", kWouldBeLeft));
}

// --- Random trees -------------------------------------------------------

/// One of `choices`, picked by `random`.
template <typename T>
const T& pick(TestRandom& random, const std::vector<T>& choices) {
  return choices[random.below(static_cast<std::uint32_t>(choices.size()))];
}

// What stands at a name in a random tree.
enum class Entry { kNone, kFile, kHeld, kDirectory, kLink, kFifo };

void put(VirtualPlatform& platform, std::vector<std::unique_ptr<File>>& held,
         const std::string& hostPath, Entry entry, const std::string& content) {
  switch (entry) {
    case Entry::kNone:
      return;
    case Entry::kFile:
      platform.host.addFile(hostPath, content);
      return;
    case Entry::kHeld:
      platform.host.addFile(hostPath, content);
      held.push_back(heldBy(platform, hostPath));
      return;
    case Entry::kDirectory:
      platform.host.addDirectory(hostPath);
      return;
    case Entry::kLink:
      platform.host.addFile("/c/TARGET", "a link's target\r\n");
      platform.host.addLink(hostPath, "/c/TARGET");
      return;
    case Entry::kFifo:
      platform.host.addSpecial(hostPath);
      return;
  }
}

/// A tree and a command line from `seed`: the installation's parts, lists,
/// nodelist, private list, old outputs and logs, each there, missing, held
/// or of the wrong kind.
struct RandomTree {
  explicit RandomTree(std::uint32_t seed) {
    TestRandom random(seed);
    const std::vector<Entry> kinds = {Entry::kNone, Entry::kFile,
                                      Entry::kHeld, Entry::kDirectory,
                                      Entry::kLink, Entry::kFifo};
    const std::vector<Entry> mostlyFiles = {
        Entry::kFile, Entry::kFile, Entry::kFile, Entry::kNone, Entry::kHeld};
    const std::vector<std::string> lists = {
        kList,
        "Host,1,240/5,S,B,1-2,9600,\r\n,1,A,B,C,D,300,\r\n,2,broken\r\n",
        ";only a comment\r\n",
        "",
        "Zone,12345\r\n",
        "Host,1,0/0,S,B,49-1-1,9600,\r\n,1,A,B,C,D,300,\r\n"};
    fd = pick(random, std::vector<std::string>{"C:\\FD", "C:\\FD", "C:\\FD",
                                               "C:\\FD", "C:\\NOFD", ""});
    setup = pick(random, mostlyFiles);
    list = pick(random, mostlyFiles);
    listText = pick(random, lists);
    second = pick(random, mostlyFiles);
    secondText = pick(random, lists);
    nodelist = pick(random, mostlyFiles);
    privateList = pick(random, mostlyFiles);
    output = pick(random, kinds);
    workFile = pick(random, kinds);
    log = pick(random, kinds);
    logCut = random.below(4) == 0;
    logName =
        pick(random,
             std::vector<std::string>{
                 "", "", "", "RUN.LOG", "C:\\FD\\RUN.LOG", "C:\\NODIR\\RUN.LOG",
                 "Q:\\RUN.LOG", "C:\\NODELIST", "RUN|.LOG",
                 // the run's own files
                 "C:\\NODELIST\\FDPOINT.PVT", "C:\\NODELIST\\FDPOINT.$$$",
                 "C:\\NODELIST\\P.001"});
    commandLine = pick(random, std::vector<std::string>{"", "/NOLOOK ", "/UP ",
                                                        "/NOLOOK /UP "}) +
                  pick(random, std::vector<std::string>{"", "", "/ZYX "}) +
                  pick(random, std::vector<std::string>{
                                   "/I=P", "/I=P /I=Q", "/I=Q /I=P", "/I=GONE",
                                   "/I=P /I= /I=Q", "", "/I=P /H"});
    if (!logName.empty()) {
      commandLine += " /L=" + logName;
    }
  }

  std::vector<std::unique_ptr<File>> arrange(VirtualPlatform& platform) const {
    std::vector<std::unique_ptr<File>> held;
    if (fd.empty()) {
      platform.environment_.variables.erase("FD");
    } else {
      platform.environment_.variables["FD"] = fd;
    }
    if (setup != Entry::kFile) {
      platform.host.remove("/c/FD/SETUP.FD", "");
      put(platform, held, "/c/FD/SETUP.FD", setup,
          setupFileBytes("C:\\NODELIST\\", "Test Sysop"));
    }
    put(platform, held, "/c/NODELIST/P.001", list, listText);
    put(platform, held, "/c/NODELIST/Q.002", second, secondText);
    put(platform, held, "/c/NODELIST/NODELIST.001", nodelist, kNodelist);
    put(platform, held, "/c/NODELIST/Z_PNT_B.100", privateList,
        ",1,x,y,z,p,9600,\r\n");
    put(platform, held, "/c/NODELIST/FDPOINT.PVT", output, "Boss,2:240/1\r\n");
    put(platform, held, "/c/NODELIST/FDPOINT.$$$", workFile, "left");
    std::string logPath = logName == "RUN.LOG"           ? "/c/RUN.LOG"
                          : logName == "C:\\FD\\RUN.LOG" ? "/c/FD/RUN.LOG"
                                                         : "/c/TARNVEK.LOG";
    put(platform, held, logPath, log,
        logCut ? "? an entry cut sh" : "? an earlier run\r\n");
    return held;
  }

  std::string fd;
  Entry setup = Entry::kFile;
  Entry list = Entry::kFile;
  std::string listText;
  Entry second = Entry::kFile;
  std::string secondText;
  Entry nodelist = Entry::kFile;
  Entry privateList = Entry::kFile;
  Entry output = Entry::kNone;
  Entry workFile = Entry::kNone;
  Entry log = Entry::kNone;
  bool logCut = false;
  std::string logName;
  std::string commandLine;
};

// Seeded, so a tree that fails is made again from its number.
TEST(DryRun, RandomTreesEndAsTheirRunsAndStayAsTheyWere) {
  constexpr std::uint32_t kTrees = 500;
  for (std::uint32_t seed = 1; seed <= kTrees; ++seed) {
    RandomTree tree(seed);
    TwoRuns runs(
        [&tree](VirtualPlatform& platform) { return tree.arrange(platform); },
        tree.commandLine);
    std::string which =
        "seed " + std::to_string(seed) + ": " + tree.commandLine;
    EXPECT_EQ(runs.runStatus, runs.dryStatus) << which;
    EXPECT_EQ(runs.runLines(), runs.dryLines()) << which;
    EXPECT_EQ(runs.before, runs.dry.host.entries()) << which;
    std::vector<std::string> own = runs.ownLines();
    // A log named FDPOINT.PVT hides from the tree whether it was replaced.
    if (!own.empty() && !tree.logName.ends_with("FDPOINT.PVT")) {
      EXPECT_EQ(runs.lastLineByTheRun(), own.back()) << which;
    }
  }
}

}  // namespace
}  // namespace tarnvek
