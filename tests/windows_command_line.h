// tests/windows_command_line.h: a child's command line put together from
// its arguments, for CreateProcessW, by the test support
// (tests/windows_process.cpp) and the console runner
// (tests/windows_console_runner.cpp).
#pragma once

#include <cstddef>
#include <string>

namespace tarnvek {

/// One argument as the C runtime of the child splits it again: quoted when
/// it is empty or holds a blank, a tab or a quote, backslashes doubled
/// before a quote.
inline std::wstring quotedArgument(const std::wstring& argument) {
  if (!argument.empty() &&
      argument.find_first_of(L" \t\"") == std::wstring::npos) {
    return argument;
  }
  std::wstring text = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    text.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    text += c;
  }
  text.append(backslashes * 2, L'\\');
  return text + L"\"";
}

}  // namespace tarnvek
