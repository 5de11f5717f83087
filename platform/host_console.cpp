// platform/host_console.cpp: the live drawing and the snapshot of the
// screen, both from the one picture the program hands over, through the
// host's raw calls.
#include "platform/host_console.h"

#include <algorithm>
#include <optional>

namespace tarnvek {

HostConsole::HostConsole(ConsoleMode mode, ConsoleCalls& calls,
                         std::int64_t drawIntervalNanoseconds)
    : mode_(mode),
      calls_(calls),
      drawIntervalNanoseconds_(drawIntervalNanoseconds) {}

void HostConsole::screenChanged(const ScreenImage& image) {
  if (wantsDrawing()) {
    draw(image);
  }
}

bool HostConsole::wantsDrawing() {
  return mode_ == ConsoleMode::kLive && calls_.nowNanoseconds() >= nextDrawAt_;
}

void HostConsole::present(const ScreenImage& image) {
  if (mode_ == ConsoleMode::kLive) {
    draw(image);
  }
}

void HostConsole::finish(const ScreenImage& image) {
  if (mode_ == ConsoleMode::kNone) {
    return;
  }
  if (mode_ == ConsoleMode::kSnapshot) {
    if (!finished_) {
      finished_ = true;
      calls_.writeSnapshot(image);
    }
    return;
  }
  bool drew = draw(image);
  if (drew || !finished_) {
    calls_.endDrawing(shown_.cursorRow, shown_.cursorColumn);
  }
  finished_ = true;
}

void HostConsole::finishStopped(const ScreenImage& image) {
  if (mode_ == ConsoleMode::kLive) {
    finish(image);
  }
}

void HostConsole::reportFailure(const std::string& line) {
  calls_.writeErrorLine(line);
}

void HostConsole::printLine(const std::string& line) {
  calls_.writeOutputLine(line);
}

bool HostConsole::isInteractive() {
  return mode_ != ConsoleMode::kNone && calls_.inputAndOutputAreTerminals();
}

void HostConsole::waitForKey() {
  calls_.waitForKey();
}

bool HostConsole::draw(const ScreenImage& image) {
  bool sent = false;
  bool cursorKnown = started_;
  if (!started_) {
    calls_.beginDrawing();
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
  int cursorRow = std::clamp(image.cursorRow, 1, kScreenRows);
  int cursorColumn = std::clamp(image.cursorColumn, 1, kScreenColumns);
  if (sent || !cursorKnown || cursorRow != shown_.cursorRow ||
      cursorColumn != shown_.cursorColumn) {
    calls_.placeCursor(cursorRow, cursorColumn);
    shown_.cursorRow = cursorRow;
    shown_.cursorColumn = cursorColumn;
    sent = true;
  }
  nextDrawAt_ = calls_.nowNanoseconds() + drawIntervalNanoseconds_;
  if (sent) {
    calls_.sendDrawing();
  }
  return sent;
}

}  // namespace tarnvek
