// platform/screen_snapshot.cpp: the console mode and the snapshot.
#include "platform/screen_snapshot.h"

#include "platform/cp437.h"

namespace tarnvek {

ConsoleMode chooseConsoleMode(const std::optional<std::string>& screenSetting,
                              bool outputIsTerminal,
                              const std::optional<std::string>& term) {
  if (screenSetting == "live") {
    return ConsoleMode::kLive;
  }
  if (screenSetting == "snapshot") {
    return ConsoleMode::kSnapshot;
  }
  if (screenSetting == "none") {
    return ConsoleMode::kNone;
  }
  return outputIsTerminal && term != "dumb" ? ConsoleMode::kLive
                                            : ConsoleMode::kSnapshot;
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
  while (image.at(row, last) == shown.at(row, last)) {
    --last;
  }
  return ChangedSpan{first, last};
}

std::string screenSnapshot(const ScreenImage& image) {
  std::string text;
  std::size_t keep = 0;  // the length up to the last row that has text
  for (int row = 1; row <= kScreenRows; ++row) {
    std::size_t rowStart = text.size();
    for (int column = 1; column <= kScreenColumns; ++column) {
      appendCp437AsUtf8(text, image.at(row, column));
    }
    // 0x00 shows as a blank too, so the trimming is done on the UTF-8.
    std::size_t end = text.find_last_not_of(' ');
    text.erase(end == std::string::npos || end < rowStart ? rowStart : end + 1);
    bool hasText = text.size() > rowStart;
    text += '\n';
    if (hasText) {
      keep = text.size();
    }
  }
  text.erase(keep);
  return text;
}

}  // namespace tarnvek
