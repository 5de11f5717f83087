// platform/windows/stop.cpp: the console's control handler, which Windows
// calls on a thread of its own.
#include "platform/windows/stop.h"

#include <windows.h>

#include <atomic>

namespace tarnvek {

namespace {

std::atomic<int> caught{0};

BOOL WINAPI recordControlKey(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) {
    return FALSE;
  }
  if (caught.exchange(kControlKeyStopSignal) != 0) {
    // Asked twice: the run did not get to its next record in time. The
    // cursor comes back, as the orderly end would leave it.
    HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
    CONSOLE_CURSOR_INFO cursor{};
    if (::GetConsoleCursorInfo(output, &cursor)) {
      cursor.bVisible = TRUE;
      ::SetConsoleCursorInfo(output, &cursor);
    }
    ::ExitProcess(128 + kControlKeyStopSignal);
  }
  return TRUE;
}

}  // namespace

void catchControlKeys() {
  ::SetConsoleCtrlHandler(recordControlKey, TRUE);
}

int caughtControlKey() {
  return caught.load();
}

}  // namespace tarnvek
