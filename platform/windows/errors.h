// platform/windows/errors.h: the one translation of Windows error codes
// (GetLastError) into the program's failure numbers. Every Windows call
// site in platform/ raises through it, so the mapping lives in one table.
#pragma once

namespace tarnvek {

/// The failure number for a Windows error code; 57 (device I/O error) for
/// a code the table does not hold.
int failureNumberForWindowsError(unsigned long error);

}  // namespace tarnvek
