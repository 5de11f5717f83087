// tests/signal_at_call.cpp: a signal at a chosen system call, by strace.
#include "tests/signal_at_call.h"

#include <utility>

namespace tarnvek {

std::optional<std::string> straceProgram() {
#ifdef __linux__
  return programOnPath("strace");
#else
  return std::nullopt;
#endif
}

const char* noStraceReason() {
#ifdef __linux__
  return "strace is not on PATH";
#else
  return "needs a Linux host: the signal at a system call comes from strace";
#endif
}

std::vector<std::string> straceWords(const std::string& strace,
                                     const SignalAtCall& at) {
  // No --seccomp-bpf: with it strace 6.1 makes no injection on a path
  // (-P). The trace goes nowhere: standard error stays the program's.
  std::vector<std::string> words = {
      strace, "-f", "-qq", "-o", "/dev/null",
      // LeakSanitizer stops the world with ptrace, which a traced program
      // cannot; a sanitized build would end with its fatal error instead.
      "-E", "ASAN_OPTIONS=detect_leaks=0", "-e", "trace=" + at.syscall, "-e",
      "inject=" + at.syscall + ":signal=" + at.signal +
          ":when=" + std::to_string(at.nth)};
  for (const std::string& path : at.paths) {
    words.push_back("-P");
    words.push_back(path);
  }
  words.push_back("--");
  return words;
}

ProcessOptions withSignalAtCall(ProcessOptions options,
                                const std::string& strace,
                                const SignalAtCall& at) {
  std::vector<std::string> arguments = straceWords(strace, at);
  arguments.erase(arguments.begin());  // argv[0] is the program
  arguments.push_back(options.program);
  arguments.insert(arguments.end(), options.arguments.begin(),
                   options.arguments.end());
  options.program = strace;
  options.arguments = std::move(arguments);
  return options;
}

}  // namespace tarnvek
