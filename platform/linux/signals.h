// platform/linux/signals.h: SIGINT, SIGTERM and SIGHUP ask the run to stop.
// The handler only records the signal; the run asks for it at whole-record
// boundaries (Platform::stopSignal) and ends itself in order.
#pragma once

namespace tarnvek {

/// Installs the recording handler for the three signals, without
/// SA_RESTART, so that a blocking read (the wait for a key) returns. A
/// signal ignored when the program started (nohup) stays ignored.
void catchStopSignals();

/// The signal recorded, 0 while none has come.
int caughtStopSignal();

/// The three signals, for blocking them around a wait.
const int* stopSignals(int* count);

}  // namespace tarnvek
