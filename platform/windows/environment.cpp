// platform/windows/environment.cpp: environment variables through
// GetEnvironmentVariableW.
#include "platform/windows/environment.h"

#include <windows.h>

#include <string_view>
#include <vector>

#include "platform/windows/text.h"

namespace tarnvek {

// Looks a variable up by its wide name, growing the buffer until the value fits, and returns it in
// code page 437.
std::optional<std::string> WindowsEnvironment::get(const std::string& name) {
  std::wstring wideName = cp437ToWide(name);
  std::vector<wchar_t> value(256);
  for (;;) {
    ::SetLastError(ERROR_SUCCESS);
    DWORD length = ::GetEnvironmentVariableW(wideName.c_str(), value.data(),
                                             static_cast<DWORD>(value.size()));
    // An empty value also has length 0; only the error code tells it from an unset one.
    if (length == 0 && ::GetLastError() == ERROR_ENVVAR_NOT_FOUND) {
      return std::nullopt;
    }
    if (length < value.size()) {
      return wideToCp437Lossy(std::wstring_view(value.data(), length));
    }
    // When the buffer is too small, the call returns the size needed, and the loop asks again.
    value.resize(length + 1);
  }
}

}  // namespace tarnvek
