// tests/posix_strace.h: runs of the real program under strace, which counts
// its system calls and can kill it with SIGKILL on entry to the Nth call of
// one of them, before the call is made: a crash at a chosen point.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/process.h"

namespace tarnvek {

/// Why runs under strace cannot be made here (strace missing, or tracing
/// not allowed); nothing when they can.
std::optional<std::string> straceUnavailable();

/// How often the run `options` describe calls each of `calls` (system call
/// names as strace gives them); calls it never makes are left out.
std::map<std::string, int> countSystemCalls(
    const ProcessOptions& options, const std::vector<std::string>& calls);

/// The run `options` describe under strace, which sends it `signal`
/// ("SIGKILL", "SIGSTOP") on entry to its `number`th (from 1) call of each
/// of `calls` (comma-separated), before the call is made.
ProcessOptions signalledAt(const ProcessOptions& options,
                           const std::string& calls, const std::string& signal,
                           int number);

/// The run `options` describe, killed with SIGKILL on entry to its
/// `number`th (from 1) call of `call`.
ProcessResult runKilledAt(const ProcessOptions& options,
                          const std::string& call, int number);

}  // namespace tarnvek
