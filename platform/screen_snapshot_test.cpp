// platform/screen_snapshot_test.cpp: the console mode a process chooses
// and the snapshot of a screen, as every host writes it.
#include "platform/screen_snapshot.h"

#include <gtest/gtest.h>

#include <string_view>
#include <utility>
#include <vector>

namespace tarnvek {
namespace {

void putText(ScreenImage& image, int row, int column, std::string_view text) {
  for (char character : text) {
    image.at(row, column++) = static_cast<unsigned char>(character);
  }
}

// A terminal of the given size with the given TERM.
ScreenOutput terminal(int columns, int rows,
                      std::optional<std::string> term = "xterm") {
  ScreenOutput output;
  output.isTerminal = true;
  output.columns = columns;
  output.rows = rows;
  output.term = std::move(term);
  return output;
}

// Standard output into a pipe or a file.
ScreenOutput pipe() {
  ScreenOutput output;
  output.term = "xterm";
  return output;
}

// A Windows console window (the live drawing needs one), or no console.
ScreenOutput console(bool attached) {
  ScreenOutput output = attached ? terminal(120, 30, std::nullopt) : pipe();
  output.liveNeedsTerminal = true;
  return output;
}

TEST(ChooseConsoleMode, SettingWinsElseTerminalThatIsNotDumbAndFits) {
  struct Case {
    std::optional<std::string> setting;
    ScreenOutput output;
    ConsoleMode mode;
  };
  const Case cases[] = {
      {"live", pipe(), ConsoleMode::kLive},  // VT100 into a pipe, as asked
      {"snapshot", terminal(80, 25), ConsoleMode::kSnapshot},
      {"none", terminal(80, 25), ConsoleMode::kNone},
      {"none", pipe(), ConsoleMode::kNone},
      {std::nullopt, terminal(80, 25), ConsoleMode::kLive},
      {std::nullopt, terminal(80, 25, std::nullopt), ConsoleMode::kLive},
      {std::nullopt, terminal(80, 25, "dumb"), ConsoleMode::kSnapshot},
      {std::nullopt, pipe(), ConsoleMode::kSnapshot},
      {"", terminal(80, 25), ConsoleMode::kLive},  // empty is not set
      // The value in any case.
      {"Live", pipe(), ConsoleMode::kLive},
      {"NONE", terminal(80, 25), ConsoleMode::kNone},
      {"SnapShot", terminal(80, 25), ConsoleMode::kSnapshot},
      // The size: at least 80x25; a terminal that does not tell it fits.
      {std::nullopt, terminal(200, 60), ConsoleMode::kLive},
      {std::nullopt, terminal(79, 25), ConsoleMode::kSnapshot},
      {std::nullopt, terminal(80, 24), ConsoleMode::kSnapshot},
      {std::nullopt, terminal(0, 0), ConsoleMode::kLive},
      {std::nullopt, console(true), ConsoleMode::kLive},
      {"live", console(true), ConsoleMode::kLive},
  };
  int row = 0;
  for (const Case& c : cases) {
    ConsoleChoice choice = chooseConsoleMode(c.setting, c.output);
    EXPECT_EQ(c.mode, choice.mode) << "row " << row;
    EXPECT_EQ("", choice.warning) << "row " << row;
    ++row;
  }
}

TEST(ChooseConsoleMode, WarnsOfWhatItCannotFollow) {
  struct Case {
    std::optional<std::string> setting;
    ScreenOutput output;
    ConsoleMode mode;
    std::string warning;
  };
  const std::string kPassedOver =
      " is passed over: it may be live, snapshot or none (in any case); the "
      "screen is ";
  const Case cases[] = {
      {"lve", terminal(80, 25), ConsoleMode::kLive,
       "TARNVEK_SCREEN=lve" + kPassedOver + "drawn live, as without it"},
      {"live ", pipe(), ConsoleMode::kSnapshot,
       "TARNVEK_SCREEN=live " + kPassedOver +
           "written once when the run ends, as without it"},
      // Cut as every text a line shows; the warning line escapes its
      // control bytes, and the console converts code page 437.
      {"\x1b]0;x\x07" + std::string(70, 'y'), terminal(80, 25),
       ConsoleMode::kLive,
       "TARNVEK_SCREEN=\x1b]0;x\x07" + std::string(54, 'y') + "..." +
           kPassedOver + "drawn live, as without it"},
      // Live where it cannot be drawn: the snapshot, and why.
      {"LIVE", terminal(70, 25), ConsoleMode::kSnapshot,
       "TARNVEK_SCREEN=live needs a terminal of at least 80x25, this one is "
       "70x25: the screen is written once when the run ends instead"},
      {"live", console(false), ConsoleMode::kSnapshot,
       "TARNVEK_SCREEN=live needs a console, and standard output is none: "
       "the screen is written once when the run ends instead"},
  };
  int row = 0;
  for (const Case& c : cases) {
    ConsoleChoice choice = chooseConsoleMode(c.setting, c.output);
    EXPECT_EQ(c.mode, choice.mode) << "row " << row;
    EXPECT_EQ(c.warning, choice.warning) << "row " << row;
    ++row;
  }
}

TEST(ScreenSnapshot, TrimsRowsAndLeavesOutEmptyRowsAtTheBottom) {
  struct Case {
    std::vector<std::pair<int, std::string>> texts;  // row, text at column 1
    std::string snapshot;
  };
  const Case cases[] = {
      {{}, ""},
      {{{1, "Zone 2   "}}, "Zone 2\n"},
      {{{1, "A"}, {3, "C"}}, "A\n\nC\n"},  // an empty row inside stays
      {{{2, std::string("\xb1\xb1\x01 \0\0", 6)}},
       "\n\u2592\u2592\u263A\n"},         // 0x00 is a blank, trimmed as one
      {{{1, "end\xff"}}, "end\u00A0\n"},  // a no-break space is no blank
      {{{25, "last"}}, std::string(24, '\n') + "last\n"},
  };
  int row = 0;
  for (const Case& c : cases) {
    ScreenImage image;
    for (const auto& [line, text] : c.texts) {
      putText(image, line, 1, text);
    }
    EXPECT_EQ(c.snapshot, screenSnapshot(image)) << "case " << row++;
  }
}

TEST(ScreenSnapshotCp437, IsTheSameRowsInCodePage437WithCrLf) {
  ScreenImage image;
  putText(image, 1, 1, "\xb1\xb1 M\x81ller   ");
  putText(image, 3, 1, std::string("a\x1b[2Jb\x07\xff\0\0", 10));
  // The frame stays the one byte DOS shows as it; a control code has no
  // byte of its own for its glyph, and 0x00 is a blank, trimmed as one.
  EXPECT_EQ("\xb1\xb1 M\x81ller\r\n\r\na?[2Jb?\xff\r\n",
            screenSnapshotCp437(image));
  EXPECT_EQ("", screenSnapshotCp437(ScreenImage()));
}

}  // namespace
}  // namespace tarnvek
