// run/failure_handling.cpp: the failure handlers, the handler in force
// taking a failure, and the stop.
#include "run/failure_handling.h"

#include <string>

#include "run/failure_count.h"
#include "run/help_screen.h"
#include "run/output_file.h"
#include "run/output_writer.h"
#include "run/run_ends.h"
#include "run/signal_end.h"
#include "run/version.h"
#include "screen/run_log.h"
#include "screen/screen_layout.h"

namespace tarnvek {
namespace {

// The number as the handlers show it: a blank, its digits and a blank,
// then errorText.
std::string numberTwice(int number) {
  return " " + std::to_string(number) + "  " + std::to_string(number);
}

// Runs a handler's own steps: a failure met there is not handled again,
// it is the stop.
template <typename Steps>
void whileHandling(Run& run, Steps&& steps) {
  try {
    failOnMemory(steps);
  } catch (const Failure& inner) {
    endRun(stop(run, inner));
  }
}

// errorText as the list, output and general failure set it, for every
// number but 64, which no handler shows; true when set.
bool setErrorText(Run& run, const Failure& failure) {
  if (failure.number() == failures::kBadFileName) {
    return false;
  }
  run.state.errorText = " " + std::to_string(failure.number());
  return true;
}

}  // namespace

void handleFailure(Run& run, const Failure& failure) {
  switch (run.state.handlerInForce) {
    case Handler::kStart:
      startFailure(run, failure);
      return;
    case Handler::kEnvironment:
      environmentFailure(run, failure);
      return;
    case Handler::kGeneral:
      generalFailure(run, failure);
      return;
    case Handler::kList:
      listFailure(run, failure);
      return;
    case Handler::kOutput:
      outputFailure(run, failure);
      return;
    case Handler::kSplit:
      splitFailure(run, failure);
      return;
    case Handler::kNone:
      break;
  }
  endRun(stop(run, failure));
}

void startFailure(Run& run, const Failure& failure) {
  countFailure(run, failure);
  whileHandling(run, [&run, &failure] {
    run.state.errorText = " " + std::to_string(failure.number());
    endRun(errorEnd(run));
  });
}

void environmentFailure(Run& run, const Failure& failure) {
  countFailure(run, failure);
  whileHandling(run, [&run] {
    run.settings.fdEnvironmentFailed = true;
    endRun(showHelpScreen(run));
  });
}

void generalFailure(Run& run, const Failure& failure) {
  countFailure(run, failure);
  whileHandling(run, [&run, &failure] {
    const RunSettings& settings = run.settings;
    run.screen.clearScreen();
    run.screen.showAt(layout::kGreetingRow, layout::kGeneralFailureColumn,
                      "Error, have a look onto " + settings.logFileName);
    run.log.writeLog("? " + settings.startDate + "  " + kErrorMark + "\r" +
                     "             a general error occured ! Check "
                     "installation, read docs :-)" +
                     "             " + logTextOf(settings.setupFileName) +
                     " or pointlist not found");
    setErrorText(run, failure);
    endRun(errorEnd(run));
  });
}

void listFailure(Run& run, const Failure& failure) {
  countFailure(run, failure);
  whileHandling(run, [&run, &failure] {
    if (setErrorText(run, failure)) {
      run.screen.clearScreen();
      run.screen.showAt(layout::kFailureNumberRow, layout::kFirstColumn,
                        numberTwice(failure.number()));
    }
    endRun(normalEnd(run));
  });
}

void outputFailure(Run& run, const Failure& failure) {
  countFailure(run, failure);
  whileHandling(run, [&run, &failure] {
    if (setErrorText(run, failure)) {
      run.screen.showAt(layout::kOutputFailureRow, layout::kFirstColumn,
                        numberTwice(failure.number()));
    }
  });
}

void splitFailure(Run& run, const Failure& failure) {
  countFailure(run, failure);
}

void OutputStretch::startOutput(std::unique_ptr<File> file) {
  run_.state.output = std::make_unique<OutputWriter>(std::move(file), run_.log);
}

int stop(Run& run, const Failure& failure) {
  ++run.state.failuresMet;
  run.state.stopped = true;
  Console& console = run.platform.console();
  console.writeErrorLine(failureLine(failure));
  abandonOutput(run);
  // The screen shows the stop as DOS did: the text at the cursor.
  run.screen.write(failureText(failure.number()));
  run.screen.lineEnd();
  if (console.isInteractive()) {
    run.screen.write("Hit any key to return to system");
    run.screen.lineEnd();
    console.present(run.screen.image());
    console.waitForKey();
    // A signal ends the wait: the run ends as stopped by it.
    checkForSignal(run);
  }
  return exitStatus(run);
}

}  // namespace tarnvek
