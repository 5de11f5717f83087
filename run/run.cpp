// run/run.cpp: the run-wide records.
#include "run/run.h"

#include "nodelist/nodelist_index.h"

namespace tarnvek {

Run::Run(Platform& platform)
    : platform(platform), files(platform.files()), screen(platform.console()) {}

Run::~Run() = default;

void flushOutputBeforeLog(Run& run) {
  if (run.state.output && run.state.output->isOpen()) {
    run.state.output->flush();
  }
}

std::string currentTime(Run& run) {
  return run.platform.clock().timeText();
}

}  // namespace tarnvek
