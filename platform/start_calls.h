// platform/start_calls.h: the host's calls for an end at the very start,
// before anything is set up: a processor without what the build needs
// (processor_check.h), memory exhausted before a run exists
// (memory_exhaustion.h). Each host gives them in
// platform/<host>/start_calls.cpp: plain system calls only, compiled for
// the generic processor.
#pragma once

#include <cstddef>

namespace tarnvek {

/// The host's line end on standard error ("\n"; Windows "\r\n").
extern const char kStartLineEnd[];
/// Writes `length` bytes of `bytes` on standard error.
void writeErrorAtStart(const char* bytes, std::size_t length);
/// Ends the process at once with `status`.
[[noreturn]] void endProcessAtStart(int status);

}  // namespace tarnvek
