// run/run_ends.h: the two ends of a run, the normal end and the error end,
// the end of what nobody foresaw, and what every end shares: the files
// closed, the start directory current again, the exit status.
#pragma once

#include <exception>

#include "run/failure.h"

namespace tarnvek {

struct Run;

/// An end of the run, reached: a handler that ends the run ends it where it
/// stands, and this carries the exit status out of the steps; only
/// runProgram catches it.
class RunEnd : public RunException {
 public:
  explicit RunEnd(int exitStatus) : exitStatus_(exitStatus) {}
  int exitStatus() const { return exitStatus_; }
  const char* what() const noexcept override { return "the run's end"; }

 private:
  int exitStatus_;
};

/// Raises a RunEnd with `exitStatus`.
[[noreturn]] void endRun(int exitStatus);

/// "Ready, have fun!", then the error end's steps with no error.
int normalEnd(Run& run);
/// The error line when a failure number is set; the start directory again;
/// the files closed; the summary last (run/warnings.h).
int errorEnd(Run& run);

/// Makes the start drive and directory current again; never raises.
void restoreStartDirectory(Run& run);
/// Closes every open file; removes FDPOINT.$$$ unless it replaced
/// FDPOINT.PVT (see run/output_file.h); a failure is counted, not raised.
void closeAllFiles(Run& run);
/// The stop's end of FDPOINT.$$$, and that of what nobody foresaw: the
/// log entries of the records already in the file written, the records
/// still buffered and their entries dropped, FDPOINT.$$$ removed
/// (keepOldOutput). Never raises a Failure: one is reported.
void abandonOutput(Run& run);
/// 0 without a failure, 1 after a handled one or a run that fell short of
/// its task (a list not found, nothing named), 255 after the stop.
int exitStatus(const Run& run);

/// The end of a run that `raised` cut short where no end was foreseen for
/// it (an exception of no kind the run raises, or a failure met at an end
/// itself): one line on standard error, "tarnvek: internal error: " and
/// what the exception says (a Failure's own line for a failure, failure
/// 7's for memory exhausted); then FDPOINT.$$$ abandoned, a dry run's last
/// line and the terminal restored without a snapshot, as at a signal.
/// Returns 255. Never raises.
int endOnInternalError(Run& run, const std::exception_ptr& raised);

}  // namespace tarnvek
