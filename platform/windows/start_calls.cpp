// platform/windows/start_calls.cpp: the Windows calls of an end at the
// start: WriteFile on the standard error handle and ExitProcess.
#include "platform/start_calls.h"

#include <windows.h>

namespace tarnvek {

// Standard error's lines are CR LF on Windows, into a file as on a console.
const char kStartLineEnd[] = "\r\n";

void writeErrorAtStart(const char* bytes, std::size_t length) {
  DWORD written = 0;
  ::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), bytes,
              static_cast<DWORD>(length), &written, nullptr);
}

void endProcessAtStart(int status) {
  ::ExitProcess(static_cast<UINT>(status));
}

}  // namespace tarnvek
