// platform/linux/environment.h: the process's environment variables.
#pragma once

#include <optional>
#include <string>

#include "platform/environment.h"

namespace tarnvek {

/// The environment of this process.
class LinuxEnvironment : public Environment {
 public:
  /// The value of variable `name`; nothing when it is not set.
  std::optional<std::string> get(const std::string& name) override;
};

}  // namespace tarnvek
