// screen/screen_test.cpp: the screen rules, centring, the banner and the
// entry row, compared as pictures row by row.
#include "screen/screen.h"

#include <gtest/gtest.h>

#include "run/failure.h"
#include "screen/banner.h"
#include "tests/test_random.h"
#include "tests/virtual_platform.h"

namespace tarnvek {
namespace {

// Drives a Screen over a console that keeps the picture in memory, then compares rows as text and
// the cursor by number. The fixture's row() copies screen.image() into the console before reading,
// and the expected strings count on a row coming back without its trailing blanks. Most tests make
// a few writes and look at the rows around them for wrapping, scrolling or leftovers. The last
// test instead runs two screens side by side on the same random writes, one writing entries at
// once and one putting them off, and requires equal pictures.
struct ScreenTest : testing::Test {
  // Declared before the screen, which keeps a reference to it: members are built in this order and
  // destroyed in reverse.
  VirtualConsole console;
  Screen screen{console};
  std::string row(int number) {
    // Needed because write, lineEnd and moveTo do not tell the console of a change, so its own
    // last picture can be behind.
    console.last = screen.image();
    return console.row(number);
  }
};

TEST(CentredColumn, HalvesGoToTheEvenNeighbour) {
  struct Case {
    int centre;
    int length;
    int column;
  };
  // Centre 40, length 25: twice is 55, below is 27, odd, so 28. Centre 40, length 83: twice is -3,
  // below is -2, already even, so it stays.
  const Case cases[] = {
      {40, 25, 28},                              // 27.5
      {41, 25, 28},                              // 28.5
      {40, 24, 28}, {41, 24, 29}, {41, 12, 35},  // "working for " alone
      {41, 26, 28}, {41, 27, 28}, {41, 28, 27},
      {41, 80, 1},  {40, 78, 1},  {40, 79, 0},  // 0.5
      {37, 54, 10},                             // the label line
      {40, 81, 0},  {40, 83, -2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.column, centredColumn(c.centre, c.length))
        << "centre " << c.centre << " length " << c.length;
  }
}

TEST_F(ScreenTest, TextPastColumn80WrapsAndLineEndAtRow24Scrolls) {
  // Columns 75 to 80 take six characters; the other four go to row 24, and its line end moves both
  // rows up by one.
  screen.showAt(23, 75, "abcdefghij");
  // The line end after the wrapped text on row 24 scrolled rows 1 to 24.
  EXPECT_EQ(std::string(74, ' ') + "abcdef", row(22));
  EXPECT_EQ("ghij", row(23));
  EXPECT_EQ("", row(24));
  EXPECT_EQ(24, screen.image().cursorRow);
  EXPECT_EQ("", row(25));
}

TEST_F(ScreenTest, EightyCharactersAndALineEndTakeOneRow) {
  // The cursor waits at column 81 after the text; wrapping at once would end on row 7.
  screen.showAt(5, 1, std::string(80, 'x'));
  EXPECT_EQ(6, screen.image().cursorRow);
  EXPECT_EQ(1, screen.image().cursorColumn);
  EXPECT_EQ("", row(6));
}

TEST_F(ScreenTest, CarriageReturnIsALineEnd) {
  screen.showAt(3, 5, "ab\rcd");
  EXPECT_EQ("    ab", row(3));
  EXPECT_EQ("cd", row(4));
  EXPECT_EQ(5, screen.image().cursorRow);
}

TEST_F(ScreenTest, RowTwentyFourScrollsOnlyTheWindow) {
  screen.showAt(1, 1, "top");
  screen.showAt(2, 1, "second");
  screen.showAt(24, 1, " 61  61");
  EXPECT_EQ("second", row(1));
  EXPECT_EQ(" 61  61", row(23));
  EXPECT_EQ("", row(24));
}

TEST_F(ScreenTest, PositionOutsideTheScreenIsFailure5) {
  // Column 81 is refused as a starting place, though the cursor may wait there after a full row.
  EXPECT_THROW(screen.showAt(1, 81, "x"), Failure);
  EXPECT_THROW(screen.showAt(0, 1, "x"), Failure);
  try {
    screen.moveTo(26, 1);
    FAIL();
  } catch (const Failure& failure) {
    EXPECT_EQ(5, failure.number());
  }
}

TEST_F(ScreenTest, TooLongCentredTextStartsAtColumnOneCutAt80) {
  std::string text(100, 'y');
  // Marks the last character kept, so a cut one place early or late would show.
  text[79] = 'E';
  screen.showCentred(12, 41, text);
  EXPECT_EQ(text.substr(0, 80), row(12));
  EXPECT_EQ("", row(13));
}

TEST_F(ScreenTest, ProgressRowIsNotClearedFirst) {
  screen.showCentred(12, 41, std::string(40, 'a'));
  // Forty characters start at column 21 and thirty at column 26, so five old ones stay visible on
  // each side.
  screen.showCentred(12, 41, std::string(30, 'b'));
  std::string shown = row(12);
  EXPECT_EQ(std::string(20, ' ') + "aaaaa" + std::string(30, 'b') + "aaaaa",
            shown);
}

TEST_F(ScreenTest, StatusRowIsClearedToTheEmptyBoxRow) {
  showStatus(screen, std::string(60, 's'));
  showStatus(screen, "short");
  std::string expected = emptyBoxRow();
  expected.replace(37, 5, "short");
  EXPECT_EQ(expected, row(16));
  showStatus(screen, std::string(78, 'w'));
  EXPECT_EQ(std::string(78, 'w'), row(16));
}

TEST_F(ScreenTest, BannerAndLabelLine) {
  drawBanner(screen, "TARNVEK v1.00", "03-06-1993");
  const std::string bar(78, kFrameCharacter);
  EXPECT_EQ(bar, row(1));
  EXPECT_EQ(bar, row(19));
  EXPECT_EQ(emptyBoxRow(), row(2));
  std::string title = row(3);
  EXPECT_EQ(78u, title.size());
  EXPECT_EQ("MultiZone-Pointlist-Converter     Mar, 6th 1993",
            title.substr(15, 47));
  EXPECT_EQ("TARNVEK v1.00  03-06-1993", row(9).substr(27, 25));
  EXPECT_EQ(std::string(1, kFrameCharacter) + std::string(26, ' ') + "T",
            row(9).substr(0, 28));
  std::string label = row(14);
  EXPECT_EQ("Zone:", label.substr(20, 5));
  EXPECT_EQ("Boss:", label.substr(34, 5));
  EXPECT_EQ("Point:", label.substr(56, 6));
  EXPECT_EQ("", row(20));
}

TEST_F(ScreenTest, EntryRowLeavesLongerAddressBeyondColumn52) {
  drawBanner(screen, "TARNVEK v1.00", "03-06-1993");
  // Fills columns 42 to 56. The 11 blanks of the next entry reach only column 52, so "2345" stays
  // in columns 53 to 56.
  screen.writeEntryRow("2:", "2490/1016.12345", "1");
  screen.writeEntryRow("16:", "90/1", "27");
  std::string entry = row(14);
  EXPECT_EQ("16:", entry.substr(25, 3));
  EXPECT_EQ("90/1       2345", entry.substr(41, 15));
  EXPECT_EQ("27   ", entry.substr(63, 5));
}

// A console that draws only when told to, as a live one between drawings.
struct SeldomConsole : VirtualConsole {
  bool draws = false;
  bool wantsDrawing() override { return draws; }
};

TEST(ScreenEntry, PutOffEntriesLeaveThePictureOfEveryEntryWritten) {
  // Entries of every length, some running past column 80, with other
  // writes between them: the screen that puts entries off must show what
  // the one writing each entry at once shows, whenever it is looked at.
  TestRandom random(99);
  // Lengths on both sides of the limits: the blanks (5 and 11) and the room to column 80 (17 for
  // the point, 39 for the boss, 55 for the zone). The draws below use 14, the number of entries
  // here.
  const std::size_t lengths[] = {0,  1,  2,  3,  5,  6,  10,
                                 11, 12, 17, 18, 39, 40, 56};
  VirtualConsole eagerConsole;
  Screen eager(eagerConsole);
  SeldomConsole lazyConsole;
  Screen lazy(lazyConsole);
  drawBanner(eager, "TARNVEK v1.00", "03-06-1993");
  drawBanner(lazy, "TARNVEK v1.00", "03-06-1993");
  for (int step = 0; step < 20000; ++step) {
    std::uint32_t what = random.below(100);
    if (what < 90) {
      std::string zone =
          random.letters(random.below(10) == 0 ? lengths[random.below(14)]
                                               : 2 + random.below(2));
      std::string boss =
          random.letters(random.below(10) == 0 ? lengths[random.below(14)]
                                               : 4 + random.below(9));
      std::string point =
          random.letters(random.below(10) == 0 ? lengths[random.below(14)]
                                               : 1 + random.below(5));
      // Set before showEntry, which asks wantsDrawing once the entry is stored.
      lazyConsole.draws = random.below(50) == 0;
      eager.writeEntryRow(zone, boss, point);
      lazy.showEntry(zone, boss, point);
      if (lazyConsole.draws) {
        // Compares what the console was told; lazy.image() would write a pending entry itself and
        // hide a missed drawing.
        ASSERT_EQ(eager.image().cells, lazyConsole.last.cells) << step;
      }
      // Skips the look below, so that entries pile up and can replace one another unseen.
      continue;
    }
    if (what < 94) {
      std::string status = random.letters(random.below(30));
      showStatus(eager, status);
      showStatus(lazy, status);
    } else if (what < 97) {
      // Lands wherever the cursor stands, so a pending entry must first have moved it to row 15,
      // column 1.
      eager.write("x");
      lazy.write("x");
    } else if (what < 98) {
      drawBanner(eager, "TARNVEK v1.00", "03-06-1993");
      drawBanner(lazy, "TARNVEK v1.00", "03-06-1993");
    }
    // Looked at: whole, the entry put off written into it.
    const ScreenImage& shown = lazy.image();
    ASSERT_EQ(eager.image().cells, shown.cells) << step;
    ASSERT_EQ(eager.image().cursorRow, shown.cursorRow) << step;
    ASSERT_EQ(eager.image().cursorColumn, shown.cursorColumn) << step;
  }
  // The last step may have left an entry pending.
  EXPECT_EQ(eager.image().cells, lazy.image().cells);
}

}  // namespace
}  // namespace tarnvek
