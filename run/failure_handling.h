// run/failure_handling.h: the failure handlers and where each is in force.
// The run sequence runs each stretch of steps under one handler
// (runUnder); a failure goes to the handler in force when it is met, which
// ends the run or lets it go on. Under the output failure each operation
// runs through OutputStretch::attempt, so that the run goes on with the
// next one. A failure met while a handler runs is the stop.
#pragma once

#include <memory>
#include <new>

#include "run/failure.h"
#include "run/run.h"

namespace tarnvek {

/// Runs `steps` and returns what they return. Raises failure 7 for memory
/// exhausted on the way, so that the handler in force takes it as it
/// takes any other failure.
template <typename Steps>
decltype(auto) failOnMemory(Steps&& steps) {
  try {
    return steps();
  } catch (const std::bad_alloc&) {
    raiseFailure(failures::kOutOfMemory, "allocating memory");
  }
}

/// Hands `failure` to the handler in force, which shows it its own way and
/// then ends the run (raises RunEnd, run/run_ends.h) or returns, and the
/// run goes on. Before any handler is in force a failure is the stop.
void handleFailure(Run& run, const Failure& failure);

/// Puts `handler` in force and runs `step` on the run; hands a failure of
/// it to the handler in force when it is met (a nested runUnder may have
/// put another in force, which then stays: handlers do not nest).
template <typename Step>
void runUnder(Run& run, Handler handler, Step&& step) {
  run.state.handlerInForce = handler;
  try {
    failOnMemory([&] { step(run); });
  } catch (const Failure& failure) {
    handleFailure(run, failure);
  }
}

/// The run as the output failure's stretch works on it: the private-list
/// inclusion and each slot's search, messages and opens, up to the opening
/// of the first pointlist found. The run (its files, screen and log) is
/// reached only through attempt, so that no operation there can fail past
/// it and cut the rest of the stretch short; the records are at hand. The
/// later slots' search and opens work on it under the list failure.
class OutputStretch {
 public:
  explicit OutputStretch(Run& run) : run_(run) {}

  /// Runs `operation` on the run. Under the output failure a failure of it
  /// is shown and false returned: the stretch goes on with the next
  /// operation. Under every other handler the failure is raised on to the
  /// run sequence. Returns true when the operation ran to its end.
  template <typename Operation>
  bool attempt(Operation&& operation) {
    if (run_.state.handlerInForce != Handler::kOutput) {
      operation(run_);
      return true;
    }
    try {
      failOnMemory([&] { operation(run_); });
      return true;
    } catch (const Failure& failure) {
      handleFailure(run_, failure);
      return false;
    }
  }

  /// Returns the run's records, which hold no operation of their own but
  /// the open files', reached through attempt as every operation is.
  RunState& state() { return run_.state; }
  const RunSettings& settings() const { return run_.settings; }
  /// Makes `file` (null when its open failed: every use of it is then
  /// failure 52) the one FDPOINT.$$$ is written through (RunState::output),
  /// whose log entries wait for its records. It only allocates: memory
  /// exhausted here is failure 7 for the handler in force, as anywhere.
  void startOutput(std::unique_ptr<File> file);

 private:
  Run& run_;
};

// The handlers, as handleFailure calls them: the five of the DOS program,
// and the start failure before them. Each counts the failure and writes
// its line on standard error (countFailure) first; a failure met in a
// handler's own steps is the stop.

/// The platform cannot start a run (checkStart): goes to the error end,
/// before anything is opened or written; raises RunEnd.
void startFailure(Run& run, const Failure& failure);
/// Sets fdEnvironmentFailed, shows the help screen; raises RunEnd.
void environmentFailure(Run& run, const Failure& failure);
/// Names the log on row 10 of a cleared screen, writes the general-failure
/// entry, goes to the error end; raises RunEnd.
void generalFailure(Run& run, const Failure& failure);
/// Shows the number twice on row 1 of a cleared screen, goes to the normal
/// end; raises RunEnd.
void listFailure(Run& run, const Failure& failure);
/// Shows the number twice on row 24 and returns: the run goes on.
void outputFailure(Run& run, const Failure& failure);
/// Returns, so that the splitting of the command line ends; shows nothing.
void splitFailure(Run& run, const Failure& failure);

/// The stop: a failure met while a failure was handled. Writes the
/// failure's line, abandons FDPOINT.$$$, shows the failure's text and, at
/// a terminal, waits for a key. Returns the exit status, 255. Raises a
/// SignalEnd (run/signal_end.h) when a signal ends the wait for the key:
/// the run then ends with 128 + the signal.
int stop(Run& run, const Failure& failure);

}  // namespace tarnvek
