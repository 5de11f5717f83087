// run/warnings.h: the lines on standard error for what is not a failure but
// must be known to whoever runs the program unattended: a list not found,
// no private point list, a day number that may be last year's, what the
// command line gives that no switch takes or that is read otherwise than
// it was typed, bosses left out, UTF-8 text; and the summary a person at a
// terminal gets.
#pragma once

#include <string>
#include <vector>

namespace tarnvek {

struct Run;

/// Writes "tarnvek: warning: " + `text` on standard error.
void warn(Run& run, const std::string& text);

/// Writes "tarnvek: " + `text` on standard error.
void tell(Run& run, const std::string& text);

/// Notes that the current boss (state.bossAddress, at line
/// state.listLineNumber) gives no record, for `why`: counts it, and holds
/// its warning for the point lines passed over with it
/// (state.leftOutBoss.pointLines).
void noteBossLeftOut(Run& run, std::string why);

/// Writes the warning of the boss noted as left out, once its point lines
/// are counted, for the first ten of a run; nothing when none waits.
void tellBossLeftOut(Run& run);

/// After the last list: how many bosses were left out beyond the ten told.
void warnMoreBossesLeftOut(Run& run);

/// Warns, once per list (state.utf8Warned), that line state.listLineNumber
/// of the list at hand holds UTF-8 text, which goes into FDPOINT.PVT as it
/// is; the caller found it there (holdsUtf8Text).
void warnUtf8Line(Run& run);

/// The summary after "tarnvek: ": each list read with its boss and point
/// records, the bosses corrected and left out, and what became of
/// FDPOINT.PVT. For the ends, after the files are closed.
std::string summaryText(const Run& run);

/// At the normal end and the error end: the summary, when standard error
/// is a terminal, or in a dry run wherever it goes.
void tellSummary(Run& run);

/// Warns, once per run for each `taken`, that the file of the highest day
/// number was taken although `earlyDay`, a file of the first days of the
/// year, may be this year's. Nothing when `earlyDay` is empty.
void warnYearEnd(Run& run, const std::string& taken,
                 const std::string& earlyDay);

/// Before anything is read: each word beginning with "--" that none of
/// --dry-run, --help and --version is, as typed.
void warnUnknownWords(Run& run, const std::vector<std::string>& words);

/// After a whole split of the command text: the text after the tenth word,
/// when it holds a "/".
void warnWordsBeyondTenth(Run& run);

/// After the words are applied, for each word up to the one that asks for
/// the help: a word typed without "/" at its front and what the split read
/// for it instead; else a word applied that holds no switch. Then the words
/// after an empty one (a one-character word without "/" splits to nothing,
/// and the switches end there).
void warnCommandWords(Run& run);

/// When the word that asks for the help is not /H, /? or /HELP itself but
/// only holds "/H" or "/?", warns that the help is shown and nothing
/// converted. Returns whether it warned.
bool warnHelpHeldInAWord(Run& run);

/// After the list names are taken: each /I= word beyond the fifth.
void warnListsBeyondFifth(Run& run);

/// Warns of the names of the slots after `slot`, whose /I= word had no
/// name and so ended the lists. Returns whether there were any.
bool warnListsAfterEmptyName(Run& run, int slot);

}  // namespace tarnvek
