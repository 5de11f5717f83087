// platform/host_console.cpp: the live drawing and the snapshot of the
// screen, both from the one picture the program hands over, through the
// host's raw calls.
#include "platform/host_console.h"

#include <algorithm>
#include <optional>

namespace tarnvek {

// Standard error is asked about in live mode alone, and once: the answer holds for the console's
// whole life, even before anything is drawn.
HostConsole::HostConsole(ConsoleMode mode, ConsoleCalls& calls,
                         std::int64_t drawIntervalNanoseconds)
    : mode_(mode),
      calls_(calls),
      drawIntervalNanoseconds_(drawIntervalNanoseconds),
      holdsErrorLines_(mode == ConsoleMode::kLive &&
                       calls.errorReachesOutput()) {}

void HostConsole::screenChanged(const ScreenImage& image) {
  if (wantsDrawing()) {
    draw(image);
  }
}

// `nextDrawAt_` starts at 0, so the first drawing is due as soon as the clock reads 0 or more.
// Outside live mode the clock is not read.
bool HostConsole::wantsDrawing() {
  return mode_ == ConsoleMode::kLive && calls_.nowNanoseconds() >= nextDrawAt_;
}

void HostConsole::present(const ScreenImage& image) {
  if (mode_ == ConsoleMode::kLive) {
    draw(image);
  }
}

std::optional<std::string> HostConsole::finish(const ScreenImage& image) {
  if (mode_ == ConsoleMode::kNone) {
    return std::nullopt;
  }
  if (mode_ == ConsoleMode::kSnapshot) {
    if (finished_) {
      return std::nullopt;
    }
    // Set before the write, so a failed snapshot is neither tried again nor warned of twice.
    finished_ = true;
    std::optional<std::string> error = calls_.writeSnapshot(image);
    if (!error) {
      return std::nullopt;
    }
    return "the screen could not be written to standard output (" + *error +
           ")";
  }
  // The drawing comes first because endLive takes the cursor from `shown_`, which draw() brings up
  // to this last picture.
  endLive(draw(image));
  return std::nullopt;
}

void HostConsole::finishStopped(const ScreenImage& image) {
  if (mode_ == ConsoleMode::kLive) {
    finish(image);
  }
}

void HostConsole::writeErrorLine(const std::string& line) {
  if (!holdsErrorLines_ || linesBelowScreen_) {
    calls_.writeErrorLine(line);
    return;
  }
  heldLines_.push_back(line);
  if (finished_) {
    // The drawing has ended: below the screen at once, where it stays.
    writeHeldLines();
  }
}

bool HostConsole::errorIsTerminal() {
  return calls_.errorIsTerminal();
}

void HostConsole::printLine(const std::string& line) {
  calls_.writeOutputLine(line);
}

bool HostConsole::isInteractive() {
  return mode_ != ConsoleMode::kNone && calls_.inputAndOutputAreTerminals();
}

void HostConsole::waitForKey() {
  // Before the first drawing there is no picture to put lines below, so they stay held for
  // finish().
  if (!heldLines_.empty() && started_) {
    // Read while the program waits: the picture was presented just now.
    endLive(false);
  }
  calls_.waitForKey();
}

void HostConsole::endLive(bool drew) {
  // After an earlier end, only a drawing that sent something has to be ended again; finishing
  // twice with the same picture ends once.
  if (drew || !finished_) {
    calls_.endDrawing(shown_.cursorRow, shown_.cursorColumn);
  }
  finished_ = true;
  writeHeldLines();
}

void HostConsole::writeHeldLines() {
  if (heldLines_.empty()) {
    return;
  }
  calls_.writeBelowScreen(heldLines_);
  heldLines_.clear();
  linesBelowScreen_ = true;
}

bool HostConsole::draw(const ScreenImage& image) {
  if (linesBelowScreen_) {
    return false;
  }
  bool sent = false;
  bool cursorKnown = started_;
  if (!started_) {
    calls_.beginDrawing();
    // The remembered picture restarts as a default one, so the first drawing sends just the cells
    // that differ from it.
    shown_ = ScreenImage();
    started_ = true;
    sent = true;
  }
  for (int row = 1; row <= kScreenRows; ++row) {
    std::optional<ChangedSpan> span = changedSpan(image, shown_, row);
    if (!span) {
      continue;
    }
    calls_.drawCells(image, row, span->first, span->last);
    for (int column = span->first; column <= span->last; ++column) {
      shown_.at(row, column) = image.at(row, column);
    }
    sent = true;
  }
  // `shown_` keeps the clamped position, so a cursor outside the screen, say row 0 taken as 1,
  // does not count as moved at every drawing.
  int cursorRow = std::clamp(image.cursorRow, 1, kScreenRows);
  int cursorColumn = std::clamp(image.cursorColumn, 1, kScreenColumns);
  if (sent || !cursorKnown || cursorRow != shown_.cursorRow ||
      cursorColumn != shown_.cursorColumn) {
    calls_.placeCursor(cursorRow, cursorColumn);
    shown_.cursorRow = cursorRow;
    shown_.cursorColumn = cursorColumn;
    sent = true;
  }
  // Counted from this drawing even when nothing differed: one at 0 with an interval of 40 puts the
  // next at 40.
  nextDrawAt_ = calls_.nowNanoseconds() + drawIntervalNanoseconds_;
  if (sent) {
    calls_.sendDrawing();
  }
  return sent;
}

}  // namespace tarnvek
