// platform/windows/file_times.h: Windows times (100 ns ticks since 1601) as
// the program's nanoseconds since 1970.
#pragma once

#include <windows.h>

#include <cstdint>

namespace tarnvek {

/// `ticks` in nanoseconds since 1970, within the years that 64 bits of
/// nanoseconds hold (1678 to 2262).
std::int64_t nanosecondsOf(std::int64_t ticks);

/// As nanosecondsOf(ticks), for a FILETIME.
std::int64_t nanosecondsOf(const FILETIME& time);

}  // namespace tarnvek
