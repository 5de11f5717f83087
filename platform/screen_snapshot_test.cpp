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

TEST(ChooseConsoleMode, SettingWinsElseTerminalThatIsNotDumb) {
  struct Case {
    std::optional<std::string> setting;
    bool terminal;
    std::optional<std::string> term;
    ConsoleMode mode;
  };
  const Case cases[] = {
      {"live", false, std::nullopt, ConsoleMode::kLive},
      {"snapshot", true, "xterm", ConsoleMode::kSnapshot},
      {"none", true, "xterm", ConsoleMode::kNone},
      {"none", false, std::nullopt, ConsoleMode::kNone},
      {std::nullopt, true, "xterm", ConsoleMode::kLive},
      {std::nullopt, true, std::nullopt, ConsoleMode::kLive},
      {std::nullopt, true, "dumb", ConsoleMode::kSnapshot},
      {std::nullopt, false, "xterm", ConsoleMode::kSnapshot},
      {"LIVE", false, "xterm", ConsoleMode::kSnapshot},  // exact words only
      {"", true, "xterm", ConsoleMode::kLive},
  };
  int row = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(c.mode, chooseConsoleMode(c.setting, c.terminal, c.term))
        << "row " << row++;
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

}  // namespace
}  // namespace tarnvek
