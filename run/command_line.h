// run/command_line.h: the command line and the environment turned into the
// run's settings. Switches are found by searching for their upper-case text
// anywhere in a word; there is no parser.
#pragma once

#include <string>
#include <vector>

#include "platform/environment.h"
#include "run/run_settings.h"

namespace tarnvek {

/// Nothing, or nothing but blanks.
bool isCommandLineEmpty(const std::string& commandLine);

/// A command line with its long words taken out: the blank-separated words
/// that begin with "--", each with the blanks after it.
struct CommandLineParts {
  std::string rest;      // the other words and their blanks, as typed
  bool dryRun = false;   // --dry-run
  bool help = false;     // --help
  bool version = false;  // --version
  std::vector<std::string> unknownWords;  // any other long word, as typed
};

/// Takes the long words out of `commandLine`, wherever they stand; the
/// three known ones are matched without regard to case. A word only
/// holding one (/I=X--dry-run) is no long word.
CommandLineParts takeLongWords(const std::string& commandLine);

/// What the command line asks for before anything else is read or opened.
enum class EarlyRequest { kNone, kHelp, kVersion };

/// --version, or -V as the first word of the rest: the version. Else
/// --help, or -h or -? (in any case) as the first word: the help screen.
EarlyRequest earlyRequestOf(const CommandLineParts& commandLine);

/// No pointlist named in slot 1 and no /ZYX: the run would convert nothing.
bool namesNothingToConvert(const RunSettings& settings);

/// commandText := the command line without its leading blanks, a to z made
/// upper case, and one blank appended; typedCommandText the same in the
/// case it was typed in.
void formCommandText(RunSettings& settings, const std::string& commandLine);

/// taskNumber (from TASK unless the command text holds "/TASK"), fdDirectory,
/// fdDrive, fdPath and setupFileName (unless it holds "/C"). Raises 5 when
/// FD is missing or shorter than two characters.
void readEnvironment(RunSettings& settings, Environment& environment);

/// Cuts commandText into at most ten words, and notes each one's front word
/// as typed. Raises 5 when the text left holds a "/" but no blank; the
/// words taken so far stand.
void splitCommandWords(RunSettings& settings);

/// Whether `word` holds the text of a switch anywhere: /H, /?, /ZYX, /UP,
/// /NOLOOK, /TASK, /L=, /I= or /C.
bool holdsSwitch(const std::string& word);

/// Whether the word asks for the help screen: it holds "/H" or "/?".
bool asksForHelp(const std::string& word);

/// Whether the (upper-case) word is the help switch itself, /H, /? or
/// /HELP, rather than a word that only holds "/H" or "/?".
bool namesTheHelp(const std::string& word);

/// Applies the words in order; true when a word asks for the help screen,
/// with "/H" or "/?" (the words after it are not applied), and helpWord
/// is then that word's index.
bool applySwitchWords(RunSettings& settings);

/// Takes the name of one /I= word into pointlistNames[slot] (1 to 5).
/// Raises 5 when no blank follows the name within 200 characters.
void takeNextListName(RunSettings& settings, int slot);

/// Fills the slots 1 to 5 from listSwitches, each while an /I= word is left.
void takeListNames(RunSettings& settings);

}  // namespace tarnvek
