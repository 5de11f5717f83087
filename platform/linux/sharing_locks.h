// platform/linux/sharing_locks.h: the DOS sharing modes kept among
// processes with open-file-description locks on four bytes far past any
// data: an open holds a shared lock on the byte of each access it makes
// and each it denies, and is refused where another open holds a byte
// that conflicts.
#pragma once

#include <cstdint>

#include "platform/file_system.h"

namespace tarnvek {

/// The offset of the four sharing bytes, far past any data (B = 2^62).
constexpr std::int64_t kSharingLockBase = std::int64_t{1} << 62;

/// The sharing bytes, as offsets from kSharingLockBase. A shared lock on
/// one means that some open reads, writes, denies reading, denies writing.
enum SharingByte : int {
  kReadsByte = 0,
  kWritesByte = 1,
  kDeniesReadByte = 2,
  kDeniesWriteByte = 3,
};

/// Takes the sharing locks of the open `fd`, which reads or writes as told
/// and denies `deny` to the others: the failure that refuses the open (70
/// where another open holds a byte that conflicts), 0 when it may go on.
/// The locks belong to the open file description: its close ends them, a
/// refused open's too.
int takeSharing(int fd, bool reads, bool writes, Deny deny);

}  // namespace tarnvek
