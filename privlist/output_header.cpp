// privlist/output_header.cpp: the output header block.
#include "privlist/output_header.h"

#include "run/version.h"

namespace tarnvek {
namespace {

// Columns 45 to 57 of line 3.
const char kAuthorCredit[] = "by Quarnel   ";
static_assert(sizeof(kAuthorCredit) - 1 == 13);
// The header's box is 79 columns wide with a version text of this length.
static_assert(sizeof(kVersionText) - 1 == 13);

}  // namespace

const std::array<std::string, 4>& outputHeaderLines() {
  static const std::array<std::string, 4> lines = [] {
    std::string blankLine = ";##" + std::string(74, ' ') + "##";
    std::string madeBy = ";##" + std::string(7, ' ') + "FDPOINT.PVT made by " +
                         kVersionText + " " + kAuthorCredit +
                         std::string(20, ' ') + "##";
    return std::array<std::string, 4>{";" + std::string(78, '#'), blankLine,
                                      madeBy, blankLine};
  }();
  return lines;
}

}  // namespace tarnvek
