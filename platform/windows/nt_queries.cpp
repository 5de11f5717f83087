// platform/windows/nt_queries.cpp: the ntdll calls, looked up by name.
#include "platform/windows/nt_queries.h"

namespace tarnvek {

namespace {

struct IoStatusBlock {
  union {
    LONG status;
    void* pointer;
  };
  ULONG_PTR information;
};
using NtQuery = LONG(WINAPI*)(HANDLE, IoStatusBlock*, void*, ULONG, int);

}  // namespace

// Both queries share one signature, so `name` alone picks the call; `what` and the buffer's layout
// must belong to that call.
bool queried(const char* name, HANDLE handle, void* into, ULONG size,
             int what) {
  HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  FARPROC found = ntdll != nullptr ? ::GetProcAddress(ntdll, name) : nullptr;
  auto call = reinterpret_cast<NtQuery>(reinterpret_cast<void (*)()>(found));
  IoStatusBlock status{};
  // Warnings are negative too, so a buffer too small for the whole answer counts as failure.
  return call != nullptr && call(handle, &status, into, size, what) >= 0;
}

}  // namespace tarnvek
