// platform/linux/errors.h: the one translation of host errors (errno) into
// the program's failure numbers. Every POSIX call site in platform/ raises
// through it, so the mapping lives in a single table.
#pragma once

namespace tarnvek {

/// The failure number for a host error; 57 (device I/O error) for an error
/// the table does not hold.
int failureNumberForErrno(int error);

}  // namespace tarnvek
