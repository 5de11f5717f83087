// platform/console.h: where the 80x25 screen is shown, and the lines on
// standard error. The screen's rules are screen/screen.h's; a console
// only shows the picture it is handed.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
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
  /// At every end: the last live drawing, the terminal restored and the
  /// standard-error lines held written below the screen; or the snapshot
  /// on standard output. Returns the text of a warning line when the
  /// snapshot could not be written (the host's error text in it).
  virtual std::optional<std::string> finish(const ScreenImage& image) = 0;
  /// At a stop by signal: the terminal restored and the lines held written
  /// as finish() leaves them, but no snapshot is written.
  virtual void finishStopped(const ScreenImage& image) { (void)image; }
  /// Writes one line on standard error: a failure, a warning, the summary,
  /// a dry run's own line, a signal's; code page 437 text without control
  /// bytes. While the live screen is drawn on the terminal standard error
  /// reaches, the line is held for the end (or the wait for a key), so that
  /// the screen never draws over it.
  virtual void writeErrorLine(const std::string& line) = 0;
  /// Standard error is a terminal (POSIX) or a console (Windows).
  virtual bool errorIsTerminal() { return false; }
  /// One line on standard output, for a run that shows no screen at all
  /// (the version). A host without a standard output shows nothing.
  virtual void printLine(const std::string& /*line*/) {}
  /// Standard input and standard output are both terminals.
  virtual bool isInteractive() = 0;
  /// Waits for one key. The live drawing ends first and the lines held are
  /// written below the screen, to be read during the wait: nothing is
  /// drawn after them.
  virtual void waitForKey() = 0;
};

}  // namespace tarnvek
