// screen/screen_layout.h: where every text of the screen stands, row by row
// from the top; rows and columns count from 1 at the top left. A centre is
// what centredColumn (screen/screen.h) places a text around.
#pragma once

namespace tarnvek::layout {

// Rows 1 to 24 form the output window: a line end on its last row scrolls
// it up by one row. Row 25 is never written.
constexpr int kWindowFirstRow = 1;
constexpr int kWindowLastRow = 24;

// Texts that are not centred start at the first column of their row.
constexpr int kFirstColumn = 1;

// Row 1: the first line at start; the list failure's number, twice.
constexpr int kFirstLineRow = 1;
constexpr int kFailureNumberRow = 1;

// Row 9: the version line.
constexpr int kVersionRow = 9;
constexpr int kVersionCentre = 40;

// Row 10: the greeting, "Ready, have fun!" over its middle at the normal
// end, and the general failure's text on a cleared screen.
constexpr int kGreetingRow = 10;
constexpr int kGreetingCentre = 40;
constexpr int kReadyColumn = 30;
constexpr int kGeneralFailureColumn = 10;

// Row 12: the progress row, not cleared before it is written.
constexpr int kProgressRow = 12;
constexpr int kProgressCentre = 41;

// Row 14: the label line, then the entry row over it: the zone text (not
// cleared first), the boss address and the point number, each of the last
// two after blanks of its own.
constexpr int kEntryRow = 14;
constexpr int kLabelCentre = 37;
constexpr int kZoneColumn = 26;
constexpr int kBossColumn = 42;
constexpr int kBossBlanks = 11;
constexpr int kPointColumn = 64;
constexpr int kPointBlanks = 5;

// Row 16: the status row, cleared to the empty box row before each text.
constexpr int kStatusRow = 16;
constexpr int kStatusCentre = 40;

// Row 18: the working-for line, written once.
constexpr int kWorkingForRow = 18;
constexpr int kWorkingForCentre = 41;

// Row 22: where the normal end leaves the cursor; row 23: the error line;
// row 24: the output failure's number, twice (its line end scrolls).
constexpr int kNormalEndRow = 22;
constexpr int kErrorLineRow = 23;
constexpr int kOutputFailureRow = 24;

}  // namespace tarnvek::layout
