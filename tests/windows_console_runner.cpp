// tests/windows_console_runner.cpp: a program run in a console window, as
// a person runs it there, and what the console then holds. The test starts
// this runner in a console of its own (ProcessOptions::newConsole); the
// runner sizes that console, writes the lines a console in use already
// holds, runs the program in it, presses a key at the program's wait for a
// key when asked to, and once the program has ended writes the console's
// rows, window and cursor to a file for the test to read.
//
//   tarnvek_console_runner --dump=FILE [--window=CxR] [--buffer=CxR]
//       [--used=N] [--errors=FILE] [--at=TEXT --press=KEY] --
//       PROGRAM [ARGUMENT...]
//
// --errors sends the program's standard error to FILE instead of the
// console. --press waits until a row holds TEXT and the console's input is
// out of line mode (the program waits for a key), then presses KEY: "x",
// "control-c" (typed, as a person types it) or "control-break" (the
// console's event: a typed Ctrl-Break reaches only the window).
//
// Every wait is for a condition, each under one ceiling of a minute.
//
// The dump, UTF-8 lines: "console 0" alone when no console could be had;
// else "console 1", then "NAME value..." lines (started-window; pressed 1,
// or "pressed 0 ended" when the program ended first, "pressed 0 refused
// ERROR" when the console refused the key; exit, window, buffer, cursor,
// cursor-shown, input-mode before and after) and, after a line "rows", every
// row of the buffer without its trailing blanks. A line "failed WHAT ERROR"
// ends it where the runner could not go on.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/windows_command_line.h"

namespace {

constexpr DWORD kCeilingMilliseconds = 60'000;
constexpr DWORD kPollMilliseconds = 10;

// The one ceiling of every wait of a run.
class Deadline {
 public:
  bool passed() const {
    return ::GetTickCount() - start_ > kCeilingMilliseconds;
  }
  DWORD left() const {
    DWORD spent = ::GetTickCount() - start_;
    return spent > kCeilingMilliseconds ? 0 : kCeilingMilliseconds - spent;
  }

 private:
  DWORD start_ = ::GetTickCount();
};

std::string utf8(const std::wstring& text) {
  if (text.empty()) {
    return {};
  }
  int length = ::WideCharToMultiByte(CP_UTF8, 0, text.data(),
                                     static_cast<int>(text.size()), nullptr, 0,
                                     nullptr, nullptr);
  std::string result(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                        result.data(), length, nullptr, nullptr);
  return result;
}

struct Options {
  std::wstring dump;
  COORD window{80, 25};
  COORD buffer{80, 25};
  int used = 0;
  std::wstring errors;
  std::wstring at;
  std::wstring press;
  std::vector<std::wstring> program;  // the program and its arguments
};

COORD sizeOf(const std::wstring& text) {
  std::size_t x = text.find(L'x');
  return COORD{static_cast<SHORT>(std::stoi(text.substr(0, x))),
               static_cast<SHORT>(std::stoi(text.substr(x + 1)))};
}

Options optionsOf(int count, wchar_t** words) {
  Options options;
  int at = 1;
  for (; at < count && std::wstring(words[at]) != L"--"; ++at) {
    std::wstring word = words[at];
    std::size_t equals = word.find(L'=');
    std::wstring name = word.substr(0, equals);
    std::wstring value = word.substr(equals + 1);
    if (name == L"--dump") {
      options.dump = value;
    } else if (name == L"--window") {
      options.window = sizeOf(value);
    } else if (name == L"--buffer") {
      options.buffer = sizeOf(value);
    } else if (name == L"--used") {
      options.used = std::stoi(value);
    } else if (name == L"--errors") {
      options.errors = value;
    } else if (name == L"--at") {
      options.at = value;
    } else if (name == L"--press") {
      options.press = value;
    }
  }
  for (++at; at < count; ++at) {
    options.program.emplace_back(words[at]);
  }
  return options;
}

// The console as asked: the window shrunk first, as a buffer may not be
// smaller than its window, then the buffer, then the window.
bool sizeConsole(HANDLE console, COORD buffer, COORD window) {
  SMALL_RECT one{0, 0, 0, 0};
  SMALL_RECT asked{0, 0, static_cast<SHORT>(window.X - 1),
                   static_cast<SHORT>(window.Y - 1)};
  return ::SetConsoleWindowInfo(console, TRUE, &one) &&
         ::SetConsoleScreenBufferSize(console, buffer) &&
         ::SetConsoleWindowInfo(console, TRUE, &asked);
}

std::vector<std::string> bufferRows(HANDLE console, COORD size) {
  std::vector<std::string> rows;
  std::wstring row(static_cast<std::size_t>(size.X), L' ');
  for (SHORT y = 0; y < size.Y; ++y) {
    DWORD read = 0;
    ::ReadConsoleOutputCharacterW(console, row.data(), size.X, COORD{0, y},
                                  &read);
    std::wstring text = row.substr(0, read);
    text.erase(text.find_last_not_of(L' ') + 1);
    rows.push_back(utf8(text));
  }
  return rows;
}

// A row of the window holds `text`.
bool windowShows(HANDLE console, const std::wstring& text) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!::GetConsoleScreenBufferInfo(console, &info)) {
    return false;
  }
  SHORT columns = info.dwSize.X;
  std::wstring row(static_cast<std::size_t>(columns), L' ');
  for (SHORT y = info.srWindow.Top; y <= info.srWindow.Bottom; ++y) {
    DWORD read = 0;
    ::ReadConsoleOutputCharacterW(console, row.data(), columns, COORD{0, y},
                                  &read);
    if (row.find(text) != std::wstring::npos) {
      return true;
    }
  }
  return false;
}

INPUT_RECORD keyEvent(WORD key, wchar_t character, DWORD state, bool down) {
  INPUT_RECORD record{};
  record.EventType = KEY_EVENT;
  record.Event.KeyEvent.bKeyDown = down ? TRUE : FALSE;
  record.Event.KeyEvent.wRepeatCount = 1;
  record.Event.KeyEvent.wVirtualKeyCode = key;
  record.Event.KeyEvent.wVirtualScanCode =
      static_cast<WORD>(::MapVirtualKeyW(key, 0));
  record.Event.KeyEvent.uChar.UnicodeChar = character;
  record.Event.KeyEvent.dwControlKeyState = state;
  return record;
}

// One record a write, as Wine's console window writes them: Wine's console
// takes a record written after a Ctrl-C in the same write for one more.
bool type(HANDLE input, const std::vector<INPUT_RECORD>& records) {
  for (const INPUT_RECORD& record : records) {
    DWORD written = 0;
    if (!::WriteConsoleInputW(input, &record, 1, &written) || written != 1) {
      return false;
    }
  }
  return true;
}

// Waits until the program has read every key typed so far.
bool keysRead(HANDLE input, const Deadline& deadline) {
  while (!deadline.passed()) {
    DWORD pending = 0;
    if (::GetNumberOfConsoleInputEvents(input, &pending) && pending == 0) {
      return true;
    }
    ::Sleep(kPollMilliseconds);
  }
  return false;
}

// The keys as a person presses them: Ctrl goes down first, then the C
// typed with it, which the console turns into the Ctrl-C event. Ctrl-Break
// is sent as the event Windows makes of it, to the program's process
// group: Wine's console window hands it on as a key.
bool press(HANDLE input, DWORD program, const std::wstring& key,
           const Deadline& deadline) {
  if (key == L"control-break") {
    return ::GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, program) != 0;
  }
  if (key == L"control-c") {
    return type(input, {keyEvent(VK_CONTROL, 0, LEFT_CTRL_PRESSED, true)}) &&
           keysRead(input, deadline) &&
           type(input, {keyEvent('C', L'\x03', LEFT_CTRL_PRESSED, true),
                        keyEvent('C', L'\x03', LEFT_CTRL_PRESSED, false),
                        keyEvent(VK_CONTROL, 0, 0, false)});
  }
  return type(input,
              {keyEvent('X', L'x', 0, true), keyEvent('X', L'x', 0, false)});
}

// Waits until the window shows `--at` and the input is out of line mode
// (the program waits for a key), then presses `--press`; says how that
// went in the dump.
void pressAtTheWait(const PROCESS_INFORMATION& program, HANDLE input,
                    HANDLE console, const Options& options,
                    const Deadline& deadline, std::ofstream& dump) {
  while (!deadline.passed()) {
    DWORD mode = 0;
    if (::GetConsoleMode(input, &mode) && (mode & ENABLE_LINE_INPUT) == 0 &&
        windowShows(console, options.at)) {
      if (press(input, program.dwProcessId, options.press, deadline)) {
        dump << "pressed 1\n";
      } else {
        dump << "pressed 0 refused " << ::GetLastError() << "\n";
        ::TerminateProcess(program.hProcess, 1);
      }
      return;
    }
    if (::WaitForSingleObject(program.hProcess, kPollMilliseconds) ==
        WAIT_OBJECT_0) {
      dump << "pressed 0 ended\n";
      return;
    }
  }
  dump << "pressed 0 waited\n";
}

// Ctrl-C and Ctrl-Break reach every program of the console: the runner
// goes on. A handler, not SetConsoleCtrlHandler(nullptr, TRUE), whose
// "ignore Ctrl-C" the program would inherit.
BOOL WINAPI goOn(DWORD event) {
  return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? TRUE : FALSE;
}

std::string rectangle(const SMALL_RECT& r) {
  return std::to_string(r.Left) + " " + std::to_string(r.Top) + " " +
         std::to_string(r.Right) + " " + std::to_string(r.Bottom);
}

HANDLE openConsole(const wchar_t* name) {
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  return ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                       OPEN_EXISTING, 0, nullptr);
}

// The console sized as asked, the lines of its earlier use written.
bool prepare(HANDLE console, const Options& options, std::ofstream& dump) {
  if (!sizeConsole(console, options.buffer, options.window)) {
    dump << "failed sizing " << ::GetLastError() << "\n";
    return false;
  }
  for (int line = 1; line <= options.used; ++line) {
    std::wstring text = L"left by the shell " + std::to_wstring(line) + L"\r\n";
    DWORD written = 0;
    ::WriteConsoleW(console, text.data(), static_cast<DWORD>(text.size()),
                    &written, nullptr);
  }
  CONSOLE_SCREEN_BUFFER_INFO info{};
  ::GetConsoleScreenBufferInfo(console, &info);
  dump << "started-window " << rectangle(info.srWindow) << "\n";
  return true;
}

// The program on the console, standard error there or into `--errors`.
bool start(HANDLE input, HANDLE console, const Options& options,
           PROCESS_INFORMATION& process) {
  HANDLE errors = console;
  if (!options.errors.empty()) {
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    errors = ::CreateFileW(options.errors.c_str(), GENERIC_WRITE,
                           FILE_SHARE_READ, &inherited, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (errors == INVALID_HANDLE_VALUE) {
      return false;
    }
  }
  std::wstring commandLine;
  for (const std::wstring& word : options.program) {
    commandLine +=
        (commandLine.empty() ? L"" : L" ") + tarnvek::quotedArgument(word);
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = console;
  startup.hStdError = errors;
  // A group of its own for Ctrl-Break, which goes to a group; Ctrl-C,
  // which such a group ignores, is typed into the console.
  DWORD group =
      options.press == L"control-break" ? CREATE_NEW_PROCESS_GROUP : 0;
  return ::CreateProcessW(options.program.front().c_str(), commandLine.data(),
                          nullptr, nullptr, TRUE, group, nullptr, nullptr,
                          &startup, &process) != 0;
}

// What the console holds once the program has ended.
void dumpConsole(HANDLE input, HANDLE console, DWORD modeBefore,
                 std::ofstream& dump) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  ::GetConsoleScreenBufferInfo(console, &info);
  CONSOLE_CURSOR_INFO cursor{};
  ::GetConsoleCursorInfo(console, &cursor);
  DWORD modeAfter = 0;
  ::GetConsoleMode(input, &modeAfter);
  dump << "window " << rectangle(info.srWindow) << "\n"
       << "buffer " << info.dwSize.X << " " << info.dwSize.Y << "\n"
       << "cursor " << info.dwCursorPosition.X << " " << info.dwCursorPosition.Y
       << "\n"
       << "cursor-shown " << (cursor.bVisible ? 1 : 0) << "\n"
       << "input-mode " << modeBefore << " " << modeAfter << "\n"
       << "rows\n";
  for (const std::string& row : bufferRows(console, info.dwSize)) {
    dump << row << "\n";
  }
}

void run(const Options& options, std::ofstream& dump) {
  Deadline deadline;
  HANDLE input = openConsole(L"CONIN$");
  HANDLE console = openConsole(L"CONOUT$");
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (input == INVALID_HANDLE_VALUE || console == INVALID_HANDLE_VALUE ||
      !::GetConsoleScreenBufferInfo(console, &info)) {
    dump << "console 0\n";
    return;
  }
  dump << "console 1\n";
  if (!prepare(console, options, dump)) {
    return;
  }
  DWORD modeBefore = 0;
  ::GetConsoleMode(input, &modeBefore);
  ::SetConsoleCtrlHandler(goOn, TRUE);
  PROCESS_INFORMATION process{};
  if (!start(input, console, options, process)) {
    dump << "failed starting " << ::GetLastError() << "\n";
    return;
  }
  if (!options.press.empty()) {
    pressAtTheWait(process, input, console, options, deadline, dump);
  }
  if (::WaitForSingleObject(process.hProcess, deadline.left()) !=
      WAIT_OBJECT_0) {
    ::TerminateProcess(process.hProcess, 1);
    dump << "failed ending 0\n";
    return;
  }
  DWORD exitCode = 0;
  ::GetExitCodeProcess(process.hProcess, &exitCode);
  dump << "exit " << exitCode << "\n";
  dumpConsole(input, console, modeBefore, dump);
}

}  // namespace

int main() {
  int count = 0;
  wchar_t** words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  Options options = optionsOf(count, words);
  if (options.dump.empty() || options.program.empty()) {
    return 2;
  }
  std::ofstream dump(std::filesystem::path(options.dump), std::ios::binary);
  run(options, dump);
  dump.close();
  return dump ? 0 : 1;
}
