// platform/windows/errors.cpp: the Windows error code to failure number
// table.
#include "platform/windows/errors.h"

#include <windows.h>

#include "platform/host_error_table.h"
#include "run/failure.h"

namespace tarnvek {

namespace {

// Turns Windows error codes into the program's failure numbers by looking them up in one table,
// where several codes may share a number. Raising goes through the same lookup with the thread's
// last error, so it must directly follow the failed call. The test for a missing name works apart
// from the table, on its own list of codes.
constexpr HostErrorFailure<DWORD> kWindowsFailures[] = {
    {ERROR_FILE_NOT_FOUND, failures::kFileNotFound},
    {ERROR_PATH_NOT_FOUND, failures::kPathNotFound},
    {ERROR_DIRECTORY, failures::kPathNotFound},
    {ERROR_BAD_NETPATH, failures::kPathNotFound},
    {ERROR_BAD_NET_NAME, failures::kPathNotFound},
    {ERROR_SHARING_VIOLATION, failures::kPermissionDenied},
    {ERROR_LOCK_VIOLATION, failures::kPermissionDenied},
    {ERROR_DISK_FULL, failures::kDiskFull},
    {ERROR_HANDLE_DISK_FULL, failures::kDiskFull},
    {ERROR_INVALID_DRIVE, failures::kDeviceUnavailable},
    {ERROR_DEV_NOT_EXIST, failures::kDeviceUnavailable},
    {ERROR_NOT_READY, failures::kDiskNotReady},
    {ERROR_ACCESS_DENIED, failures::kPathFileAccessError},
    {ERROR_WRITE_PROTECT, failures::kPathFileAccessError},
    // A new file's name is taken (CREATE_NEW).
    {ERROR_FILE_EXISTS, failures::kPathFileAccessError},
    {ERROR_ALREADY_EXISTS, failures::kPathFileAccessError},
    {ERROR_INVALID_NAME, failures::kBadFileName},
    {ERROR_BAD_PATHNAME, failures::kBadFileName},
    {ERROR_FILENAME_EXCED_RANGE, failures::kBadFileName},
    {ERROR_TOO_MANY_OPEN_FILES, failures::kTooManyFiles},
    {ERROR_NOT_ENOUGH_MEMORY, failures::kOutOfMemory},
    {ERROR_OUTOFMEMORY, failures::kOutOfMemory},
};

}  // namespace

int failureNumberForWindowsError(unsigned long error) {
  return failureNumberIn(kWindowsFailures, static_cast<DWORD>(error));
}

// A caller that must make other Windows calls first saves the code and raises by number instead,
// as WindowsFile::readAt does.
void raiseLastError(const char* doing, const std::string& name) {
  raiseFailure(failureNumberForWindowsError(::GetLastError()), doing, name);
}

// Codes that count as missing do not share one failure number: a file not found gives 53 and a
// drive not ready 71, yet both answer true. A sharing violation answers false, as something is
// there to be shared.
bool isMissingError(unsigned long error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
         error == ERROR_INVALID_NAME || error == ERROR_BAD_PATHNAME ||
         error == ERROR_NOT_READY || error == ERROR_INVALID_DRIVE ||
         error == ERROR_BAD_NETPATH || error == ERROR_BAD_NET_NAME ||
         error == ERROR_DIRECTORY;
}

}  // namespace tarnvek
