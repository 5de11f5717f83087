// platform/screen_snapshot.h: what every host's console shares: the choice
// between drawing live and writing a snapshot, and the snapshot itself.
#pragma once

#include <optional>
#include <string>

#include "platform/console.h"

namespace tarnvek {

/// Drawn on the terminal as it changes, or written once at the end.
enum class ConsoleMode { kLive, kSnapshot };

/// The mode of a process: TARNVEK_SCREEN "live" or "snapshot" decides;
/// otherwise live when standard output is a terminal and TERM is not "dumb".
ConsoleMode chooseConsoleMode(const std::optional<std::string>& screenSetting,
                              bool outputIsTerminal,
                              const std::optional<std::string>& term);

/// The snapshot of a screen: rows 1 to 25 as UTF-8, each without trailing
/// blanks and ended by LF, the empty rows at the bottom left out.
std::string screenSnapshot(const ScreenImage& image);

}  // namespace tarnvek
