// tests/signal_at_call.h: a run of the real program that gets a signal as it
// makes its Nth call of a system call, under strace: a run stopped (or
// killed) at a point that is fixed by the program's own steps, never by
// the clock or the speed of the machine.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tests/process.h"

namespace tarnvek {

/// Where the signal comes: on entering the `nth` call (from 1) of the
/// system call `syscall`, counted in the program's process. With `paths`,
/// only the calls on those host files count (a write counts by the file
/// its descriptor is open on). The call itself is made: a signal the
/// program catches is handled as the call returns.
struct SignalAtCall {
  std::string syscall;  // strace's name: "write", "fsync", "unlink", ...
  int nth = 1;
  std::string signal = "SIGTERM";  // strace's name, e.g. "SIGKILL"
  std::vector<std::string> paths;
};

/// strace, when it can be used: on a Linux host, and on PATH.
std::optional<std::string> straceProgram();

/// The reason a test without strace gives.
const char* noStraceReason();

/// The words that run a program under `strace` so that `at` happens: put
/// before the program and its arguments. strace ends as the program does:
/// with its exit status, or killed by the signal that killed it.
std::vector<std::string> straceWords(const std::string& strace,
                                     const SignalAtCall& at);

/// `options` with the program run under `strace` so that `at` happens.
ProcessOptions withSignalAtCall(ProcessOptions options,
                                const std::string& strace,
                                const SignalAtCall& at);

}  // namespace tarnvek
