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

/// What a process knows of its standard output when it chooses the mode.
struct ScreenOutput {
  /// A terminal (POSIX) or a console (Windows).
  bool isTerminal = false;
  /// The terminal's size; 0 where it does not tell.
  int columns = 0;
  int rows = 0;
  /// The host can draw live only on a terminal: Windows draws through the
  /// console API, while VT100 sequences go wherever the output goes.
  bool liveNeedsTerminal = false;
  std::optional<std::string> term;
};

/// The mode, and why a TARNVEK_SCREEN value was not followed.
struct ConsoleChoice {
  ConsoleMode mode = ConsoleMode::kSnapshot;
  /// The text of a warning line; empty when the value was followed.
  std::string warning;
};

/// The mode of a process. TARNVEK_SCREEN "live", "snapshot" or "none", in
/// any case, decides; unset or empty, it is live on a terminal of at least
/// 80x25 whose TERM is not "dumb", else the snapshot. Any other value is
/// warned of and passed over; "live" where it cannot be drawn (no console
/// where one is needed, a terminal too small) warns and gives the snapshot.
ConsoleChoice chooseConsoleMode(const std::optional<std::string>& screenSetting,
                                const ScreenOutput& output);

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

/// The same rows as DOS programs write them to a file: code page 437, each
/// ended by CR LF. 0x00 is a blank, and a control code, which has no byte
/// of its own there for its glyph, is '?'.
std::string screenSnapshotCp437(const ScreenImage& image);

}  // namespace tarnvek
