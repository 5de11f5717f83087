// run/failure_count.cpp: the console line of a failure that counts.
#include "run/failure_count.h"

#include <cstdint>
#include <string>

#include "run/run.h"

namespace tarnvek {

void countFailure(Run& run, const Failure& failure) {
  const RunState& state = run.state;
  ++run.state.failuresMet;
  bool inList = state.pointlist || state.privateList;
  if (!inList || !failure.place().empty()) {
    run.platform.console().writeErrorLine(failureLine(failure));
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
  run.platform.console().writeErrorLine(failureLine(placed));
}

}  // namespace tarnvek
