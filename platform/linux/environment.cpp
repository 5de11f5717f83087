// platform/linux/environment.cpp: environment variables through getenv.
#include "platform/linux/environment.h"

#include <cstdlib>

namespace tarnvek {

std::optional<std::string> LinuxEnvironment::get(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) {
    return std::nullopt;
  }
  return std::string(value);
}

}  // namespace tarnvek
