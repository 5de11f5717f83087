// run/run.cpp: the run's services and records.
#include "run/run.h"

namespace tarnvek {

Run::Run(Platform& platform) : platform(platform), screen(platform.console()) {}

std::string currentTime(Run& run) {
  return run.platform.clock().timeText();
}

}  // namespace tarnvek
