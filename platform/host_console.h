// platform/host_console.h: the console of a real host, written once: the
// mode, the drawing put off to at most one every 40 ms, the changed spans
// drawn against the picture shown, the standard-error lines held while the
// screen is drawn where they would appear, the ends and the snapshot. The
// host gives only its raw calls (console_calls.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/console_calls.h"
#include "platform/screen_snapshot.h"

namespace tarnvek {

class HostConsole : public Console {
 public:
  /// A console in `mode` over the host's `calls`, which outlive it; live,
  /// screenChanged draws only `drawIntervalNanoseconds` after the last
  /// drawing. Nothing is sent until the first drawing. Live on the
  /// terminal standard error reaches, the standard-error lines are held
  /// from the start.
  HostConsole(ConsoleMode mode, ConsoleCalls& calls,
              std::int64_t drawIntervalNanoseconds = kDrawIntervalNanoseconds);
  HostConsole(const HostConsole&) = delete;
  HostConsole& operator=(const HostConsole&) = delete;

  /// Live: draws the changes when the last drawing is old enough.
  void screenChanged(const ScreenImage& image) override;
  /// Live: the last drawing is long enough ago; otherwise never.
  bool wantsDrawing() override;
  /// Live: draws the changes now.
  void present(const ScreenImage& image) override;
  /// Live: draws the changes and ends the drawing: the terminal as it was
  /// found, the cursor where the picture has it, and then the lines held
  /// below the screen. Snapshot: writes the snapshot, on the first call
  /// only; returns the warning's text when that write failed.
  std::optional<std::string> finish(const ScreenImage& image) override;
  /// Live: as finish(). Otherwise nothing, as a stopped run shows no
  /// snapshot.
  void finishStopped(const ScreenImage& image) override;
  /// `line` on standard error; held while the live screen is drawn on the
  /// terminal standard error reaches, below the screen once it has ended.
  void writeErrorLine(const std::string& line) override;
  bool errorIsTerminal() override;
  /// `line` on standard output, whatever the mode.
  void printLine(const std::string& line) override;
  /// Standard input and output are terminals, and the screen is shown:
  /// without a screen no one sees "Hit any key", so none is waited for.
  bool isInteractive() override;
  /// Reads one key (ConsoleCalls::waitForKey); with lines held, the
  /// drawing ends and they are written below the screen first.
  void waitForKey() override;

 private:
  /// Sends what differs from the picture shown; whether anything was sent.
  /// Nothing once lines stand below the screen: it may have scrolled.
  bool draw(const ScreenImage& image);
  /// Ends the live drawing (once, or again after a new drawing) and
  /// writes the lines held below the screen.
  void endLive(bool drew);
  /// The lines held, below the screen, when there are any.
  void writeHeldLines();

  ConsoleMode mode_;
  ConsoleCalls& calls_;
  std::int64_t drawIntervalNanoseconds_;
  bool started_ = false;   // the terminal was cleared and set up
  bool finished_ = false;  // finish() did its work once
  ScreenImage shown_;      // what the terminal shows, cursor included
  std::int64_t nextDrawAt_ = 0;
  bool holdsErrorLines_;  // live where standard error shows
  std::vector<std::string> heldLines_;
  bool linesBelowScreen_ = false;  // written there: no drawing after them
};

}  // namespace tarnvek
