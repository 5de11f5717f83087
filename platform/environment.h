// platform/environment.h: environment variables by name.
#pragma once

#include <optional>
#include <string>

namespace tarnvek {

class Environment {
 public:
  virtual ~Environment() = default;
  virtual std::optional<std::string> get(const std::string& name) = 0;
};

}  // namespace tarnvek
