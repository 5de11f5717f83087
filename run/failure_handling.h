// run/failure_handling.h: the failure handlers and where each is in force.
// The run sequence runs each stretch of steps under one handler
// (runUnder); a failure goes to the handler in force when it is met, which
// ends the run or lets it go on. Under the output failure each operation
// runs through attempt, so that the run goes on with the next one. A
// failure met while a handler runs is the stop.
#pragma once

#include <new>

#include "run/failure.h"
#include "run/run.h"

namespace tarnvek {

/// Runs `steps`, memory exhausted on the way raised as failure 7, so that
/// the handler in force takes it as it takes any other failure.
template <typename Steps>
decltype(auto) failOnMemory(Steps&& steps) {
  try {
    return steps();
  } catch (const std::bad_alloc&) {
    raiseFailure(failures::kOutOfMemory, "allocating memory");
  }
}

/// The handler in force takes `failure`: it shows the failure its own way,
/// then ends the run (RunEnd, run/run_ends.h) or returns, and the run goes
/// on. Before any handler is in force a failure is the stop.
void handleFailure(Run& run, const Failure& failure);

/// Puts `handler` in force and runs `step` on the run; a failure goes to
/// the handler in force when it is met (a step may put another in force).
template <typename Step>
void runUnder(Run& run, Handler handler, Step&& step) {
  run.state.handlerInForce = handler;
  try {
    failOnMemory([&] { step(run); });
  } catch (const Failure& failure) {
    handleFailure(run, failure);
  }
}

/// Runs one operation. Under the output failure a failure of it is shown
/// and the run goes on with the next operation (false is returned); under
/// every other handler the failure is raised on to the run sequence.
template <typename Operation>
bool attempt(Run& run, Operation&& operation) {
  if (run.state.handlerInForce != Handler::kOutput) {
    operation();
    return true;
  }
  try {
    failOnMemory(operation);
    return true;
  } catch (const Failure& failure) {
    handleFailure(run, failure);
    return false;
  }
}

// The handlers, as handleFailure calls them: the five of the DOS program,
// and the start failure before them.

/// The platform cannot start a run (checkStart): the error end, before
/// anything is opened or written.
void startFailure(Run& run, const Failure& failure);
/// Sets fdEnvironmentFailed, shows the help screen and ends the run.
void environmentFailure(Run& run, const Failure& failure);
/// Row 10 names the log, the general-failure entry, then the error end.
void generalFailure(Run& run, const Failure& failure);
/// The number twice on row 1 of a cleared screen, then the normal end.
void listFailure(Run& run, const Failure& failure);
/// The number twice on row 24; the run goes on.
void outputFailure(Run& run, const Failure& failure);
/// Ends the splitting of the command line; nothing is shown.
void splitFailure(Run& run, const Failure& failure);

/// The stop: a failure met while a failure was handled. Shows the
/// failure's text and, at a terminal, waits for a key. Returns the exit
/// status, 255; raises a SignalEnd (run/signal_end.h) when a signal ends
/// the wait for the key, and the run then ends with 128 + the signal.
int stop(Run& run, const Failure& failure);

}  // namespace tarnvek
