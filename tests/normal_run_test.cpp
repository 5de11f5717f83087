// tests/normal_run_test.cpp: the normal run of the built program: a
// pointlist converted, its screen, FDPOINT.PVT and the run log; the
// snapshot in the host's form, and the modern build on an older processor.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/drive_tree.h"
#include "tests/log_text.h"
#include "tests/process.h"
#include "tests/program_output.h"

namespace tarnvek {
namespace {

using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;

TEST_F(ExecutableTest, ConvertsAPointlist) {
  tree.addInstallation();
  tree.put("FD/NODELIST/POINTS.123", kPointlist);
  tree.put("FD/NODELIST/FDPOINT.PVT", "left by an earlier run\r\n");
  tree.put("TARNVEK.LOG", "? an entry of an earlier run\r\n");

  std::string dayBefore = today();
  ProcessResult result = tree.run({"/I=POINTS"});
  if (today() != dayBefore) {
    GTEST_SKIP() << "the date changed during the run";
  }

  EXPECT_THAT(result, ExitedWith(0));
  EXPECT_THAT(result.standardError, IsEmpty());
  ScreenRows screen = bannerScreen(dayBefore);
  put(screen, 10, 30, "Ready, have fun!");
  put(screen, 12, 20, "adding converted POINTS.123 to FDPOINT.PVT");
  put(screen, 14, 26, "2:");
  put(screen, 14, 42, "240/7");
  put(screen, 14, 64, "1");
  put(screen, 18, 30, "working for Test Sysop");
  EXPECT_EQ(result.standardOutput, snapshotOf(screen));
  EXPECT_EQ(tree.read("FD/NODELIST/FDPOINT.PVT"), kConverted);
  std::string log = tree.read("TARNVEK.LOG");
  EXPECT_EQ(maskClock(log), "? an entry of an earlier run\r\n" +
                                kMaskedRunHeader +
                                "+ hh:mm:ss  converting POINTS.123\r\n");
  EXPECT_THAT(log, HasSubstr(", " + dayBefore + "\r\n"));
}

TEST_F(ExecutableTest, SnapshotIsInTheHostsForm) {
  tree.environment()["FD"] = "Q:\\FD";
  ProcessResult result = runProcess(tree.options({"/I=POINTS"}));
  EXPECT_THAT(result, ExitedWith(1));
  // Linux: UTF-8 with LF. Windows: code page 437 with CR LF, as `type`
  // and batch files read it.
  const char* lineEnd = hostIsLinux() ? "\n" : "\r\n";
  std::string expected;
  for (int row = 1; row < 23; ++row) {
    expected += lineEnd;
  }
  expected += std::string("TARNVEK [0.99c]       Error  68") + lineEnd;
  EXPECT_EQ(expected, result.standardOutput);

  tree.environment()["FD"] = "C:\\FD";
  tree.addInstallation();
  result = runProcess(tree.options({"/I=POINTS"}));
  EXPECT_THAT(
      result.standardOutput,
      StartsWith(hostIsLinux() ? "\u2592\u2592\u2592" : "\xb1\xb1\xb1"));
}

TEST_F(ExecutableTest, ErrorLinesAreInTheHostsForm) {
  tree.environment()["FD"] = "Q:\\FD";
  // A value the warning shows: "\u00fc" is code page 437's 0x81 on Windows;
  // on Linux its two UTF-8 bytes are taken as two code page 437 characters.
  tree.environment()["TARNVEK_SCREEN"] = "\u00fc";
  ProcessResult result = runProcess(tree.options({"/I=POINTS"}));
  EXPECT_THAT(result, ExitedWith(1));
  // Linux: UTF-8 with LF. Windows: into a file or pipe code page 437 with
  // CR LF, as the snapshot.
  const std::string lineEnd = hostIsLinux() ? "\n" : "\r\n";
  const std::string value = hostIsLinux() ? "\u251c\u255d" : "\x81";
  EXPECT_THAT(result.standardError,
              StartsWith("tarnvek: warning: TARNVEK_SCREEN=" + value +
                         " is passed over: it may be live, snapshot or none "
                         "(in any case); the screen is written once when the "
                         "run ends, as without it" +
                         lineEnd + "tarnvek: failure 68 "));
  EXPECT_THAT(result.standardError, EndsWith(lineEnd));
  EXPECT_EQ(2, std::count(result.standardError.begin(),
                          result.standardError.end(), '\n'));
  if (!hostIsLinux()) {
    EXPECT_EQ(2, std::count(result.standardError.begin(),
                            result.standardError.end(), '\r'));
  }
}

// A snapshot that standard output refuses is told on standard error, and
// the status stays the run's.
TEST_F(ExecutableTest, SnapshotThatCannotBeWrittenIsWarnedOf) {
  if (!hostIsLinux()) {
    GTEST_SKIP() << "needs /dev/full";
  }
  tree.environment()["FD"] = "Q:\\FD";
  ProcessOptions options = tree.options({"/I=POINTS"});
  options.program = "/bin/sh";
  options.arguments = {"-c", "exec \"$0\" \"$@\" >/dev/full",
                       TARNVEK_EXECUTABLE, "/I=POINTS"};
  ProcessResult result = runProcess(options);
  EXPECT_THAT(result, ExitedWith(1));
  EXPECT_THAT(failureNumbers(result.standardError), ElementsAre(68));
  EXPECT_THAT(warnings(result.standardError),
              ElementsAre("the screen could not be written to standard output "
                          "(No space left on device)"));
}

// The modern build on older processors, emulated by qemu (which faults on
// an instruction the processor it plays lacks): one line and status 1.
TEST(ExecutableProcessorCheck, EndsTheModernBuildOnAnOlderProcessor) {
  std::optional<std::string> qemu =
      hostIsLinux() ? programOnPath("qemu-x86_64") : std::nullopt;
  if (!TARNVEK_CHECKS_PROCESSOR) {
    GTEST_SKIP() << "only the modern build for x86-64 checks the processor";
  }
  if (!qemu) {
    GTEST_SKIP() << "needs qemu-x86_64 (qemu-user) on a Linux host";
  }
  const std::string kLine =
      "tarnvek: this is the modern build, for x86-64-v3 processors, and this "
      "one lacks ";
  struct Case {
    const char* processor;
    int exitStatus;
    std::string standardError;
    std::string standardOutput;
  };
  const Case cases[] = {
      {"Westmere", 1,
       kLine + "AVX, AVX2, BMI1, BMI2, FMA, F16C, LZCNT, MOVBE, XSAVE, the "
               "system's saving of the AVX registers: use the portable build\n",
       ""},
      {"SandyBridge", 1,
       kLine + "AVX2, BMI1, BMI2, FMA, F16C, LZCNT, MOVBE: use the portable "
               "build\n",
       ""},
      {"Haswell-noTSX", 0, "",
       std::string("tarnvek ") + TARNVEK_VERSION + "\n"},
  };
  for (const Case& c : cases) {
    ProcessOptions options;
    options.program = *qemu;
    options.arguments = {"-cpu", c.processor, TARNVEK_EXECUTABLE, "--version"};
    options.environment = {"PATH=/usr/bin:/bin"};
    ProcessResult result = runProcess(options);
    // qemu's own warnings of features it cannot play are passed over.
    std::string errors;
    std::istringstream lines(result.standardError);
    for (std::string line; std::getline(lines, line);) {
      if (!line.starts_with("qemu-x86_64: warning: ")) {
        errors += line + "\n";
      }
    }
    EXPECT_THAT(result, ExitedWith(c.exitStatus)) << c.processor;
    EXPECT_EQ(c.standardError, errors) << c.processor;
    EXPECT_EQ(c.standardOutput, result.standardOutput) << c.processor;
  }
}

}  // namespace
}  // namespace tarnvek
