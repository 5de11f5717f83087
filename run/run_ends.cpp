// run/run_ends.cpp: the normal end, the error end, and the closes, the way
// back to the start directory and the exit status that every end shares.
#include "run/run_ends.h"

#include <new>
#include <string>

#include "run/dry_run.h"
#include "run/failure_count.h"
#include "run/output_file.h"
#include "run/output_writer.h"
#include "run/run.h"
#include "run/version.h"
#include "run/warnings.h"
#include "screen/screen_layout.h"

namespace tarnvek {

namespace {

// The internal error's line for `raised`.
std::string internalErrorLine(const std::exception_ptr& raised) {
  try {
    std::rethrow_exception(raised);
  } catch (const Failure& failure) {
    return failureLine(failure);
  } catch (const std::bad_alloc&) {
    return failureLine(Failure(failures::kOutOfMemory, "allocating memory"));
  } catch (const std::exception& error) {
    return withControlsEscaped(std::string("tarnvek: internal error: ") +
                               error.what());
  } catch (...) {
    return "tarnvek: internal error: an exception of no known kind";
  }
}

// Runs one part of the internal error's end. What it raises is not told:
// telling is what failed, or what this end is for; the status still tells.
template <typename Part>
void lastResort(Part&& part) noexcept {
  try {
    part();
  } catch (...) {
    // Not told: see above.
  }
}

}  // namespace

void endRun(int exitStatus) {
  throw RunEnd(exitStatus);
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
  // Last: what the closes met and the fate of FDPOINT.PVT come before it.
  tellSummary(run);
  return exitStatus(run);
}

void restoreStartDirectory(Run& run) {
  const RunSettings& settings = run.settings;
  try {
    run.platform.files().changeDrive(settings.startDrive);
    run.platform.files().changeDirectory(settings.startDir);
  } catch (const Failure& failure) {
    // The end must still be reached: the failure is only told.
    countFailure(run, failure);
  }
}

void closeAllFiles(Run& run) {
  RunState& state = run.state;
  auto closeQuietly = [&run](auto& file) {
    if (!file) {
      return;
    }
    try {
      if (file->isOpen()) {
        file->close();
      }
    } catch (const Failure& failure) {
      countFailure(run, failure);
    }
    file.reset();
  };
  // FDPOINT.$$$ before the log: its close writes the entries that wait for
  // its records.
  closeQuietly(state.output);
  closeQuietly(state.pointlist);
  closeQuietly(state.privateList);
  // Before the claim goes: FDPOINT.$$$ is this run's alone until then.
  settleOutput(run);
  try {
    run.log.close();
  } catch (const Failure& failure) {
    countFailure(run, failure);
  }
  // Only now, with FDPOINT.PVT whole, FDPOINT.$$$ gone and the log durable,
  // may another run begin.
  state.nodelistClaim.reset();
}

void abandonOutput(Run& run) {
  RunState& state = run.state;
  if (state.output) {
    try {
      state.output->closeAtStop();
    } catch (const Failure& logFailure) {
      run.platform.console().writeErrorLine(failureLine(logFailure));
    }
  }
  // Never in FDPOINT.PVT's place: FDPOINT.$$$ goes, unwritten.
  state.output.reset();
  settleOutput(run);
}

int endOnInternalError(Run& run, const std::exception_ptr& raised) {
  Console& console = run.platform.console();
  lastResort([&] { console.writeErrorLine(internalErrorLine(raised)); });
  lastResort([&] { abandonOutput(run); });
  lastResort([&] { tellDryRunEnd(run); });
  lastResort([&] { console.finishStopped(run.screen.image()); });
  return 255;
}

int exitStatus(const Run& run) {
  const RunState& state = run.state;
  if (state.stopped) {
    return 255;
  }
  if (state.failuresMet > 0 || state.fellShort) {
    return 1;
  }
  return 0;
}

}  // namespace tarnvek
