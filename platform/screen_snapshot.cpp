// platform/screen_snapshot.cpp: the console mode and the snapshot.
#include "platform/screen_snapshot.h"

#include "platform/cp437.h"
#include "run/failure.h"

namespace tarnvek {

namespace {

// Decides from a setting and what is known of standard output how the screen is shown, finds the
// part of a row that a live console must redraw, and turns a picture into text. Nothing here keeps
// state: each result follows from the arguments alone. Both snapshot forms share one walk over the
// rows and differ just in the line end and in how a cell becomes bytes. A warning is handed back
// as text beside the mode, not printed here.
std::string lowerCase(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return text;
}

// One untold dimension is enough to pass: 0x24 fits, 79x25 does not.
bool fitsTheScreen(const ScreenOutput& output) {
  // A terminal that does not tell its size (0) is taken at its word.
  return output.columns == 0 || output.rows == 0 ||
         (output.columns >= kScreenColumns && output.rows >= kScreenRows);
}

const char kSnapshotInstead[] =
    "the screen is written once when the run ends instead";

// Rows 1 to 25 without trailing blanks (0x00 shows as one), each through
// `appendCell` and ended by `lineEnd`, the empty rows at the bottom left out.
template <typename AppendCell>
std::string snapshotRows(const ScreenImage& image, const char* lineEnd,
                         AppendCell appendCell) {
  std::string text;
  std::size_t keep = 0;  // the length up to the last row that has text
  for (int row = 1; row <= kScreenRows; ++row) {
    int last = kScreenColumns;
    // An empty row stops at 0, so `last >= 1` must be tested first to keep column 0 from being
    // read.
    while (last >= 1 &&
           (image.at(row, last) == ' ' || image.at(row, last) == 0)) {
      --last;
    }
    for (int column = 1; column <= last; ++column) {
      appendCell(text, image.at(row, column));
    }
    text += lineEnd;
    if (last >= 1) {
      keep = text.size();
    }
  }
  // With text in rows 1 and 3 alone, "A" and "C", `keep` is 5 and the 22 line ends after "C" go; a
  // blank picture leaves 0 and so an empty string.
  text.erase(keep);
  return text;
}

}  // namespace

ConsoleChoice chooseConsoleMode(const std::optional<std::string>& screenSetting,
                                const ScreenOutput& output) {
  // Worked out before the setting is read, because an unknown value falls back to it as well.
  ConsoleMode unset =
      output.isTerminal && output.term != "dumb" && fitsTheScreen(output)
          ? ConsoleMode::kLive
          : ConsoleMode::kSnapshot;
  if (!screenSetting || screenSetting->empty()) {
    return {unset, ""};
  }
  std::string setting = lowerCase(*screenSetting);
  if (setting == "snapshot") {
    return {ConsoleMode::kSnapshot, ""};
  }
  if (setting == "none") {
    return {ConsoleMode::kNone, ""};
  }
  if (setting == "live") {
    // Where live drawing needs no terminal, "live" into a pipe passes this test and the next one
    // and stays live.
    if (output.liveNeedsTerminal && !output.isTerminal) {
      return {ConsoleMode::kSnapshot,
              std::string("TARNVEK_SCREEN=live needs a console, and standard "
                          "output is none: ") +
                  kSnapshotInstead};
    }
    if (output.isTerminal && !fitsTheScreen(output)) {
      return {ConsoleMode::kSnapshot,
              "TARNVEK_SCREEN=live needs a terminal of at least 80x25, this "
              "one is " +
                  std::to_string(output.columns) + "x" +
                  std::to_string(output.rows) + ": " + kSnapshotInstead};
    }
    return {ConsoleMode::kLive, ""};
  }
  return {unset,
          "TARNVEK_SCREEN=" + shownText(*screenSetting) +
              " is passed over: it may be live, snapshot or none (in "
              "any case); the screen is " +
              (unset == ConsoleMode::kLive ? "drawn live"
                                           : "written once when the run ends") +
              ", as without it"};
}

std::optional<ChangedSpan> changedSpan(const ScreenImage& image,
                                       const ScreenImage& shown, int row) {
  int first = 1;
  while (first <= kScreenColumns &&
         image.at(row, first) == shown.at(row, first)) {
    ++first;
  }
  if (first > kScreenColumns) {
    return std::nullopt;
  }
  int last = kScreenColumns;
  // Needs no lower bound: column `first` is known to differ, so the loop stops there at the
  // latest. Differences at columns 5 and 9 give 5 to 9, the equal cells between them included.
  while (image.at(row, last) == shown.at(row, last)) {
    --last;
  }
  return ChangedSpan{first, last};
}

std::string screenSnapshot(const ScreenImage& image) {
  return snapshotRows(image, "\n", appendCp437AsUtf8);
}

std::string screenSnapshotCp437(const ScreenImage& image) {
  return snapshotRows(image, "\r\n", [](std::string& out, unsigned char c) {
    out += c == 0 ? ' ' : c < 0x20 ? '?' : static_cast<char>(c);
  });
}

}  // namespace tarnvek
