// platform/local_clock_test.cpp: the shape of the host clock's texts (the
// values themselves change with every run).
#include "platform/local_clock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tarnvek {
namespace {

using testing::MatchesRegex;

TEST(LocalClock, TimeIsHoursMinutesSeconds) {
  LocalClock clock;
  EXPECT_THAT(clock.timeText(),
              MatchesRegex("([01][0-9]|2[0-3]):[0-5][0-9]:[0-6][0-9]"));
}

TEST(LocalClock, DateIsMonthDayYear) {
  LocalClock clock;
  EXPECT_THAT(clock.dateText(),
              MatchesRegex("(0[1-9]|1[0-2])-(0[1-9]|[12][0-9]|3[01])-"
                           "[0-9][0-9][0-9][0-9]"));
}

}  // namespace
}  // namespace tarnvek
