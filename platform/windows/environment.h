// platform/windows/environment.h: the process's environment variables, in
// code page 437.
#pragma once

#include <optional>
#include <string>

#include "platform/environment.h"

namespace tarnvek {

/// The process's environment variables, in code page 437.
class WindowsEnvironment : public Environment {
 public:
  /// The value of variable `name`; nothing when it is not set.
  std::optional<std::string> get(const std::string& name) override;
};

}  // namespace tarnvek
