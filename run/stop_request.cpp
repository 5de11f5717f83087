// run/stop_request.cpp: the check for a stop and the end it leads to.
#include "run/stop_request.h"

#include <csignal>

#include "run/run.h"
#include "run/run_ends.h"

namespace tarnvek {

void checkForStop(Run& run) {
  if (int signal = run.platform.stopSignal(); signal != 0) {
    throw StopRequest(signal);
  }
}

int endByStop(Run& run, const StopRequest& request) {
  // The buffers hold whole records and whole entries only: closing writes
  // them, makes them durable and ends the claim on the directory.
  closeAllFiles(run);
  Console& console = run.platform.console();
  console.reportFailure(stopLine(request.signal()));
  console.finishStopped(run.screen.image());
  return 128 + request.signal();
}

std::string stopLine(int signal) {
  std::string line = "tarnvek: stopped by signal " + std::to_string(signal);
  const char* name = nullptr;
  switch (signal) {
    case SIGINT:
      name = "SIGINT";
      break;
    case SIGTERM:
      name = "SIGTERM";
      break;
#ifdef SIGHUP
    case SIGHUP:
      name = "SIGHUP";
      break;
#endif
    default:
      break;
  }
  if (name != nullptr) {
    line += " (" + std::string(name) + ")";
  }
  return line;
}

}  // namespace tarnvek
