// platform/local_clock.cpp: the local time through strftime.
#include "platform/local_clock.h"

#include <ctime>

namespace tarnvek {

namespace {

std::string localTimeText(const char* format,
                          std::time_t now = std::time(nullptr)) {
  std::tm local = localTimeOf(now);
  char text[32];
  // Both formats fit, at 8 and 10 characters; strftime returns 0 for a text that does not, which
  // would give an empty string.
  std::size_t length = std::strftime(text, sizeof text, format, &local);
  return std::string(text, length);
}

}  // namespace

std::string LocalClock::timeText() {
  std::time_t now = std::time(nullptr);
  // Unequal rather than later, so a clock set back also renews the text.
  if (now != textSecond_) {
    timeText_ = localTimeText("%H:%M:%S", now);
    textSecond_ = now;
  }
  return timeText_;
}

std::string LocalClock::dateText() {
  return localTimeText("%m-%d-%Y");
}

}  // namespace tarnvek
