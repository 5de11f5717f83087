// run/failure_count.h: a failure that counts for the exit status: every one
// a handler takes, and every one an end meets where it reports instead of
// raising.
#pragma once

#include "run/failure.h"

namespace tarnvek {

struct Run;

/// The failure's console line, with the list and line it was met in while
/// a list is read; counts the failure for the exit status.
void countFailure(Run& run, const Failure& failure);

}  // namespace tarnvek
