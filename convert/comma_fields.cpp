// convert/comma_fields.cpp: cutting comma fields, and a field missing.
#include "convert/comma_fields.h"

#include <string>

#include "run/failure.h"

namespace tarnvek {

std::string_view cutAfterFirstComma(std::string_view text) {
  std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) {
    // No comma is not reported here: cutting "Host,1" twice gives "1" both times, so the caller
    // must detect the missing field.
    return text.substr(0, kFieldWindow);
  }
  // With a trailing comma the start equals size(), which substr allows: the result is empty.
  return text.substr(comma + 1, kFieldWindow);
}

void raiseMissingField(const std::string& lacking, std::string_view line) {
  raiseFailure(failures::kIllegalFunctionCall, lacking + ":",
               "\"" + shownText(line) + "\"");
}

}  // namespace tarnvek
