// run/warnings.h: the lines on standard error for what is not a failure but
// must be known to whoever runs the program unattended: a list not found,
// no private point list, a day number that may be last year's.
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

}  // namespace tarnvek
