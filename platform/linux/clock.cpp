// platform/linux/clock.cpp: local time through localtime_r and strftime.
#include "platform/linux/clock.h"

#include <ctime>

namespace tarnvek {

namespace {

std::string localTimeText(const char* format,
                          std::time_t now = std::time(nullptr)) {
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) {
    // A failed conversion leaves all fields zero, so timeText gives "00:00:00".
    local = std::tm{};
  }
  char text[32];
  // The length excludes the NUL; a text too long for the array would give 0 and so an empty
  // string.
  std::size_t length = std::strftime(text, sizeof text, format, &local);
  return std::string(text, length);
}

}  // namespace

std::string LinuxClock::timeText() {
  std::time_t now = std::time(nullptr);
  // Testing for a difference also renews the text when the clock is set back.
  if (now != textSecond_) {
    timeText_ = localTimeText("%H:%M:%S", now);
    textSecond_ = now;
  }
  return timeText_;
}

std::string LinuxClock::dateText() {
  return localTimeText("%m-%d-%Y");
}

}  // namespace tarnvek
