// run/signal_end.h: the end a signal asks for (SIGINT, SIGTERM, SIGHUP). It
// is not a failure: no handler takes it, and only runProgram catches it.
// The run asks at whole-record boundaries (checkForSignal); a SignalEnd
// then unwinds every step and runProgram ends the run with endBySignal.
#pragma once

#include <string>

#include "run/failure.h"

namespace tarnvek {

struct Run;

/// Holds the signal that asked the run to end, on its way out of the steps
/// to runProgram.
class SignalEnd : public RunException {
 public:
  explicit SignalEnd(int signal) : signal_(signal) {}
  int signal() const { return signal_; }
  const char* what() const noexcept override { return "a signal's end"; }

 private:
  int signal_;
};

/// Raises a SignalEnd when a signal has asked the run to end. Called only
/// where no record is half made.
void checkForSignal(Run& run);

/// The end of a run a signal ended: writes what is buffered and closes
/// every file (closeAllFiles), writes the signal's line on standard error,
/// tells a dry run's last line and restores the terminal without a
/// snapshot. Returns the exit status, 128 + the signal.
int endBySignal(Run& run, const SignalEnd& end);

/// Returns the signal's line: "tarnvek: stopped by signal 15 (SIGTERM)".
std::string signalLine(int signal);

}  // namespace tarnvek
