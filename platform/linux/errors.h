// platform/linux/errors.h: the one translation of host errors (errno) into
// the program's failure numbers. Every POSIX call site in platform/ raises
// through it, so the mapping lives in a single table.
#pragma once

#include <string>

namespace tarnvek {

/// The failure number for a host error; 57 (device I/O error) for an error
/// the table does not hold.
int failureNumberForErrno(int error);

/// Raises the failure of the host error `error`, met while `doing` to
/// `name`.
[[noreturn]] void raiseHostError(int error, const char* doing,
                                 const std::string& name);

}  // namespace tarnvek
