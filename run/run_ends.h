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

/// The normal end: shows "Ready, have fun!", closes every file, empties
/// errorText and runs the error end's steps. Returns the exit status.
int normalEnd(Run& run);
/// The error end: shows the error line when errorText is set, makes the
/// start directory current again, closes every file and tells the summary
/// last (run/warnings.h). Returns the exit status.
int errorEnd(Run& run);

/// Makes the start drive and directory current again. Never raises: a
/// failure is counted and reported.
void restoreStartDirectory(Run& run);
/// Closes every open file, FDPOINT.$$$ before the log, whose entries wait
/// for its records; settles FDPOINT.PVT (settleOutput, run/output_file.h);
/// releases the claim on the nodelist directory last. Never raises: a
/// failure is counted and reported.
void closeAllFiles(Run& run);
/// The stop's end of FDPOINT.$$$, and that of what nobody foresaw: writes
/// the log entries of the records already in the file, drops the records
/// still buffered and their entries, and settles FDPOINT.PVT, which is
/// left as it was. Never raises a Failure: one is reported.
void abandonOutput(Run& run);
/// Returns 0 without a failure, 1 after a handled one or a run that fell
/// short of its task (a list not found, nothing named), 255 after the
/// stop.
int exitStatus(const Run& run);

/// The end of a run that `raised` cut short where no end was foreseen for
/// it (an exception of no kind the run raises, or a failure met at an end
/// itself). Writes one line on standard error, "tarnvek: internal error: "
/// and what the exception says (a Failure's own line for a failure,
/// failure 7's for memory exhausted); abandons FDPOINT.$$$; tells a dry
/// run's last line; restores the terminal without a snapshot, as at a
/// signal. Returns 255. Never raises.
int endOnInternalError(Run& run, const std::exception_ptr& raised);

}  // namespace tarnvek
