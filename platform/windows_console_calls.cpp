// platform/windows_console_calls.cpp: the console API on the standard
// handles of a Windows process.
#include "platform/windows_console_calls.h"

#include <windows.h>

#include <chrono>
#include <string>

#include "platform/windows_stop.h"
#include "platform/windows_text.h"

namespace tarnvek {

namespace {

// Carries out single console operations on the process's standard handles: measuring the window,
// drawing cells, placing the cursor, writing text and waiting for a key. It keeps no copy of the
// picture and chooses no mode; the caller says which cells to send. beginDrawing() has to come
// first, since it finds the window's corner and colours in left_, top_ and attributes_, from which
// drawCells() and placeCursor() work out buffer positions; endDrawing() places the cursor a last
// time and makes it visible. Handles are asked for at each use and are not closed here.
constexpr DWORD kStopPollMilliseconds = 50;

HANDLE output() {
  return ::GetStdHandle(STD_OUTPUT_HANDLE);
}

// Redirected output, NUL included, has no console mode, so GetConsoleMode fails on it; a process
// without a standard handle gets null, which counts as no console either.
bool isConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         ::GetConsoleMode(handle, &mode) != 0;
}

// Errors are passed over: there is nowhere left to report them.
void sendAll(HANDLE handle, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    DWORD count = 0;
    // A write may take fewer bytes than offered, so the loop goes on from where the last one
    // ended. Success with a count of 0 ends it too, or it would never finish.
    if (!::WriteFile(handle, bytes.data() + sent,
                     static_cast<DWORD>(bytes.size() - sent), &count,
                     nullptr) ||
        count == 0) {
      return;
    }
    sent += count;
  }
}

}  // namespace

ScreenOutput WindowsConsoleCalls::screenOutput() {
  ScreenOutput screen;
  screen.isTerminal = isConsole(output());
  screen.liveNeedsTerminal = true;
  CONSOLE_SCREEN_BUFFER_INFO information{};
  // Without a console, or when the query fails, columns and rows keep the values ScreenOutput
  // starts with.
  if (screen.isTerminal &&
      ::GetConsoleScreenBufferInfo(output(), &information)) {
    screen.columns = information.srWindow.Right - information.srWindow.Left + 1;
    screen.rows = information.srWindow.Bottom - information.srWindow.Top + 1;
  }
  return screen;
}

std::int64_t WindowsConsoleCalls::nowNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool WindowsConsoleCalls::inputAndOutputAreTerminals() {
  return isConsole(::GetStdHandle(STD_INPUT_HANDLE)) && isConsole(output());
}

void WindowsConsoleCalls::beginDrawing() {
  // The picture takes the window's top left 80x25 cells, cleared first.
  HANDLE handle = output();
  CONSOLE_SCREEN_BUFFER_INFO information{};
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
}

void WindowsConsoleCalls::drawCells(const ScreenImage& image, int row,
                                    int first, int last) {
  // first and last are inclusive, count from 1 and must lie within 1 to kScreenColumns, or the
  // index leaves this array. For a span from 5 to 9, column 5 goes to cells[0] and column 9 to
  // cells[4].
  CHAR_INFO cells[kScreenColumns];
  for (int column = first; column <= last; ++column) {
    cells[column - first].Char.UnicodeChar = cp437Glyph(image.at(row, column));
    cells[column - first].Attributes = attributes_;
  }
  SMALL_RECT region{
      static_cast<SHORT>(left_ + first - 1), static_cast<SHORT>(top_ + row - 1),
      static_cast<SHORT>(left_ + last - 1), static_cast<SHORT>(top_ + row - 1)};
  ::WriteConsoleOutputW(output(), cells,
                        COORD{static_cast<SHORT>(last - first + 1), 1},
                        COORD{0, 0}, &region);
}

void WindowsConsoleCalls::placeCursor(int row, int column) {
  ::SetConsoleCursorPosition(output(),
                             COORD{static_cast<SHORT>(left_ + column - 1),
                                   static_cast<SHORT>(top_ + row - 1)});
}

void WindowsConsoleCalls::endDrawing(int row, int column) {
  placeCursor(row, column);
  CONSOLE_CURSOR_INFO cursor{};
  if (::GetConsoleCursorInfo(output(), &cursor)) {
    // The cursor's size, read just above, goes back unchanged; only its visibility is set.
    cursor.bVisible = TRUE;
    ::SetConsoleCursorInfo(output(), &cursor);
  }
}

// A console shows UTF-16 whatever its code page; a file or a pipe gets
// code page 437 with CR LF, which `type`, `more` and batch files read.
void WindowsConsoleCalls::writeSnapshot(const ScreenImage& image) {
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
  // The first call only measures: with an explicit size no terminator is counted, so the string
  // gets exactly the units the second call fills. A u-umlaut and a shade block, 2 + 3 bytes of
  // UTF-8, give a length of 2.
  int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
  DWORD written = 0;
  ::WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()),
                  &written, nullptr);
}

void WindowsConsoleCalls::writeErrorLine(const std::string& line) {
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

void WindowsConsoleCalls::writeOutputLine(const std::string& line) {
  sendAll(output(), line + "\n");
}

void WindowsConsoleCalls::waitForKey() {
  HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  DWORD saved = 0;
  // Input from a file or a pipe has no console mode; one byte then stands for the key, and the end
  // of the input returns as well.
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
    if (::WaitForSingleObject(input, kStopPollMilliseconds) != WAIT_OBJECT_0) {
      continue;
    }
    INPUT_RECORD record{};
    DWORD got = 0;
    if (!::ReadConsoleInputW(input, &record, 1, &got) || got == 0) {
      break;
    }
    // Key releases, mouse moves and window events are taken off the queue and passed over.
    if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) {
      break;
    }
  }
  ::SetConsoleMode(input, saved);
}

}  // namespace tarnvek
