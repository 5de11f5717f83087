// tests/dos_text.h: text as DOS files hold it, for the tests' lists.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace tarnvek {

/// `lines`, each followed by CR LF, as DOS text files hold them.
inline std::string dosLines(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (std::string_view line : lines) {
    text.append(line);
    text.append("\r\n");
  }
  return text;
}

}  // namespace tarnvek
