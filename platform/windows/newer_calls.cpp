// platform/windows/newer_calls.cpp: GetFinalPathNameByHandleW and
// GetTickCount64 where the system has them, a fallback where it has not.
#include "platform/windows/newer_calls.h"

#include <windows.h>

#include <atomic>

namespace tarnvek {

namespace {

// VOLUME_NAME_DOS, which the XP headers do not declare: "C:\..." paths.
constexpr DWORD kVolumeNameDos = 0x0;

// A call of kernel32.dll by its name; nothing where this Windows lacks it.
template <typename Function>
Function newerCall(const char* name) {
  HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
  FARPROC found = kernel != nullptr ? ::GetProcAddress(kernel, name) : nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found));
}

using TickCount64 = ULONGLONG(WINAPI*)();

// Looked for once; two threads that both look find the same. Constant
// initialisation, so no guard (and no lock of winpthreads) is involved.
std::atomic<bool> tickCountLookedFor{false};
std::atomic<TickCount64> systemTickCount{nullptr};

ULONGLONG WINAPI tickCount64() {
  if (!tickCountLookedFor.load()) {
    systemTickCount.store(newerCall<TickCount64>("GetTickCount64"));
    tickCountLookedFor.store(true);
  }
  if (TickCount64 system = systemTickCount.load()) {
    return system();
  }
  // XP: the performance counter, which does not wrap after 49.7 days as
  // GetTickCount does.
  LARGE_INTEGER frequency{};
  LARGE_INTEGER counter{};
  if (!::QueryPerformanceFrequency(&frequency) || frequency.QuadPart <= 0 ||
      !::QueryPerformanceCounter(&counter)) {
    return ::GetTickCount();
  }
  ULONGLONG ticks = static_cast<ULONGLONG>(counter.QuadPart);
  ULONGLONG perSecond = static_cast<ULONGLONG>(frequency.QuadPart);
  return ticks / perSecond * 1000 + ticks % perSecond * 1000 / perSecond;
}

}  // namespace

std::optional<std::wstring> finalPathOf(void* handle,
                                        const std::wstring& fullPath) {
  using FinalPath = DWORD(WINAPI*)(HANDLE, LPWSTR, DWORD, DWORD);
  if (FinalPath call = newerCall<FinalPath>("GetFinalPathNameByHandleW")) {
    std::wstring real(32768, L'\0');
    DWORD length = call(handle, real.data(), static_cast<DWORD>(real.size()),
                        kVolumeNameDos);
    if (length == 0 || length >= real.size()) {
      return std::nullopt;
    }
    real.resize(length);
    return real;
  }
  // XP has no links to resolve but junctions, which stay as they are.
  return longPathOf(fullPath);
}

std::optional<std::wstring> longPathOf(const std::wstring& fullPath) {
  DWORD length = ::GetLongPathNameW(fullPath.c_str(), nullptr, 0);
  if (length == 0) {
    return std::nullopt;
  }
  std::wstring real(length, L'\0');
  length = ::GetLongPathNameW(fullPath.c_str(), real.data(), length);
  if (length == 0 || length >= real.size()) {
    return std::nullopt;
  }
  real.resize(length);
  return real;
}

}  // namespace tarnvek

// libstdc++ links winpthreads statically, and winpthreads calls
// GetTickCount64 (Vista and later) through its import pointer. Defining
// that pointer here, in a file every program links (finalPathOf is used at
// start), keeps kernel32's GetTickCount64 out of the import table: the
// call goes to tickCount64 above.
#if defined(__i386__)
#define TARNVEK_TICK_COUNT_IMPORT "__imp__GetTickCount64@0"
#else
#define TARNVEK_TICK_COUNT_IMPORT "__imp_GetTickCount64"
#endif
extern "C" ULONGLONG(WINAPI* const tarnvekTickCount64Import)() __asm__(
    TARNVEK_TICK_COUNT_IMPORT) = tarnvek::tickCount64;
