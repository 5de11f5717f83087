// run/warnings.cpp: warning lines.
#include "run/warnings.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/cp437.h"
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
    // For the last word `end` is npos: the count is then huge and substr clamps it to the end of
    // the text. `start` becomes npos as well, the next search finds nothing and the loop ends.
    std::string word = text.substr(start, end - start);
    // An empty `part` is found at position 0 of every word, so the default keeps them all. A given
    // `part` may stand anywhere in the word, not only at its front.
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
    // Empty words are skipped, so slots without text neither cause the warning nor leave gaps in
    // its list.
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

// The bosses left out that are named one by one; the log names them all.
constexpr std::int64_t kLeftOutBossesTold = 10;

}  // namespace

void warn(Run& run, const std::string& text) {
  tell(run, "warning: " + text);
}

// Every warning passes through here, so control bytes from file names, addresses or the command
// line are escaped in one place and cannot act on the terminal.
void tell(Run& run, const std::string& text) {
  run.platform.console().writeErrorLine(
      withControlsEscaped("tarnvek: " + text));
}

void noteBossLeftOut(Run& run, std::string why) {
  RunState& state = run.state;
  ++state.bossesLeftOut;
  // There is room for one boss only: tellBossLeftOut must run before the next one is noted, or
  // this warning is overwritten. The point lines start at 0 and are counted up while the boss
  // waits.
  state.leftOutBoss = LeftOutBoss{true, state.listLineNumber, state.bossAddress,
                                  std::move(why), 0};
}

void tellBossLeftOut(Run& run) {
  RunState& state = run.state;
  LeftOutBoss& boss = state.leftOutBoss;
  if (!boss.waiting) {
    return;
  }
  // Cleared before the limit is checked, so a boss beyond the tenth is done with too and does not
  // wait on.
  boss.waiting = false;
  // Returning before the count goes up keeps leftOutBossesTold at ten, which warnMoreBossesLeftOut
  // subtracts: with 400 bosses left out it reports 390.
  if (state.leftOutBossesTold == kLeftOutBossesTold) {
    return;
  }
  ++state.leftOutBossesTold;
  // The list's name is read now, not when the boss was noted, so this must run while the boss's
  // own list is still the current one.
  warn(run, shownText(state.listFileName) + " line " +
                std::to_string(boss.listLine) + ": boss " +
                shownText(boss.address) + " left out with its " +
                std::to_string(boss.pointLines) + " point lines (" + boss.why +
                ")");
}

void warnMoreBossesLeftOut(Run& run) {
  std::int64_t more = run.state.bossesLeftOut - run.state.leftOutBossesTold;
  if (more > 0) {
    warn(run,
         std::to_string(more) + " more bosses left out (the log names them)");
  }
}

void warnUtf8Line(Run& run) {
  RunState& state = run.state;
  // Nothing here clears the flag; a warning for the next list needs it cleared when that list
  // begins.
  if (state.utf8Warned) {
    return;
  }
  state.utf8Warned = true;
  warn(run, shownText(state.listFileName) + " line " +
                std::to_string(state.listLineNumber) +
                " holds UTF-8 text, written to FDPOINT.PVT unchanged "
                "(FrontDoor reads code page 437)");
}

std::string summaryText(const Run& run) {
  const RunState& state = run.state;
  std::string text;
  for (const ListRecords& list : state.listRecords) {
    // A slot without a file name stands for no list read and is left out of the summary.
    if (!list.fileName.empty()) {
      text += shownText(list.fileName) + ": " +
              std::to_string(list.bossRecords) + " bosses, " +
              std::to_string(list.pointRecords) + " points; ";
    }
  }
  text += std::to_string(state.bossesCorrected) + " bosses corrected, " +
          std::to_string(state.bossesLeftOut) + " left out; ";
  // A dry run replaces nothing: its own last line tells what the run would.
  if (state.oldOutput == OldOutput::kReplaced && !run.settings.dryRun) {
    text += "FDPOINT.PVT replaced (" + std::to_string(state.outputLines()) +
            " lines)";
  } else {
    text += "FDPOINT.PVT left as it was";
  }
  return text;
}

void tellSummary(Run& run) {
  // For a person at a terminal; cron, whose standard error is a mail, gets
  // only what went wrong. A dry run is asked for by a person.
  if (run.platform.console().errorIsTerminal() || run.settings.dryRun) {
    tell(run, summaryText(run));
  }
}

void warnYearEnd(Run& run, const std::string& taken,
                 const std::string& earlyDay) {
  // The order matters: with no `earlyDay`, `taken` is not inserted, so a later call that has one
  // can still warn. The insert's `second` is false when `taken` was warned of before.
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
  // One "/" anywhere in the rest is enough to have all its words listed, those without a "/"
  // included.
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
    // typedWords runs parallel to commandWords: the same index must give the word as typed and as
    // the split read it.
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
      // For "/I=POINTS X /NOLOOK /UP", X is read as empty at k = 1; "/NOLOOK /UP" is told in one
      // warning, and the return keeps those words from being warned of singly.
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
  // helpWord is an index into both word lists and may be dereferenced only after the check above.
  const std::string& word = settings.commandWords[*settings.helpWord];
  if (namesTheHelp(word)) {
    return false;
  }
  // A word read from the next "/" is named as read: the warning of how it
  // was read names it as typed, which need not hold the switch.
  const std::string& typed = settings.typedWords[*settings.helpWord];
  const std::string& shown = typed.starts_with('/') ? typed : word;
  // The search uses the word as read, because the typed one keeps its case: "/i=c:/hub/points"
  // holds "/H" only once read in capitals. A word with both is reported as "/H", and one without
  // "/H" is taken to hold "/?".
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
    // Slots count from 1, the names from 0. For "/I=A /I= /I=B /I=C" the empty slot is 2, so the
    // loop starts at slot 3, names[2], and collects B and C. When `slot` is the last one the loop
    // does not run and the result is false.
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
