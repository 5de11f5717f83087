// run/dry_run.cpp: the start and the own lines of a dry run.
#include "run/dry_run.h"

#include <string>

#include "run/failure.h"
#include "run/run.h"

namespace tarnvek {
namespace {

void tell(Run& run, const std::string& text) {
  run.platform.console().writeErrorLine(
      withControlsEscaped("tarnvek: dry run: " + text));
}

}  // namespace

void beginDryRun(Run& run) {
  run.settings.dryRun = true;
  run.platform.beginDryRun();
  run.log.showInstead(run.platform.console());
}

void tellLookupsSearch(Run& run) {
  RunState& state = run.state;
  if (!run.settings.dryRun || state.lookupsTold) {
    return;
  }
  state.lookupsTold = true;
  if (state.nodelistFile.empty()) {
    tell(run, "lookups find no nodelist");
    return;
  }
  // The directory comes from the setup file: shown as such text is.
  std::string directory = run.platform.files().currentDirectory();
  std::string separator = directory.ends_with('\\') ? "" : "\\";
  tell(run, "lookups search " + shownText(directory) + separator +
                shownText(state.nodelistFile));
}

void tellDryRunEnd(Run& run) {
  const RunState& state = run.state;
  if (!run.settings.dryRun || state.endedOnHelp) {
    return;
  }
  if (state.oldOutput == OldOutput::kReplaced) {
    tell(run, "FDPOINT.PVT would be replaced (" +
                  std::to_string(state.outputLines()) + " lines)");
  } else {
    tell(run, "FDPOINT.PVT would be left as it was");
  }
}

}  // namespace tarnvek
