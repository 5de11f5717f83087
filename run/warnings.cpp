// run/warnings.cpp: warning lines.
#include "run/warnings.h"

#include <vector>

#include "run/command_line.h"
#include "run/run.h"

namespace tarnvek {
namespace {

// The blank-separated words of `text` that hold `part`, or all of them.
std::vector<std::string> wordsOf(const std::string& text,
                                 const char* part = "") {
  std::vector<std::string> words;
  std::size_t start = 0;
  // After the last word `end` is npos: substr then takes the rest of the text, and the next search
  // from npos finds nothing and ends the loop. Runs of blanks give no empty words.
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

}  // namespace

// Escaping covers the whole line, so an ESC byte typed in a command word reaches the terminal as
// the text \x1B.
void warn(Run& run, const std::string& text) {
  run.platform.console().reportFailure(
      withControlsEscaped("tarnvek: warning: " + text));
}

std::string searchedDirectory(FileSystem& files, const std::string& base) {
  std::size_t split = base.find_last_of("\\/");
  std::string part;
  if (split != std::string::npos) {
    // The separator stays in the part, so a base in the root, "\P", gives "\" and not an empty
    // part.
    part = base.substr(0, split + 1);
  } else if (base.size() >= 2 && base[1] == ':') {
    part = base.substr(0, 2);
  }
  std::string current = files.currentDirectory();
  std::string directory;
  if (part.empty()) {
    directory = current;
  } else if (part.size() >= 2 && part[1] == ':') {
    directory = part;  // on another drive: as given
  } else if (part[0] == '\\' || part[0] == '/') {
    // A path from the root lacks only its drive, taken from the first two characters of the
    // current directory.
    directory = current.substr(0, 2) + part;
  } else {
    // With C:\NODELIST current, "SUB\P" gives "C:\NODELIST\SUB\", and the closing backslash goes
    // below.
    directory = current + (current.back() == '\\' ? "" : "\\") + part;
  }
  // Three characters or fewer keep their separator: "C:\" is the root, while "C:" would mean the
  // drive's current directory.
  if (directory.size() > 3 &&
      (directory.back() == '\\' || directory.back() == '/')) {
    directory.pop_back();
  }
  return directory;
}

void warnYearEnd(Run& run, const std::string& taken,
                 const std::string& earlyDay) {
  // The order matters: a file is entered in the set only when there is an early day to warn of, so
  // a call without one does not use up its single warning.
  if (earlyDay.empty() || !run.warnedYearEnds.insert(taken).second) {
    return;
  }
  warn(run, "took " + shownText(taken) + " for the highest day number, but " +
                shownText(earlyDay) +
                " may be this year's (after the year's end); remove the old "
                "file if it is");
}

void warnWordsBeyondTenth(Run& run) {
  const std::string& rest = run.settings.commandText;
  // One "/" anywhere in the rest reports all its words, those without a switch too.
  if (rest.find('/') != std::string::npos) {
    warn(run, "command words beyond the tenth passed over: " +
                  joined(wordsOf(rest)));
  }
}

void warnWordsWithoutSwitch(Run& run) {
  const auto& words = run.settings.commandWords;
  for (std::size_t k = 0; k < words.size(); ++k) {
    const std::string& word = words[k];
    // The first empty word ends the walk. After a command line of fewer than ten words nothing
    // follows it, and no warning is given.
    if (word.empty()) {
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
      return;
    }
    if (!holdsSwitch(word)) {
      warn(run, "command word without a switch passed over: " + word);
    }
    // Tested after the switch check, so "/X /HELP /Y" warns of /X but not of /Y.
    if (asksForHelp(word)) {
      return;  // the help ends the run here
    }
  }
}

void warnListsBeyondFifth(Run& run) {
  // One line for each word left: with /I=A to /I=G given, /I=F and /I=G are named separately.
  for (const std::string& word : wordsOf(run.settings.listSwitches, "/I=")) {
    warn(run, "pointlist beyond the fifth passed over: " + word);
  }
}

}  // namespace tarnvek
