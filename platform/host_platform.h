// platform/host_platform.h: the platform of the host the program was built
// for. Each host defines makeHostPlatform in its own files, and CMake builds
// only the host's files, so main() names no host.
#pragma once

#include <memory>

#include "platform/platform.h"

namespace tarnvek {

/// The platform of this process, run with `argv`.
std::unique_ptr<Platform> makeHostPlatform(int argc, const char* const* argv);

}  // namespace tarnvek
