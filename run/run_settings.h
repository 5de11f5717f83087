// run/run_settings.h: the settings of one run, filled by steps 2 to 10 from
// the start values, the command line and the environment, and only read
// afterwards; the environment failure alone marks fdEnvironmentFailed, for
// the help screen it shows. The fields stand in the order of those steps.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tarnvek {

/// The pointlist slots: as many lists as one run converts.
constexpr int kListSlots = 5;

/// A text that holds nothing as the old program tested it: empty or a
/// single blank (an empty slot, the /I= words used up).
inline bool isBlankText(std::string_view text) {
  return text.empty() || text == " ";
}

struct RunSettings {
  // Step 2: the start values.
  std::string versionText;  // "TARNVEK v1.00"
  std::string logFileName;  // "TARNVEK.LOG", until /L= names another
  std::string startDir;     // drive letter, colon, path from the root
  char startDrive = 'C';
  std::string startTime;  // hh:mm:ss
  std::string startDate;  // mm-dd-yy
  // Before step 3: --dry-run, anywhere as a word of its own: FDPOINT.PVT
  // and the log are left as they were, the log's entries go to standard
  // error.
  bool dryRun = false;

  // Step 4: the command line less its long words (--dry-run and the like)
  // and its leading blanks, upper case, and one blank; the splitting of
  // step 7 eats it up. The same text as typed, in its own case, stays.
  std::string commandText;
  std::string typedCommandText;

  // Step 5: the environment (and /TASK, /C in the command text).
  std::string taskNumber;   // TASK, or the number of a /TASK word (step 8)
  std::string fdDirectory;  // FD as set
  char fdDrive = 0;         // its first character
  std::string fdPath;       // what follows its drive
  // "setup" + taskNumber + ".fd" (empty with /C), formed again at step 8
  // for a task number.
  std::string setupFileName;
  // The environment failure met FD missing or too short; the help screen
  // then adds the FrontDoor-environment lines.
  bool fdEnvironmentFailed = false;

  // Step 7: DOS's words 1 to 10 at 0 to 9; the first empty one ends them.
  std::array<std::string, 10> commandWords;
  // The front word each was split from, as typed: the word itself, in its
  // own case, when it begins with "/"; else the word it was read for.
  std::array<std::string, 10> typedWords;

  // Step 8: the switches of the words.
  bool zyxMode = false;          // /ZYX
  bool markUnpublished = false;  // /UP
  bool noLookup = false;         // /NOLOOK
  std::string listSwitches;      // the /I= words, each after a blank
  bool taskFromSwitch = false;   // a /TASK word set taskNumber
  // The index of the word with /H or /? in it: the run ends on the help
  // screen.
  std::optional<std::size_t> helpWord;

  // Step 10: slots 1 to kListSlots at 0 to 4; a slot isBlankText is empty.
  std::array<std::string, kListSlots> pointlistNames;
};

}  // namespace tarnvek
