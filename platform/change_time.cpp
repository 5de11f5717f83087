// platform/change_time.cpp: the bound of a change time's tick.
#include "platform/change_time.h"

#include <numeric>

namespace tarnvek {
namespace {

constexpr std::int64_t kSecond = 1'000'000'000;
// A file system's clock may lag the host's by a tick of the host's timer
// (up to 10 ms on Linux, 15.6 ms on Windows).
constexpr std::int64_t kClockLag = 20'000'000;

}  // namespace

std::int64_t longestTickOf(std::int64_t nanoseconds) {
  std::int64_t fraction = nanoseconds % kSecond;
  if (fraction < 0) {
    fraction += kSecond;
  }
  return fraction == 0 ? 2 * kSecond : std::gcd(fraction, kSecond);
}

bool isSettledChangeTime(std::int64_t changedNanoseconds,
                         std::int64_t nowNanoseconds) {
  // A later change gets a time of the file system's clock at least
  // `now - kClockLag`, which falls in a later tick than `changed` once it
  // lies a whole tick beyond it.
  return nowNanoseconds - changedNanoseconds >=
         longestTickOf(changedNanoseconds) + kClockLag;
}

}  // namespace tarnvek
