// platform/linux/console_calls_test.cpp: the console over the Linux calls,
// through pipes and a pseudo-terminal. The live drawing is checked by its
// effect on a small test terminal, the snapshot row by row.
#include "platform/linux/console_calls.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/host_console.h"

namespace tarnvek {
namespace {

// The sequences are spelled out again because those in console_calls.cpp sit in an unnamed
// namespace. The tests compare exact bytes, so a change there has to be made here too.
constexpr std::string_view kScrollRows1To24 = "\x1b[1;24r";
constexpr std::string_view kResetScrolling = "\x1b[r";
constexpr std::string_view kShowCursor = "\x1b[?25h";

// Row first, both counted from 1: cursorTo(3, 10) gives ESC [3;10H.
std::string cursorTo(int row, int column) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

// A pipe whose read end never blocks: drain() gives what was sent so far.
struct Pipe {
  // Only the read end is made non-blocking. The write end still blocks, and each test writes and
  // drains on one thread, so it must drain before the pipe is full.
  Pipe() {
    if (::pipe(fds) != 0 || ::fcntl(fds[0], F_SETFL, O_NONBLOCK) != 0) {
      std::abort();
    }
  }
  ~Pipe() {
    ::close(fds[0]);
    ::close(fds[1]);
  }
  std::string drain() {
    std::string bytes;
    char buffer[4096];
    ssize_t count;
    // The struct keeps its own write end open, so the loop ends on the failed read of an empty
    // pipe, not on an end of file. A pipe nothing was sent to gives "", which is how the tests
    // show silence.
    while ((count = ::read(fds[0], buffer, sizeof buffer)) > 0) {
      bytes.append(buffer, static_cast<std::size_t>(count));
    }
    return bytes;
  }
  int fds[2] = {-1, -1};
};

// A terminal just big enough to see what a live drawing shows: it knows
// the sequences a console may send and notes anything else as an error.
struct TestTerminal {
  TestTerminal() { cells.fill(" "); }

  void feed(std::string_view bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
      unsigned char lead = static_cast<unsigned char>(bytes[at]);
      if (lead == 0x1b) {
        // sequence() returns the index just past what it consumed, so the loop goes on with the
        // next character or sequence.
        at = sequence(bytes, at);
      } else if (lead < 0x20 || lead == 0x7f) {
        errors.push_back("raw control byte " + std::to_string(lead));
        ++at;
      } else {
        // The lead byte tells the length of the UTF-8 character: U+2592 is E2 96 92, and 0xe2 lies
        // below 0xf0 but not below 0xe0, so three bytes go into one cell.
        std::size_t length = lead < 0x80   ? 1
                             : lead < 0xe0 ? 2
                             : lead < 0xf0 ? 3
                                           : 4;
        put(std::string(bytes.substr(at, length)));
        at += length;
      }
    }
  }

  // Row `row` as UTF-8, without trailing blanks.
  std::string row(int row) const {
    std::string text;
    for (int column = 1; column <= kScreenColumns; ++column) {
      // Rows and columns count from 1, the array from 0: row 25, column 80 is 24 * 80 + 79 = 1999,
      // the last of 2000 cells.
      text += cells[(row - 1) * kScreenColumns + (column - 1)];
    }
    // For a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole text is
    // erased and the row reads as "".
    return text.erase(text.find_last_not_of(' ') + 1);
  }

  std::array<std::string, kScreenColumns * kScreenRows> cells;
  int cursorRow = 1;
  int cursorColumn = 1;
  std::vector<std::string> scrollingRegions;  // as set, "" for the reset
  bool cursorShown = false;
  std::vector<std::string> errors;

 private:
  void put(std::string glyph) {
    // Nothing wraps here. A glyph in column 80 leaves the cursor at 81, which is no error yet;
    // only one more glyph without a cursor move is.
    if (cursorColumn > kScreenColumns) {
      errors.push_back("text past column 80 in row " +
                       std::to_string(cursorRow));
      return;
    }
    cells[(cursorRow - 1) * kScreenColumns + (cursorColumn - 1)] = glyph;
    ++cursorColumn;
  }

  // Reads one sequence starting at the ESC. For ESC [1;24r at index 0 the scan runs from 2 to 6,
  // the parameters are "1;24", the final byte is r, and 7 is returned.
  std::size_t sequence(std::string_view bytes, std::size_t at) {
    std::size_t end = at + 2;
    while (end < bytes.size() && (std::isdigit(bytes[end]) ||
                                  bytes[end] == ';' || bytes[end] == '?')) {
      ++end;
    }
    // This has to come before the substr and the read of the final byte, which need `end` inside
    // the text. Returning the size ends feed()'s loop, so a sequence split over two feeds counts
    // as broken.
    if (at + 1 >= bytes.size() || bytes[at + 1] != '[' || end >= bytes.size()) {
      errors.push_back("broken sequence");
      return bytes.size();
    }
    std::string parameters(bytes.substr(at + 2, end - at - 2));
    char final = bytes[end];
    int row = 1;
    int column = 1;
    // Without parameters row and column keep their 1, the home position. With parameters both
    // numbers must be there: "5" alone makes sscanf return 1 and ends up as an unknown sequence.
    if (final == 'H' &&
        (parameters.empty() ||
         std::sscanf(parameters.c_str(), "%d;%d", &row, &column) == 2)) {
      cursorRow = row;
      cursorColumn = column;
    } else if (final == 'J' && parameters == "2") {
      // Clearing blanks the cells but leaves the cursor where it is; the console has to home it
      // with a sequence of its own.
      cells.fill(" ");
    } else if (final == 'r') {
      scrollingRegions.push_back(parameters);
      // Setting or resetting the region homes the cursor, as on a VT100. A console that placed the
      // cursor before the reset would therefore end at 1;1.
      cursorRow = 1;
      cursorColumn = 1;
    } else if (final == 'h' && parameters == "?25") {
      cursorShown = true;
    } else {
      errors.push_back("unknown sequence " + parameters + final);
    }
    return end + 1;
  }
};

// Options with the drawing going to `output`, the rest as by default.
LinuxConsoleCalls::Options writingTo(int output) {
  LinuxConsoleCalls::Options options;
  options.output = output;
  return options;
}

// The console of a Linux process, on the descriptors of `options`.
struct LinuxConsole {
  LinuxConsole(ConsoleMode mode, LinuxConsoleCalls::Options options,
               std::int64_t drawIntervalNanoseconds = kDrawIntervalNanoseconds)
      : calls(options), console(mode, calls, drawIntervalNanoseconds) {}
  // Members are built in the order of their declaration, and the console's constructor is given
  // the calls, so `calls` has to stay first.
  LinuxConsoleCalls calls;
  HostConsole console;
};

// Each char is one code page 437 byte for one cell. The cast keeps bytes such as 0xb1 from turning
// negative where char is signed. The caller keeps the text within the row.
void putText(ScreenImage& image, int row, int column, std::string_view text) {
  for (char character : text) {
    image.at(row, column++) = static_cast<unsigned char>(character);
  }
}

ScreenImage imageOf(std::string_view firstRow) {
  ScreenImage image;
  putText(image, 1, 1, firstRow);
  return image;
}

TEST(LinuxConsole, SnapshotIsWrittenOnceAtTheEndOnly) {
  Pipe out;
  LinuxConsole host(ConsoleMode::kSnapshot, writingTo(out.fds[1]));
  HostConsole& console = host.console;
  ScreenImage image;
  putText(image, 1, 1, "TARNVEK \xb1");
  console.screenChanged(image);
  console.present(image);
  // In snapshot mode neither a change nor a present may send anything; the picture waits for
  // finish().
  EXPECT_EQ("", out.drain());
  console.finish(image);
  // 0xb1 is the medium shade, U+2592. The blank rest of row 1 and the blank rows after it leave no
  // trace in the snapshot.
  EXPECT_EQ("TARNVEK \u2592\n", out.drain());
  console.finish(image);
  EXPECT_EQ("", out.drain());
}

TEST(LinuxConsole, NoneShowsNothingButTheErrorLines) {
  Pipe out;
  Pipe error;
  LinuxConsoleCalls::Options options = writingTo(out.fds[1]);
  options.error = error.fds[1];
  LinuxConsole host(ConsoleMode::kNone, options);
  HostConsole& console = host.console;
  ScreenImage image;
  putText(image, 1, 1, "TARNVEK");
  console.screenChanged(image);
  console.present(image);
  console.finish(image);
  console.writeErrorLine("tarnvek: warning: x");
  EXPECT_EQ("", out.drain());
  EXPECT_EQ("tarnvek: warning: x\n", error.drain());
  EXPECT_FALSE(console.isInteractive());  // no key is waited for unseen
}

TEST(LinuxConsole, LiveDrawingShowsThePictureAndResetsScrollingAtTheEnd) {
  Pipe out;
  LinuxConsole host(ConsoleMode::kLive, writingTo(out.fds[1]));
  HostConsole& console = host.console;
  ScreenImage image;
  putText(image, 1, 3, "TARNVEK");
  putText(image, 24, 1, "\xb1\xb1\xb1");
  // Sent raw, 0x10 would be noted by the test terminal as a control byte; it has to arrive as the
  // glyph U+25BA.
  image.at(25, 80) = 0x10;  // the very last cell, and a control code
  image.cursorRow = 12;
  image.cursorColumn = 7;
  console.present(image);
  console.finish(image);

  TestTerminal terminal;
  terminal.feed(out.drain());
  // The message is evaluated only when the check fails, so front() is not called on an empty
  // vector.
  EXPECT_TRUE(terminal.errors.empty()) << terminal.errors.front();
  EXPECT_EQ("  TARNVEK", terminal.row(1));
  EXPECT_EQ("", terminal.row(2));
  EXPECT_EQ("\u2592\u2592\u2592", terminal.row(24));
  EXPECT_EQ(std::string(79, ' ') + "\u25BA", terminal.row(25));
  EXPECT_EQ(12, terminal.cursorRow);
  EXPECT_EQ(7, terminal.cursorColumn);
  // "1;24" comes from beginDrawing(), the empty one from the reset in endDrawing().
  EXPECT_EQ((std::vector<std::string>{"1;24", ""}), terminal.scrollingRegions);
  EXPECT_TRUE(terminal.cursorShown);
}

TEST(LinuxConsole, LiveDrawingSendsOnlyWhatChanged) {
  Pipe out;
  LinuxConsole host(ConsoleMode::kLive, writingTo(out.fds[1]));
  HostConsole& console = host.console;
  ScreenImage image;
  putText(image, 3, 1, "Points: 12");
  console.present(image);
  std::string first = out.drain();
  EXPECT_NE(std::string::npos, first.find(kScrollRows1To24));

  putText(image, 3, 9, "13");
  console.present(image);
  // "Points: 12" fills columns 1 to 10, so the new "13" at column 9 changes column 10 alone. The
  // cursor then goes back to the image's own place, 1;1.
  EXPECT_EQ(cursorTo(3, 10) + "3" + cursorTo(1, 1), out.drain());
  console.present(image);
  EXPECT_EQ("", out.drain());

  image.cursorRow = 4;
  console.present(image);
  // A cursor that moved without any changed cell sends its position and nothing else.
  EXPECT_EQ(cursorTo(4, 1), out.drain());

  console.finish(image);
  EXPECT_EQ(
      std::string(kResetScrolling) + cursorTo(4, 1) + std::string(kShowCursor),
      out.drain());
  console.finish(image);  // a second end with nothing new sends nothing
  EXPECT_EQ("", out.drain());
}

TEST(LinuxConsole, ScreenChangedDrawsAtMostOncePerInterval) {
  Pipe out;
  // The interval is 3,600 seconds, so no second draw falls due while the test runs.
  LinuxConsole host(ConsoleMode::kLive, writingTo(out.fds[1]),
                    3'600'000'000'000);
  HostConsole& console = host.console;
  ScreenImage image;
  putText(image, 1, 1, "1");
  console.screenChanged(image);  // the first change draws
  EXPECT_NE("", out.drain());
  putText(image, 1, 1, "2");
  console.screenChanged(image);
  EXPECT_EQ("", out.drain());
  // present() does not wait for the interval, and the change held back above is still drawn.
  console.present(image);
  EXPECT_EQ(cursorTo(1, 1) + "2" + cursorTo(1, 1), out.drain());

  LinuxConsole eagerHost(ConsoleMode::kLive, writingTo(out.fds[1]), 0);
  HostConsole& eager = eagerHost.console;
  eager.screenChanged(image);
  // The first change draws the whole screen; it is thrown away so that the next drain shows one
  // update alone.
  out.drain();
  putText(image, 1, 1, "3");
  eager.screenChanged(image);
  EXPECT_EQ(cursorTo(1, 1) + "3" + cursorTo(1, 1), out.drain());
}

TEST(LinuxConsole, FailureLinesGoToTheErrorStream) {
  Pipe out;
  Pipe error;
  LinuxConsoleCalls::Options options = writingTo(out.fds[1]);
  options.error = error.fds[1];
  LinuxConsole host(ConsoleMode::kSnapshot, options);
  HostConsole& console = host.console;
  console.writeErrorLine("tarnvek: failure 53 (File not found): reading X");
  EXPECT_EQ("tarnvek: failure 53 (File not found): reading X\n", error.drain());
  // Code page 437 from the files comes out as the screen shows it.
  console.writeErrorLine("in M\x81LLER.123 \xB1");
  // In code page 437 0x81 is U+00FC and 0xB1 is U+2592.
  EXPECT_EQ("in M\u00FCLLER.123 \u2592\n", error.drain());
  EXPECT_EQ("", out.drain());
}

TEST(LinuxConsole, PipesAreNotInteractiveAndGiveAKeyAllTheSame) {
  Pipe in;
  Pipe out;
  LinuxConsoleCalls::Options options = writingTo(out.fds[1]);
  options.input = in.fds[0];
  LinuxConsole host(ConsoleMode::kSnapshot, options);
  HostConsole& console = host.console;
  EXPECT_FALSE(console.isInteractive());
  ASSERT_EQ(0, ::fcntl(in.fds[0], F_SETFL, 0));  // a blocking read
  // Two bytes, because waitForKey() reads a single byte when the input is no terminal; up to 16
  // would be taken from one.
  ASSERT_EQ(2, ::write(in.fds[1], "ab", 2));
  console.waitForKey();
  // drain() reads until nothing is left. With the write end still open, a blocking read after the
  // "b" would hang the test.
  ASSERT_EQ(0, ::fcntl(in.fds[0], F_SETFL, O_NONBLOCK));
  EXPECT_EQ("b", in.drain());  // one key taken, the rest left
}

// A pseudo-terminal: the console gets the terminal side, the test types on
// the other.
struct PseudoTerminal {
  PseudoTerminal() {
    keyboard = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (keyboard < 0 || ::grantpt(keyboard) != 0 || ::unlockpt(keyboard) != 0) {
      return;
    }
    // `terminal` stays -1 when any step fails, which is what the tests look at before they skip.
    // O_NOCTTY keeps the device from becoming the test process's controlling terminal.
    terminal = ::open(::ptsname(keyboard), O_RDWR | O_NOCTTY);
  }
  ~PseudoTerminal() {
    ::close(terminal);
    ::close(keyboard);
  }
  int keyboard = -1;
  int terminal = -1;
};

TEST(LinuxConsole, WaitForKeyTakesOneKeyAndRestoresTheTerminal) {
  PseudoTerminal pty;
  if (pty.terminal < 0) {
    GTEST_SKIP() << "no pseudo-terminal on this host";
  }
  LinuxConsoleCalls::Options options = writingTo(pty.terminal);
  options.input = pty.terminal;
  LinuxConsole host(ConsoleMode::kLive, options);
  HostConsole& console = host.console;
  EXPECT_TRUE(console.isInteractive());
  termios before{};
  ASSERT_EQ(0, ::tcgetattr(pty.terminal, &before));
  // Line mode must be on beforehand, or the comparison below could not show that the wait restored
  // it.
  ASSERT_TRUE(before.c_lflag & ICANON);
  // No line end after the key: in line mode the read would never return.
  ASSERT_EQ(1, ::write(pty.keyboard, "k", 1));
  console.waitForKey();
  termios after{};
  ASSERT_EQ(0, ::tcgetattr(pty.terminal, &after));
  EXPECT_EQ(before.c_lflag, after.c_lflag);
  EXPECT_EQ(before.c_cc[VMIN], after.c_cc[VMIN]);
}

TEST(LinuxConsoleCalls, ErrorReachesOutputOnlyOnTheSameTerminal) {
  PseudoTerminal pty;
  PseudoTerminal other;
  if (pty.terminal < 0 || other.terminal < 0) {
    GTEST_SKIP() << "no pseudo-terminal on this host";
  }
  Pipe pipe;
  struct Case {
    const char* name;
    int output;
    int error;
    bool reaches;
  };
  // A second open has another descriptor number but the same device, so this case fails if
  // descriptors are compared instead of st_rdev.
  const int again = ::open(::ptsname(pty.keyboard), O_RDWR | O_NOCTTY);
  ASSERT_GE(again, 0);
  // A pipe on either side gives no device at all, and that must not count as a match.
  const Case cases[] = {
      {"one descriptor of the terminal", pty.terminal, pty.terminal, true},
      {"two opens of the one terminal", pty.terminal, again, true},
      {"two terminals", pty.terminal, other.terminal, false},
      {"standard error into a pipe", pty.terminal, pipe.fds[1], false},
      {"standard output into a pipe", pipe.fds[1], pty.terminal, false},
  };
  for (const Case& c : cases) {
    LinuxConsoleCalls::Options options;
    options.output = c.output;
    options.error = c.error;
    LinuxConsoleCalls calls(options);
    EXPECT_EQ(c.reaches, calls.errorReachesOutput()) << c.name;
  }
  ::close(again);
}

TEST(LinuxConsoleCalls, LinesBelowTheScreenStartAtItsLastRow) {
  Pipe out;
  Pipe error;
  LinuxConsoleCalls::Options options = writingTo(out.fds[1]);
  options.error = error.fds[1];
  LinuxConsoleCalls calls(options);
  // The hex escape ends at the L, which is no hex digit; a letter from A to F there would be read
  // as part of it.
  calls.writeBelowScreen({"tarnvek: warning: M\x81LLER", "tarnvek: x"});
  // The output gets the cursor move alone; the line ends and the text go to the error stream.
  EXPECT_EQ(cursorTo(25, 1), out.drain());
  EXPECT_EQ("\r\ntarnvek: warning: M\u00FCLLER\r\ntarnvek: x\r\n",
            error.drain());
}

TEST(LinuxConsoleCalls, SnapshotIntoAFullDeviceGivesTheErrorText) {
  int full = ::open("/dev/full", O_WRONLY);
  if (full < 0) {
    GTEST_SKIP() << "no /dev/full";
  }
  LinuxConsoleCalls calls(writingTo(full));
  // Writes to /dev/full fail with ENOSPC, and this is strerror's text for it.
  EXPECT_EQ(std::optional<std::string>("No space left on device"),
            calls.writeSnapshot(imageOf("TARNVEK")));
  Pipe out;
  LinuxConsoleCalls fine(writingTo(out.fds[1]));
  EXPECT_EQ(std::nullopt, fine.writeSnapshot(imageOf("TARNVEK")));
  ::close(full);
}

}  // namespace
}  // namespace tarnvek
