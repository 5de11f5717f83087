// platform/local_clock.h: the host's local time of day and date, in the
// forms DOS gave them. The host gives only its call for the local time
// (localTimeOf, platform/<host>/local_time.cpp).
#pragma once

#include <ctime>
#include <string>

#include "platform/clock.h"

namespace tarnvek {

/// The clock of the host, in its local time zone.
class LocalClock : public Clock {
 public:
  /// The local time now, "hh:mm:ss" on a 24-hour clock.
  std::string timeText() override;
  /// The local date now, "mm-dd-yyyy".
  std::string dateText() override;

 private:
  // A conversion logs thousands of entries a second: the text of a second
  // is worked out once.
  std::time_t textSecond_ = -1;
  std::string timeText_;
};

/// `time` in the host's local time zone; all fields 0 where the host cannot
/// tell. Each host defines it.
std::tm localTimeOf(std::time_t time);

}  // namespace tarnvek
