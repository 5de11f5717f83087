// run/stop_request.h: a stop asked for by a signal. It is not a failure: no
// handler takes it, and nothing but runProgram catches it. The run asks at
// whole-record boundaries (checkForStop); a StopRequest then unwinds every
// step and runProgram ends the run with endByStop.
#pragma once

#include <string>

namespace tarnvek {

struct Run;

class StopRequest {
 public:
  explicit StopRequest(int signal) : signal_(signal) {}
  int signal() const { return signal_; }

 private:
  int signal_;
};

/// Raises a StopRequest when a signal has asked the run to stop. Called
/// only where no record is half made.
void checkForStop(Run& run);

/// The end of a stopped run: what is buffered written and every file
/// closed, the claim released, the line on standard error, the terminal
/// restored without a snapshot. Gives the exit status, 128 + the signal.
int endByStop(Run& run, const StopRequest& request);

/// "tarnvek: stopped by signal 15 (SIGTERM)".
std::string stopLine(int signal);

}  // namespace tarnvek
