// platform/change_time_test.cpp: the tick a change time may lie in, and
// when a later change is sure to move it on.
#include "platform/change_time.h"

#include <gtest/gtest.h>

namespace tarnvek {
namespace {

constexpr std::int64_t kSecond = 1'000'000'000;
constexpr std::int64_t kMillisecond = 1'000'000;
// 2026-12-21 00:00:00 UTC, a whole second.
constexpr std::int64_t kDay = 1'798'156'800 * kSecond;

TEST(ChangeTime, LongestTickDividesTheFractionOfASecond) {
  struct Case {
    std::int64_t time;
    std::int64_t tick;
  };
  const Case cases[] = {
      {kDay, 2 * kSecond},  // whole seconds: FAT keeps two
      {kDay + kSecond, 2 * kSecond},
      {kDay + 500 * kMillisecond, 500 * kMillisecond},
      {kDay + 120 * kMillisecond, 40 * kMillisecond},  // 10 ms (exFAT) or 40
      {kDay + 1234567 * 100, 100},                     // NTFS's 100 ns
      {kDay + 123456789, 1},
      {-kSecond + 250 * kMillisecond, 250 * kMillisecond},  // before 1970
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.tick, longestTickOf(c.time)) << "time " << c.time;
  }
}

TEST(ChangeTime, SettledOnceTheTickAndTheClocksLagHavePassed) {
  struct Case {
    const char* what;
    std::int64_t changed;
    std::int64_t now;
    bool settled;
  };
  const Case cases[] = {
      {"fine time, just changed", kDay + 123456789, kDay + 123456789, false},
      {"fine time, within the clock's lag", kDay + 123456789,
       kDay + 123456789 + 19 * kMillisecond, false},
      {"fine time, past the lag", kDay + 123456789,
       kDay + 123456789 + 21 * kMillisecond, true},
      // Two changes in one two-second tick of FAT look alike.
      {"whole second, a second later", kDay, kDay + kSecond, false},
      {"whole second, within the lag after the tick", kDay,
       kDay + 2 * kSecond + 19 * kMillisecond, false},
      {"whole second, past tick and lag", kDay,
       kDay + 2 * kSecond + 20 * kMillisecond, true},
      {"10 ms tick", kDay + 10 * kMillisecond, kDay + 39 * kMillisecond, false},
      {"10 ms tick, past it", kDay + 10 * kMillisecond,
       kDay + 40 * kMillisecond, true},
      // A time ahead of the clock (another machine's, or set back): never.
      {"ahead of the clock", kDay + 123456789, kDay, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.settled, isSettledChangeTime(c.changed, c.now)) << c.what;
  }
}

}  // namespace
}  // namespace tarnvek
