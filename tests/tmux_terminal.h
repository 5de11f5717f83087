// tests/tmux_terminal.h: a real terminal for runs of the program in live
// mode: a tmux server of the test's own, its screen and its keys.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tests/process.h"
#include "tests/scratch_drive.h"

namespace tarnvek {

/// tmux, when the tests can drive it: on a Linux host, and on PATH.
std::optional<std::string> tmuxProgram();

/// The reason a test without tmux gives.
const char* noTmuxReason();

/// `text` quoted for /bin/sh.
std::string shellQuoted(const std::string& text);

/// Where the program's standard error goes in a TmuxTerminal.
enum class ErrorsTo { kFile, kTerminal };

/// A tmux server of its own (its socket in a scratch directory) with one
/// detached window of 80x25 (unless said otherwise) without a status line.
/// Killed when it goes.
class TmuxTerminal {
 public:
  explicit TmuxTerminal(std::string tmux, int columns = 80, int rows = 25);
  ~TmuxTerminal();
  TmuxTerminal(const TmuxTerminal&) = delete;
  TmuxTerminal& operator=(const TmuxTerminal&) = delete;

  /// Runs `program` with exactly `environment` in `directory` in the
  /// window; standard error goes to errorFile() unless `errors` puts it on
  /// the terminal too. When it has ended, the shell sets the window title
  /// to its exit status: tmux handles a pane's output in order, so the
  /// title also says that every byte the program wrote has reached the
  /// screen. `wrapper` are words that run the program (see straceWords),
  /// when it is not run itself.
  void start(const std::string& directory,
             const std::vector<std::string>& environment,
             const std::vector<std::string>& arguments,
             const std::vector<std::string>& wrapper = {},
             ErrorsTo errors = ErrorsTo::kFile);

  /// The program's exit status once the title tells it; nothing when it
  /// did not end within a minute.
  std::optional<int> waitForExit();

  /// Waits, at most a minute, until a row of the screen is `row`.
  bool waitForRow(const std::string& row);

  /// Waits, at most a minute, until the terminal echoes no more: the
  /// program has taken it out of echo to wait for a key.
  bool waitForEchoOff();

  void pressKey(const std::string& key);

  /// The visible screen, one line per row, trailing blanks removed.
  std::vector<std::string> rows();

  /// Every line the window holds, the ones scrolled off the top first, a
  /// line wrapped over several rows as one, trailing blanks removed; the
  /// empty rows at the bottom left out.
  std::vector<std::string> transcript();

  /// A tmux format evaluated for the window, e.g. "#{cursor_y}".
  std::string value(const std::string& format);

  std::string errorFile() const { return dir_.path() + "/stderr"; }
  /// Where `stty -g` put the modes "before" or "after" the program.
  std::string modesFile(const std::string& when) const {
    return dir_.path() + "/modes-" + when;
  }

  /// The program's process: the child of the window's shell; 0 when none.
  long programPid();

 private:
  ProcessResult command(const std::vector<std::string>& arguments);

  std::string tmux_;
  int columns_;
  int rows_;
  ScopedTempDir dir_;
  // The server is this object's own, so one name serves every session.
  std::string session_ = "tarnvek";
};

/// The rows of a snapshot padded to the 25 rows of the terminal.
std::vector<std::string> terminalRows(const std::string& snapshot);

/// The environment of a run on `drive` in a terminal: live because
/// standard output is the terminal, so no TARNVEK_SCREEN.
std::vector<std::string> liveEnvironment(const ScratchDrive& drive,
                                         const std::string& fd);

}  // namespace tarnvek
