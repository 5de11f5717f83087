// run/run.h: one run of the program: the platform it runs on and the
// run-wide records every step reads and writes.
#pragma once

#include <memory>
#include <new>
#include <set>
#include <string>

#include "platform/platform.h"
#include "run/failure_handling.h"
#include "run/run_settings.h"
#include "run/run_state.h"
#include "screen/run_log.h"
#include "screen/screen.h"

namespace tarnvek {

class NodelistIndex;

struct Run {
  explicit Run(Platform& platform);
  ~Run();

  Platform& platform;
  FileSystem& files;
  Screen screen;
  RunLog log;
  RunSettings settings;
  RunState state;
  Handler handlerInForce = Handler::kNone;
  int failuresMet = 0;
  bool stopped = false;
  // A named list or the private list was not found, or no list was named:
  // the run did less than it was asked to (exit status 1).
  bool fellShort = false;
  std::set<std::string> warnedYearEnds;          // files of a year-end warning
  std::unique_ptr<NodelistIndex> nodelistIndex;  // kept while the file stays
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
  if (run.handlerInForce != Handler::kOutput) {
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

/// A log entry made during a conversion: it is written right after the
/// records FDPOINT.PVT has buffered before it, so the log never tells of
/// more than the file holds.
void logAfterRecords(Run& run, const std::string& entry);

/// "hh:mm:ss" now.
std::string currentTime(Run& run);

}  // namespace tarnvek
