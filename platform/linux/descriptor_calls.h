// platform/linux/descriptor_calls.h: the POSIX calls on descriptors that
// the host's files and directories share, each made again when a signal
// cut it short.
#pragma once

#include <string>

namespace tarnvek {

/// The directory `path` relative to the descriptor `base` (or AT_FDCWD),
/// opened with `flags`; -1 and errno when the host refuses. A FIFO there is
/// refused unopened (O_DIRECTORY).
int openDirectoryFd(int base, const char* path, int flags);

/// The entry `name` of the directory `directory`, opened with `flags`
/// without waiting for a partner process (a FIFO opens at once); -1 and
/// errno when the host refuses.
int openWithoutWaiting(int directory, const std::string& name, int flags);

/// Whether fsync made what `fd` holds durable, or nothing was owed; false,
/// with errno, for a failure.
bool synced(int fd);

/// As synced(), for the directory `fd`, also where it is held without
/// read access (O_PATH).
bool directorySynced(int fd);

}  // namespace tarnvek
