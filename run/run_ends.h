// run/run_ends.h: the failure handlers, the two ends of a run and the stop.
// Each handler shows the failure its own way; those that end the run give
// the exit status.
#pragma once

#include "run/closing.h"
#include "run/failure.h"

namespace tarnvek {

struct Run;

/// The platform cannot start a run (checkStart): the error end, before
/// anything is opened or written.
int startFailure(Run& run, const Failure& failure);
/// Sets fdEnvironmentFailed and shows the help screen.
int environmentFailure(Run& run, const Failure& failure);
/// Row 10 names the log, the general-failure entry, then the error end.
int generalFailure(Run& run, const Failure& failure);
/// The number twice on row 1 of a cleared screen, then the normal end.
int listFailure(Run& run, const Failure& failure);
/// Ends the splitting of the command line; nothing is shown.
void splitFailure(Run& run, const Failure& failure);

/// "Ready, have fun!", then the error end's steps with no error.
int normalEnd(Run& run);
/// The error line when a failure number is set; the start directory again.
int errorEnd(Run& run);
/// A failure met while a failure was handled: its text, a key when at a
/// terminal, exit status 255.
int stop(Run& run, const Failure& failure);

}  // namespace tarnvek
