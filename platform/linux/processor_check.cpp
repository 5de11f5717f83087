// platform/linux/processor_check.cpp: the Linux calls of the check at
// start: a process of the modern build on a processor without x86-64-v3
// ends at once, with one line on standard error and status 1, instead of
// dying of an illegal instruction.
#include "platform/processor_check.h"

#include <unistd.h>

namespace tarnvek {

const char kStartLineEnd[] = "\n";

void writeErrorAtStart(const char* bytes, std::size_t length) {
  ssize_t ignored = ::write(2, bytes, length);
  (void)ignored;
}

void endProcessAtStart() {
  ::_exit(1);
}

}  // namespace tarnvek
