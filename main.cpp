// main.cpp: builds the real platform and starts the run.
#include "platform/posix_platform.h"
#include "run/run_sequence.h"

int main(int argc, char** argv) {
  tarnvek::PosixPlatform platform(argc, argv);
  return tarnvek::runProgram(platform);  // the exit status
}
