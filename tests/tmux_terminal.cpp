// tests/tmux_terminal.cpp: a tmux terminal for runs in live mode.
#include "tests/tmux_terminal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <thread>
#include <utility>

#include "tests/program_output.h"

namespace tarnvek {
namespace {

// How long a wait goes on before the test gives up: only a program that
// hangs takes this long, however busy or slow the machine.
constexpr std::chrono::seconds kPatience(60);

}  // namespace

// Runs the real program in a tmux session of its own, types keys at it and reads the pane back as
// text. The constructor writes the configuration, start opens the session with one shell line, and
// the other calls need that session. Each request to tmux goes through command, which names the
// same socket. The exit status comes back through the pane's title, set by the shell line and
// polled by waitForExit. The destructor stops the server.
std::optional<std::string> tmuxProgram() {
  return hostIsLinux() ? programOnPath("tmux") : std::nullopt;
}

const char* noTmuxReason() {
  return hostIsLinux() ? "tmux is not on PATH"
                       : "needs a Linux host: the terminal is tmux";
}

std::string shellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    // Closes the quotes, adds an escaped quote and opens them again: it's becomes 'it'\''s'.
    // Everything else is literal to the shell within single quotes.
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return quoted + "'";
}

TmuxTerminal::TmuxTerminal(std::string tmux, int columns, int rows)
    : tmux_(std::move(tmux)), columns_(columns), rows_(rows) {
  // Must exist before the first command, as the server reads it when it starts. Without a status
  // line the pane has all the rows asked for, and /bin/sh runs the line that start builds.
  writeFileBytes(dir_.path() + "/tmux.conf",
                 "set -g status off\nset -g default-shell /bin/sh\n");
}

TmuxTerminal::~TmuxTerminal() {
  // Ends the shell's long sleep too. The result is passed over, since no server runs if start was
  // not called.
  command({"kill-server"});
}

void TmuxTerminal::start(const std::string& directory,
                         const std::vector<std::string>& environment,
                         const std::vector<std::string>& arguments,
                         const std::vector<std::string>& wrapper,
                         ErrorsTo errors) {
  // Live mode clears what was there: the shell's line must be gone.
  // The terminal's modes are kept before and after, to compare.
  // A Ctrl-C typed at the terminal goes to the shell too: a trap keeps it
  // for the status line, and the program starts with SIGINT as it comes.
  std::string line = "trap : INT; stty -g >" +
                     shellQuoted(modesFile("before")) +
                     "; printf 'left by the shell\\n'; cd " +
                     shellQuoted(directory) + " && env -i";
  // env takes NAME=value words up to the first other word, so the variables come before the
  // wrapper and the program.
  for (const std::string& variable : environment) {
    line += " " + shellQuoted(variable);
  }
  for (const std::string& word : wrapper) {
    line += " " + shellQuoted(word);
  }
  line += " " + shellQuoted(TARNVEK_EXECUTABLE);
  for (const std::string& argument : arguments) {
    line += " " + shellQuoted(argument);
  }
  if (errors == ErrorsTo::kFile) {
    line += " 2>" + shellQuoted(errorFile());
  }
  // The status is saved at once, because stty would overwrite $?. The escape sequence makes it the
  // pane's title, and the sleep keeps the pane open so that its last screen can still be read.
  line += "; status=$?; stty -g >" + shellQuoted(modesFile("after")) +
          "; printf '\\033]2;exit=%s\\007' $status; exec sleep 600";
  // Detached (-d), as the tests have no terminal to attach.
  ProcessResult started =
      command({"new-session", "-d", "-x", std::to_string(columns_), "-y",
               std::to_string(rows_), "-s", session_, line});
  EXPECT_THAT(started, ExitedWith(0)) << started.standardError;
}

std::optional<int> TmuxTerminal::waitForExit() {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (std::chrono::steady_clock::now() < deadline) {
    std::string title = value("#{pane_title}");
    // Until the shell line sets it, the title is something else. "exit=3" gives 3.
    if (title.starts_with("exit=")) {
      return std::stoi(title.substr(5));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return std::nullopt;
}

bool TmuxTerminal::waitForRow(const std::string& row) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (std::chrono::steady_clock::now() < deadline) {
    std::vector<std::string> shown = rows();
    // The whole row must match, and rows() cuts trailing blanks, so a `row` that ends in a blank
    // is not found.
    if (std::find(shown.begin(), shown.end(), row) != shown.end()) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

bool TmuxTerminal::waitForEchoOff() {
  ProcessOptions stty;
  stty.program = "/bin/stty";
  // stty opens the pane's terminal from outside, so asking types nothing into the session.
  stty.arguments = {"-F", value("#{pane_tty}"), "-a"};
  stty.environment = {"PATH=/usr/bin:/bin"};
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (std::chrono::steady_clock::now() < deadline) {
    std::istringstream modes(runProcess(stty).standardOutput);
    for (std::string mode; modes >> mode;) {
      // Compared as a whole word, so that modes such as -echonl do not count.
      if (mode == "-echo") {
        return true;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

void TmuxTerminal::pressKey(const std::string& key) {
  // Checks only that tmux took the key; it does not wait for the program to act on it.
  EXPECT_THAT(command({"send-keys", "-t", session_, key}), ExitedWith(0));
}

std::vector<std::string> TmuxTerminal::rows() {
  ProcessResult captured = command({"capture-pane", "-p", "-t", session_});
  std::vector<std::string> rows;
  std::istringstream lines(captured.standardOutput);
  for (std::string line; std::getline(lines, line);) {
    // Empty rows stay, so entry 0 is the top row of the pane.
    rows.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
  }
  return rows;
}

std::vector<std::string> TmuxTerminal::transcript() {
  ProcessResult captured =
      command({"capture-pane", "-p", "-J", "-S", "-", "-t", session_});
  std::vector<std::string> lines;
  std::istringstream text(captured.standardOutput);
  for (std::string line; std::getline(text, line);) {
    lines.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
  }
  // The unused rows below the last text go; empty lines between texts stay.
  while (!lines.empty() && lines.back().empty()) {
    lines.pop_back();
  }
  return lines;
}

std::string TmuxTerminal::value(const std::string& format) {
  std::string text =
      command({"display-message", "-p", "-t", session_, format}).standardOutput;
  return text.substr(0, text.find('\n'));
}

long TmuxTerminal::programPid() {
  std::string shell = value("#{pane_pid}");
  std::istringstream children(
      readFileBytes("/proc/" + shell + "/task/" + shell + "/children"));
  // The shell's first child: the program, or the wrapper when there is one, as env replaces itself
  // with what it runs. It is 0 when there is no child, as after the run, when sleep has taken the
  // shell's place.
  long child = 0;
  children >> child;
  return child;
}

ProcessResult TmuxTerminal::command(const std::vector<std::string>& arguments) {
  ProcessOptions options;
  options.program = tmux_;
  options.arguments = {"-u", "-S", dir_.path() + "/socket", "-f",
                       dir_.path() + "/tmux.conf"};
  options.arguments.insert(options.arguments.end(), arguments.begin(),
                           arguments.end());
  options.environment = {"PATH=/usr/bin:/bin", "HOME=" + dir_.path(),
                         "LANG=C.UTF-8", "TERM=xterm-256color"};
  // Raises the default of 30 seconds to the patience of the waits.
  options.timeoutSeconds = static_cast<int>(kPatience.count());
  return runProcess(options);
}

std::vector<std::string> terminalRows(const std::string& snapshot) {
  std::vector<std::string> rows;
  std::istringstream lines(snapshot);
  for (std::string line; std::getline(lines, line);) {
    rows.push_back(line);
  }
  // Puts back the empty bottom rows that a snapshot leaves out, to compare with rows() of a 25-row
  // terminal.
  rows.resize(25);
  return rows;
}

std::vector<std::string> liveEnvironment(const ScratchDrive& drive,
                                         const std::string& fd) {
  // Unlike the drive's own environment this has no TARNVEK_SCREEN, which asks for a snapshot
  // there, and it adds TERM.
  return {"PATH=/usr/bin:/bin",
          "HOME=" + drive.host(""),
          "TZ=UTC0",
          "TERM=xterm-256color",
          "TARNVEK_DRIVE_C=" + drive.host(""),
          "FD=" + fd};
}

}  // namespace tarnvek
