// run/run.h: one run of the program: the platform it runs on and the
// run-wide records every step reads and writes.
#pragma once

#include <new>
#include <string>

#include "platform/platform.h"
#include "run/failure_handling.h"
#include "run/run_settings.h"
#include "run/run_state.h"
#include "screen/run_log.h"
#include "screen/screen.h"

namespace tarnvek {

/// One run: the services it uses and the two records its steps read and
/// write. Everything the run has done or found is in the records.
struct Run {
  explicit Run(Platform& platform);

  Platform& platform;
  FileSystem& files;  // platform.files(), which nearly every step uses
  Screen screen;
  RunLog log;
  RunSettings settings;
  RunState state;
};

/// Runs `steps`, memory exhausted on the way raised as failure 7, so that
/// the handler in force takes it as it takes any other failure.
template <typename Steps>
decltype(auto) failOnMemory(Steps&& steps) {
  try {
    return steps();
  } catch (const std::bad_alloc&) {
    raiseFailure(failures::kOutOfMemory, "allocating memory");
  }
}

/// Runs one operation. Under the output failure a failure of it is shown
/// and the run goes on with the next operation (false is returned); under
/// every other handler the failure is raised on to the run sequence.
template <typename Operation>
bool attempt(Run& run, Operation&& operation) {
  if (run.state.handlerInForce != Handler::kOutput) {
    operation();
    return true;
  }
  try {
    failOnMemory(operation);
    return true;
  } catch (const Failure& failure) {
    outputFailure(run, failure);
    return false;
  }
}

/// "hh:mm:ss" now.
std::string currentTime(Run& run);

}  // namespace tarnvek
