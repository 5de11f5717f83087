// platform/console_calls.h: the raw calls a host gives its console: the
// terminal's facts, drawing cells and the cursor, the line ends and
// character sets of its streams, the input modes of the wait for a key.
// What is drawn when, and what is held, is HostConsole's, once for every
// host.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/screen_snapshot.h"

namespace tarnvek {

class ConsoleCalls {
 public:
  virtual ~ConsoleCalls() = default;

  /// What the host knows of its standard output for the choice of the
  /// mode: a terminal (a console on Windows), its size, whether live
  /// drawing needs one. `term` is left to the caller.
  virtual ScreenOutput screenOutput() = 0;
  /// A clock that only goes forward, in nanoseconds. It is read on every
  /// change of the screen, so it must cost next to nothing.
  virtual std::int64_t nowNanoseconds() = 0;
  /// Standard input and standard output are both terminals (consoles).
  virtual bool inputAndOutputAreTerminals() = 0;
  /// Standard error is a terminal (a console).
  virtual bool errorIsTerminal() = 0;
  /// Standard error reaches the very terminal (console) standard output
  /// is, so that a line on it would appear among the screen's cells.
  virtual bool errorReachesOutput() = 0;

  /// Clears the 80x25 cells the screen takes and readies the terminal for
  /// drawing on them.
  virtual void beginDrawing() = 0;
  /// Columns `first` to `last` of row `row` of `image`.
  virtual void drawCells(const ScreenImage& image, int row, int first,
                         int last) = 0;
  /// The cursor at row `row`, column `column` of the screen.
  virtual void placeCursor(int row, int column) = 0;
  /// Sends what the drawing calls since the last send gathered.
  virtual void sendDrawing() = 0;
  /// The terminal as drawing found it again (scrolling over the whole of
  /// it, the cursor shown), the cursor at row `row`, column `column`.
  virtual void endDrawing(int row, int column) = 0;

  /// `lines` on standard error, in order, on the rows below the screen
  /// (the terminal scrolls the screen up where it has none), each with its
  /// line end, so that what the terminal shows next follows the last.
  /// After endDrawing.
  virtual void writeBelowScreen(const std::vector<std::string>& lines) = 0;

  /// The snapshot of `image` on standard output, in the host's form.
  /// Returns the host's error text when it could not be written whole.
  virtual std::optional<std::string> writeSnapshot(
      const ScreenImage& image) = 0;
  /// `line`, code page 437 text, and a line end on standard error.
  virtual void writeErrorLine(const std::string& line) = 0;
  /// `line` and a line end on standard output.
  virtual void writeOutputLine(const std::string& line) = 0;
  /// Reads one key, the terminal taken out of line mode and echo for it
  /// and restored afterwards. A stop signal (a stop key) ends the wait.
  virtual void waitForKey() = 0;
};

}  // namespace tarnvek
