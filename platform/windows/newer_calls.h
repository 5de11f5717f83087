// platform/windows/newer_calls.h: the calls that Windows XP lacks, reached
// through GetProcAddress with a fallback, so that the 32-bit program loads
// on XP SP3: its import table names only what XP's DLLs export
// (tests/windows.sh checks it against tests/windows_xp_imports.txt).
#pragma once

#include <optional>
#include <string>

namespace tarnvek {

/// The path of the open `handle` with links resolved, as
/// GetFinalPathNameByHandleW gives it (Vista and later); where that call is
/// missing, `fullPath` with its names in their stored case
/// (GetLongPathNameW). Nothing when neither can tell.
std::optional<std::wstring> finalPathOf(void* handle,
                                        const std::wstring& fullPath);
/// The fallback of finalPathOf: `fullPath` with its names in their stored
/// case (GetLongPathNameW, which XP has); nothing for a missing path.
std::optional<std::wstring> longPathOf(const std::wstring& fullPath);

}  // namespace tarnvek
