// platform/linux/start_calls.cpp: the Linux calls of an end at the start:
// write(2) on descriptor 2 and _exit(2).
#include "platform/start_calls.h"

#include <unistd.h>

namespace tarnvek {

const char kStartLineEnd[] = "\n";

void writeErrorAtStart(const char* bytes, std::size_t length) {
  ssize_t ignored = ::write(2, bytes, length);
  (void)ignored;
}

void endProcessAtStart(int status) {
  ::_exit(status);
}

}  // namespace tarnvek
