// platform/linux/sharing_locks.cpp: the sharing protocol of the platform
// contract on F_OFD_SETLK and F_OFD_GETLK.
#include "platform/linux/sharing_locks.h"

#include <fcntl.h>

#include <cerrno>

#include "platform/linux/errors.h"
#include "run/failure.h"

namespace tarnvek {

namespace {

struct flock sharingLock(short type, int byte) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = static_cast<off_t>(kSharingLockBase + byte);
  lock.l_len = 1;
  lock.l_pid = 0;  // required for open-file-description locks
  return lock;
}

// Returns the errno of a failed lock call, 0 on success. Claims `count`
// neighbouring bytes from `byte` on in one call.
int claimBytes(int fd, int byte, int count) {
  struct flock lock = sharingLock(F_RDLCK, byte);
  lock.l_len = count;
  return ::fcntl(fd, F_OFD_SETLK, &lock) == 0 ? 0 : errno;
}

// Whether an open other than `fd`'s holds one of `count` bytes from `byte`
// on; sets *error on failure.
bool heldByOther(int fd, int byte, int count, int* error) {
  struct flock lock = sharingLock(F_WRLCK, byte);
  lock.l_len = count;
  if (::fcntl(fd, F_OFD_GETLK, &lock) != 0) {
    *error = errno;
    return false;
  }
  return lock.l_type != F_UNLCK;
}

// The bytes of `wanted` (indexed by byte) as runs of neighbours, each run
// given to `each` as (first byte, count) until it returns non-zero.
template <typename Each>
int forEachRun(const bool (&wanted)[4], Each each) {
  for (int byte = 0; byte < 4;) {
    if (!wanted[byte]) {
      ++byte;
      continue;
    }
    int count = 1;
    while (byte + count < 4 && wanted[byte + count]) {
      ++count;
    }
    if (int result = each(byte, count); result != 0) {
      return result;
    }
    byte += count;
  }
  return 0;
}

}  // namespace

// The bytes are claimed first and checked second. Checking first would
// leave a window in which two processes both see no conflict and both
// claim; claiming first means that of two racing opens at least the later
// check sees the other's claim. The cost is that both may be refused, which
// is safe. The check asks as if for a write lock, which any shared lock of
// another open blocks; the locks of this open's own description never
// conflict with it, so only other opens are seen, in this process or not.
int takeSharing(int fd, bool reads, bool writes, Deny deny) {
  bool deniesRead = deny == Deny::kReadWrite;
  bool deniesWrite = deny != Deny::kNone;
  bool claims[4] = {};
  claims[kReadsByte] = reads;
  claims[kWritesByte] = writes;
  claims[kDeniesReadByte] = deniesRead;
  claims[kDeniesWriteByte] = deniesWrite;
  // Neighbouring bytes are claimed and checked in one call each: a lock
  // call on a range is the same as on each of its bytes.
  int refusal = forEachRun(claims, [fd](int byte, int count) {
    int error = claimBytes(fd, byte, count);
    if (error == EAGAIN || error == EACCES) {
      // Someone holds a write lock there: outside the protocol, but a
      // refusal all the same.
      return static_cast<int>(failures::kPermissionDenied);
    }
    return error != 0 ? failureNumberForErrno(error) : 0;
  });
  if (refusal != 0) {
    return refusal;
  }
  // What another open must not hold: the deny byte of each access wanted,
  // the access byte of each deny made.
  bool conflicts[4] = {};
  conflicts[kDeniesReadByte] = reads;
  conflicts[kDeniesWriteByte] = writes;
  conflicts[kReadsByte] = deniesRead;
  conflicts[kWritesByte] = deniesWrite;
  return forEachRun(conflicts, [fd](int byte, int count) {
    int error = 0;
    if (heldByOther(fd, byte, count, &error)) {
      return static_cast<int>(failures::kPermissionDenied);
    }
    return error != 0 ? failureNumberForErrno(error) : 0;
  });
}

}  // namespace tarnvek
