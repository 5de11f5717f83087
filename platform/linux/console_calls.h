// platform/linux/console_calls.h: the console's raw calls on a Linux host:
// VT100 sequences and UTF-8 on the terminal, the snapshot as UTF-8 with
// LF, termios for the wait for a key.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/console_calls.h"

namespace tarnvek {

/// The raw calls on descriptors given to them.
class LinuxConsoleCalls : public ConsoleCalls {
 public:
  /// Where the calls read and write.
  struct Options {
    /// Keys come from here.
    int input = 0;
    /// The drawing or the snapshot goes here.
    int output = 1;
    /// Failure lines go here.
    int error = 2;
  };

  /// The calls on `options`' descriptors.
  explicit LinuxConsoleCalls(Options options) : options_(options) {}
  /// The calls on the standard descriptors.
  LinuxConsoleCalls() : LinuxConsoleCalls(Options()) {}

  /// A terminal (isatty) and its size (TIOCGWINSZ); VT100 goes wherever
  /// the output goes.
  ScreenOutput screenOutput() override;
  /// The coarse monotonic clock.
  std::int64_t nowNanoseconds() override;
  bool inputAndOutputAreTerminals() override;
  bool errorIsTerminal() override;
  /// Both are terminals, and the same device.
  bool errorReachesOutput() override;
  /// Clears the terminal and limits scrolling to rows 1 to 24.
  void beginDrawing() override;
  /// The cells as UTF-8, after the cursor is moved to the first.
  void drawCells(const ScreenImage& image, int row, int first,
                 int last) override;
  void placeCursor(int row, int column) override;
  /// One write of what was gathered.
  void sendDrawing() override;
  /// Resets the scrolling region (which homes the cursor, so it is put
  /// back) and shows the cursor.
  void endDrawing(int row, int column) override;
  /// From the start of the screen's last row, CR LF, then each line as
  /// UTF-8 and CR LF on the error stream.
  void writeBelowScreen(const std::vector<std::string>& lines) override;
  /// UTF-8, LF line ends; the error's text is strerror's.
  std::optional<std::string> writeSnapshot(const ScreenImage& image) override;
  /// The line as UTF-8 and a LF.
  void writeErrorLine(const std::string& line) override;
  void writeOutputLine(const std::string& line) override;
  /// The terminal (if it is one) out of line mode and echo; the stop
  /// signals blocked except inside ppoll.
  void waitForKey() override;

 private:
  Options options_;
  std::string drawing_;  // gathered for one write
};

}  // namespace tarnvek
