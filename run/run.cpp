// run/run.cpp: the run-wide records.
#include "run/run.h"

#include "nodelist/nodelist_index.h"

namespace tarnvek {

Run::Run(Platform& platform)
    : platform(platform), files(platform.files()), screen(platform.console()) {}

Run::~Run() = default;

void logAfterRecords(Run& run, const std::string& entry) {
  LineWriter* output = run.state.output.get();
  if (output && output->isOpen()) {
    if (!output->hasFollower()) {
      output->onWritten(
          [&run](std::uint64_t written) { run.log.writeWaiting(written); });
    }
    run.log.writeLogAfter(*output, entry);
  } else {
    run.log.writeLog(entry);
  }
}

std::string currentTime(Run& run) {
  return run.platform.clock().timeText();
}

}  // namespace tarnvek
