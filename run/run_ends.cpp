// run/run_ends.cpp: the failure handlers and the ends of a run.
#include "run/run_ends.h"

#include <string>

#include "run/help_screen.h"
#include "run/output_file.h"
#include "run/run.h"
#include "run/stop_request.h"
#include "run/version.h"
#include "screen/screen_layout.h"

namespace tarnvek {
namespace {

// The number as the handlers show it: a blank, its digits and a blank,
// then errorText.
std::string numberTwice(int number) {
  return " " + std::to_string(number) + "  " + std::to_string(number);
}

// A failure met while a handler runs is not handled again: it stops.
template <typename Steps>
int handle(Run& run, Steps&& steps) {
  try {
    return failOnMemory(steps);
  } catch (const Failure& inner) {
    return stop(run, inner);
  }
}

}  // namespace

int environmentFailure(Run& run, const Failure& failure) {
  reportFailure(run, failure);
  return handle(run, [&run] {
    run.settings.fdEnvironmentFailed = true;
    return showHelpScreen(run);
  });
}

int generalFailure(Run& run, const Failure& failure) {
  reportFailure(run, failure);
  return handle(run, [&run, &failure] {
    const RunSettings& settings = run.settings;
    run.screen.clearScreen();
    run.screen.showAt(layout::kGreetingRow, layout::kGeneralFailureColumn,
                      "Error, have a look onto " + settings.logFileName);
    run.log.writeLog("? " + settings.startDate + "  " + kErrorMark + "\r" +
                     "             a general error occured ! Check "
                     "installation, read docs :-)" +
                     "             " + settings.setupFileName +
                     " or pointlist not found");
    if (failure.number() != failures::kBadFileName) {
      run.state.errorText = " " + std::to_string(failure.number());
    }
    return errorEnd(run);
  });
}

int listFailure(Run& run, const Failure& failure) {
  reportFailure(run, failure);
  return handle(run, [&run, &failure] {
    if (failure.number() != failures::kBadFileName) {
      run.state.errorText = " " + std::to_string(failure.number());
      run.screen.clearScreen();
      run.screen.showAt(layout::kFailureNumberRow, layout::kFirstColumn,
                        numberTwice(failure.number()));
    }
    return normalEnd(run);
  });
}

void outputFailure(Run& run, const Failure& failure) {
  reportFailure(run, failure);
  handle(run, [&run, &failure] {
    if (failure.number() != failures::kBadFileName) {
      run.state.errorText = " " + std::to_string(failure.number());
      run.screen.showAt(layout::kOutputFailureRow, layout::kFirstColumn,
                        numberTwice(failure.number()));
    }
    return 0;
  });
}

void splitFailure(Run& run, const Failure& failure) {
  reportFailure(run, failure);
}

int normalEnd(Run& run) {
  run.screen.showAt(layout::kGreetingRow, layout::kReadyColumn,
                    "Ready, have fun!");
  run.screen.moveTo(layout::kNormalEndRow, layout::kFirstColumn);
  closeAllFiles(run);
  run.state.errorText.clear();
  return errorEnd(run);
}

int errorEnd(Run& run) {
  if (!run.state.errorText.empty()) {
    run.screen.clearScreen();
  }
  restoreStartDirectory(run);
  if (!run.state.errorText.empty()) {
    run.screen.showAt(
        layout::kErrorLineRow, layout::kFirstColumn,
        std::string(kErrorMark) + "       Error " + run.state.errorText);
  }
  closeAllFiles(run);
  return exitStatus(run);
}

int stop(Run& run, const Failure& failure) {
  ++run.failuresMet;
  run.stopped = true;
  Console& console = run.platform.console();
  console.reportFailure(failureLine(failure));
  // The log entries that follow records already in the file are kept;
  // records still buffered are not written at a stop, nor their entries.
  if (run.state.output && run.state.output->isOpen()) {
    try {
      run.log.writeWaiting(run.state.output->linesWritten());
    } catch (const Failure& logFailure) {
      console.reportFailure(failureLine(logFailure));
    }
  }
  // A stop never replaces FDPOINT.PVT: FDPOINT.$$$ goes, unwritten.
  run.state.output.reset();
  keepOldOutput(run);
  // The screen shows the stop as DOS did: the text at the cursor.
  run.screen.write(failureText(failure.number()));
  run.screen.lineEnd();
  if (console.isInteractive()) {
    run.screen.write("Hit any key to return to system");
    run.screen.lineEnd();
    console.present(run.screen.image());
    console.waitForKey();
    // A signal ends the wait: the run ends as stopped by it.
    checkForStop(run);
  }
  return exitStatus(run);
}

}  // namespace tarnvek
