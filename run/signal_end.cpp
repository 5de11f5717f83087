// run/signal_end.cpp: the check for a signal and the end it leads to.
#include "run/signal_end.h"

#include "run/dry_run.h"
#include "run/run.h"
#include "run/run_ends.h"

namespace tarnvek {

void checkForSignal(Run& run) {
  if (int signal = run.platform.stopSignal(); signal != 0) {
    throw SignalEnd(signal);
  }
}

int endBySignal(Run& run, const SignalEnd& end) {
  // The buffers hold whole records and whole entries only: closing writes
  // them, makes them durable and ends the claim on the directory.
  closeAllFiles(run);
  Console& console = run.platform.console();
  console.writeErrorLine(signalLine(end.signal()));
  tellDryRunEnd(run);
  console.finishStopped(run.screen.image());
  return 128 + end.signal();
}

std::string signalLine(int signal) {
  std::string line = "tarnvek: stopped by signal " + std::to_string(signal);
  // The POSIX numbers, which every host reports (Ctrl-C on Windows is 2).
  const char* name = nullptr;
  switch (signal) {
    case 1:
      name = "SIGHUP";
      break;
    case 2:
      name = "SIGINT";
      break;
    case 15:
      name = "SIGTERM";
      break;
    default:
      break;
  }
  if (name != nullptr) {
    line += " (" + std::string(name) + ")";
  }
  return line;
}

}  // namespace tarnvek
