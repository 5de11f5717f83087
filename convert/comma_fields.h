// convert/comma_fields.h: the two operations on comma-separated lines that
// pointlist, nodelist and output lines share. Lines are not quoted.
#pragma once

#include <string_view>

#include "run/field_window.h"

namespace tarnvek {

/// The text after the first comma, at most 200 characters of it; the first
/// 200 characters of `text` when it holds no comma.
std::string_view cutAfterFirstComma(std::string_view text);

/// The text before the first comma; raises 5 when `text` holds none.
std::string_view takeField(std::string_view text);

/// Raises the failure takeField raises for `text`, which holds no comma.
[[noreturn]] void raiseMissingField(std::string_view text);

}  // namespace tarnvek
