// tests/posix_strace.cpp: strace around a run of the program. Its own output
// goes to a file, so the program's standard error stays the program's.
#include "tests/posix_strace.h"

#include <unistd.h>

#include <regex>
#include <sstream>

namespace tarnvek {
namespace {

// Runs a program as the child of strace and either counts its system calls or sends it a signal at
// a chosen one. These runs share underStrace, which turns the caller's options into a strace
// command line that runProcess can start. straceUnavailable makes a trial run through the same
// path, so a test can skip before it relies on counts or signals.
const char* const kStracePlaces[] = {"/usr/bin/strace", "/bin/strace"};

std::optional<std::string> straceProgram() {
  for (const char* place : kStracePlaces) {
    if (::access(place, X_OK) == 0) {
      return std::string(place);
    }
  }
  return std::nullopt;
}

// `options` run under strace with `straceArguments` before the program.
ProcessOptions underStrace(const ProcessOptions& options,
                           const std::vector<std::string>& straceArguments) {
  // The copy keeps the environment, directory, limits and timeout, which now hold for strace as
  // well as for the program.
  ProcessOptions traced = options;
  traced.program = straceProgram().value_or("strace");
  traced.arguments = {"-f", "-qq"};
  traced.arguments.insert(traced.arguments.end(), straceArguments.begin(),
                          straceArguments.end());
  // Ends strace's own options, so that program arguments beginning with a dash reach the program.
  traced.arguments.push_back("--");
  traced.arguments.push_back(options.program);
  traced.arguments.insert(traced.arguments.end(), options.arguments.begin(),
                          options.arguments.end());
  return traced;
}

std::string joined(const std::vector<std::string>& calls) {
  std::string list;
  for (const std::string& call : calls) {
    list += (list.empty() ? "" : ",") + call;
  }
  return list;
}

}  // namespace

std::optional<std::string> straceUnavailable() {
  if (!straceProgram()) {
    return "strace is not installed (tests/check.sh installs it)";
  }
  ProcessOptions probe;
  probe.program = "/bin/true";
  probe.environment = {"PATH=/usr/bin:/bin"};
  ProcessResult result =
      runProcess(underStrace(probe, {"-o", "/dev/null", "-e", "trace=none"}));
  // strace ends with the status of the program it traced, so 0 from /bin/true shows that tracing
  // worked.
  if (!result.exited || result.exitStatus != 0) {
    return "strace cannot trace here (ptrace not allowed?): " +
           result.standardError;
  }
  return std::nullopt;
}

std::map<std::string, int> countSystemCalls(
    const ProcessOptions& options, const std::vector<std::string>& calls) {
  ScopedTempDir scratch;
  std::string trace = scratch.path() + "/trace";
  runProcess(
      underStrace(options, {"-o", trace, "-e", "trace=" + joined(calls)}));
  // A line per call: "[pid] name(arguments) = result", the pid only with
  // more than one process.
  std::map<std::string, int> counts;
  std::istringstream lines(readFileBytes(trace));
  // Takes "write" from both "write(1, ..." and "1234 write(1, ...". A "<... write resumed>" line
  // does not match, so a call split over two lines counts once.
  const std::regex call(R"(^(?:\[?pid\s+\d+\]?\s+|\d+\s+)?([a-z0-9_]+)\()");
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    if (std::regex_search(line, match, call)) {
      ++counts[match[1]];
    }
  }
  return counts;
}

ProcessOptions signalledAt(const ProcessOptions& options,
                           const std::string& calls, const std::string& signal,
                           int number) {
  // For "write", "SIGKILL" and 3 the last expression is "inject=write:signal=SIGKILL:when=3".
  return underStrace(options, {"-o", "/dev/null", "-e", "trace=" + calls, "-e",
                               "inject=" + calls + ":signal=" + signal +
                                   ":when=" + std::to_string(number)});
}

ProcessResult runKilledAt(const ProcessOptions& options,
                          const std::string& call, int number) {
  return runProcess(signalledAt(options, call, "SIGKILL", number));
}

}  // namespace tarnvek
