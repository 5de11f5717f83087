// screen/screen.h: the 80x25 text screen and its rules. Rows 1 to 24 are
// the output window: a line end on row 24 scrolls them up, text past column
// 80 goes on at column 1 of the next row, a CR is a line end, row 25 is
// never written. The Console shows the picture. The entry row is written
// here too, so that the screen can put it off; where each text stands is
// screen/screen_layout.h's.
#pragma once

#include <string_view>

#include "platform/console.h"

namespace tarnvek {

/// The integer nearest to centre - length/2; a half goes to the even one.
int centredColumn(int centre, int length);

class Screen {
 public:
  explicit Screen(Console& console) : console_(console) {}

  /// Blanks all 25 rows; the cursor goes to row 1, column 1.
  void clearScreen();
  /// Moves the cursor; raises 5 for a place outside the screen.
  void moveTo(int row, int column);
  /// Writes `text` at the cursor by the screen's rules.
  void write(std::string_view text);
  /// Moves the cursor to column 1 of the next row, scrolling at row 24.
  void lineEnd();
  /// moveTo, write, lineEnd.
  void showAt(int row, int column, std::string_view text);
  /// showAt at the column centredColumn gives. A text too long for its place
  /// starts at column 1 and is cut at column 80.
  void showCentred(int row, int centre, std::string_view text);
  /// Row 14: the zone text at column 26, the boss address at 42 (after 11
  /// blanks), the point number at 64 (after 5 blanks).
  void writeEntryRow(std::string_view zoneText, std::string_view bossAddress,
                     std::string_view pointNumber);
  /// writeEntryRow, put off while the console would not
  /// draw it: in a long conversion most entries are overwritten unseen.
  /// The picture is as if every entry had been written in turn.
  void showEntry(std::string_view zoneText, std::string_view bossAddress,
                 std::string_view pointNumber);

  /// Returns the picture as every write so far gives it, an entry put off
  /// included: that entry is written into it first.
  const ScreenImage& image() {
    writePendingEntry();
    return image_;
  }

 private:
  /// Writes the entry put off, if any, into the picture, as every other
  /// write does first.
  void writePendingEntry() {
    if (entryPending_) {
      writeEntryPutOff();
    }
  }
  // The writes themselves. The public ones write the entry put off first;
  // the entry put off is written through these, so that writing it never
  // comes back to it.
  void placeCursor(int row, int column);
  void writeAtCursor(std::string_view text);
  void nextRow();
  void showOnRow(int row, int column, std::string_view text);
  void writeEntryTexts(std::string_view zoneText, std::string_view bossAddress,
                       std::string_view pointNumber);
  void put(unsigned char c);
  void scroll();
  void changed() {
    if (!quiet_) {
      console_.screenChanged(image_);
    }
  }
  void writeEntryPutOff();

  Console& console_;
  ScreenImage image_;
  bool quiet_ = false;  // changes are told once, when the entry is written
  // The entry put off; only entries that stay on row 14 are put off.
  struct PendingText {
    char text[56];
    std::size_t size = 0;
    std::string_view view() const { return std::string_view(text, size); }
    void assign(std::string_view from);
  };
  bool entryPending_ = false;
  PendingText entryZone_;
  PendingText entryBoss_;
  PendingText entryPoint_;
};

}  // namespace tarnvek
