// run/closing.h: what every end of a run shares: the files closed, the start
// directory current again, the exit status, and the console line of a
// failure, with which the closes report theirs.
#pragma once

#include "run/failure.h"

namespace tarnvek {

struct Run;

/// The console line for the failure; counts it for the exit status.
void reportFailure(Run& run, const Failure& failure);

/// Makes the start drive and directory current again; never raises.
void restoreStartDirectory(Run& run);
/// Closes every open file; removes FDPOINT.$$$ unless it replaced
/// FDPOINT.PVT (see run/output_file.h); a failure is reported, not raised.
void closeAllFiles(Run& run);
/// 0 without a failure, 1 after a handled one or a run that fell short of
/// its task (a list not found, nothing named), 255 after the stop.
int exitStatus(const Run& run);

}  // namespace tarnvek
