// main.cpp: builds the host's platform and starts the run.
#include "platform/host_platform.h"
#include "run/run_sequence.h"

int main(int argc, char** argv) {
  std::unique_ptr<tarnvek::Platform> platform =
      tarnvek::makeHostPlatform(argc, argv);
  return tarnvek::runProgram(*platform);  // the exit status
}
