// platform/console.h: where the 80x25 screen is shown, and the console
// lines for failures. The screen's rules are screen/screen.h's; a console
// only shows the picture it is handed.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace tarnvek {

constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;

/// A live console draws at most this often: 25 pictures a second look
/// smooth, and a conversion's thousands of changes a second cost nothing.
constexpr std::int64_t kDrawIntervalNanoseconds = 40'000'000;

/// The picture: code page 437 cells, row-major, and the cursor (1-based).
struct ScreenImage {
  ScreenImage() { cells.fill(' '); }
  std::array<unsigned char, std::size_t{kScreenColumns} * kScreenRows> cells;
  int cursorRow = 1;
  int cursorColumn = 1;

  unsigned char& at(int row, int column) {
    return cells[(row - 1) * kScreenColumns + (column - 1)];
  }
  unsigned char at(int row, int column) const {
    return cells[(row - 1) * kScreenColumns + (column - 1)];
  }
};

class Console {
 public:
  virtual ~Console() = default;

  /// The picture changed; a live console may draw it now or a little later.
  virtual void screenChanged(const ScreenImage& image) = 0;
  /// Whether a change now would be drawn now: a screen may put off changes
  /// that are overwritten before anyone sees them.
  virtual bool wantsDrawing() { return true; }
  /// Draws the picture now (live), before the program waits.
  virtual void present(const ScreenImage& image) = 0;
  /// At every end: the last live drawing and the terminal restored, or the
  /// snapshot on standard output.
  virtual void finish(const ScreenImage& image) = 0;
  /// At a stop by signal: the terminal restored as finish() leaves it, but
  /// no snapshot is written.
  virtual void finishStopped(const ScreenImage& image) { (void)image; }
  /// One line on standard error: a failure, a warning or the summary, code
  /// page 437 text without control bytes.
  virtual void reportFailure(const std::string& line) = 0;
  /// One line on standard output, for a run that shows no screen at all
  /// (the version). A host without a standard output shows nothing.
  virtual void printLine(const std::string& /*line*/) {}
  /// Standard input and standard output are both terminals.
  virtual bool isInteractive() = 0;
  /// Standard error is a terminal (POSIX) or a console (Windows).
  virtual bool errorIsTerminal() { return false; }
  /// Waits for one key.
  virtual void waitForKey() = 0;
};

}  // namespace tarnvek
