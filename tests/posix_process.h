// tests/posix_process.h: what only POSIX tests use of the process helpers.
#pragma once

#include <vector>

namespace tarnvek {

/// Takes a shared lock on each sharing byte (offsets from the lock base) of
/// an open descriptor, as a program taking part in the sharing protocol
/// does; false when one is refused.
bool takeSharingLocks(int fd, const std::vector<int>& bytes);

}  // namespace tarnvek
