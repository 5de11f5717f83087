// run/stop_request.cpp: the check for a stop and the end it leads to.
#include "run/stop_request.h"

#include "run/closing.h"
#include "run/run.h"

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
