// run/run_ends.h: the two ends of a run, the normal end and the error end,
// and what every end shares: the files closed, the start directory current
// again, the exit status.
#pragma once

namespace tarnvek {

struct Run;

/// An end of the run, reached: a handler that ends the run ends it where it
/// is, and only runProgram catches it, to give `exitStatus`.
struct RunEnd {
  int exitStatus;
};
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
/// 0 without a failure, 1 after a handled one or a run that fell short of
/// its task (a list not found, nothing named), 255 after the stop.
int exitStatus(const Run& run);

}  // namespace tarnvek
