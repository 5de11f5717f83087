// tests/command_words_test.cpp: the built program on what its command line
// holds: --dry-run, --help and --version wherever they stand, other words
// beginning with "--", command words typed without "/" at their front and
// words that only hold "/H" or "/?". Each gives exactly its lines on
// standard error, its exit status and the files it should.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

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

using tarnvek::PrintTo;  // the cases by their names
using testing::HasSubstr;
using testing::IsEmpty;

const std::string kOld = "left by an earlier run\r\n";
const std::string kEarlierEntry = "? an entry of an earlier run\r\n";
const char kLeftAsItWas[] = "tarnvek: warning: FDPOINT.PVT is left as it was";

// The lines of standard error with their clocks masked, without the CR a
// Windows pipe adds.
std::vector<std::string> linesOf(const std::string& standardError) {
  std::vector<std::string> lines;
  std::istringstream stream(standardError);
  for (std::string line; std::getline(stream, line);) {
    if (line.ends_with('\r')) {
      line.pop_back();
    }
    lines.push_back(maskClock(line));
  }
  return lines;
}

enum class Shown { kScreen, kHelp, kVersion, kNothing };

struct CommandWordsCase {
  const char* name;
  std::vector<std::string> arguments;
  // The lines on standard error, or none when `sameAs` gives them.
  std::vector<std::string> lines;
  // A command line whose run gives the same lines (a dry run's own lines
  // are the dry run's business; here only that it is one).
  std::vector<std::string> sameAs;
  int exitStatus;
  Shown shown;
  bool replaced;  // FDPOINT.PVT made anew from POINTS.123
  // What the log gets after the earlier run's entry, clocks masked; none:
  // it is left as it was.
  std::optional<std::string> logged;
  const char* screen = "snapshot";  // TARNVEK_SCREEN
};

const std::string kConverting =
    kMaskedRunHeader + "+ hh:mm:ss  converting POINTS.123\r\n";
const std::string kHelpShown = ": the help is shown and nothing converted";

// An installation with two lists, a private list, yesterday's FDPOINT.PVT
// and a log of an earlier run.
void addFiles(DriveTree& tree) {
  tree.addInstallation();
  tree.put("FD/NODELIST/POINTS.123", kPointlist);
  tree.put("FD/NODELIST/POINTS24.123", kPointlist);
  tree.put("FD/NODELIST/Z_PNT_B.123", dosLines({"Boss,16:4900/1"}));
  tree.put("FD/NODELIST/FDPOINT.PVT", kOld);
  tree.put("TARNVEK.LOG", kEarlierEntry);
}

class CommandWordsTest : public testing::TestWithParam<CommandWordsCase> {};

TEST_P(CommandWordsTest, SaysWhatItReadAndDoesIt) {
  const CommandWordsCase& example = GetParam();
  std::vector<std::string> expected = example.lines;
  if (!example.sameAs.empty()) {
    DriveTree reference;
    addFiles(reference);
    expected = linesOf(reference.run(example.sameAs).standardError);
    ASSERT_THAT(expected, testing::Not(IsEmpty()));
  }
  DriveTree tree;
  addFiles(tree);
  tree.environment()["TARNVEK_SCREEN"] = example.screen;

  ProcessResult result = tree.run(example.arguments);

  EXPECT_THAT(result, ExitedWith(example.exitStatus));
  EXPECT_EQ(expected, linesOf(result.standardError));
  switch (example.shown) {
    case Shown::kScreen:
      EXPECT_THAT(result.standardOutput, HasSubstr("TARNVEK v1.00"));
      EXPECT_THAT(result.standardOutput, testing::Not(HasSubstr("gimme")));
      break;
    case Shown::kHelp:
      EXPECT_THAT(result.standardOutput,
                  HasSubstr("gimme at least /ZYX, ok ?\n"));
      break;
    case Shown::kVersion:
      EXPECT_EQ(std::string("tarnvek ") + TARNVEK_VERSION + "\n",
                result.standardOutput);
      break;
    case Shown::kNothing:
      EXPECT_THAT(result.standardOutput, IsEmpty());
      break;
  }
  EXPECT_EQ(example.replaced ? kConverted : kOld,
            tree.read("FD/NODELIST/FDPOINT.PVT"));
  EXPECT_EQ(kEarlierEntry + example.logged.value_or(""),
            maskClock(tree.read("TARNVEK.LOG")));
  EXPECT_FALSE(tree.exists("FD/NODELIST/FDPOINT.$$$"));
}

INSTANTIATE_TEST_SUITE_P(
    Executable, CommandWordsTest,
    testing::Values(
        // --dry-run anywhere, in any case, as a word of its own.
        CommandWordsCase{"DryRunLastInCapitals",
                         {"/I=POINTS", "--DRY-RUN"},
                         {},
                         {"--dry-run", "/I=POINTS"},
                         0,
                         Shown::kScreen,
                         false,
                         std::nullopt},
        CommandWordsCase{"DryRunBetween",
                         {"/NOLOOK", "--Dry-Run", "/I=POINTS"},
                         {},
                         {"--dry-run", "/NOLOOK", "/I=POINTS"},
                         0,
                         Shown::kScreen,
                         false,
                         std::nullopt},
        CommandWordsCase{"DryRunTwice",
                         {"--dry-run", "/I=POINTS", "--dry-run"},
                         {},
                         {"--dry-run", "/I=POINTS"},
                         0,
                         Shown::kScreen,
                         false,
                         std::nullopt},
        CommandWordsCase{"DryRunInOneArgument",
                         {"/I=POINTS --dry-run"},
                         {},
                         {"--dry-run", "/I=POINTS"},
                         0,
                         Shown::kScreen,
                         false,
                         std::nullopt},
        // Not a word it knows: told, and the run is a real one.
        CommandWordsCase{
            "DryRunMisspelt",
            {"--dryrun", "/I=POINTS"},
            {"tarnvek: warning: unknown word --dryrun passed over"},
            {},
            0,
            Shown::kScreen,
            true,
            kConverting},
        CommandWordsCase{"UnknownWordsAsTyped",
                         {"/I=POINTS", "--Quiet", "--"},
                         {"tarnvek: warning: unknown word --Quiet passed over",
                          "tarnvek: warning: unknown word -- passed over"},
                         {},
                         0,
                         Shown::kScreen,
                         true,
                         kConverting},
        // Not a whole word: part of the list's name.
        CommandWordsCase{
            "DryRunInsideAWord",
            {"/I=X--dry-run"},
            {"tarnvek: warning: pointlist X--DRY-RUN not found: no "
             "X--DRY-RUN.001 to .366 in C:\\FD\\NODELIST",
             kLeftAsItWas},
            {},
            1,
            Shown::kScreen,
            false,
            kMaskedRunHeader +
                "?           Error: X--DRY-RUN not available !\r\n"},
        // The DOS split reads NOLOOK as the first five characters from the
        // next "/", and says so.
        CommandWordsCase{
            "WordWithoutSlash",
            {"/ZYX", "NoLook", "/I=POINTS24"},
            {"tarnvek: warning: command word NoLook does not begin with "
             "\"/\": read as /I=PO",
             "tarnvek: warning: pointlist PO not found: no PO.001 to .366 in "
             "C:\\FD\\NODELIST",
             kLeftAsItWas},
            {},
            1,
            Shown::kScreen,
            false,
            kMaskedRunHeader +
                "+ hh:mm:ss  including Z_PNT_B.123 to FDPOINT.PVT\r\n"
                "?           Error: PO not available !\r\n"
                "+ hh:mm:ss  converting POINTS24.123\r\n"},
        // For cron: silent no more, and not 0.
        CommandWordsCase{
            "HelpHeldInAPath",
            {"/I=C:/HUB/POINTS"},
            {"tarnvek: warning: /I=C:/HUB/POINTS holds \"/H\"" + kHelpShown},
            {},
            1,
            Shown::kNothing,
            false,
            std::nullopt,
            "none"},
        CommandWordsCase{"HelpHeldInAWord",
                         {"/I=POINTS", "/hold"},
                         {"tarnvek: warning: /hold holds \"/H\"" + kHelpShown},
                         {},
                         1,
                         Shown::kHelp,
                         false,
                         std::nullopt},
        CommandWordsCase{"HelpSwitchItself",
                         {"/I=POINTS", "/Help"},
                         {},
                         {},
                         0,
                         Shown::kHelp,
                         false,
                         std::nullopt},
        CommandWordsCase{"DoubleDashHelpLast",
                         {"/I=POINTS", "--help"},
                         {},
                         {},
                         0,
                         Shown::kHelp,
                         false,
                         std::nullopt},
        CommandWordsCase{
            "DoubleDashHelpWithAnUnknownWord",
            {"--HELP", "--verbose"},
            {"tarnvek: warning: unknown word --verbose passed over"},
            {},
            0,
            Shown::kHelp,
            false,
            std::nullopt},
        CommandWordsCase{"VersionInCapitals",
                         {"--VERSION"},
                         {},
                         {},
                         0,
                         Shown::kVersion,
                         false,
                         std::nullopt},
        // Nothing else is looked at.
        CommandWordsCase{"VersionAnywhere",
                         {"/I=POINTS", "--version", "--verbose", "/H"},
                         {},
                         {},
                         0,
                         Shown::kVersion,
                         false,
                         std::nullopt},
        CommandWordsCase{
            "EmptyNameFirst",
            {"/I=", "/I=POINTS"},
            {"tarnvek: warning: pointlists after an empty /I= name passed "
             "over: POINTS"},
            {},
            1,
            Shown::kHelp,
            false,
            std::nullopt}),
    [](const testing::TestParamInfo<CommandWordsCase>& info) {
      return info.param.name;
    });

}  // namespace
}  // namespace tarnvek
