// run/command_line_test.cpp: the command text, the environment, the
// splitting into words, the switches and the pointlist names.
#include "run/command_line.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "run/failure.h"
#include "tests/virtual_platform.h"

namespace tarnvek {
namespace {

using testing::ElementsAre;

// Runs the steps in the order they depend on: the environment step searches the command text for
// "/TASK" and "/C", and the switches may then replace the task number and setup name it chose. FD
// is set by default because readEnvironment raises a failure without it. The result of
// applySwitchWords is dropped, so the help tests call the steps themselves.
RunSettings settingsFrom(const std::string& commandLine,
                         std::map<std::string, std::string> variables = {
                             {"FD", "C:\\FD"}}) {
  RunSettings settings;
  VirtualEnvironment environment;
  environment.variables = std::move(variables);
  formCommandText(settings, commandLine);
  readEnvironment(settings, environment);
  splitCommandWords(settings);
  applySwitchWords(settings);
  takeListNames(settings);
  return settings;
}

TEST(CommandText, UpperCasesLettersOnlyAndAppendsABlank) {
  RunSettings settings;
  // The three leading blanks go, while the tab and the byte \xe4 pass through unchanged. The blank
  // typed at the end stays and another is appended, hence two in the expected text.
  formCommandText(settings, "   /zyx /i=c:\\lists\\n\xe4t\t/up ");
  EXPECT_EQ("/ZYX /I=C:\\LISTS\\N\xe4T\t/UP  ", settings.commandText);
  EXPECT_TRUE(isCommandLineEmpty(""));
  EXPECT_TRUE(isCommandLineEmpty("   "));
  // A tab is not a blank here, so a line holding only a tab counts as not empty.
  EXPECT_FALSE(isCommandLineEmpty("\t"));
}

TEST(LongWords, TakenOutWhereverTheyStandAsWholeWords) {
  // One command line, the text expected to remain, the three flags, and the unknown words in the
  // order they were typed.
  struct Case {
    const char* commandLine;
    const char* rest;
    bool dryRun;
    bool help;
    bool version;
    std::vector<std::string> unknownWords;
  };
  const Case cases[] = {
      {"--dry-run /I=A", "/I=A", true, false, false, {}},
      {"/I=A --DRY-RUN", "/I=A ", true, false, false, {}},  // last
      {"/I=A --Dry-Run /UP", "/I=A /UP", true, false, false, {}},
      {"--dry-run /I=A --dry-run", "/I=A ", true, false, false, {}},
      // The blanks of the rest stay as typed: the split counts them.
      {"  /I=A  --help   /UP ", "  /I=A  /UP ", false, true, false, {}},
      {"/ZYX --VERSION", "/ZYX ", false, false, true, {}},
      {"--dryrun /I=A", "/I=A", false, false, false, {"--dryrun"}},
      {"/I=A --X/C -- --help", "/I=A ", false, true, false, {"--X/C", "--"}},
      // Only a whole word counts: these hold a long word or look like one.
      {"/I=X--dry-run", "/I=X--dry-run", false, false, false, {}},
      {"-dry-run /I=A", "-dry-run /I=A", false, false, false, {}},
      {"/I=A -h -V", "/I=A -h -V", false, false, false, {}},
      // Only the blank separates words.
      {"--dry-run\t/I=A", "", false, false, false, {"--dry-run\t/I=A"}},
      {"--dry-run", "", true, false, false, {}},
      {"", "", false, false, false, {}},
  };
  for (const Case& c : cases) {
    CommandLineParts parts = takeLongWords(c.commandLine);
    EXPECT_EQ(c.rest, parts.rest) << c.commandLine;
    EXPECT_EQ(c.dryRun, parts.dryRun) << c.commandLine;
    EXPECT_EQ(c.help, parts.help) << c.commandLine;
    EXPECT_EQ(c.version, parts.version) << c.commandLine;
    EXPECT_EQ(c.unknownWords, parts.unknownWords) << c.commandLine;
  }
}

TEST(ReadEnvironment, FdOfFewerThanTwoCharactersIsFailure5) {
  // Both values are set but too short: "" has no drive letter, and "C" has no second character for
  // the path to start after.
  for (const char* fd : {"", "C"}) {
    RunSettings settings;
    VirtualEnvironment environment;
    environment.variables["FD"] = fd;
    environment.variables["TASK"] = "3";
    formCommandText(settings, "/ZYX");
    // Caught by hand rather than with EXPECT_THROW, so that the failure's number can be checked
    // and the settings looked at afterwards. They show how far the step came: the task number was
    // set, the setup name not yet.
    try {
      readEnvironment(settings, environment);
      FAIL() << fd;
    } catch (const Failure& failure) {
      EXPECT_EQ(5, failure.number()) << fd;
    }
    EXPECT_EQ("3", settings.taskNumber) << "TASK is read before FD";
    EXPECT_EQ("", settings.setupFileName);
  }
}

TEST(ReadEnvironment, DriveAndPathOfFd) {
  // "D:" is the shortest value accepted; the path from the third character on is then empty.
  RunSettings settings = settingsFrom("/ZYX", {{"FD", "D:"}});
  EXPECT_EQ('D', settings.fdDrive);
  EXPECT_EQ("", settings.fdPath);
  // The value is kept in the case it has in the environment; only the command text is made upper
  // case.
  settings = settingsFrom("/ZYX", {{"FD", "c:\\Fd\\Mail"}});
  EXPECT_EQ('c', settings.fdDrive);
  EXPECT_EQ("\\Fd\\Mail", settings.fdPath);
  EXPECT_EQ("c:\\Fd\\Mail", settings.fdDirectory);
}

TEST(TaskNumber, FromSwitchOrEnvironment) {
  struct Case {
    const char* commandLine;
    const char* task;  // nullptr: TASK not set
    const char* taskNumber;
    const char* setupFileName;
  };
  // "/TASK==2" alone passes through applySwitchWord once and keeps one "=". With "/ZYX" after it
  // the second word removes that one too and forms the setup name again, so the number ends as
  // "2".
  const Case cases[] = {
      {"/task2", nullptr, "2", "setup2.fd"},
      {"/TASK2", nullptr, "2", "setup2.fd"},
      {"/TASK=2", nullptr, "2", "setup2.fd"},
      // The old program drops one "=" per word from /TASK on.
      {"/TASK==2", nullptr, "=2", "setup=2.fd"},
      {"/TASK==2 /ZYX", nullptr, "2", "setup2.fd"},
      {"/TASK5", "3", "5", "setup5.fd"},
      {"/ZYX", nullptr, "", "setup.fd"},
      {"/ZYX", "4", "4", "setup4.fd"},
      // /C keeps the environment step from forming the name; the first
      // word forms it anyway once a task number is known.
      {"/C", "2", "2", "setup2.fd"},
      {"/C", nullptr, "", ""},
  };
  for (const Case& c : cases) {
    std::map<std::string, std::string> variables{{"FD", "C:\\FD"}};
    if (c.task != nullptr) {
      variables["TASK"] = c.task;
    }
    RunSettings settings = settingsFrom(c.commandLine, variables);
    EXPECT_EQ(c.taskNumber, settings.taskNumber) << c.commandLine;
    EXPECT_EQ(c.setupFileName, settings.setupFileName) << c.commandLine;
  }
}

// Ten /ZYX words use up every place, so /TASK7 is never split off or applied. readEnvironment
// still finds "/TASK" in the whole text and leaves TASK=3 unread, so the number is empty and the
// name is plain "setup.fd".
TEST(TaskNumber, TaskBeyondTheTenthWordStillStopsTheEnvironment) {
  std::string line;
  for (int i = 0; i < 10; ++i) {
    line += "/ZYX ";
  }
  RunSettings settings =
      settingsFrom(line + "/TASK7", {{"FD", "C:\\FD"}, {"TASK", "3"}});
  EXPECT_EQ("", settings.taskNumber);
  EXPECT_EQ("setup.fd", settings.setupFileName);
}

TEST(SplitCommandWords, TakesAtMostTenWordsAndStopsWithoutSlash) {
  RunSettings settings;
  // Here the number of places ends the split, with "/K trailing" left over.
  formCommandText(settings, "/A /B /C /D /E /F /G /H1 /I /J /K trailing");
  splitCommandWords(settings);
  EXPECT_THAT(
      settings.commandWords,
      ElementsAre("/A", "/B", "/C", "/D", "/E", "/F", "/G", "/H1", "/I", "/J"));
  RunSettings other;
  // Here the missing "/" ends it: after "/ZYX" only "TRAILING " is left, and no word is made of
  // it.
  formCommandText(other, "/ZYX trailing");
  splitCommandWords(other);
  EXPECT_THAT(other.commandWords,
              ElementsAre("/ZYX", "", "", "", "", "", "", "", "", ""));
}

TEST(SplitCommandWords, WordWithoutSlashIsTakenFromTheFirstSlash) {
  // The old program's quirk: characters from the first "/", as many as the
  // front word has less one; the next word is then taken whole.
  RunSettings settings;
  formCommandText(settings, "ABC /ZYX /UP");
  splitCommandWords(settings);
  EXPECT_THAT(settings.commandWords,
              ElementsAre("/Z", "/ZYX", "/UP", "", "", "", "", "", "", ""));
}

TEST(SplitCommandWords, NotesEachFrontWordAsTyped) {
  struct Case {
    std::string commandLine;
    std::vector<std::string> words;
    std::vector<std::string> typedWords;
  };
  // In the first case "NOLOOK" has 6 characters, so 5 are read from the next "/", giving "/I=PO",
  // while the typed word is still "NoLook". In the second, "x" has one character and so gives an
  // empty word. In the last, 189 characters are asked for from "/C", but only the 6 of "/C /D "
  // are there.
  const Case cases[] = {
      {"/zyx NoLook /i=Points24",
       {"/ZYX", "/I=PO", "/I=POINTS24"},
       {"/zyx", "NoLook", "/i=Points24"}},
      {"  /up   x /i=a", {"/UP", "", "/I=A"}, {"/up", "x", "/i=a"}},
      // A long word without "/" is read on into the words after it, which
      // are then taken again.
      {"/a " + std::string(190, 'b') + " /c /d",
       {"/A", "/C /D ", "/C", "/D"},
       {"/a", std::string(190, 'b'), "/c", "/d"}},
  };
  for (const Case& c : cases) {
    RunSettings settings;
    formCommandText(settings, c.commandLine);
    splitCommandWords(settings);
    // Every place is compared, and those past the end of the expected lists must be empty.
    for (std::size_t k = 0; k < settings.commandWords.size(); ++k) {
      EXPECT_EQ(k < c.words.size() ? c.words[k] : "", settings.commandWords[k])
          << c.commandLine << ", word " << k + 1;
      EXPECT_EQ(k < c.typedWords.size() ? c.typedWords[k] : "",
                settings.typedWords[k])
          << c.commandLine << ", word " << k + 1;
    }
  }
}

TEST(SplitCommandWords, CutTextWithoutBlankIsFailure5AndWordsStand) {
  RunSettings settings;
  // After "/ZYX " the rest is cut to 200 characters: the 198 x, a blank and the "/" of "/UP". The
  // x word is taken as the second word, which reads just that "/". What is left is "/" with no
  // blank after it, so the third round raises the failure and the third word stays empty.
  formCommandText(settings, "/ZYX " + std::string(198, 'x') + " /UP");
  try {
    splitCommandWords(settings);
    FAIL();
  } catch (const Failure& failure) {
    EXPECT_EQ(5, failure.number());
  }
  EXPECT_EQ("/ZYX", settings.commandWords[0]);
  EXPECT_EQ("", settings.commandWords[2]);
}

TEST(ApplySwitchWords, SwitchesAnywhereInAWord) {
  // "/zyx/up" is one word, and both switches in it take effect.
  RunSettings settings = settingsFrom("/zyx/up /nolook");
  EXPECT_TRUE(settings.zyxMode);
  EXPECT_TRUE(settings.markUnpublished);
  EXPECT_TRUE(settings.noLookup);
  // The log name is cut after the third character of the word, so with "/ZYX" in front it begins
  // at the "X".
  settings = settingsFrom("/ZYX/L=X.LOG");
  EXPECT_TRUE(settings.zyxMode);
  EXPECT_EQ("X/L=X.LOG", settings.logFileName);
  settings = settingsFrom("/L=C:\\LOGS\\RUN.LOG");
  EXPECT_EQ("C:\\LOGS\\RUN.LOG", settings.logFileName);
}

TEST(ApplySwitchWords, HelpStopsTheWords) {
  RunSettings settings;
  VirtualEnvironment environment;
  environment.variables["FD"] = "C:\\FD";
  // "/I=A/HOLD" asks for help because it holds "/H". /UP stands before it and is applied; /ZYX
  // stands after it and is not.
  formCommandText(settings, "/UP /I=A/HOLD /ZYX");
  readEnvironment(settings, environment);
  splitCommandWords(settings);
  EXPECT_TRUE(applySwitchWords(settings));
  EXPECT_TRUE(settings.markUnpublished);
  EXPECT_FALSE(settings.zyxMode);
}

TEST(ApplySwitchWords, SlashQuestionMarkAnywhereInAWordIsHelp) {
  // The question mark is tried as a word of its own, inside a list name, and in the middle of a
  // second word. In the last line /UP comes after the help word, so its flag must stay false.
  for (const char* commandLine : {"/?", "/I=A/?", "/ZYX /X/?Y /UP"}) {
    RunSettings settings;
    VirtualEnvironment environment;
    environment.variables["FD"] = "C:\\FD";
    formCommandText(settings, commandLine);
    readEnvironment(settings, environment);
    splitCommandWords(settings);
    EXPECT_TRUE(applySwitchWords(settings)) << commandLine;
    EXPECT_FALSE(settings.markUnpublished) << commandLine;
  }
  // A "?" without the "/" is only a character of the name.
  EXPECT_EQ("A?", settingsFrom("/I=A?").pointlistNames[0]);
}

TEST(HoldsSwitch, AnySwitchTextAnywhereInTheWord) {
  // The match is on part of a word, so longer words such as "/CONFIG", "/UPP" and "X/NOLOOKY"
  // count as well.
  for (const char* word :
       {"/H", "/?", "/ZYX", "/UP", "/NOLOOK", "/TASK", "/L=X", "/I=X", "/C",
        "/UPP", "/CONFIG", "/TASK2", "X/NOLOOKY", "/I=A/HOLD"}) {
    EXPECT_TRUE(holdsSwitch(word)) << word;
  }
  // Near misses: a letter too many or too few, "/L" and "/I" without their "=", and switch names
  // without the "/".
  for (const char* word : {"", "/", "/NOLOOOK", "/ZX", "/U", "/L", "/I", "/TAS",
                           "/XYZ", "NOLOOK", "I=POINTS", "//"}) {
    EXPECT_FALSE(holdsSwitch(word)) << word;
  }
}

// Each line goes through takeLongWords first, so "-h" after "--dry-run" is the first word of the
// rest and counts. "-help" begins with a single dash, stays in the rest, and is not "-h" as a
// whole word.
TEST(EarlyRequest, LongWordsAnywhereOneLetterFormsFirst) {
  struct Case {
    const char* commandLine;
    EarlyRequest request;
  };
  const Case cases[] = {
      {"-h", EarlyRequest::kHelp},
      {"-H", EarlyRequest::kHelp},
      {"-?", EarlyRequest::kHelp},
      {"--help", EarlyRequest::kHelp},
      {"--HeLp", EarlyRequest::kHelp},
      {"  --help /I=POINTS", EarlyRequest::kHelp},
      {"/I=POINTS --help", EarlyRequest::kHelp},
      {"--dry-run -h /I=POINTS", EarlyRequest::kHelp},  // first of the rest
      {"/I=POINTS -h", EarlyRequest::kNone},
      {"-help", EarlyRequest::kNone},
      {"--helpme", EarlyRequest::kNone},
      {"-h/I=POINTS", EarlyRequest::kNone},
      {"/I=A--help", EarlyRequest::kNone},
      {"h", EarlyRequest::kNone},
      {"", EarlyRequest::kNone},
      {"--version", EarlyRequest::kVersion},
      {"--VERSION", EarlyRequest::kVersion},
      {"-V", EarlyRequest::kVersion},
      {"  -V /ZYX", EarlyRequest::kVersion},
      {"/ZYX --version", EarlyRequest::kVersion},
      {"--help --version", EarlyRequest::kVersion},  // it touches less
      {"-h --version", EarlyRequest::kVersion},
      {"-v", EarlyRequest::kNone},
      {"--versions", EarlyRequest::kNone},
      {"-V/ZYX", EarlyRequest::kNone},
      {"/ZYX -V", EarlyRequest::kNone},
      {"/V", EarlyRequest::kNone},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.request, earlyRequestOf(takeLongWords(c.commandLine)))
        << c.commandLine;
  }
}

TEST(NamesTheHelp, OnlyTheHelpSwitchItself) {
  for (const char* word : {"/H", "/?", "/HELP"}) {
    EXPECT_TRUE(namesTheHelp(word)) << word;
  }
  // All of these but the empty word hold "/H" or "/?", so asksForHelp is true for them;
  // namesTheHelp compares the whole word and is false.
  for (const char* word :
       {"/HOLD", "/H1", "/HELPS", "/I=C:/HUB/POINTS", "/X/?", "/??", ""}) {
    EXPECT_FALSE(namesTheHelp(word)) << word;
  }
}

TEST(NamesNothingToConvert, NeedsAListInSlotOneOrZyx) {
  struct Case {
    const char* commandLine;
    bool nothing;
  };
  // Only slot 1 and /ZYX decide. "/I= /I=POINTS" puts an empty name in slot 1 and POINTS in slot
  // 2, so it counts as nothing to convert. "I=POINTS" has no "/", so the split returns before
  // taking a word.
  const Case cases[] = {
      {"/I=POINTS", false},      // a list in slot 1
      {"/ZYX", false},           // the private list
      {"/ZYX /I=", false},       // the private list, and slot 1 empty
      {"/NOLOOK", true},         // a switch alone
      {"I=POINTS", true},        // no "/": no words at all
      {"/I= /I=POINTS", true},   // the conversion would stop at slot 1
      {"/UP /L=RUN.LOG", true},  // switches, but no list
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.nothing, namesNothingToConvert(settingsFrom(c.commandLine)))
        << c.commandLine;
  }
}

TEST(ApplySwitchWords, EleventhWordIsNotLookedAt) {
  // None of the ten words before /NOLOOK holds "/H" or "/?"; one that did would stop the words
  // early, and the flag would be false for that reason instead.
  RunSettings settings = settingsFrom("/A /B /C /D /E /F /G /X /Y /Z /NOLOOK");
  EXPECT_FALSE(settings.noLookup);
}

TEST(TakeListNames, FillsSlotsInOrder) {
  struct Case {
    const char* commandLine;
    std::array<std::string, 5> names;
  };
  // A bare "/I=" uses up its slot, so in the second line B lands in slot 3 and slot 2 is empty.
  // With six names the sixth stays in listSwitches, as there are only five slots. The names come
  // out in upper case because they are cut from the command text.
  const Case cases[] = {
      {"/I=A /I=B", {"A", "B", "", "", ""}},
      {"/I=A /I= /I=B", {"A", "", "B", "", ""}},
      {"/I=1 /I=2 /I=3 /I=4 /I=5 /I=6", {"1", "2", "3", "4", "5"}},
      {"/i=c:\\lists\\net /zyx", {"C:\\LISTS\\NET", "", "", "", ""}},
      {"/ZYX", {"", "", "", "", ""}},
  };
  for (const Case& c : cases) {
    RunSettings settings = settingsFrom(c.commandLine);
    EXPECT_EQ(c.names, settings.pointlistNames) << c.commandLine;
  }
}

TEST(TakeListNames, NameWithoutBlankWithin200CharactersIsFailure5) {
  RunSettings settings;
  // Set directly, without the splitting, which has a limit of its own. takeListNames appends a
  // blank, but it comes after 250 characters, and the name is searched for one only within its
  // first 200; a name of 199 would still pass.
  settings.listSwitches = " /I=" + std::string(250, 'N');
  EXPECT_THROW(takeListNames(settings), Failure);
}

}  // namespace
}  // namespace tarnvek
