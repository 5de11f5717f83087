// platform/windows/file_times.cpp: the tick count moved to 1970 and scaled.
#include "platform/windows/file_times.h"

#include <algorithm>

namespace tarnvek {

std::int64_t nanosecondsOf(std::int64_t ticks) {
  constexpr std::int64_t kTicksBefore1970 = 116'444'736'000'000'000;
  constexpr std::int64_t kLimit = INT64_MAX / 100;
  // Clamped before the scaling, so that the product fits 64 bits; 10 ticks past 1970 give 1000.
  return std::clamp(ticks - kTicksBefore1970, -kLimit, kLimit) * 100;
}

std::int64_t nanosecondsOf(const FILETIME& time) {
  // The high half is widened first, since shifting a 32-bit DWORD by 32 is undefined.
  return nanosecondsOf(static_cast<std::int64_t>(
      (ULONGLONG{time.dwHighDateTime} << 32) | time.dwLowDateTime));
}

}  // namespace tarnvek
