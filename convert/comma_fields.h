// convert/comma_fields.h: what comma-separated lines share (pointlist,
// nodelist and output lines): the cut after the first comma, and the
// failure of a line that lacks a field. Lines are not quoted.
#pragma once

#include <string>
#include <string_view>

#include "run/field_window.h"

namespace tarnvek {

/// The text after the first comma, at most 200 characters of it; the first
/// 200 characters of `text` when it holds no comma.
std::string_view cutAfterFirstComma(std::string_view text);

/// Raises 5 for a line that lacks a field (the comma that ends the field
/// before it): "`lacking`:" and the line, quoted, in the failure's line.
[[noreturn]] void raiseMissingField(const std::string& lacking,
                                    std::string_view line);

}  // namespace tarnvek
