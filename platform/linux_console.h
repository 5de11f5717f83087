// platform/linux_console.h: the screen on a Linux host. Live, it is drawn
// on the terminal with VT100 sequences as it changes; as a snapshot, it is
// written once to standard output at the end. Failure lines go to standard
// error either way.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/console.h"
#include "platform/environment.h"
#include "platform/screen_snapshot.h"

namespace tarnvek {

/// The console of a Linux process, on descriptors given to it.
class LinuxConsole : public Console {
 public:
  /// Where a console reads and writes, and how often it draws at most.
  struct Options {
    /// Keys come from here.
    int input = 0;
    /// The drawing or the snapshot goes here.
    int output = 1;
    /// Failure lines go here.
    int error = 2;
    /// screenChanged draws only this long after the last drawing.
    std::int64_t drawIntervalNanoseconds = kDrawIntervalNanoseconds;
  };

  /// A console in `mode`; nothing is sent until the first drawing.
  explicit LinuxConsole(ConsoleMode mode, Options options);
  /// A console in `mode` on the standard descriptors.
  explicit LinuxConsole(ConsoleMode mode) : LinuxConsole(mode, Options()) {}
  LinuxConsole(const LinuxConsole&) = delete;
  LinuxConsole& operator=(const LinuxConsole&) = delete;

  /// The mode of this process, from its standard output (a terminal, and
  /// its size) and `environment`, with the warning when TARNVEK_SCREEN
  /// could not be followed.
  static ConsoleChoice processMode(Environment& environment);

  /// Live: draws the changes when the last drawing is old enough.
  void screenChanged(const ScreenImage& image) override;
  /// Live: the last drawing is long enough ago; snapshot: never.
  bool wantsDrawing() override;
  /// Live: draws the changes now.
  void present(const ScreenImage& image) override;
  /// Live: draws the changes, resets the scrolling region and leaves the
  /// cursor where the picture has it. Snapshot: writes the snapshot, on the
  /// first call only.
  void finish(const ScreenImage& image) override;
  /// Live: as finish(). Snapshot: nothing, as a stopped run shows none.
  void finishStopped(const ScreenImage& image) override;
  /// `line` and a LF on the error stream.
  void reportFailure(const std::string& line) override;
  /// `line` and a LF on the output, whatever the mode.
  void printLine(const std::string& line) override;
  /// Both the input and the output are terminals, and the screen is shown.
  bool isInteractive() override;
  /// The error descriptor is a terminal.
  bool errorIsTerminal() override;
  /// Reads one key, the terminal (if it is one) taken out of line mode and
  /// echo for it and restored afterwards. A stop signal ends the wait.
  void waitForKey() override;

 private:
  /// Sends what differs from the picture the terminal shows; whether
  /// anything was sent.
  bool draw(const ScreenImage& image);

  ConsoleMode mode_;
  Options options_;
  bool started_ = false;   // the terminal was cleared and set up
  bool finished_ = false;  // finish() did its work once
  ScreenImage shown_;      // what the terminal shows, cursor included
  std::int64_t nextDrawAt_ = 0;
};

}  // namespace tarnvek
