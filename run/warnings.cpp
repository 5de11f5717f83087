// run/warnings.cpp: warning lines.
#include "run/warnings.h"

#include <vector>

#include "run/command_line.h"
#include "run/failure.h"
#include "run/run.h"

namespace tarnvek {
namespace {

// The blank-separated words of `text` that hold `part`, or all of them.
std::vector<std::string> wordsOf(const std::string& text,
                                 const char* part = "") {
  std::vector<std::string> words;
  std::size_t start = 0;
  while ((start = text.find_first_not_of(' ', start)) != std::string::npos) {
    std::size_t end = text.find(' ', start);
    std::string word = text.substr(start, end - start);
    if (word.find(part) != std::string::npos) {
      words.push_back(word);
    }
    start = end;
  }
  return words;
}

std::string joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) {
    text += (text.empty() ? "" : " ") + word;
  }
  return text;
}

// The words after the empty word at `k`: the switches ended there.
void warnWordsAfterEmptyOne(Run& run, std::size_t k) {
  const auto& words = run.settings.commandWords;
  std::vector<std::string> later;
  for (std::size_t after = k + 1; after < words.size(); ++after) {
    if (!words[after].empty()) {
      later.push_back(words[after]);
    }
  }
  if (!later.empty()) {
    warn(run,
         "command words after a one-character word without \"/\" passed "
         "over: " +
             joined(later));
  }
}

}  // namespace

void warn(Run& run, const std::string& text) {
  run.platform.console().reportFailure(
      withControlsEscaped("tarnvek: warning: " + text));
}

void warnYearEnd(Run& run, const std::string& taken,
                 const std::string& earlyDay) {
  if (earlyDay.empty() || !run.state.warnedYearEnds.insert(taken).second) {
    return;
  }
  warn(run, "took " + shownText(taken) + " for the highest day number, but " +
                shownText(earlyDay) +
                " may be this year's (after the year's end); remove the old "
                "file if it is");
}

void warnUnknownWords(Run& run, const std::vector<std::string>& words) {
  for (const std::string& word : words) {
    warn(run, "unknown word " + shownText(word) + " passed over");
  }
}

void warnWordsBeyondTenth(Run& run) {
  const std::string& rest = run.settings.commandText;
  if (rest.find('/') != std::string::npos) {
    warn(run, "command words beyond the tenth passed over: " +
                  joined(wordsOf(rest)));
  }
}

void warnCommandWords(Run& run) {
  const RunSettings& settings = run.settings;
  const auto& words = settings.commandWords;
  for (std::size_t k = 0; k < words.size(); ++k) {
    const std::string& word = words[k];
    const std::string& typed = settings.typedWords[k];
    if (!typed.empty() && !typed.starts_with('/')) {
      // What was read in its place is told here, and not again.
      warn(run, "command word " + shownText(typed) +
                    " does not begin with \"/\": read as " +
                    (word.empty() ? "\"\"" : shownText(word)));
    } else if (!word.empty() && !holdsSwitch(word)) {
      warn(run, "command word without a switch passed over: " + word);
    }
    if (word.empty()) {
      warnWordsAfterEmptyOne(run, k);
      return;
    }
    if (asksForHelp(word)) {
      return;  // the help ends the run here
    }
  }
}

bool warnHelpHeldInAWord(Run& run) {
  const RunSettings& settings = run.settings;
  if (!settings.helpWord) {
    return false;
  }
  const std::string& word = settings.commandWords[*settings.helpWord];
  if (namesTheHelp(word)) {
    return false;
  }
  // A word read from the next "/" is named as read: the warning of how it
  // was read names it as typed, which need not hold the switch.
  const std::string& typed = settings.typedWords[*settings.helpWord];
  const std::string& shown = typed.starts_with('/') ? typed : word;
  const char* held = word.find("/H") != std::string::npos ? "/H" : "/?";
  warn(run, shownText(shown) + " holds \"" + held +
                "\": the help is shown and nothing converted");
  return true;
}

void warnListsBeyondFifth(Run& run) {
  for (const std::string& word : wordsOf(run.settings.listSwitches, "/I=")) {
    warn(run, "pointlist beyond the fifth passed over: " + word);
  }
}

bool warnListsAfterEmptyName(Run& run, int slot) {
  std::vector<std::string> names;
  for (int later = slot + 1; later <= kListSlots; ++later) {
    const std::string& name = run.settings.pointlistNames[later - 1];
    if (!name.empty()) {
      names.push_back(name);
    }
  }
  if (names.empty()) {
    return false;
  }
  warn(run, "pointlists after an empty /I= name passed over: " + joined(names));
  return true;
}

}  // namespace tarnvek
