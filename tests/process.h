// tests/process.h: runs a program as a child process with a chosen argv,
// environment and working directory, a scratch tree, and another
// program's open of a file. The host's runner (tests/<host>_process.cpp)
// does what only a host can.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_system.h"

namespace tarnvek {

/// A fresh directory under the host's temporary directory, removed with
/// everything in it when the object goes. Its path has no links in it, so
/// it compares equal to what the host gives as a current directory in it.
class ScopedTempDir {
 public:
  ScopedTempDir();
  ~ScopedTempDir();
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

/// What to start. The environment is exactly `environment` ("NAME=value"
/// each), nothing is inherited but, on Windows, SystemRoot when it is not
/// given (a child cannot load its libraries without it); standard input is
/// empty.
struct ProcessOptions {
  std::string program;
  std::vector<std::string> arguments;  // after argv[0], which is `program`
  std::vector<std::string> environment;
  std::string workingDirectory;  // empty: the caller's
  /// The largest file the child may write (RLIMIT_FSIZE); only a POSIX
  /// host has such a limit (see hostIsLinux), the Windows runner refuses it.
  std::optional<std::uint64_t> fileSizeLimit;
  /// The largest address space of the child (RLIMIT_AS), and the user and
  /// group it runs as (a root parent only); the Linux host only, the Windows
  /// runner passes over them.
  std::optional<std::uint64_t> addressSpaceLimit;
  /// The most descriptors the child may have open (RLIMIT_NOFILE), its
  /// three standard ones among them; the Linux host only.
  std::optional<std::uint64_t> descriptorLimit;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> user;
  /// How long the child may run before it is killed; a program that waits
  /// for a key would otherwise hang the tests.
  int timeoutSeconds = 30;
  /// Windows only (the Linux runner refuses it): the child gets a console
  /// window of its own, and its standard handles are that console's; its
  /// output is not caught. Under Wine the window needs a display.
  bool newConsole = false;
};

/// How the child ended and what it wrote.
struct ProcessResult {
  bool exited = false;  // a normal exit; else killed, by `signal` on Linux
  int exitStatus = -1;
  int signal = 0;
  bool timedOut = false;
  std::string standardOutput;
  std::string standardError;
};

/// Starts the child `options` describe and waits for its end (or its
/// timeout). A child that cannot start exits with status 127 and says why
/// on its standard error.
ProcessResult runProcess(const ProcessOptions& options);

/// Whether the tests run on a Linux host: file-size limits, /bin/sh and
/// terminal programs such as tmux. Tests that need them skip elsewhere.
bool hostIsLinux();

/// Sends SIGTERM to the process `pid`; false where it cannot be sent (a
/// host without signals).
bool sendTerminate(long pid);

/// Another program's open of a file, with its access and its deny mode as
/// the host keeps sharing modes: the protocol's locks on POSIX, the share
/// flags of the open on Windows. Closed when the object goes.
class ForeignOpen {
 public:
  ForeignOpen(const std::string& path, bool reads, bool writes, Deny deny);
  ~ForeignOpen();
  ForeignOpen(const ForeignOpen&) = delete;
  ForeignOpen& operator=(const ForeignOpen&) = delete;
  /// The open was made with its sharing mode.
  bool taken() const { return held_ != nullptr; }

 private:
  struct Held;
  std::unique_ptr<Held> held_;
};

/// The program `name` in a directory of PATH (":" between them), when it
/// is there and may be run.
std::optional<std::string> programOnPath(const std::string& name);

/// The file at `path`, all of its bytes; empty when it cannot be read.
std::string readFileBytes(const std::string& path);

/// Writes `bytes` to `path`, creating or emptying it.
void writeFileBytes(const std::string& path, const std::string& bytes);

}  // namespace tarnvek
