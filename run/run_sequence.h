// run/run_sequence.h: a run from its start to its end, in its fixed order of
// steps, with the failure handler in force for each stretch.
#pragma once

#include "platform/platform.h"

namespace tarnvek {

/// Runs the program on `platform`; returns the exit status. The screen is
/// handed to the console at the end, whichever end the run takes. An
/// exception no end was foreseen for ends the run with one line on
/// standard error and status 255 (endOnInternalError, run/run_ends.h),
/// never in std::terminate.
int runProgram(Platform& platform);

}  // namespace tarnvek
