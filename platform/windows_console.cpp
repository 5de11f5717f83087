// platform/windows_console.cpp: the live drawing through the console API
// and the snapshot, both from the one picture the program hands over.
#include "platform/windows_console.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "platform/windows_stop.h"
#include "platform/windows_text.h"

namespace tarnvek {

namespace {

// Draws the program's 80x25 picture into the console window as it changes, or writes it once as
// text at the end, according to the mode fixed at construction. screenChanged(), present(),
// finish() and finishStopped() reach the window through draw(), which compares the new picture
// with shown_, the record of what the window already holds, and sends only the differing spans.
// The first draw() finds the window's corner and colours and clears the area, so the later ones
// depend on its left_, top_ and attributes_. Line output and the key wait bypass the picture.
constexpr DWORD kStopPollMilliseconds = 50;

HANDLE output() {
  return ::GetStdHandle(STD_OUTPUT_HANDLE);
}

bool isConsole(HANDLE handle) {
  DWORD mode = 0;
  // GetConsoleMode succeeds only on a console handle, so a file, a pipe or NUL fails the test,
  // although NUL is a character device too.
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         ::GetConsoleMode(handle, &mode) != 0;
}

// Errors are passed over: there is nowhere left to report them.
void sendAll(HANDLE handle, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    DWORD count = 0;
    if (!::WriteFile(handle, bytes.data() + sent,
                     static_cast<DWORD>(bytes.size() - sent), &count,
                     nullptr) ||
        count == 0) {
      return;
    }
    sent += count;
  }
}

// A console shows UTF-16 whatever its code page; a file or a pipe gets
// code page 437 with CR LF, which `type`, `more` and batch files read.
void writeSnapshot(const ScreenImage& image) {
  HANDLE handle = output();
  if (!isConsole(handle)) {
    sendAll(handle, screenSnapshotCp437(image));
    return;
  }
  std::string utf8 = screenSnapshot(image);
  if (utf8.empty()) {
    return;
  }
  int size = static_cast<int>(utf8.size());
  int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
  DWORD written = 0;
  ::WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()),
                  &written, nullptr);
}

// A steady clock, so that setting the system time can neither hold back nor hasten the next
// drawing.
std::int64_t nowNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

WindowsConsole::WindowsConsole(ConsoleMode mode) : mode_(mode) {}

ConsoleChoice WindowsConsole::processMode(Environment& environment) {
  ScreenOutput screen;
  screen.isTerminal = isConsole(output());
  screen.liveNeedsTerminal = true;
  CONSOLE_SCREEN_BUFFER_INFO information{};
  if (screen.isTerminal &&
      ::GetConsoleScreenBufferInfo(output(), &information)) {
    // srWindow is the visible window, not the whole scroll-back buffer, and its edges are
    // inclusive: Left 0 and Right 79 make 80 columns.
    screen.columns = information.srWindow.Right - information.srWindow.Left + 1;
    screen.rows = information.srWindow.Bottom - information.srWindow.Top + 1;
  }
  screen.term = environment.get("TERM");
  return chooseConsoleMode(environment.get("TARNVEK_SCREEN"), screen);
}

void WindowsConsole::screenChanged(const ScreenImage& image) {
  // A change that comes too early is not lost: shown_ stays as it was, so the next draw() still
  // finds the difference. present() and finish() do not wait for nextDrawAt_.
  if (mode_ != ConsoleMode::kLive || nowNanoseconds() < nextDrawAt_) {
    return;
  }
  draw(image);
}

void WindowsConsole::present(const ScreenImage& image) {
  if (mode_ == ConsoleMode::kLive) {
    draw(image);
  }
}

void WindowsConsole::finish(const ScreenImage& image) {
  if (mode_ != ConsoleMode::kLive) {
    if (mode_ == ConsoleMode::kSnapshot && !finished_) {
      writeSnapshot(image);
    }
    finished_ = true;
    return;
  }
  draw(image);
  CONSOLE_CURSOR_INFO cursor{};
  if (::GetConsoleCursorInfo(output(), &cursor)) {
    cursor.bVisible = TRUE;
    ::SetConsoleCursorInfo(output(), &cursor);
  }
  finished_ = true;
}

void WindowsConsole::finishStopped(const ScreenImage& image) {
  if (mode_ == ConsoleMode::kLive) {
    finish(image);
  }
}

void WindowsConsole::reportFailure(const std::string& line) {
  HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
  if (isConsole(error)) {
    std::wstring wide = cp437ToWide(line + "\n");
    DWORD written = 0;
    ::WriteConsoleW(error, wide.data(), static_cast<DWORD>(wide.size()),
                    &written, nullptr);
    return;
  }
  sendAll(error, line + "\n");
}

void WindowsConsole::printLine(const std::string& line) {
  sendAll(output(), line + "\n");
}

bool WindowsConsole::isInteractive() {
  return mode_ != ConsoleMode::kNone &&
         isConsole(::GetStdHandle(STD_INPUT_HANDLE)) && isConsole(output());
}

bool WindowsConsole::errorIsTerminal() {
  return isConsole(::GetStdHandle(STD_ERROR_HANDLE));
}

void WindowsConsole::waitForKey() {
  HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  DWORD saved = 0;
  if (!::GetConsoleMode(input, &saved)) {
    char key = 0;
    DWORD got = 0;
    ::ReadFile(input, &key, 1, &got, nullptr);
    return;
  }
  ::SetConsoleMode(input, saved & ~static_cast<DWORD>(ENABLE_LINE_INPUT |
                                                      ENABLE_ECHO_INPUT));
  // A stop key ends the wait too; the console is restored all the same.
  while (caughtControlKey() == 0) {
    // The wait is cut into 50 ms slices because a stop key is noticed only by asking
    // caughtControlKey() again; a timeout just goes round the loop.
    if (::WaitForSingleObject(input, kStopPollMilliseconds) != WAIT_OBJECT_0) {
      continue;
    }
    INPUT_RECORD record{};
    DWORD got = 0;
    if (!::ReadConsoleInputW(input, &record, 1, &got) || got == 0) {
      break;
    }
    if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) {
      break;
    }
  }
  ::SetConsoleMode(input, saved);
}

bool WindowsConsole::draw(const ScreenImage& image) {
  HANDLE handle = output();
  bool sent = false;
  if (!started_) {
    // The picture takes the window's top left 80x25 cells, cleared first.
    CONSOLE_SCREEN_BUFFER_INFO information{};
    // If the query fails, the corner stays at 0,0 and the attributes at 0x07.
    if (::GetConsoleScreenBufferInfo(handle, &information)) {
      left_ = information.srWindow.Left;
      top_ = information.srWindow.Top;
      attributes_ = information.wAttributes;
    }
    for (int row = 0; row < kScreenRows; ++row) {
      COORD at{left_, static_cast<SHORT>(top_ + row)};
      DWORD done = 0;
      ::FillConsoleOutputCharacterW(handle, L' ', kScreenColumns, at, &done);
      ::FillConsoleOutputAttribute(handle, attributes_, kScreenColumns, at,
                                   &done);
    }
    // The window has just been blanked, so the record restarts from a default picture and
    // changedSpan() reports what differs from that.
    shown_ = ScreenImage();
    started_ = true;
    sent = true;
  }
  for (int row = 1; row <= kScreenRows; ++row) {
    std::optional<ChangedSpan> span = changedSpan(image, shown_, row);
    if (!span) {
      continue;
    }
    const int first = span->first;
    const int last = span->last;
    CHAR_INFO cells[kScreenColumns];
    for (int column = first; column <= last; ++column) {
      cells[column - first].Char.UnicodeChar =
          cp437Glyph(image.at(row, column));
      cells[column - first].Attributes = attributes_;
      shown_.at(row, column) = image.at(row, column);
    }
    // Rows and columns count from 1, buffer cells from 0, and both edges of the region are
    // inclusive. With left_ 0, top_ 100, row 3 and a span from 5 to 9, the region is x 4 to 8 at y
    // 102, five cells wide.
    SMALL_RECT region{static_cast<SHORT>(left_ + first - 1),
                      static_cast<SHORT>(top_ + row - 1),
                      static_cast<SHORT>(left_ + last - 1),
                      static_cast<SHORT>(top_ + row - 1)};
    ::WriteConsoleOutputW(handle, cells,
                          COORD{static_cast<SHORT>(last - first + 1), 1},
                          COORD{0, 0}, &region);
    sent = true;
  }
  // Clamped before the comparison, and stored clamped, so a cursor outside the picture is held at
  // its edge and causes no new call each time: column 81 counts as 80.
  int cursorRow = std::clamp(image.cursorRow, 1, kScreenRows);
  int cursorColumn = std::clamp(image.cursorColumn, 1, kScreenColumns);
  if (sent || cursorRow != shown_.cursorRow ||
      cursorColumn != shown_.cursorColumn) {
    ::SetConsoleCursorPosition(
        handle, COORD{static_cast<SHORT>(left_ + cursorColumn - 1),
                      static_cast<SHORT>(top_ + cursorRow - 1)});
    shown_.cursorRow = cursorRow;
    shown_.cursorColumn = cursorColumn;
  }
  // Counted from the end of this drawing, even when nothing was sent.
  nextDrawAt_ = nowNanoseconds() + kDrawIntervalNanoseconds;
  return sent;
}

}  // namespace tarnvek
