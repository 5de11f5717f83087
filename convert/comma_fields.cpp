// convert/comma_fields.cpp: cutting and taking comma fields.
#include "convert/comma_fields.h"

#include <string>

#include "run/failure.h"

namespace tarnvek {

std::string_view cutAfterFirstComma(std::string_view text) {
  std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) {
    return text.substr(0, kFieldWindow);
  }
  // A comma at the very end is no error: comma + 1 then equals the size, where substr still gives
  // an empty view.
  return text.substr(comma + 1, kFieldWindow);
}

// On a view from cutAfterFirstComma only commas inside the window count, so a field that ends
// beyond it raises too.
std::string_view takeField(std::string_view text) {
  std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) {
    raiseFailure(failures::kIllegalFunctionCall,
                 "too few commas: a field is missing before",
                 "\"" + shownText(text) + "\"");
  }
  return text.substr(0, comma);
}

}  // namespace tarnvek
