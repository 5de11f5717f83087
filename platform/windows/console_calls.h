// platform/windows/console_calls.h: the console's raw calls on Windows.
// Live, the screen is drawn into the console window through the console
// API, each code page 437 cell as the Unicode character the Linux terminal
// shows; the snapshot goes to a console in those characters, to a file or
// a pipe in code page 437 with CR LF, as DOS programs write.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/console_calls.h"

namespace tarnvek {

/// The raw calls on the process's standard handles.
class WindowsConsoleCalls : public ConsoleCalls {
 public:
  /// A console window and its size; live drawing needs one.
  ScreenOutput screenOutput() override;
  /// The steady clock.
  std::int64_t nowNanoseconds() override;
  bool inputAndOutputAreTerminals() override;
  bool errorIsTerminal() override;
  /// Both are consoles: a process has one.
  bool errorReachesOutput() override;
  /// Finds the window's top left cell and clears the 80x25 cells from
  /// there.
  void beginDrawing() override;
  void drawCells(const ScreenImage& image, int row, int first,
                 int last) override;
  void placeCursor(int row, int column) override;
  /// Nothing: every call is written as it is made.
  void sendDrawing() override {}
  /// Shows the cursor at `row`, `column`.
  void endDrawing(int row, int column) override;
  /// From the start of the screen's last row, CR LF and each line with CR
  /// LF into the console.
  void writeBelowScreen(const std::vector<std::string>& lines) override;
  /// The error's text is the system's message (FormatMessage), in English
  /// where the system has it.
  std::optional<std::string> writeSnapshot(const ScreenImage& image) override;
  /// To a console in its Unicode, to a file or a pipe as code page 437
  /// with CR LF.
  void writeErrorLine(const std::string& line) override;
  void writeOutputLine(const std::string& line) override;
  /// A stop key ends the wait too; Shift, Ctrl, Alt and the lock keys
  /// pressed alone do not.
  void waitForKey() override;

 private:
  short left_ = 0;  // the window's top left cell in the buffer
  short top_ = 0;
  unsigned short attributes_ = 0x07;
};

}  // namespace tarnvek
