// screen/banner.cpp: the banner box and the status row.
#include "screen/banner.h"

#include "screen/screen_layout.h"

namespace tarnvek {
namespace {

// Draws a 78-column box from the top left, one row after another, then lays text over it at fixed
// rows. That order matters, since a box row written later would blank the text on it. Status texts
// use the same blank row as an eraser, which restores the walls along with the inside.
std::string boxRow(std::string_view content) {
  std::string row(1, kFrameCharacter);
  row += content;
  row += kFrameCharacter;
  return row;
}

const char kTitle[] =
    "              MultiZone-Pointlist-Converter     Mar, 6th 1993        "
    "       ";
const char kCredit[] =
    "     freeware by Quarnel: FidoNet pointlists for FrontDoor, five at a "
    "time  ";
const char kContact[] =
    "     mail: Quarnel @ 2:2490/1016.3 (FidoNet)  16:490/102.3 (ZyXELNET)"
    "       ";

// sizeof counts the closing zero, hence the - 1. A shorter or longer text would move its row's
// right wall off column 78.
static_assert(sizeof(kTitle) - 1 == 76);
static_assert(sizeof(kCredit) - 1 == 76);
static_assert(sizeof(kContact) - 1 == 76);

}  // namespace

const std::string& emptyBoxRow() {
  static const std::string row = boxRow(std::string(76, ' '));
  return row;
}

void drawBanner(Screen& screen, const std::string& versionText,
                const std::string& dateText) {
  const std::string bar(78, kFrameCharacter);
  screen.clearScreen();
  auto line = [&screen](std::string_view text) {
    screen.write(text);
    screen.lineEnd();
  };
  line(bar);
  line(emptyBoxRow());
  line(boxRow(kTitle));
  line(emptyBoxRow());
  line(boxRow(kCredit));
  line(emptyBoxRow());
  line(boxRow(kContact));
  // Seven lines stand above, so these 11 rows put the closing bar on row 19.
  for (int row = 8; row <= 18; ++row) {
    line(emptyBoxRow());
  }
  line(bar);
  screen.showCentred(layout::kVersionRow, layout::kVersionCentre,
                     versionText + "  " + dateText);
  screen.showCentred(layout::kGreetingRow, layout::kGreetingCentre,
                     "another small goody from Quarnel, have fun .....");
  screen.showCentred(layout::kEntryRow, layout::kLabelCentre,
                     "     using Zone:         Boss:                 Point: ");
}

void showStatus(Screen& screen, std::string_view text) {
  // showCentred overwrites only the cells under its text, so a shorter status would otherwise
  // leave the ends of a longer one.
  screen.showAt(layout::kStatusRow, layout::kFirstColumn, emptyBoxRow());
  screen.showCentred(layout::kStatusRow, layout::kStatusCentre, text);
}

}  // namespace tarnvek
