// run/command_line.cpp: forming the command text, splitting it into words
// and applying them as switches, exactly as the DOS program did.
#include "run/command_line.h"

#include <algorithm>
#include <optional>

#include "platform/dos_names.h"
#include "run/failure.h"
#include "run/field_window.h"

namespace tarnvek {
namespace {

// The part of the command text a failure line shows: 40 characters, cut
// without "..." (a text taken from a file is shownText's, 60 and "...").
constexpr std::size_t kShownCommandText = 40;

std::string shownPart(const std::string& text) {
  return text.substr(0, kShownCommandText);
}

bool contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

// Only ' ' counts as a blank, so a leading tab stays. Text that is all blanks needs the branch of
// its own, because substr with npos as its start throws.
std::string dropLeadingBlanks(const std::string& text) {
  std::size_t start = text.find_first_not_of(' ');
  return start == std::string::npos ? std::string() : text.substr(start);
}

// Skips exactly one blank, so "A  B" gives " B", and cuts what follows to kFieldWindow characters.
std::string textAfterFirstBlank(const std::string& text) {
  std::size_t blank = text.find(' ');
  return blank == std::string::npos ? std::string()
                                    : text.substr(blank + 1, kFieldWindow);
}

// The first blank-separated word: the one Unix-style requests may be.
std::string firstWordOf(const std::string& commandLine) {
  std::string words = dropLeadingBlanks(commandLine);
  return words.substr(0, words.find(' '));
}

// One word that neither ends the words nor asks for help: every switch it
// holds takes effect, in this order.
void applySwitchWord(RunSettings& settings, const std::string& word) {
  // The tests are independent rather than an else chain, so the one word "/ZYX/UP" sets both
  // flags.
  if (contains(word, "/ZYX")) {
    settings.zyxMode = true;
  }
  if (contains(word, "/UP")) {
    settings.markUnpublished = true;
  }
  if (contains(word, "/L=")) {
    // The cut is counted from the start of the word, not from where "/L=" was found:
    // "/ZYX/L=X.LOG" gives the log name "X/L=X.LOG". A word holding "/L=" has at least three
    // characters, so substr cannot throw.
    settings.logFileName = word.substr(3);
  }
  if (contains(word, "/I=")) {
    // The whole word is kept, with a blank before it as separator; takeListNames takes the names
    // out once all words are applied.
    settings.listSwitches += " " + word;
  }
  if (contains(word, "/TASK")) {
    settings.taskNumber = word.substr(5);
    settings.taskFromSwitch = true;
  }
  // Runs for every word, not only the one holding "/TASK", so each further word strips one more
  // "=" from the number.
  if (!settings.taskNumber.empty() && settings.taskNumber[0] == '=') {
    settings.taskNumber.erase(0, 1);
  }
  // With no task number the name stays as readEnvironment left it, which is also how it stays
  // unset after "/C".
  if (!settings.taskNumber.empty()) {
    settings.setupFileName = "setup" + settings.taskNumber + ".fd";
  }
  if (contains(word, "/NOLOOK")) {
    settings.noLookup = true;
  }
}

}  // namespace

bool isCommandLineEmpty(const std::string& commandLine) {
  return commandLine.find_first_not_of(' ') == std::string::npos;
}

CommandLineParts takeLongWords(const std::string& commandLine) {
  // Pairs a word with the flag it sets through a pointer to member, so a new long word needs only
  // a field and a table row.
  struct KnownWord {
    const char* word;  // matched without regard to case
    bool CommandLineParts::*asked;
  };
  static constexpr KnownWord kKnownWords[] = {
      {"--dry-run", &CommandLineParts::dryRun},
      {"--help", &CommandLineParts::help},
      {"--version", &CommandLineParts::version},
  };
  CommandLineParts parts;
  std::size_t start = 0;
  while (start < commandLine.size()) {
    // The min turns npos into the text's length. On leading blanks `end` equals `start`, the word
    // is empty, and the blanks go to `rest` as they are: "  /I=A" first moves two blanks. `next`
    // is past `start` in either case, so the loop ends.
    std::size_t end =
        std::min(commandLine.find(' ', start), commandLine.size());
    std::size_t next =
        std::min(commandLine.find_first_not_of(' ', end), commandLine.size());
    std::string word = commandLine.substr(start, end - start);
    if (!word.starts_with("--")) {
      parts.rest.append(commandLine, start, next - start);
      start = next;
      continue;
    }
    const auto* known =
        std::ranges::find_if(kKnownWords, [&](const KnownWord& candidate) {
          return sameNameIgnoringCase(word, candidate.word);
        });
    if (known != std::ranges::end(kKnownWords)) {
      parts.*(known->asked) = true;
    } else {
      parts.unknownWords.push_back(word);
    }
    start = next;
  }
  return parts;
}

EarlyRequest earlyRequestOf(const CommandLineParts& commandLine) {
  // The one-letter Unix forms count only as the first word: elsewhere they
  // are command words, as the DOS program took them.
  std::string first = firstWordOf(commandLine.rest);
  // The version is tested first and so wins when both are asked for. "-V" must match in case,
  // unlike "-h".
  if (commandLine.version || first == "-V") {
    return EarlyRequest::kVersion;
  }
  if (commandLine.help || sameNameIgnoringCase(first, "-h") || first == "-?") {
    return EarlyRequest::kHelp;
  }
  return EarlyRequest::kNone;
}

bool namesNothingToConvert(const RunSettings& settings) {
  const std::string& first = settings.pointlistNames[0];
  return isBlankText(first) && !settings.zyxMode;
}

void formCommandText(RunSettings& settings, const std::string& commandLine) {
  // The appended blank gives the last word an end for splitCommandWords to find; an empty command
  // line becomes the single blank it treats as no words.
  settings.typedCommandText = dropLeadingBlanks(commandLine) + " ";
  settings.commandText = dosUpper(settings.typedCommandText);
}

void readEnvironment(RunSettings& settings, Environment& environment) {
  // Searches the whole text, so a "/TASK" beyond the last word that is split off still keeps the
  // variable from being read.
  if (!contains(settings.commandText, "/TASK")) {
    settings.taskNumber = environment.get("TASK").value_or("");
  }
  settings.fdDirectory = environment.get("FD").value_or("");
  // Two characters are the least that the drive letter at 0 and the path from 2 can be taken from.
  if (settings.fdDirectory.size() < 2) {
    // Asked again because value_or("") made an unset FD and an empty one look alike, and the
    // message tells them apart.
    std::optional<std::string> fd = environment.get("FD");
    raiseFailure(failures::kIllegalFunctionCall,
                 (fd ? "FD=" + *fd + " is too short"
                     : std::string("the environment variable FD is not set")) +
                     ": set FD to FrontDoor's directory with its drive, as "
                     "in FD=C:\\FD");
  }
  settings.fdDrive = settings.fdDirectory[0];
  settings.fdPath = settings.fdDirectory.substr(2);
  if (!contains(settings.commandText, "/C")) {
    settings.setupFileName = "setup" + settings.taskNumber + ".fd";
  }
}

void splitCommandWords(RunSettings& settings) {
  std::string& text = settings.commandText;
  if (text == " ") {
    return;
  }
  // Where `text` begins in the typed text: upper-casing keeps every
  // character in its place.
  std::size_t taken = 0;
  for (std::size_t k = 0; k < settings.commandWords.size(); ++k) {
    // Words after the last "/" are never taken. The test also guarantees a character that is not a
    // blank, so `front` below cannot be npos.
    if (!contains(text, "/")) {
      return;
    }
    std::size_t front = text.find_first_not_of(' ');
    text.erase(0, front);
    taken += front;
    std::size_t blank = text.find(' ');
    // The text starts out ending in a blank, so this happens only after the cut to kFieldWindow
    // below has removed it.
    if (blank == std::string::npos) {
      raiseFailure(failures::kIllegalFunctionCall,
                   "the command line is cut at 200 characters inside the "
                   "word",
                   shownPart(text));
    }
    std::string& word = settings.commandWords[k];
    // For "ABC /ZYX /UP " the front word has 3 characters, so 2 are read from the first "/",
    // giving "/Z"; only "ABC " is then removed, and the next round takes "/ZYX" whole. A front
    // word of one letter gives an empty word.
    if (text[0] == '/') {
      word = text.substr(0, blank);
    } else {
      // The old program takes a word from its first "/": as many characters
      // from the first "/" of the text as the front word has, less one.
      word = text.substr(text.find('/'), blank == 0 ? 0 : blank - 1);
    }
    // This is the front word itself, even where the word above was read from a later "/".
    settings.typedWords[k] = settings.typedCommandText.substr(taken, blank);
    // One blank goes with the word; more are dropped by the next round. `taken` must grow by the
    // same amount to stay in step with the typed text.
    text = text.substr(blank + 1, kFieldWindow);
    taken += blank + 1;
  }
}

bool holdsSwitch(const std::string& word) {
  static constexpr const char* kSwitchTexts[] = {
      "/H", "/?", "/ZYX", "/UP", "/NOLOOK", "/TASK", "/L=", "/I=", "/C"};
  return std::ranges::any_of(
      kSwitchTexts, [&](const char* text) { return contains(word, text); });
}

bool asksForHelp(const std::string& word) {
  // "/?" is how DOS programs are asked for help.
  return contains(word, "/H") || contains(word, "/?");
}

bool namesTheHelp(const std::string& word) {
  return word == "/H" || word == "/?" || word == "/HELP";
}

bool applySwitchWords(RunSettings& settings) {
  const auto& words = settings.commandWords;
  // The first empty word ends the loop, whether it is an unused place or came from a front word of
  // one letter.
  for (std::size_t k = 0; k < words.size() && !words[k].empty(); ++k) {
    if (asksForHelp(words[k])) {
      settings.helpWord = k;
      return true;
    }
    applySwitchWord(settings, words[k]);
  }
  return false;
}

void takeNextListName(RunSettings& settings, int slot) {
  // A reference, because each call uses up the front word, leaving the next /I= word for the next
  // slot.
  std::string& switches = settings.listSwitches;
  switches = dropLeadingBlanks(switches);
  if (isBlankText(switches)) {
    return;
  }
  std::size_t marker = switches.find("I=");
  if (marker == std::string::npos) {
    raiseFailure(failures::kIllegalFunctionCall, "no pointlist name in",
                 shownPart(switches));
  }
  std::string name = switches.substr(marker + 2, kFieldWindow);
  std::size_t blank = name.find(' ');
  if (blank == std::string::npos) {
    raiseFailure(failures::kIllegalFunctionCall,
                 "an /I= name runs past 200 characters:", shownPart(name));
  }
  // Slots count from 1, the array from 0. A bare "/I=" has its blank at 0 and so fills its slot
  // with an empty name.
  settings.pointlistNames[slot - 1] = name.substr(0, blank);
  switches = textAfterFirstBlank(switches);
}

void takeListNames(RunSettings& settings) {
  // applySwitchWord puts a blank before each word but none after, and the last name needs one to
  // end it.
  settings.listSwitches += " ";
  for (int slot = 1; slot <= kListSlots; ++slot) {
    if (settings.listSwitches.find("/I=") != std::string::npos) {
      takeNextListName(settings, slot);
    }
  }
}

}  // namespace tarnvek
