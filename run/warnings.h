// run/warnings.h: the lines on standard error for what is not a failure but
// must be known to whoever runs the program unattended: a list not found,
// no private point list, a day number that may be last year's, and what
// the command line gives that no switch takes.
#pragma once

#include <string>

#include "platform/file_system.h"

namespace tarnvek {

struct Run;

/// "tarnvek: warning: " + `text` on standard error.
void warn(Run& run, const std::string& text);

/// The directory a day-numbered search for `base` looks in, as a DOS path:
/// the base's own directory part, made whole, or the current directory.
std::string searchedDirectory(FileSystem& files, const std::string& base);

/// Warns, once per run for each `taken`, that the file of the highest day
/// number was taken although `earlyDay`, a file of the first days of the
/// year, may be this year's. Nothing when `earlyDay` is empty.
void warnYearEnd(Run& run, const std::string& taken,
                 const std::string& earlyDay);

/// After a whole split of the command text: the text after the tenth word,
/// when it holds a "/".
void warnWordsBeyondTenth(Run& run);

/// After the words are applied: each word applied that holds no switch, and
/// the words after an empty one (a one-character word without "/" splits
/// to nothing, and the switches end there).
void warnWordsWithoutSwitch(Run& run);

/// After the list names are taken: each /I= word beyond the fifth.
void warnListsBeyondFifth(Run& run);

}  // namespace tarnvek
