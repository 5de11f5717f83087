// platform/windows/errors.h: the one translation of Windows error codes
// (GetLastError) into the program's failure numbers. Every Windows call
// site in platform/ raises through it, so the mapping lives in one table.
#pragma once

#include <string>

namespace tarnvek {

/// The failure number for a Windows error code; 57 (device I/O error) for
/// a code the table does not hold.
int failureNumberForWindowsError(unsigned long error);

/// Raises the failure of the thread's last Windows error (GetLastError),
/// met while `doing` to `name`.
[[noreturn]] void raiseLastError(const char* doing, const std::string& name);

/// Whether the Windows error `error` says that there is no such name: no
/// file, path, drive or share of it, or a name that cannot be one.
bool isMissingError(unsigned long error);

}  // namespace tarnvek
