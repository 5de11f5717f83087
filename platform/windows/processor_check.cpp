// platform/windows/processor_check.cpp: the Windows calls of the check at
// start: a process of the modern build on a processor without x86-64-v3,
// or on a Windows that does not save the AVX registers (before 7 SP1),
// ends at once with one line on standard error and status 1, instead of
// dying of an illegal instruction.
#include "platform/processor_check.h"

#include <windows.h>

namespace tarnvek {

// Standard error's lines are CR LF on Windows, into a file as on a console.
const char kStartLineEnd[] = "\r\n";

void writeErrorAtStart(const char* bytes, std::size_t length) {
  DWORD written = 0;
  ::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), bytes,
              static_cast<DWORD>(length), &written, nullptr);
}

void endProcessAtStart() {
  ::ExitProcess(1);
}

}  // namespace tarnvek
