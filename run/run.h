// run/run.h: one run of the program: the services it uses (the platform,
// the screen, the log) and the two run-wide records every step reads and
// writes.
#pragma once

#include <string>

#include "platform/platform.h"
#include "run/run_settings.h"
#include "run/run_state.h"
#include "screen/run_log.h"
#include "screen/screen.h"

namespace tarnvek {

/// One run: the services it uses and the two records its steps read and
/// write. Everything the run has done or found is in the records.
struct Run {
  explicit Run(Platform& platform);

  Platform& platform;
  Screen screen;
  RunLog log;
  RunSettings settings;
  RunState state;
};

/// "hh:mm:ss" now.
std::string currentTime(Run& run);

}  // namespace tarnvek
