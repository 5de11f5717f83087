// run/field_window.h: how much of a text the old program took at once.
#pragma once

#include <cstddef>

namespace tarnvek {

/// Only this many characters after a separator take part in a text: after
/// a comma of a pointlist, nodelist or output line, after a blank of the
/// command line or of the pointlist switches.
constexpr std::size_t kFieldWindow = 200;

}  // namespace tarnvek
