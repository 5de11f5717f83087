// run/closing.cpp: the closes, the way back to the start directory and the
// exit status that every end shares.
#include "run/closing.h"

#include <cstdint>
#include <string>

#include "run/output_file.h"
#include "run/run.h"

namespace tarnvek {

void reportFailure(Run& run, const Failure& failure) {
  ++run.failuresMet;
  const RunState& state = run.state;
  bool inList = state.pointlist || state.privateList;
  if (!inList || !failure.place().empty()) {
    run.platform.console().reportFailure(failureLine(failure));
    return;
  }
  // Met while a list was read or copied: the line is what the user can fix,
  // the one whose record or read failed.
  std::int64_t lineNumber =
      failure.listLine() != 0 ? failure.listLine() : state.listLineNumber;
  std::string line = lineNumber == 0 ? std::string("before its first line")
                                     : "line " + std::to_string(lineNumber);
  std::string list = shownText(state.listFileName);
  Failure placed = failure;
  placed.setPlace(state.pointlist ? "in " + list + ", " + line
                                  : "copying " + list + ", " + line);
  run.platform.console().reportFailure(failureLine(placed));
}

void restoreStartDirectory(Run& run) {
  const RunSettings& settings = run.settings;
  try {
    run.files.changeDrive(settings.startDrive);
    run.files.changeDirectory(settings.startDir);
  } catch (const Failure& failure) {
    // The end must still be reached: the failure is only told.
    reportFailure(run, failure);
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
      reportFailure(run, failure);
    }
    file.reset();
  };
  closeQuietly(state.output);
  closeQuietly(state.pointlist);
  closeQuietly(state.privateList);
  // Before the claim goes: FDPOINT.$$$ is this run's alone until then.
  keepOldOutput(run);
  try {
    run.log.close();
  } catch (const Failure& failure) {
    reportFailure(run, failure);
  }
  // Only now, with FDPOINT.PVT whole, FDPOINT.$$$ gone and the log durable,
  // may another run begin.
  state.nodelistClaim.reset();
}

int exitStatus(const Run& run) {
  if (run.stopped) {
    return 255;
  }
  if (run.failuresMet > 0 || run.fellShort) {
    return 1;
  }
  return 0;
}

}  // namespace tarnvek
