// tests/linux_process.h: what only the Linux tests use of the process helpers.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/process.h"

namespace tarnvek {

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

/// Takes a shared lock on each sharing byte (offsets from the lock base) of
/// an open descriptor, as a program taking part in the sharing protocol
/// does; false when one is refused.
bool takeSharingLocks(int fd, const std::vector<int>& bytes);

/// Reads `fd` until `text` has come `times` times (true) or the pipe ends
/// (false); everything read goes to `read`. The bound (60 s) is only
/// against a hang.
bool readUntil(int fd, const std::string& text, int times, std::string& read);

/// The one child of process `parent` (strace's traced program); -1 when it
/// has none.
pid_t childOf(pid_t parent);

}  // namespace tarnvek
