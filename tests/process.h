// tests/process.h: runs a program as a child process with a chosen argv,
// environment, working directory and file-size limit, and a scratch tree.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tarnvek {

/// A fresh directory under the host's temporary directory, removed with
/// everything in it when the object goes. Its path has no links in it, so
/// it compares equal to what getcwd gives inside it.
/// Takes a shared lock on each sharing byte (offsets from the lock base) of
/// an open descriptor, as a program taking part in the sharing protocol
/// does; false when one is refused.
bool takeSharingLocks(int fd, const std::vector<int>& bytes);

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
/// each), nothing is inherited; standard input is /dev/null.
struct ProcessOptions {
  std::string program;
  std::vector<std::string> arguments;  // after argv[0], which is `program`
  std::vector<std::string> environment;
  std::string workingDirectory;  // empty: the caller's
  /// RLIMIT_FSIZE of the child, set after the fork and before the exec.
  std::optional<rlim_t> fileSizeLimit;
  /// RLIMIT_AS of the child, likewise.
  std::optional<rlim_t> addressSpaceLimit;
  /// The user and group the child runs as (a root parent only).
  std::optional<std::pair<uid_t, gid_t>> user;
  /// How long the child may run before it is killed; a program that waits
  /// for a key would otherwise hang the tests.
  int timeoutSeconds = 30;
};

/// How the child ended and what it wrote.
struct ProcessResult {
  bool exited = false;  // a normal exit; otherwise killed by `signal`
  int exitStatus = -1;
  int signal = 0;
  bool timedOut = false;
  std::string standardOutput;
  std::string standardError;
};

/// A child that was started and has not been waited for.
struct RunningProcess {
  pid_t pid = -1;
  int output = -1;  // its standard output and standard error, to be read
  int error = -1;
  int timeoutSeconds = 30;
};

/// Starts the child `options` describe. A child that cannot start exits
/// with status 127 and says why on its standard error.
RunningProcess startProcess(const ProcessOptions& options);

/// Reads what the child writes until it ends (or its timeout) and waits
/// for it.
ProcessResult finishProcess(RunningProcess& process);

/// startProcess, then finishProcess.
ProcessResult runProcess(const ProcessOptions& options);

/// The file at `path`, all of its bytes; empty when it cannot be read.
std::string readFileBytes(const std::string& path);

/// Writes `bytes` to `path`, creating or emptying it.
void writeFileBytes(const std::string& path, const std::string& bytes);

}  // namespace tarnvek
