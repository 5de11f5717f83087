// platform/linux_processor_check.cpp: a Linux process of the modern build
// on a processor without x86-64-v3 ends at once, with one line on standard
// error and status 1, instead of dying of an illegal instruction.
#include <unistd.h>

#include "platform/processor_check.h"

namespace tarnvek {
namespace {

// Priority 101, the first a program may take: this runs before every
// static initialiser of the program, which the compiler may have built
// with the very instructions checked for.
__attribute__((constructor(101))) void checkProcessor() {
#if TARNVEK_NEEDS_X86_64_V3
  char line[512];
  std::size_t length =
      x8664V3MismatchLine(processorFeatures(), line, sizeof line);
  if (length > 0) {
    ssize_t ignored = ::write(2, line, length);
    (void)ignored;
    ::_exit(1);
  }
#endif
}

}  // namespace
}  // namespace tarnvek
