// platform/windows/console_calls.cpp: the console API on the standard
// handles of a Windows process.
#include "platform/windows/console_calls.h"

#include <windows.h>

#include <chrono>
#include <string>

#include "platform/windows/stop.h"
#include "platform/windows/text.h"

namespace tarnvek {

namespace {

constexpr DWORD kStopPollMilliseconds = 50;

HANDLE output() {
  return ::GetStdHandle(STD_OUTPUT_HANDLE);
}

bool isConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         ::GetConsoleMode(handle, &mode) != 0;
}

// The error (GetLastError) that stopped the write, 0 when all was written.
// Only the snapshot's is told: a failure line has nowhere left to go.
DWORD sendAll(HANDLE handle, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    DWORD count = 0;
    if (!::WriteFile(handle, bytes.data() + sent,
                     static_cast<DWORD>(bytes.size() - sent), &count,
                     nullptr)) {
      return ::GetLastError();
    }
    if (count == 0) {
      return ERROR_WRITE_FAULT;
    }
    sent += count;
  }
  return 0;
}

// `text` into the console, as its Unicode; the error as sendAll's.
DWORD sendToConsole(HANDLE handle, const std::wstring& text) {
  DWORD written = 0;
  if (!text.empty() &&
      !::WriteConsoleW(handle, text.data(), static_cast<DWORD>(text.size()),
                       &written, nullptr)) {
    return ::GetLastError();
  }
  return 0;
}

// The system's message for `error`: English where the system has it (the
// program's lines are English), else in the system's language; code page
// 437, without the line end and the full stop.
std::string errorText(DWORD error) {
  wchar_t* message = nullptr;
  const DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER |
                      FORMAT_MESSAGE_FROM_SYSTEM |
                      FORMAT_MESSAGE_IGNORE_INSERTS;
  DWORD length = 0;
  for (DWORD language :
       {DWORD{MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)}, DWORD{0}}) {
    length = ::FormatMessageW(flags, nullptr, error, language,
                              reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    if (length != 0) {
      break;
    }
  }
  if (length == 0) {
    return "Windows error " + std::to_string(error);
  }
  std::wstring text(message, length);
  ::LocalFree(message);
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' ||
                           text.back() == L' ' || text.back() == L'.')) {
    text.pop_back();
  }
  return wideToCp437Lossy(text);
}

// A key pressed to go on: not Shift, Ctrl, Alt, a Windows key or a lock
// key alone, which DOS's wait for a key passed over too. A Ctrl-C begins
// with Ctrl going down, and must reach the wait as the stop it is.
bool goesOn(const INPUT_RECORD& record) {
  if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) {
    return false;
  }
  switch (record.Event.KeyEvent.wVirtualKeyCode) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
      return false;
    default:
      return true;
  }
}

}  // namespace

ScreenOutput WindowsConsoleCalls::screenOutput() {
  ScreenOutput screen;
  screen.isTerminal = isConsole(output());
  screen.liveNeedsTerminal = true;
  CONSOLE_SCREEN_BUFFER_INFO information{};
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

bool WindowsConsoleCalls::errorIsTerminal() {
  return isConsole(::GetStdHandle(STD_ERROR_HANDLE));
}

bool WindowsConsoleCalls::errorReachesOutput() {
  return errorIsTerminal() && isConsole(output());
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
    cursor.bVisible = TRUE;
    ::SetConsoleCursorInfo(output(), &cursor);
  }
}

void WindowsConsoleCalls::writeBelowScreen(
    const std::vector<std::string>& lines) {
  // A line end at the start of row 25 goes below it: to the row under it
  // in the buffer, or, at the buffer's end, scrolling the buffer up.
  placeCursor(kScreenRows, 1);
  std::wstring text = L"\r\n";
  for (const std::string& line : lines) {
    text += cp437ToWide(line) + L"\r\n";
  }
  sendToConsole(::GetStdHandle(STD_ERROR_HANDLE), text);
}

// A console shows UTF-16 whatever its code page; a file or a pipe gets
// code page 437 with CR LF, which `type`, `more` and batch files read.
std::optional<std::string> WindowsConsoleCalls::writeSnapshot(
    const ScreenImage& image) {
  HANDLE handle = output();
  DWORD error = 0;
  if (!isConsole(handle)) {
    error = sendAll(handle, screenSnapshotCp437(image));
  } else {
    std::string utf8 = screenSnapshot(image);
    int size = static_cast<int>(utf8.size());
    int length =
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    error = sendToConsole(handle, wide);
  }
  if (error != 0) {
    return errorText(error);
  }
  return std::nullopt;
}

void WindowsConsoleCalls::writeErrorLine(const std::string& line) {
  HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
  if (isConsole(error)) {
    sendToConsole(error, cp437ToWide(line + "\n"));
    return;
  }
  // As DOS programs write a file: code page 437, CR LF.
  sendAll(error, line + "\r\n");
}

void WindowsConsoleCalls::writeOutputLine(const std::string& line) {
  sendAll(output(), line + "\n");
}

void WindowsConsoleCalls::waitForKey() {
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
    if (::WaitForSingleObject(input, kStopPollMilliseconds) != WAIT_OBJECT_0) {
      continue;
    }
    INPUT_RECORD record{};
    DWORD got = 0;
    if (!::ReadConsoleInputW(input, &record, 1, &got) || got == 0) {
      break;
    }
    if (goesOn(record)) {
      break;
    }
  }
  ::SetConsoleMode(input, saved);
}

}  // namespace tarnvek
