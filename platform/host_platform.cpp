// platform/host_platform.cpp: the platform built from a host's pieces.
#include "platform/host_platform.h"

#include <cstring>
#include <new>
#include <utility>

#include "platform/memory_exhaustion.h"
#include "platform/start_calls.h"
#include "run/failure.h"

namespace tarnvek {

namespace {

// The end for memory exhausted before a run exists (memory_exhaustion.h).
[[noreturn]] void endWithoutMemory() {
  // Both writes pass constant text straight through, with no string built on the way, since no
  // memory is left to build one.
  writeErrorAtStart(kNoMemoryAtStartLine, std::strlen(kNoMemoryAtStartLine));
  writeErrorAtStart(kStartLineEnd, std::strlen(kStartLineEnd));
  endProcessAtStart(kNoMemoryAtStartStatus);
}

}  // namespace

ConsoleChoice consoleModeOf(Environment& environment, ConsoleCalls& calls) {
  ScreenOutput output = calls.screenOutput();
  // TERM comes from the environment and not from the console calls, so it is put in before the
  // mode is chosen.
  output.term = environment.get("TERM");
  return chooseConsoleMode(environment.get("TARNVEK_SCREEN"), output);
}

HostPlatform::HostPlatform(std::unique_ptr<Host> host)
    : host_(std::move(host)),
      start_(host_->start()),
      files_(host_->files(), start_.drives, start_.directory,
             start_.driveDirectories),
      screen_(consoleModeOf(host_->environment(), host_->console())),
      console_(screen_.mode, host_->console()),
      commandLine_(host_->commandLine()) {}

std::vector<std::string> HostPlatform::takeStartWarnings() {
  std::vector<std::string> warnings;
  if (!screen_.warning.empty()) {
    // The exchange empties the stored warning, so a second call returns an empty list.
    warnings.push_back(std::exchange(screen_.warning, {}));
  }
  return warnings;
}

// The constructor lets an unnamable start directory pass, and files_ is by then built on the
// drive's root instead. This therefore has to run before any file is opened by a relative name.
void HostPlatform::checkStart() {
  if (start_.unnamable.empty()) {
    return;
  }
  Failure failure(failures::kPathNotFound, "the start directory",
                  start_.unnamable);
  failure.setPlace(
      "code page 437 cannot hold its name: start TARNVEK in a directory "
      "whose name it can hold");
  throw failure;
}

std::unique_ptr<Platform> makeHostPlatform(int argc, const char* const* argv) {
  // Set before makeHost, so that an allocation failing while the host is built already ends here
  // instead of throwing std::bad_alloc.
  std::set_new_handler(endWithoutMemory);
  return std::make_unique<HostPlatform>(makeHost(argc, argv));
}

}  // namespace tarnvek
