// run/failure_handling.h: which failure handler is in force, and the one
// place where an operation's failure may let the run go on. The run
// sequence puts the handlers in force; the handlers are run_ends.h's.
#pragma once

#include "run/failure.h"

namespace tarnvek {

struct Run;

enum class Handler {
  kNone,
  kStart,
  kEnvironment,
  kGeneral,
  kList,
  kOutput,
  kSplit
};

/// The output failure: the number twice on row 24, and the run goes on.
void outputFailure(Run& run, const Failure& failure);

}  // namespace tarnvek
