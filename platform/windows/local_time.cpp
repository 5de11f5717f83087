// platform/windows/local_time.cpp: the local time through the C library's
// localtime, which honours TZ.
#include <ctime>

#include "platform/local_clock.h"

namespace tarnvek {

std::tm localTimeOf(std::time_t time) {
  const std::tm* local = std::localtime(&time);
  return local != nullptr ? *local : std::tm{};
}

}  // namespace tarnvek
