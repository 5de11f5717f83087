// platform/linux/console_calls.cpp: VT100 sequences, UTF-8 and termios on
// the descriptors of a Linux process.
#include "platform/linux/console_calls.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

#include "platform/cp437.h"
#include "platform/linux/signals.h"

namespace tarnvek {

namespace {

constexpr const char* kClearScreen = "\x1b[H\x1b[2J";
constexpr const char* kScrollRows1To24 = "\x1b[1;24r";
constexpr const char* kResetScrolling = "\x1b[r";
constexpr const char* kShowCursor = "\x1b[?25h";

std::string cursorTo(int row, int column) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

// The error (errno) that stopped the write, 0 when all was written. Only
// the snapshot's is told: a terminal that went away (EPIPE) must not take
// the run with it, and a failure line has nowhere left to go.
int sendAll(int fd, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    ssize_t count = ::write(fd, bytes.data() + sent, bytes.size() - sent);
    if (count > 0) {
      sent += static_cast<std::size_t>(count);
    } else if (count == 0) {
      return EIO;
    } else if (errno != EINTR) {
      return errno;
    }
  }
  return 0;
}

// The terminal device of `fd`; nothing when it is no terminal.
std::optional<dev_t> terminalDevice(int fd) {
  struct stat status {};
  if (::isatty(fd) != 1 || ::fstat(fd, &status) != 0 ||
      !S_ISCHR(status.st_mode)) {
    return std::nullopt;
  }
  return status.st_rdev;
}

}  // namespace

ScreenOutput LinuxConsoleCalls::screenOutput() {
  ScreenOutput output;
  output.isTerminal = ::isatty(options_.output) == 1;
  winsize size{};
  if (output.isTerminal && ::ioctl(options_.output, TIOCGWINSZ, &size) == 0) {
    output.columns = size.ws_col;
    output.rows = size.ws_row;
  }
  return output;
}

// The coarse clock is read on every screen change, millions of times in a
// long run; it costs next to nothing, and 40 ms hardly needs finer ticks.
std::int64_t LinuxConsoleCalls::nowNanoseconds() {
#ifdef CLOCK_MONOTONIC_COARSE
  constexpr clockid_t kClock = CLOCK_MONOTONIC_COARSE;
#else
  constexpr clockid_t kClock = CLOCK_MONOTONIC;
#endif
  timespec now{};
  ::clock_gettime(kClock, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

bool LinuxConsoleCalls::inputAndOutputAreTerminals() {
  return ::isatty(options_.input) == 1 && ::isatty(options_.output) == 1;
}

bool LinuxConsoleCalls::errorIsTerminal() {
  return ::isatty(options_.error) == 1;
}

bool LinuxConsoleCalls::errorReachesOutput() {
  std::optional<dev_t> output = terminalDevice(options_.output);
  return output && output == terminalDevice(options_.error);
}

void LinuxConsoleCalls::beginDrawing() {
  drawing_ += std::string(kClearScreen) + kScrollRows1To24 + kShowCursor;
}

void LinuxConsoleCalls::drawCells(const ScreenImage& image, int row, int first,
                                  int last) {
  drawing_ += cursorTo(row, first);
  for (int column = first; column <= last; ++column) {
    appendCp437AsUtf8(drawing_, image.at(row, column));
  }
}

void LinuxConsoleCalls::placeCursor(int row, int column) {
  drawing_ += cursorTo(row, column);
}

void LinuxConsoleCalls::sendDrawing() {
  sendAll(options_.output, drawing_);
  drawing_.clear();
}

void LinuxConsoleCalls::endDrawing(int row, int column) {
  sendAll(options_.output,
          std::string(kResetScrolling) + cursorTo(row, column) + kShowCursor);
}

void LinuxConsoleCalls::writeBelowScreen(
    const std::vector<std::string>& lines) {
  // A line end at the start of row 25 goes below it: to row 26, or, on a
  // terminal of 25 rows, scrolling the screen up. CR LF, as the terminal
  // may be in whatever output mode.
  sendAll(options_.output, cursorTo(kScreenRows, 1));
  std::string text = "\r\n";
  for (const std::string& line : lines) {
    text += cp437ToUtf8(line) + "\r\n";
  }
  sendAll(options_.error, text);
}

std::optional<std::string> LinuxConsoleCalls::writeSnapshot(
    const ScreenImage& image) {
  if (int error = sendAll(options_.output, screenSnapshot(image)); error != 0) {
    return std::string(std::strerror(error));
  }
  return std::nullopt;
}

void LinuxConsoleCalls::writeErrorLine(const std::string& line) {
  // The line holds code page 437 text from the files, as the screen does.
  sendAll(options_.error, cp437ToUtf8(line) + "\n");
}

void LinuxConsoleCalls::writeOutputLine(const std::string& line) {
  sendAll(options_.output, line + "\n");
}

void LinuxConsoleCalls::waitForKey() {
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

}  // namespace tarnvek
