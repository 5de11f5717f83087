// platform/posix_environment.cpp: environment variables through getenv.
#include "platform/posix_environment.h"

#include <cstdlib>

namespace tarnvek {

std::optional<std::string> PosixEnvironment::get(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) {
    return std::nullopt;
  }
  return std::string(value);
}

}  // namespace tarnvek
