// tests/log_text.h: run-log entries as the tests of the real program
// compare them: every time and date replaced by its form.
#pragma once

#include <regex>
#include <string>

namespace tarnvek {

/// `log` with every time and date replaced by its form, so that entries
/// can be compared whole whatever the clock said.
inline std::string maskClock(const std::string& log) {
  std::string masked =
      std::regex_replace(log, std::regex(R"(\d\d:\d\d:\d\d)"), "hh:mm:ss");
  masked = std::regex_replace(masked, std::regex(R"(\d\d-\d\d-\d\d\d\d)"),
                              "mm-dd-yyyy");
  return std::regex_replace(masked, std::regex(R"(\d\d-\d\d-\d\d)"),
                            "mm-dd-yy");
}

/// The run header, masked.
inline const std::string kMaskedRunHeader =
    "\r----------  TARNVEK v1.00, mm-dd-yyyy\r\n";

/// The general failure's entry for `setupFileName`, masked.
inline std::string generalFailureEntry(const std::string& setupFileName) {
  return "? mm-dd-yy  TARNVEK [0.99c]\r             a general error occured ! "
         "Check installation, read docs :-)             " +
         setupFileName + " or pointlist not found\r\n";
}

}  // namespace tarnvek
