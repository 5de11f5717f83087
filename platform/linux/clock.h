// platform/linux/clock.h: the host's local time of day and date, in the
// forms DOS gave them.
#pragma once

#include <ctime>
#include <string>

#include "platform/clock.h"

namespace tarnvek {

/// The clock of the host, in its local time zone.
class LinuxClock : public Clock {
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

}  // namespace tarnvek
