// platform/linux/errors.cpp: the errno to failure number table.
#include "platform/linux/errors.h"

#include <cerrno>

#include "platform/host_error_table.h"
#include "run/failure.h"

namespace tarnvek {

namespace {

// EWOULDBLOCK equals EAGAIN on most hosts; a duplicate row is harmless, as
// the first match wins.
constexpr HostErrorFailure<int> kErrnoFailures[] = {
    {ENOENT, failures::kFileNotFound},
    {ENOTDIR, failures::kPathNotFound},
    {EACCES, failures::kPathFileAccessError},
    {EPERM, failures::kPathFileAccessError},
    {EISDIR, failures::kPathFileAccessError},
    {EEXIST, failures::kPathFileAccessError},  // a new file's name is taken
    {EROFS, failures::kPathFileAccessError},
    // A link where none is followed (O_NOFOLLOW), or links without end.
    {ELOOP, failures::kPathFileAccessError},
    {ENOSPC, failures::kDiskFull},
    {EDQUOT, failures::kDiskFull},
    {EFBIG, failures::kDiskFull},
    {EMFILE, failures::kTooManyFiles},
    {ENFILE, failures::kTooManyFiles},
    {EIO, failures::kDeviceIoError},
    {ENAMETOOLONG, failures::kBadFileName},
#ifdef ENOMEDIUM
    {ENOMEDIUM, failures::kDiskNotReady},  // a drive without its medium
#endif
    // The kernel's memory, or the C library's (a listing's buffer).
    {ENOMEM, failures::kOutOfMemory},
    {ENXIO, failures::kDiskNotReady},
    {ENODEV, failures::kDiskNotReady},
    {EAGAIN, failures::kPermissionDenied},
    {EWOULDBLOCK, failures::kPermissionDenied},
    {EBUSY, failures::kPermissionDenied},
    {ETXTBSY, failures::kPermissionDenied},
};

}  // namespace

int failureNumberForErrno(int error) {
  return failureNumberIn(kErrnoFailures, error);
}

void raiseHostError(int error, const char* doing, const std::string& name) {
  raiseFailure(failureNumberForErrno(error), doing, name);
}

}  // namespace tarnvek
