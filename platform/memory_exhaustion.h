// platform/memory_exhaustion.h: memory exhausted while the process starts,
// before a run exists that could take it as failure 7. makeHostPlatform
// (host_platform.h) makes it end the process at once, through the host's
// start calls (start_calls.h); the run, once built, takes it back as
// std::bad_alloc.
#pragma once

#include <new>

namespace tarnvek {

/// The line memory exhausted at the start writes, as it stands (no memory
/// is needed to write it), without the host's line end.
inline constexpr char kNoMemoryAtStartLine[] =
    "tarnvek: failure 7 (Out of memory): allocating memory at the start";

/// The exit status of that end: a failure with no handler in force, the
/// stop.
inline constexpr int kNoMemoryAtStartStatus = 255;

/// From now on memory exhausted raises std::bad_alloc again, which the run
/// takes as failure 7 (run/failure_handling.h). Until this is called, from
/// the start of makeHostPlatform on, it ends the process at once with
/// kNoMemoryAtStartLine on standard error: no handler could take it yet,
/// and the exception that would carry it may find no memory either (the
/// C++ library takes its reserve for one at its own start, from the same
/// exhausted space), which would abort the program without a word.
inline void raiseWhenMemoryIsExhausted() {
  std::set_new_handler(nullptr);
}

}  // namespace tarnvek
