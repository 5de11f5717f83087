// platform/windows_console.h: the screen on Windows. Live, it is drawn into
// the console window through the console API, each code page 437 cell as
// the Unicode character the Linux terminal shows; as a snapshot, it is
// written once to standard output at the end: to a console in those
// characters, to a file or a pipe in code page 437 with CR LF, as DOS
// programs write. Failure lines go to standard error either way.
#pragma once

#include <cstdint>

#include "platform/console.h"
#include "platform/environment.h"
#include "platform/screen_snapshot.h"

namespace tarnvek {

/// The console of a Windows process, on its standard handles.
class WindowsConsole : public Console {
 public:
  explicit WindowsConsole(ConsoleMode mode);
  WindowsConsole(const WindowsConsole&) = delete;
  WindowsConsole& operator=(const WindowsConsole&) = delete;

  /// The mode of this process: live when standard output is a console
  /// window of at least 80x25, with the warning when TARNVEK_SCREEN could
  /// not be followed.
  static ConsoleChoice processMode(Environment& environment);

  /// Live: draws the changes when the last drawing is old enough.
  void screenChanged(const ScreenImage& image) override;
  /// Live: draws the changes now.
  void present(const ScreenImage& image) override;
  /// Live: draws the changes and leaves the cursor, shown, where the
  /// picture has it. Snapshot: writes the snapshot, on the first call only.
  void finish(const ScreenImage& image) override;
  /// At a stop: the live drawing finished as finish() leaves it; no
  /// snapshot.
  void finishStopped(const ScreenImage& image) override;
  /// `line` and a LF on standard error.
  void reportFailure(const std::string& line) override;
  /// `line` and a LF on standard output, whatever the mode.
  void printLine(const std::string& line) override;
  /// Both standard input and standard output are consoles.
  bool isInteractive() override;
  /// Standard error is a console.
  bool errorIsTerminal() override;
  /// Reads one key, the console (if it is one) taken out of line mode and
  /// echo for it and restored afterwards; a stop key ends the wait too.
  void waitForKey() override;

 private:
  /// Writes what differs from the picture the console shows; whether
  /// anything was written.
  bool draw(const ScreenImage& image);

  ConsoleMode mode_;
  bool started_ = false;   // the window was cleared and its corner found
  bool finished_ = false;  // finish() did its work once
  short left_ = 0;         // the window's top left cell in the buffer
  short top_ = 0;
  unsigned short attributes_ = 0x07;
  ScreenImage shown_;
  std::int64_t nextDrawAt_ = 0;
};

}  // namespace tarnvek
