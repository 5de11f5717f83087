// platform/windows/stop.h: Ctrl-C and Ctrl-Break ask the run to stop, as
// SIGINT does on POSIX. The handler only records the request; the run asks
// for it at whole-record boundaries (the platform's stopSignal) and ends
// itself in order. A second press ends the process at once.
#pragma once

namespace tarnvek {

/// The number the request is given: SIGINT's, so the exit status is 130.
constexpr int kControlKeyStopSignal = 2;

/// Installs the console's handler for Ctrl-C and Ctrl-Break.
void catchControlKeys();

/// kControlKeyStopSignal once a key asked for the stop; 0 before.
int caughtControlKey();

}  // namespace tarnvek
