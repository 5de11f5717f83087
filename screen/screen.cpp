// screen/screen.cpp: the screen rules of a DOS text console.
#include "screen/screen.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/byte_scan.h"
#include "run/failure.h"
#include "screen/screen_layout.h"

namespace tarnvek {

int centredColumn(int centre, int length) {
  // Twice the exact value, so that halves stay whole numbers.
  int twice = 2 * centre - length;
  if (twice % 2 == 0) {
    return twice / 2;
  }
  int below = (twice - 1) / 2;
  if (twice < 0) {
    below = -((-twice + 1) / 2);
  }
  return below % 2 == 0 ? below : below + 1;
}

void Screen::clearScreen() {
  entryPending_ = false;  // blanked before anyone could see it
  image_.cells.fill(' ');
  image_.cursorRow = 1;
  image_.cursorColumn = 1;
  changed();
}

void Screen::moveTo(int row, int column) {
  writePendingEntry();
  placeCursor(row, column);
}

void Screen::write(std::string_view text) {
  writePendingEntry();
  writeAtCursor(text);
}

void Screen::lineEnd() {
  writePendingEntry();
  nextRow();
}

void Screen::showAt(int row, int column, std::string_view text) {
  writePendingEntry();
  showOnRow(row, column, text);
}

void Screen::placeCursor(int row, int column) {
  if (row < 1 || row > kScreenRows || column < 1 || column > kScreenColumns) {
    // Only a text too long for its row comes here: it would start left of
    // column 1.
    raiseFailure(failures::kIllegalFunctionCall,
                 "a text too long for screen row " + std::to_string(row) +
                     " (it would start at column " + std::to_string(column) +
                     ")");
  }
  image_.cursorRow = row;
  image_.cursorColumn = column;
}

void Screen::scroll() {
  using layout::kWindowFirstRow;
  using layout::kWindowLastRow;
  std::memmove(&image_.at(kWindowFirstRow, 1),
               &image_.at(kWindowFirstRow + 1, 1),
               std::size_t{kWindowLastRow - kWindowFirstRow} * kScreenColumns);
  std::memset(&image_.at(kWindowLastRow, 1), ' ', kScreenColumns);
}

void Screen::nextRow() {
  image_.cursorColumn = 1;
  if (image_.cursorRow >= layout::kWindowLastRow) {
    // Row 25 lies outside the window: a line end there stays on row 24 too.
    image_.cursorRow = layout::kWindowLastRow;
    scroll();
  } else {
    ++image_.cursorRow;
  }
}

void Screen::put(unsigned char c) {
  if (c == '\r') {
    nextRow();
    return;
  }
  // The cursor waits after column 80 until the next character comes, so an
  // 80-character text followed by a line end takes one row, not two.
  if (image_.cursorColumn > kScreenColumns) {
    nextRow();
  }
  image_.at(image_.cursorRow, image_.cursorColumn) = c;
  ++image_.cursorColumn;
}

void Screen::writeAtCursor(std::string_view text) {
  while (!text.empty()) {
    // Copy the run that stays on this row and holds no CR in one piece.
    int room = kScreenColumns + 1 - image_.cursorColumn;
    std::size_t run =
        std::min<std::size_t>(std::min(text.find('\r'), text.size()), room);
    if (run == 0) {
      put(static_cast<unsigned char>(text[0]));
      text.remove_prefix(1);
      continue;
    }
    std::memcpy(&image_.at(image_.cursorRow, image_.cursorColumn), text.data(),
                run);
    image_.cursorColumn += static_cast<int>(run);
    text.remove_prefix(run);
  }
}

void Screen::showOnRow(int row, int column, std::string_view text) {
  placeCursor(row, column);
  writeAtCursor(text);
  nextRow();
  changed();
}

void Screen::showCentred(int row, int centre, std::string_view text) {
  int column = centredColumn(centre, static_cast<int>(text.size()));
  if (column < 1) {
    showAt(row, layout::kFirstColumn, text.substr(0, kScreenColumns));
    return;
  }
  showAt(row, column, text);
}

}  // namespace tarnvek

namespace tarnvek {
namespace {

// Blanks enough for the widest run of blanks the entry row writes.
constexpr char kBlanks[] = "           ";
static_assert(sizeof(kBlanks) - 1 >= layout::kBossBlanks &&
              sizeof(kBlanks) - 1 >= layout::kPointBlanks);

// Characters from `column` to the end of its row.
constexpr std::size_t roomFrom(int column) {
  return static_cast<std::size_t>(kScreenColumns + 1 - column);
}

// The entry row's texts all stay on row 14 (see writeEntryRow).
bool staysOnItsRow(std::string_view zoneText, std::string_view bossAddress,
                   std::string_view pointNumber) {
  return zoneText.size() <= roomFrom(layout::kZoneColumn) &&
         bossAddress.size() <= roomFrom(layout::kBossColumn) &&
         pointNumber.size() <= roomFrom(layout::kPointColumn);
}

std::size_t atLeast(std::size_t size, std::size_t blanks) {
  return std::max(size, blanks);
}

}  // namespace

void Screen::showEntry(std::string_view zoneText, std::string_view bossAddress,
                       std::string_view pointNumber) {
  if (!staysOnItsRow(zoneText, bossAddress, pointNumber)) {
    writeEntryRow(zoneText, bossAddress, pointNumber);
    return;
  }
  // An entry put off may be dropped only if the new one covers every cell
  // it would have written; else it goes into the picture first.
  if (entryPending_ && (zoneText.size() < entryZone_.size ||
                        atLeast(bossAddress.size(), layout::kBossBlanks) <
                            atLeast(entryBoss_.size, layout::kBossBlanks) ||
                        atLeast(pointNumber.size(), layout::kPointBlanks) <
                            atLeast(entryPoint_.size, layout::kPointBlanks))) {
    writeEntryPutOff();
  }
  entryZone_.assign(zoneText);
  entryBoss_.assign(bossAddress);
  entryPoint_.assign(pointNumber);
  entryPending_ = true;
  if (console_.wantsDrawing()) {
    writeEntryPutOff();
  }
}

void Screen::writeEntryRow(std::string_view zoneText,
                           std::string_view bossAddress,
                           std::string_view pointNumber) {
  writePendingEntry();
  writeEntryTexts(zoneText, bossAddress, pointNumber);
}

void Screen::writeEntryTexts(std::string_view zoneText,
                             std::string_view bossAddress,
                             std::string_view pointNumber) {
  using namespace layout;
  showOnRow(kEntryRow, kZoneColumn, zoneText);
  showOnRow(kEntryRow, kBossColumn, std::string_view(kBlanks, kBossBlanks));
  showOnRow(kEntryRow, kBossColumn, bossAddress);
  showOnRow(kEntryRow, kPointColumn, std::string_view(kBlanks, kPointBlanks));
  showOnRow(kEntryRow, kPointColumn, pointNumber);
}

void Screen::PendingText::assign(std::string_view from) {
  copyShort(text, from.data(), from.size());
  size = from.size();
}

void Screen::writeEntryPutOff() {
  entryPending_ = false;
  quiet_ = true;
  writeEntryTexts(entryZone_.view(), entryBoss_.view(), entryPoint_.view());
  quiet_ = false;
  changed();
}

}  // namespace tarnvek
