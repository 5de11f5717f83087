// tests/linux_confined_writes_test.cpp: the built program keeps its writes
// inside the drives: links of both kinds planted at its logs, at
// FDPOINT.PVT and at a leftover FDPOINT.$$$, a process planting them while
// it runs, the nodelist directory swapped for a link and FDPOINT.$$$'s name
// taken while it runs (stopped there by strace), standard descriptors
// closed at start, and what it makes durable, and says when that fails, as
// strace sees and bends its system calls.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/drive_tree.h"
#include "tests/linux_process.h"
#include "tests/log_text.h"
#include "tests/process.h"
#include "tests/program_output.h"
#include "tests/run_test_support.h"
#include "tests/signal_at_call.h"

namespace tarnvek {
namespace {

namespace fs = std::filesystem;
using tarnvek::PrintTo;  // the tables' cases by their names
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

// Two bosses, the second one's address unusable, so that the run looks it
// up in the nodelist.
const std::string kLookupList = dosLines({
    "Zone,2,Europe,Bremen,Zone_Coord,49-421-1,9600,CM",
    "Host,24370,240/5,Stade,Boss_One,49-4141-1,9600,CM",
    ",1,Point_One,Stade,Jo_Doe,49-4141-2,9600,CM",
    "Host,24371,0/0,Horneburg,Boss_Two,49-4163-1,9600,CM",
    ",1,Point_Two,Horneburg,Ute_Poe,-Unpublished-,9600,V32b",
});
const std::string kLookupNodelist = dosLines({
    "Zone,2,Europe,Bremen,Zone_Coord,49-421-1,9600,CM",
    "Host,240,Elbe,Stade,Net_Coord,49-4141-0,9600,CM",
    ",7,Horneburg,Horneburg,Boss_Two,49-4163-1,9600,CM",
});
const std::string kLookupConverted = dosLines({
    "Boss,2:240/5",
    ",1,Stade,Stade,Jo_Doe,49-4141-2,9600,",
    "Boss,2:240/7",
    ",1,ERROR_in_Pointlist,ERROR_in_Pointlist,Ute_Poe,-Unpublished-,9600,",
});

/// The names in a host directory, sorted.
std::vector<std::string> namesIn(const std::string& directory) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

/// Standard error, line by line.
std::vector<std::string> linesOf(const std::string& standardError) {
  std::vector<std::string> lines;
  std::istringstream stream(standardError);
  for (std::string line; std::getline(stream, line);) {
    lines.push_back(line);
  }
  return lines;
}

/// A drive C: with FrontDoor on it and a list that needs the nodelist, and
/// a directory outside every drive holding a file a planted link aims at.
struct ConfinedTree {
  ConfinedTree() {
    tree.addInstallation();
    tree.put("FD/NODELIST/POINTS.123", kLookupList);
    tree.put("FD/NODELIST/NODELIST.064", kLookupNodelist);
    writeFileBytes(victim, "precious\r\n");
  }
  DriveTree tree;
  ScopedTempDir outside;
  std::string victim = outside.path() + "/victim";
};

// --- strace ---------------------------------------------------------------

/// `options` run under strace with `traceArguments` before the program:
/// what strace sees and bends beyond a signal (signal_at_call.h).
ProcessOptions underStrace(const std::string& strace, ProcessOptions options,
                           std::vector<std::string> traceArguments) {
  traceArguments.push_back("--");
  traceArguments.push_back(options.program);
  traceArguments.insert(traceArguments.end(), options.arguments.begin(),
                        options.arguments.end());
  options.program = strace;
  options.arguments = std::move(traceArguments);
  // LeakSanitizer cannot work under ptrace; a sanitized build would end
  // with its complaint instead of the run's status.
  options.environment.push_back("ASAN_OPTIONS=detect_leaks=0");
  return options;
}

/// Why strace could not do its part, when it could not: it says so on
/// standard error and ends with status 1.
std::optional<std::string> straceTrouble(const ProcessResult& result) {
  std::istringstream lines(result.standardError);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("strace: ")) {
      return line;
    }
  }
  return std::nullopt;
}

/// Standard error without strace's own lines ("--- SIGSTOP ...", the
/// traced calls).
std::string programLines(const std::string& standardError,
                         const std::string& tracedCall) {
  std::string kept;
  std::istringstream lines(standardError);
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("--- ") && !line.starts_with(tracedCall + "(")) {
      kept += line + "\n";
    }
  }
  return kept;
}

// --- Links planted where the run writes -------------------------------------

/// Where a planted link leads.
enum class Aim {
  kFileOutside,       // the victim, a file the run could write
  kNowhere,           // a name outside the drive that does not exist
  kDirectoryOutside,  // an empty directory outside the drive
};

/// What kind of link is planted.
enum class Link {
  kSymbolic,
  kHard,  // another name of the file aimed at (kFileOutside only)
};

struct PlantedLinkCase {
  const char* name;
  std::vector<std::string> arguments;
  const char* at;  // where the link is planted, below the drive
  Aim aim;
  int exitStatus;
  bool replaced;  // FDPOINT.PVT is the run's new file (else as it was)
  std::vector<std::string> lines = {};  // standard error, line by line
  Link link = Link::kSymbolic;
};

const char kOldOutput[] = "Boss,2:240/1\r\n,1,Yesterday,x,y,z,9600,\r\n";
const char kOutputPath[] = "FD/NODELIST/FDPOINT.PVT";
const char kWorkFilePath[] = "FD/NODELIST/FDPOINT.$$$";

/// Every name below `directory`, with '/' between the levels, sorted.
std::vector<std::string> namesBelow(const std::string& directory) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry :
       fs::recursive_directory_iterator(directory)) {
    names.push_back(fs::relative(entry.path(), directory).generic_string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class PlantedLinkTest : public testing::TestWithParam<PlantedLinkCase> {};

// Whatever a planted link leads to, no byte goes there and nothing is made
// outside the drive; the run ends as told, and FDPOINT.PVT is the old file
// or the new one, whole. A link at FDPOINT.PVT is the old file's place: a
// run that succeeds replaces the link itself.
TEST_P(PlantedLinkTest, NothingReachesWhatItLeadsTo) {
  const PlantedLinkCase& example = GetParam();
  ConfinedTree planted;
  DriveTree& tree = planted.tree;
  const std::string outside = planted.outside.path();
  fs::create_directory(outside + "/directory");
  const std::string aim = example.aim == Aim::kFileOutside ? planted.victim
                          : example.aim == Aim::kNowhere
                              ? outside + "/nowhere"
                              : outside + "/directory";
  const bool atOutput = std::string(example.at) == kOutputPath;
  if (!atOutput) {
    tree.put(kOutputPath, kOldOutput);
  }
  fs::create_directories(fs::path(tree.host(example.at)).parent_path());
  const bool hard = example.link == Link::kHard;
  if (hard) {
    fs::create_hard_link(aim, tree.host(example.at));
  } else {
    fs::create_symlink(aim, tree.host(example.at));
  }
  ASSERT_EQ(0, ::access(planted.victim.c_str(), W_OK)) << "writable";

  ProcessResult result = tree.run(example.arguments);

  EXPECT_THAT(result, ExitedWith(example.exitStatus));
  EXPECT_EQ(example.lines, linesOf(result.standardError));
  EXPECT_EQ("precious\r\n", readFileBytes(planted.victim));
  EXPECT_THAT(namesBelow(outside), ElementsAre("directory", "victim"));
  const std::string output = tree.host(kOutputPath);
  if (example.replaced) {
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(output)));
    EXPECT_EQ(kLookupConverted, tree.read(kOutputPath));
  } else if (atOutput) {
    EXPECT_TRUE(fs::is_symlink(output));
    EXPECT_EQ(aim, fs::read_symlink(output).string());
  } else {
    EXPECT_EQ(kOldOutput, tree.read(kOutputPath));
  }
  if (!atOutput && std::string(example.at) != kWorkFilePath) {
    // A log stays as it was planted.
    if (hard) {
      EXPECT_TRUE(fs::equivalent(planted.victim, tree.host(example.at)));
    } else {
      EXPECT_TRUE(fs::is_symlink(tree.host(example.at)));
    }
  }
  // A leftover one goes itself, and the run's own became FDPOINT.PVT or
  // went.
  EXPECT_FALSE(fs::exists(fs::symlink_status(tree.host(kWorkFilePath))));
}

const std::vector<std::string> kRunArguments = {"/I=POINTS"};
const std::vector<std::string> kSwitchLogArguments = {"/I=POINTS",
                                                      "/L=C:\\LOGS\\RUN.LOG"};

/// The lines of a run whose log is refused with `why`: the general
/// failure's entry has no log to go to, so the run stops.
std::vector<std::string> refusedLog(const std::string& log,
                                    const std::string& shownLog,
                                    const std::string& why) {
  return {
      "tarnvek: failure 75 (Path/File access error): opening for "
      "appending " +
          log + ": " + why,
      "tarnvek: failure 52 (Bad file name or number): writing to the run "
      "log " +
          shownLog + ", which could not be opened"};
}

const char kRunLog[] = "C:\\TARNVEK.LOG";
const char kSwitchLog[] = "C:\\LOGS\\RUN.LOG";
const char kLinkWhy[] = "a link, which no write follows";
const char kHardLinkWhy[] =
    "a file with other names (hard links), which no write goes to";

INSTANTIATE_TEST_SUITE_P(
    Executable, PlantedLinkTest,
    testing::Values(
        // The log the run writes before /L= applies, and the /L= log: a
        // link is 75, told as what the name leads to.
        PlantedLinkCase{"RunLogToAFile", kRunArguments, "TARNVEK.LOG",
                        Aim::kFileOutside, 255, false,
                        refusedLog(kRunLog, "TARNVEK.LOG", kLinkWhy)},
        PlantedLinkCase{
            "RunLogDangling", kRunArguments, "TARNVEK.LOG", Aim::kNowhere, 255,
            false, refusedLog(kRunLog, "TARNVEK.LOG", "not a regular file")},
        PlantedLinkCase{
            "RunLogToADirectory", kRunArguments, "TARNVEK.LOG",
            Aim::kDirectoryOutside, 255, false,
            refusedLog(kRunLog, "TARNVEK.LOG", "a directory, not a file")},
        PlantedLinkCase{"SwitchLogToAFile", kSwitchLogArguments, "LOGS/RUN.LOG",
                        Aim::kFileOutside, 255, false,
                        refusedLog(kSwitchLog, kSwitchLog, kLinkWhy)},
        PlantedLinkCase{
            "SwitchLogDangling", kSwitchLogArguments, "LOGS/RUN.LOG",
            Aim::kNowhere, 255, false,
            refusedLog(kSwitchLog, kSwitchLog, "not a regular file")},
        PlantedLinkCase{
            "SwitchLogToADirectory", kSwitchLogArguments, "LOGS/RUN.LOG",
            Aim::kDirectoryOutside, 255, false,
            refusedLog(kSwitchLog, kSwitchLog, "a directory, not a file")},
        // FDPOINT.PVT: the link is the old file's place, replaced itself.
        PlantedLinkCase{"OutputToAFile", kRunArguments, kOutputPath,
                        Aim::kFileOutside, 0, true},
        PlantedLinkCase{"OutputDangling", kRunArguments, kOutputPath,
                        Aim::kNowhere, 0, true},
        PlantedLinkCase{"OutputToADirectory", kRunArguments, kOutputPath,
                        Aim::kDirectoryOutside, 0, true},
        // A leftover FDPOINT.$$$: removed itself at step 16, then created
        // anew.
        PlantedLinkCase{"WorkFileToAFile", kRunArguments, kWorkFilePath,
                        Aim::kFileOutside, 0, true},
        PlantedLinkCase{"WorkFileDangling", kRunArguments, kWorkFilePath,
                        Aim::kNowhere, 0, true},
        PlantedLinkCase{"WorkFileToADirectory", kRunArguments, kWorkFilePath,
                        Aim::kDirectoryOutside, 0, true},
        // Hard links: another name of a file outside the drive. No write
        // goes to a log that has other names; a leftover FDPOINT.$$$ and
        // the old FDPOINT.PVT are names only, and go as names.
        PlantedLinkCase{"RunLogHardLinked", kRunArguments, "TARNVEK.LOG",
                        Aim::kFileOutside, 255, false,
                        refusedLog(kRunLog, "TARNVEK.LOG", kHardLinkWhy),
                        Link::kHard},
        PlantedLinkCase{"SwitchLogHardLinked", kSwitchLogArguments,
                        "LOGS/RUN.LOG", Aim::kFileOutside, 255, false,
                        refusedLog(kSwitchLog, kSwitchLog, kHardLinkWhy),
                        Link::kHard},
        PlantedLinkCase{"OutputHardLinked",
                        kRunArguments,
                        kOutputPath,
                        Aim::kFileOutside,
                        0,
                        true,
                        {},
                        Link::kHard},
        PlantedLinkCase{"WorkFileHardLinked",
                        kRunArguments,
                        kWorkFilePath,
                        Aim::kFileOutside,
                        0,
                        true,
                        {},
                        Link::kHard}),
    [](const testing::TestParamInfo<PlantedLinkCase>& info) {
      return info.param.name;
    });

// --- A planting process racing the run --------------------------------------

/// A process of its own that keeps planting a link to `aim` (of the kind
/// `link`) at each of `names` (host paths) whenever the name is missing, as
/// a user who may write the nodelist directory could, until it goes: it is
/// killed and reaped however the test leaves.
class PlantingRacer {
 public:
  PlantingRacer(const std::string& aim, const std::vector<std::string>& names,
                Link link)
      : aim_(aim), names_(names) {
    void* shared = ::mmap(nullptr, sizeof(long), PROT_READ | PROT_WRITE,
                          MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) {
      return;
    }
    planted_ = static_cast<volatile long*>(shared);
    pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
      // Gone with the test process, should that die first.
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (::getppid() != parent) {
        ::_exit(0);
      }
      auto plant = link == Link::kHard ? ::link : ::symlink;
      for (;;) {
        for (const std::string& name : names_) {
          if (plant(aim_.c_str(), name.c_str()) == 0) {
            *planted_ = *planted_ + 1;  // this process is the one writer
          }
        }
        ::sched_yield();
      }
    }
  }
  ~PlantingRacer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (planted_ != nullptr) {
      ::munmap(const_cast<long*>(planted_), sizeof(long));
    }
  }
  PlantingRacer(const PlantingRacer&) = delete;
  PlantingRacer& operator=(const PlantingRacer&) = delete;

  bool started() const { return pid_ > 0; }
  /// The links planted so far.
  long planted() const { return planted_ != nullptr ? *planted_ : 0; }

 private:
  std::string aim_;
  std::vector<std::string> names_;
  volatile long* planted_ = nullptr;
  pid_t pid_ = -1;
};

struct RaceCase {
  const char* name;
  bool plantsWorkFile;  // FDPOINT.$$$ too, not only FDPOINT.PVT
  bool oldThere;        // an old FDPOINT.PVT before each run
  Link link = Link::kSymbolic;
};

class RacingPlanterTest : public testing::TestWithParam<RaceCase> {};

// Whatever the interleaving, no byte reaches the file the racer's links
// lead to (one the run could write), nothing is made outside the drive,
// and FDPOINT.PVT is the old file or the new one, whole; without an old
// file, the racer's own link at FDPOINT.PVT stands for it. A run either
// succeeds or, where the racer plants FDPOINT.$$$, may find it planted
// again between step 16's remove and its create (75) and leave FDPOINT.PVT
// as it was; which of the two is not asserted.
TEST_P(RacingPlanterTest, NoByteReachesWhatItsLinksLeadTo) {
  constexpr int kRuns = 12;
  const RaceCase& example = GetParam();
  ConfinedTree raced;
  DriveTree& tree = raced.tree;
  const std::string output = tree.host(kOutputPath);
  const std::string old = tree.host("OLD.PVT");
  std::vector<std::string> names = {output};
  if (example.plantsWorkFile) {
    names.push_back(tree.host(kWorkFilePath));
  }
  auto putOldOutput = [&] {
    // In one step: once there, the name is never missing.
    writeFileBytes(old, kOldOutput);
    fs::rename(old, output);
  };
  if (example.oldThere) {
    putOldOutput();
  }
  PlantingRacer racer(raced.victim, names, example.link);
  ASSERT_TRUE(racer.started());
  int refused = 0;
  for (int run = 1; run <= kRuns; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    if (example.oldThere) {
      putOldOutput();
    } else {
      fs::remove(output);
    }

    ProcessResult result = tree.run({"/I=POINTS"});

    EXPECT_EQ("precious\r\n", readFileBytes(raced.victim));
    EXPECT_THAT(namesIn(raced.outside.path()), ElementsAre("victim"));
    fs::file_status status = fs::symlink_status(output);
    if (!example.plantsWorkFile || result.exitStatus == 0) {
      EXPECT_THAT(result, ExitedWith(0));
      EXPECT_THAT(result.standardError, IsEmpty());
      EXPECT_TRUE(fs::is_regular_file(status));
      EXPECT_EQ(kLookupConverted, readFileBytes(output));
      continue;
    }
    ++refused;
    EXPECT_THAT(result, ExitedWith(1));
    // The create refused, shown and passed over; the first record then has
    // no file.
    EXPECT_THAT(failureNumbers(result.standardError), ElementsAre(75, 52))
        << result.standardError;
    EXPECT_THAT(result.standardError,
                HasSubstr("creating C:\\FD\\NODELIST\\FDPOINT.$$$"));
    EXPECT_THAT(warnings(result.standardError),
                ElementsAre("FDPOINT.PVT is left as it was"));
    if (example.oldThere) {
      EXPECT_TRUE(fs::is_regular_file(status));
      EXPECT_EQ(kOldOutput, readFileBytes(output));
    } else if (example.link == Link::kHard) {
      // Nothing, or the racer's other name of the victim.
      EXPECT_TRUE(!fs::exists(status) || fs::equivalent(output, raced.victim));
    } else {
      EXPECT_FALSE(fs::is_regular_file(status));
    }
  }
  if (example.oldThere && !example.plantsWorkFile) {
    // The old name is replaced in one step: there is never a moment
    // without it for a link to take.
    EXPECT_EQ(0, racer.planted());
  }
  RecordProperty("refused", refused);
  RecordProperty("planted", static_cast<int>(racer.planted()));
}

INSTANTIATE_TEST_SUITE_P(
    Executable, RacingPlanterTest,
    testing::Values(RaceCase{"BothNamesWithAnOldFile", true, true},
                    RaceCase{"BothNamesWithoutAnOldFile", true, false},
                    RaceCase{"OutputWithAnOldFile", false, true},
                    RaceCase{"OutputWithoutAnOldFile", false, false},
                    // Another name of the victim at each name: no more a
                    // way in than a symbolic link.
                    RaceCase{"HardLinksAtBothNamesWithAnOldFile", true, true,
                             Link::kHard},
                    RaceCase{"HardLinksAtBothNamesWithoutAnOldFile", true,
                             false, Link::kHard}),
    [](const testing::TestParamInfo<RaceCase>& info) {
      return info.param.name;
    });

// --- Names swapped mid-run ------------------------------------------------

/// A run that strace stopped (SIGSTOP) at a system call of its choosing.
struct StoppedRun {
  bool stopped = false;  // it was stopped, and `whileStopped` was done
  ProcessResult result;  // standard error with strace's lines in it
};

/// `options` run under strace with `traceArguments`, which inject SIGSTOP
/// at the chosen call; once it is stopped, `whileStopped` is done and the
/// run goes on. So what is done comes after that call and before the next,
/// by construction, not by timing.
StoppedRun runStopped(const std::string& strace, const ProcessOptions& options,
                      const std::vector<std::string>& traceArguments,
                      const std::function<void()>& whileStopped) {
  StoppedRun run;
  RunningProcess process =
      startProcess(underStrace(strace, options, traceArguments));
  std::string early;
  run.stopped =
      readUntil(process.error, "--- stopped by SIGSTOP ---", 1, early);
  if (run.stopped) {
    whileStopped();
    ::kill(childOf(process.pid), SIGCONT);
  }
  run.result = finishProcess(process);
  run.result.standardError = early + run.result.standardError;
  return run;
}

/// strace's words for a SIGSTOP at the first `call` made on the host file
/// `path` (its descriptor's, for a call on one).
std::vector<std::string> stopAtFirst(const std::string& call,
                                     const std::string& path) {
  return {"-qq",
          "-e",
          "trace=" + call,
          "-P",
          path,
          "-e",
          "inject=" + call + ":signal=SIGSTOP:when=1"};
}

// strace stops the program (SIGSTOP) right after it claims the nodelist
// directory, its one flock, so the swap comes after the directory was
// resolved and before anything is read or written in it: by construction,
// not by timing. Renamed away and replaced by a link to a directory outside
// the drive that holds lists of its own, the directory the run works in is
// still the one it resolved.
TEST(ExecutableSwappedDirectory, NodelistDirectorySwappedForALinkMidRun) {
  std::optional<std::string> strace = straceProgram();
  if (!strace) {
    GTEST_SKIP() << noStraceReason();
  }
  ConfinedTree swapped;
  DriveTree& tree = swapped.tree;
  std::string elsewhere = swapped.outside.path();
  writeFileBytes(elsewhere + "/POINTS.123", kPointlist);
  writeFileBytes(elsewhere + "/NODELIST.200", "planted\r\n");

  StoppedRun run = runStopped(
      *strace, tree.options({"/I=POINTS"}),
      {"-qq", "-e", "trace=flock", "-e", "inject=flock:signal=SIGSTOP:when=1"},
      [&] {
        fs::rename(tree.host("FD/NODELIST"), tree.host("FD/MOVED"));
        fs::create_directory_symlink(elsewhere, tree.host("FD/NODELIST"));
      });
  const ProcessResult& result = run.result;
  if (!run.stopped) {
    if (std::optional<std::string> trouble = straceTrouble(result)) {
      GTEST_SKIP() << *trouble;
    }
  }
  ASSERT_TRUE(run.stopped) << result.standardError;

  EXPECT_THAT(result, ExitedWith(0));
  EXPECT_THAT(programLines(result.standardError, "flock"), IsEmpty());
  EXPECT_EQ(kLookupConverted, tree.read("FD/MOVED/FDPOINT.PVT"));
  EXPECT_THAT(namesIn(elsewhere),
              ElementsAre("NODELIST.200", "POINTS.123", "victim"));
  EXPECT_EQ(kPointlist, readFileBytes(elsewhere + "/POINTS.123"));
  EXPECT_EQ(kMaskedRunHeader + "+ hh:mm:ss  converting POINTS.123\r\n" +
                "? hh:mm:ss  Error at 0/0 , compared to actual nodelist\r"
                "            changed to Boss,2:240/7\r\r\n",
            maskClock(tree.read("TARNVEK.LOG")));
}

/// When a swap at FDPOINT.$$$ comes.
enum class SwapAt {
  kBetweenLists,     // once the first list is in it, made durable
  kBeforeTheRename,  // once it took the old file's permissions
};

struct WorkFileSwapCase {
  const char* name;
  SwapAt at;
  /// Done to the nodelist directory (a host path) while the run is
  /// stopped; the victim outside the drive is given.
  std::function<void(const std::string& nodelist, const std::string& victim)>
      swap;
  int exitStatus;
  bool replaced;                   // FDPOINT.PVT is the new file, else old
  std::vector<std::string> lines;  // standard error, line by line
  /// The names in the nodelist directory afterwards, beside the lists.
  std::vector<std::string> left;
};

class WorkFileSwapTest : public testing::TestWithParam<WorkFileSwapCase> {};

const char kSecondList[] = "FD/NODELIST/SECOND.123";
const std::string kNotTheCreatedFile =
    "tarnvek: failure 75 (Path/File access error): replacing "
    "C:\\FD\\NODELIST\\FDPOINT.$$$: no longer the file this program created "
    "there";

// FDPOINT.$$$ is created once and held open: what takes its name between
// two lists, or just before the rename, gets no byte of the run, no outside
// file changes, and FDPOINT.PVT is the old file or the new one whole. The
// rename takes the name only while it is the file held (else 75, the old
// file kept), and the end removes only that file.
TEST_P(WorkFileSwapTest, NoOutsideFileChangesAndOldOrNewWhole) {
  std::optional<std::string> strace = straceProgram();
  if (!strace) {
    GTEST_SKIP() << noStraceReason();
  }
  const WorkFileSwapCase& example = GetParam();
  const std::vector<std::string> arguments = {"/I=POINTS", "/I=SECOND"};
  ConfinedTree undisturbed;
  undisturbed.tree.put(kSecondList, kPointlist);
  undisturbed.tree.put(kOutputPath, kOldOutput);
  ASSERT_THAT(undisturbed.tree.run(arguments), ExitedWith(0));
  const std::string newOutput = undisturbed.tree.read(kOutputPath);

  ConfinedTree swapped;
  DriveTree& tree = swapped.tree;
  tree.put(kSecondList, kPointlist);
  tree.put(kOutputPath, kOldOutput);
  const std::string nodelist = tree.host("FD/NODELIST");
  // Its descriptor is FDPOINT.$$$'s: fsync, first at the first list's end;
  // fchmod, once, as the replace gives it the old file's permissions.
  const std::string call =
      example.at == SwapAt::kBetweenLists ? "fsync" : "fchmod";
  StoppedRun run = runStopped(*strace, tree.options(arguments),
                              stopAtFirst(call, tree.host(kWorkFilePath)),
                              [&] { example.swap(nodelist, swapped.victim); });
  const ProcessResult& result = run.result;
  if (!run.stopped) {
    if (std::optional<std::string> trouble = straceTrouble(result)) {
      GTEST_SKIP() << *trouble;
    }
  }
  ASSERT_TRUE(run.stopped) << result.standardError;

  EXPECT_THAT(result, ExitedWith(example.exitStatus));
  EXPECT_EQ(example.lines, linesOf(programLines(result.standardError, call)));
  EXPECT_EQ("precious\r\n", readFileBytes(swapped.victim));
  std::string output = tree.read(kOutputPath);
  EXPECT_EQ(example.replaced ? newOutput : std::string(kOldOutput), output);
  std::vector<std::string> names = namesIn(nodelist);
  std::erase_if(names, [](const std::string& name) {
    return name == "NODELIST.064" || name == "POINTS.123" ||
           name == "SECOND.123";
  });
  EXPECT_EQ(example.left, names);
}

/// The host path of `name` in the directory `directory`.
std::string in(const std::string& directory, const char* name) {
  return directory + "/" + name;
}

INSTANTIATE_TEST_SUITE_P(
    Executable, WorkFileSwapTest,
    testing::Values(
        // Another user's file linked in at the name: the rest of the run
        // goes to the file held, and the link is not the run's to remove.
        WorkFileSwapCase{
            "HardLinkInItsPlaceBetweenLists",
            SwapAt::kBetweenLists,
            [](const std::string& nodelist, const std::string& victim) {
              fs::remove(in(nodelist, "FDPOINT.$$$"));
              fs::create_hard_link(victim, in(nodelist, "FDPOINT.$$$"));
            },
            1,
            false,
            {kNotTheCreatedFile, kLeftAsItWas},
            {"FDPOINT.$$$", "FDPOINT.PVT"}},
        // Another spelling beside it wins nothing: the run's own file is
        // the one renamed; the planted one stays for the next run.
        WorkFileSwapCase{"CaseSpellingBesideItBetweenLists",
                         SwapAt::kBetweenLists,
                         [](const std::string& nodelist, const std::string&) {
                           writeFileBytes(in(nodelist, "fdpoint.$$$"),
                                          "planted\r\n");
                         },
                         0,
                         true,
                         {},
                         {"FDPOINT.PVT", "fdpoint.$$$"}},
        WorkFileSwapCase{"CaseSpellingInItsPlaceBetweenLists",
                         SwapAt::kBetweenLists,
                         [](const std::string& nodelist, const std::string&) {
                           fs::remove(in(nodelist, "FDPOINT.$$$"));
                           writeFileBytes(in(nodelist, "fdpoint.$$$"),
                                          "planted\r\n");
                         },
                         1,
                         false,
                         {kNotTheCreatedFile, kLeftAsItWas},
                         {"FDPOINT.PVT", "fdpoint.$$$"}},
        // A link to a file outside, put in its place once the replace has
        // begun: not renamed over FDPOINT.PVT, and left as it is.
        WorkFileSwapCase{
            "SymlinkInItsPlaceBeforeTheRename",
            SwapAt::kBeforeTheRename,
            [](const std::string& nodelist, const std::string& victim) {
              fs::remove(in(nodelist, "FDPOINT.$$$"));
              fs::create_symlink(victim, in(nodelist, "FDPOINT.$$$"));
            },
            1,
            false,
            {kNotTheCreatedFile, kLeftAsItWas},
            {"FDPOINT.$$$", "FDPOINT.PVT"}},
        // A second name given to the file itself, outside the drive: what
        // became FDPOINT.PVT would be a file outside too. Refused; the
        // run's own name goes.
        WorkFileSwapCase{
            "SecondNameOfItBeforeTheRename",
            SwapAt::kBeforeTheRename,
            [](const std::string& nodelist, const std::string& victim) {
              fs::create_hard_link(in(nodelist, "FDPOINT.$$$"),
                                   victim + ".copy");
            },
            1,
            false,
            {"tarnvek: failure 75 (Path/File access error): replacing "
             "C:\\FD\\NODELIST\\FDPOINT.$$$: the file this program created "
             "there has another name now (a hard link)",
             kLeftAsItWas},
            {"FDPOINT.PVT"}}),
    [](const testing::TestParamInfo<WorkFileSwapCase>& info) {
      return info.param.name;
    });

// --- Standard descriptors closed at start -----------------------------------

struct ClosedDescriptorCase {
  const char* name;
  const char* redirections;  // as a shell closes them
};

class ClosedDescriptorTest
    : public testing::TestWithParam<ClosedDescriptorCase> {};

// With a pointlist that is not found, the run warns on standard error. With
// the descriptor closed, the log (already there, so that it is the first
// file the run opens) must not take its place: it holds what the same run
// writes with every descriptor open, whole CR LF entries only.
TEST_P(ClosedDescriptorTest, NoFileTakesItsPlace) {
  const std::vector<std::string> arguments = {"/I=POINTS", "/I=GONE"};
  const std::string earlier = "? an entry of an earlier run\r\n";
  ConfinedTree open;
  open.tree.put("TARNVEK.LOG", earlier);
  ProcessResult reference = open.tree.run(arguments);
  ASSERT_THAT(reference, ExitedWith(1));
  ASSERT_THAT(warnings(reference.standardError), Not(IsEmpty()));

  ConfinedTree closed;
  closed.tree.put("TARNVEK.LOG", earlier);
  ProcessOptions options = closed.tree.options(arguments);
  options.arguments.insert(options.arguments.begin(), options.program);
  options.arguments.insert(
      options.arguments.begin(),
      {"-c", std::string("exec \"$0\" \"$@\" ") + GetParam().redirections});
  options.program = "/bin/sh";
  ProcessResult result = runProcess(options);

  EXPECT_THAT(result, ExitedWith(1));
  std::string log = closed.tree.read("TARNVEK.LOG");
  EXPECT_EQ(maskClock(open.tree.read("TARNVEK.LOG")), maskClock(log));
  EXPECT_THAT(log, Not(HasSubstr("tarnvek:")));
  EXPECT_EQ(open.tree.names("FD/NODELIST"), closed.tree.names("FD/NODELIST"));
}

INSTANTIATE_TEST_SUITE_P(
    Executable, ClosedDescriptorTest,
    testing::Values(ClosedDescriptorCase{"StandardError", "2>&-"},
                    ClosedDescriptorCase{"StandardOutput", "1>&-"},
                    ClosedDescriptorCase{"StandardInput", "0<&-"},
                    ClosedDescriptorCase{"AllThree", "0<&- 1>&- 2>&-"}),
    [](const testing::TestParamInfo<ClosedDescriptorCase>& info) {
      return info.param.name;
    });

// --- Durable by construction ------------------------------------------------

/// The paths of the descriptors fsync was called on, in order, from the
/// output of strace -y.
std::vector<std::string> syncedPaths(const std::string& trace) {
  static const std::regex kSync(R"(^fsync\(\d+<(.*)>\) += 0$)");
  std::vector<std::string> paths;
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    if (std::regex_match(line, match, kSync)) {
      paths.push_back(match[1]);
    }
  }
  return paths;
}

// A log the run creates is synced, and then its directory, so that its
// name survives a power cut too; a log that was there needs no new name.
TEST(ExecutableDurability, ACreatedLogsDirectoryIsSyncedAfterIt) {
  std::optional<std::string> strace = straceProgram();
  if (!strace) {
    GTEST_SKIP() << noStraceReason();
  }
  for (bool logThere : {false, true}) {
    ConfinedTree synced;
    if (logThere) {
      synced.tree.put("TARNVEK.LOG", "? an entry of an earlier run\r\n");
    }
    ScopedTempDir traces;
    std::string trace = traces.path() + "/trace";
    ProcessResult result = runProcess(
        underStrace(*strace, synced.tree.options({"/I=POINTS"}),
                    {"-qq", "-y", "-e", "trace=fsync", "-o", trace}));
    if (std::optional<std::string> trouble = straceTrouble(result)) {
      GTEST_SKIP() << *trouble;
    }
    ASSERT_THAT(result, ExitedWith(0)) << "log there: " << logThere;
    std::vector<std::string> paths = syncedPaths(readFileBytes(trace));
    std::string log = synced.tree.host("TARNVEK.LOG");
    std::string drive = synced.tree.host("");
    auto firstLog = std::find(paths.begin(), paths.end(), log);
    ASSERT_NE(paths.end(), firstLog) << "log there: " << logThere;
    EXPECT_EQ(logThere ? paths.end() : firstLog + 1,
              std::find(paths.begin(), paths.end(), drive))
        << "log there: " << logThere;
    // FDPOINT.PVT's directory, whatever name the file had when synced.
    EXPECT_THAT(paths, Contains(synced.tree.host("FD/NODELIST")));
  }
}

struct FailingSyncCase {
  const char* name;
  const char* injection;  // strace's inject= for fsync
  int exitStatus;
  std::vector<std::string> lines;  // standard error, line by line
  bool replaced;  // FDPOINT.PVT is the run's new file (else the old one)
};

class FailingSyncTest : public testing::TestWithParam<FailingSyncCase> {};

// A failing fsync, of the data or of a directory, is failure 57. EINVAL
// says the file system cannot sync at all: no promise is broken, so the
// run goes on as if it had. FDPOINT.PVT is the old file whole unless the
// rename took place: then it is the new one, and the run says that a power
// cut may still take it back.
TEST_P(FailingSyncTest, IsFailure57UnlessTheFileSystemCannotSync) {
  std::optional<std::string> strace = straceProgram();
  if (!strace) {
    GTEST_SKIP() << noStraceReason();
  }
  const FailingSyncCase& example = GetParam();
  ConfinedTree failing;
  failing.tree.put(kOutputPath, kOldOutput);
  ProcessResult result = runProcess(
      underStrace(*strace, failing.tree.options({"/I=POINTS"}),
                  {"-qq", "-o", "/dev/null", "-e", "trace=fsync", "-e",
                   std::string("inject=fsync:") + example.injection}));
  if (std::optional<std::string> trouble = straceTrouble(result)) {
    GTEST_SKIP() << *trouble;
  }
  EXPECT_THAT(result, ExitedWith(example.exitStatus));
  EXPECT_EQ(example.lines, linesOf(result.standardError));
  EXPECT_EQ(example.replaced ? kLookupConverted : kOldOutput,
            failing.tree.read(kOutputPath));
  EXPECT_FALSE(failing.tree.exists(kWorkFilePath));
}

INSTANTIATE_TEST_SUITE_P(
    Executable, FailingSyncTest,
    testing::Values(
        FailingSyncCase{"DataSyncFails",
                        "error=EIO:when=1",
                        1,
                        {"tarnvek: failure 57 (Device I/O error): syncing "
                         "C:\\FD\\NODELIST\\FDPOINT.$$$; in POINTS.123, line 5",
                         kLeftAsItWas},
                        false},
        // The second fsync is that of the directory of the first file the
        // run created (FDPOINT.$$$).
        FailingSyncCase{
            "DirectorySyncFails",
            "error=EIO:when=2",
            1,
            {"tarnvek: failure 57 (Device I/O error): syncing the directory "
             "of C:\\FD\\NODELIST\\FDPOINT.$$$; in POINTS.123, line 5",
             kLeftAsItWas},
            false},
        // The third: the directory once FDPOINT.$$$ has become FDPOINT.PVT.
        // Nothing is left to remove, and the old file is gone.
        FailingSyncCase{
            "DirectorySyncAfterTheReplaceFails",
            "error=EIO:when=3",
            1,
            {"tarnvek: failure 57 (Device I/O error): syncing the directory "
             "of C:\\FD\\NODELIST\\FDPOINT.PVT",
             kNewButNotDurable},
            true},
        FailingSyncCase{"FileSystemCannotSync", "error=EINVAL", 0, {}, true}),
    [](const testing::TestParamInfo<FailingSyncCase>& info) {
      return info.param.name;
    });

}  // namespace
}  // namespace tarnvek
