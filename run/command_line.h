// run/command_line.h: the command line and the environment turned into the
// run's settings. Switches are found by searching for their upper-case text
// anywhere in a word; there is no parser.
#pragma once

#include <string>

#include "platform/environment.h"
#include "run/run_settings.h"

namespace tarnvek {

/// Nothing, or nothing but blanks.
bool isCommandLineEmpty(const std::string& commandLine);

/// The first word is "--version" or "-V".
bool asksForVersion(const std::string& commandLine);
/// When the first word is "--dry-run" (in any case), takes it off
/// `commandLine` with its blanks and gives true.
bool takeDryRunWord(std::string& commandLine);

/// What a first word asks for before anything else is read or opened.
enum class EarlyRequest { kNone, kHelp };

/// The request of the command line's first word: -h, -? or --help, in any
/// case, ask for the help screen.
EarlyRequest earlyRequestOf(const std::string& commandLine);

/// No pointlist named in slot 1 and no /ZYX: the run would convert nothing.
bool namesNothingToConvert(const RunSettings& settings);

/// commandText := the command line without its leading blanks, a to z made
/// upper case, and one blank appended.
void formCommandText(RunSettings& settings, const std::string& commandLine);

/// taskNumber (from TASK unless the command text holds "/TASK"), fdDirectory,
/// fdDrive, fdPath and setupFileName (unless it holds "/C"). Raises 5 when
/// FD is missing or shorter than two characters.
void readEnvironment(RunSettings& settings, Environment& environment);

/// Cuts commandText into at most ten words. Raises 5 when the text left
/// holds a "/" but no blank; the words taken so far stand.
void splitCommandWords(RunSettings& settings);

/// Whether `word` holds the text of a switch anywhere: /H, /?, /ZYX, /UP,
/// /NOLOOK, /TASK, /L=, /I= or /C.
bool holdsSwitch(const std::string& word);

/// Whether the word asks for the help screen: it holds "/H" or "/?".
bool asksForHelp(const std::string& word);

/// Applies the words in order; true when a word asks for the help screen,
/// with "/H" or "/?" (the words after it are not applied).
bool applySwitchWords(RunSettings& settings);

/// Takes the name of one /I= word into pointlistNames[slot] (1 to 5).
/// Raises 5 when no blank follows the name within 200 characters.
void takeNextListName(RunSettings& settings, int slot);

/// Fills the slots 1 to 5 from listSwitches, each while an /I= word is left.
void takeListNames(RunSettings& settings);

}  // namespace tarnvek
