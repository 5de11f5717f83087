// screen/screen.h: the 80x25 text screen and its rules. Rows 1 to 24 are
// the output window: a line end on row 24 scrolls them up, text past column
// 80 goes on at column 1 of the next row, a CR is a line end, row 25 is
// never written. The Console shows the picture.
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
  /// Row 16 cleared to the empty box row, then `text` centred on 40.
  void showStatus(std::string_view text);

  const ScreenImage& image() const { return image_; }

 private:
  void put(unsigned char c);
  void scroll();
  void changed() { console_.screenChanged(image_); }

  Console& console_;
  ScreenImage image_;
};

}  // namespace tarnvek
