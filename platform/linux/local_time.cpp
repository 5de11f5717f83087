// platform/linux/local_time.cpp: the local time through localtime_r.
#include <ctime>

#include "platform/local_clock.h"

namespace tarnvek {

std::tm localTimeOf(std::time_t time) {
  std::tm local{};
  if (localtime_r(&time, &local) == nullptr) {
    local = std::tm{};
  }
  return local;
}

}  // namespace tarnvek
