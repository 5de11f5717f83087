// platform/clock.h: the time of day and the date, as DOS gives them.
#pragma once

#include <string>

namespace tarnvek {

class Clock {
 public:
  virtual ~Clock() = default;
  /// "hh:mm:ss", 24-hour clock.
  virtual std::string timeText() = 0;
  /// "mm-dd-yyyy".
  virtual std::string dateText() = 0;
};

}  // namespace tarnvek
