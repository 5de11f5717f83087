// platform/screen_snapshot.h: what every host's console shares: the choice
// between drawing live and writing a snapshot, and the snapshot itself.
#pragma once

#include <optional>
#include <string>

#include "platform/console.h"

namespace tarnvek {

/// Drawn on the terminal as it changes, written once at the end, or not
/// shown at all (for cron: only the standard-error lines remain).
enum class ConsoleMode { kLive, kSnapshot, kNone };

/// The mode of a process: TARNVEK_SCREEN "live", "snapshot" or "none"
/// decides; otherwise live when standard output is a terminal and TERM is
/// not "dumb".
ConsoleMode chooseConsoleMode(const std::optional<std::string>& screenSetting,
                              bool outputIsTerminal,
                              const std::optional<std::string>& term);

/// The columns of a row that differ between two pictures, first to last.
struct ChangedSpan {
  int first;
  int last;
};
/// Where row `row` of `image` differs from `shown`, the picture a live
/// console shows; nothing when the row is the same. Live consoles redraw
/// just that span.
std::optional<ChangedSpan> changedSpan(const ScreenImage& image,
                                       const ScreenImage& shown, int row);

/// The snapshot of a screen: rows 1 to 25 as UTF-8, each without trailing
/// blanks and ended by LF, the empty rows at the bottom left out.
std::string screenSnapshot(const ScreenImage& image);

}  // namespace tarnvek
