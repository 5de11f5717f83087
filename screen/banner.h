// screen/banner.h: the banner box drawn once per run, its label line and
// the status row inside it.
#pragma once

#include <string>
#include <string_view>

#include "screen/screen.h"

namespace tarnvek {

/// Character 177 of code page 437, the medium shade the box is made of.
constexpr char kFrameCharacter = static_cast<char>(177);

/// A frame character, 76 blanks, a frame character.
const std::string& emptyBoxRow();

/// Clears the screen and draws rows 1 to 19, the version line (row 9), the
/// greeting (row 10) and the label line (row 14).
void drawBanner(Screen& screen, const std::string& versionText,
                const std::string& dateText);

/// Row 16 cleared to the empty box row, walls included, then `text`
/// centred on 40.
void showStatus(Screen& screen, std::string_view text);

}  // namespace tarnvek
