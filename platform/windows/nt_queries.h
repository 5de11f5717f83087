// platform/windows/nt_queries.h: ntdll's queries of an open handle.
// Kernel32 has the file index and the file system's name only from calls
// that also ask for the volume's serial number, which Wine answers through
// its mount manager: a round trip to another process for every lookup.
// Both calls exist since Windows NT.
#pragma once

#include <windows.h>

namespace tarnvek {

/// What NtQueryInformationFile gives: the times (BasicInformation) and the
/// file's index (a LARGE_INTEGER).
constexpr int kFileBasicInformation = 4;
constexpr int kFileInternalInformation = 6;
/// What NtQueryVolumeInformationFile gives: the file system's attributes
/// and name.
constexpr int kFileFsAttributeInformation = 5;

/// FILE_BASIC_INFORMATION: the times of a file or directory, in ticks.
struct BasicInformation {
  LARGE_INTEGER created;
  LARGE_INTEGER accessed;
  LARGE_INTEGER written;
  LARGE_INTEGER changed;
  ULONG attributes;
};

/// Whether the ntdll call `name` gave `what` of `handle`, into the `size`
/// bytes at `into`.
bool queried(const char* name, HANDLE handle, void* into, ULONG size, int what);

}  // namespace tarnvek
