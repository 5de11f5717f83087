// platform/linux_console.cpp: the live VT100 drawing and the snapshot of
// the screen, both from the one picture the program hands over.
#include "platform/linux_console.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>

#include "platform/cp437.h"
#include "platform/linux_signals.h"

namespace tarnvek {

namespace {

constexpr const char* kClearScreen = "\x1b[H\x1b[2J";
constexpr const char* kScrollRows1To24 = "\x1b[1;24r";
constexpr const char* kResetScrolling = "\x1b[r";
constexpr const char* kShowCursor = "\x1b[?25h";

std::string cursorTo(int row, int column) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

// Errors are passed over: a terminal that went away (EPIPE) must not take
// the run with it, and there is nowhere left to report them.
void sendAll(int fd, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    ssize_t count = ::write(fd, bytes.data() + sent, bytes.size() - sent);
    if (count > 0) {
      sent += static_cast<std::size_t>(count);
    } else if (count == 0 || errno != EINTR) {
      return;
    }
  }
}

// The coarse clock is read on every screen change, millions of times in a
// long run; it costs next to nothing, and 40 ms hardly needs finer ticks.
std::int64_t coarseNanoseconds() {
#ifdef CLOCK_MONOTONIC_COARSE
  constexpr clockid_t kClock = CLOCK_MONOTONIC_COARSE;
#else
  constexpr clockid_t kClock = CLOCK_MONOTONIC;
#endif
  timespec now{};
  ::clock_gettime(kClock, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

}  // namespace

LinuxConsole::LinuxConsole(ConsoleMode mode, Options options)
    : mode_(mode), options_(options) {}

ConsoleChoice LinuxConsole::processMode(Environment& environment) {
  ScreenOutput output;
  output.isTerminal = ::isatty(1) == 1;
  winsize size{};
  if (output.isTerminal && ::ioctl(1, TIOCGWINSZ, &size) == 0) {
    output.columns = size.ws_col;
    output.rows = size.ws_row;
  }
  output.term = environment.get("TERM");
  return chooseConsoleMode(environment.get("TARNVEK_SCREEN"), output);
}

void LinuxConsole::screenChanged(const ScreenImage& image) {
  if (mode_ != ConsoleMode::kLive || coarseNanoseconds() < nextDrawAt_) {
    return;
  }
  draw(image);
}

bool LinuxConsole::wantsDrawing() {
  return mode_ == ConsoleMode::kLive && coarseNanoseconds() >= nextDrawAt_;
}

void LinuxConsole::present(const ScreenImage& image) {
  if (mode_ == ConsoleMode::kLive) {
    draw(image);
  }
}

void LinuxConsole::finish(const ScreenImage& image) {
  if (mode_ == ConsoleMode::kNone) {
    return;
  }
  if (mode_ == ConsoleMode::kSnapshot) {
    if (!finished_) {
      finished_ = true;
      sendAll(options_.output, screenSnapshot(image));
    }
    return;
  }
  bool drew = draw(image);
  if (drew || !finished_) {
    // Resetting the scrolling region homes the cursor, so it is put back.
    sendAll(options_.output,
            std::string(kResetScrolling) +
                cursorTo(shown_.cursorRow, shown_.cursorColumn) + kShowCursor);
  }
  finished_ = true;
}

void LinuxConsole::finishStopped(const ScreenImage& image) {
  if (mode_ == ConsoleMode::kLive) {
    finish(image);
  }
}

void LinuxConsole::reportFailure(const std::string& line) {
  // The line holds code page 437 text from the files, as the screen does.
  sendAll(options_.error, cp437ToUtf8(line) + "\n");
}

void LinuxConsole::printLine(const std::string& line) {
  sendAll(options_.output, line + "\n");
}

bool LinuxConsole::isInteractive() {
  // Without a screen no one sees "Hit any key", so none is waited for.
  if (mode_ == ConsoleMode::kNone) {
    return false;
  }
  return ::isatty(options_.input) == 1 && ::isatty(options_.output) == 1;
}

bool LinuxConsole::errorIsTerminal() {
  return ::isatty(options_.error) == 1;
}

void LinuxConsole::waitForKey() {
  termios saved{};
  bool terminal = ::tcgetattr(options_.input, &saved) == 0;
  if (terminal) {
    termios keys = saved;
    keys.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    keys.c_cc[VMIN] = 1;
    keys.c_cc[VTIME] = 0;
    ::tcsetattr(options_.input, TCSANOW, &keys);
  }
  // The stop signals are blocked except inside ppoll, so that one that
  // comes before the wait ends it as surely as one that comes during it;
  // the terminal is then restored all the same.
  sigset_t blocked;
  sigset_t previous;
  sigemptyset(&blocked);
  int count = 0;
  const int* signals = stopSignals(&count);
  for (int index = 0; index < count; ++index) {
    sigaddset(&blocked, signals[index]);
  }
  ::sigprocmask(SIG_BLOCK, &blocked, &previous);
  while (caughtStopSignal() == 0) {
    pollfd ready{options_.input, POLLIN, 0};
    int result = ::ppoll(&ready, 1, nullptr, &previous);
    if (result > 0) {
      // A key such as an arrow arrives as several bytes at once; reading
      // them together keeps the rest from turning up at the shell prompt.
      char key[16];
      ssize_t ignored = ::read(options_.input, key, terminal ? sizeof key : 1);
      (void)ignored;
      break;
    }
    if (result < 0 && errno != EINTR) {
      break;
    }
  }
  ::sigprocmask(SIG_SETMASK, &previous, nullptr);
  if (terminal) {
    ::tcsetattr(options_.input, TCSANOW, &saved);
  }
}

bool LinuxConsole::draw(const ScreenImage& image) {
  std::string out;
  bool cursorKnown = started_;
  if (!started_) {
    out = std::string(kClearScreen) + kScrollRows1To24 + kShowCursor;
    shown_ = ScreenImage();
    started_ = true;
  }
  for (int row = 1; row <= kScreenRows; ++row) {
    std::optional<ChangedSpan> span = changedSpan(image, shown_, row);
    if (!span) {
      continue;
    }
    const int first = span->first;
    const int last = span->last;
    out += cursorTo(row, first);
    for (int column = first; column <= last; ++column) {
      appendCp437AsUtf8(out, image.at(row, column));
      shown_.at(row, column) = image.at(row, column);
    }
  }
  int cursorRow = std::clamp(image.cursorRow, 1, kScreenRows);
  int cursorColumn = std::clamp(image.cursorColumn, 1, kScreenColumns);
  if (!out.empty() || !cursorKnown || cursorRow != shown_.cursorRow ||
      cursorColumn != shown_.cursorColumn) {
    out += cursorTo(cursorRow, cursorColumn);
    shown_.cursorRow = cursorRow;
    shown_.cursorColumn = cursorColumn;
  }
  nextDrawAt_ = coarseNanoseconds() + options_.drawIntervalNanoseconds;
  if (out.empty()) {
    return false;
  }
  sendAll(options_.output, out);
  return true;
}

}  // namespace tarnvek
