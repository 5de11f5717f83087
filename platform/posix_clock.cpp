// platform/posix_clock.cpp: local time through localtime_r and strftime.
#include "platform/posix_clock.h"

#include <ctime>

namespace tarnvek {

namespace {

std::string localTimeText(const char* format) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  // On failure the zeroed fields still format, as 00:00:00 or 01-00-1900.
  if (localtime_r(&now, &local) == nullptr) {
    local = std::tm{};
  }
  // Room for the 8 or 10 characters of a time or a four-digit-year date and the ending 0; a result
  // too long would make strftime return 0 and the text empty.
  char text[32];
  std::size_t length = std::strftime(text, sizeof text, format, &local);
  return std::string(text, length);
}

}  // namespace

std::string PosixClock::timeText() {
  return localTimeText("%H:%M:%S");
}

std::string PosixClock::dateText() {
  return localTimeText("%m-%d-%Y");
}

}  // namespace tarnvek
