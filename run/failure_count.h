// run/failure_count.h: a failure that counts for the exit status: every one
// a handler takes, and every one an end meets where it reports instead of
// raising.
#pragma once

#include "run/failure.h"

namespace tarnvek {

struct Run;

/// Writes the failure's line on standard error, with the list and line it
/// was met in while a list is read, and counts it for the exit status.
void countFailure(Run& run, const Failure& failure);

}  // namespace tarnvek
