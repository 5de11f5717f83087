// convert/boss_line.h: reduces a pointlist boss line to a boss address. A
// usable address gives a boss record; an unusable one is dropped (lookup
// off) or handed to nodelist/lookup_boss.h, which may correct it.
#pragma once

#include <string>
#include <string_view>

namespace tarnvek {

struct Run;

/// Handles state.currentLine as a boss line; leaves skipPoints set when the
/// boss has no record, and notes it as left out (run/warnings.h). Raises 5
/// when the line lacks its address field or the comma after it.
void handleBossLine(Run& run);

/// Cuts "2:2:", "16:16:", "3:3:", "4:4:", "5:5:", "6:6:" and "1:1:" out of
/// `line` until none is left, the first of that order first.
void cutDoubledZonePrefixes(std::string& line);

/// `rest` without every leading run of digits followed by ":". The last of
/// those runs, its digits and ":", goes to `lastPrefix` when given (empty
/// when there is none).
std::string_view stripZonePrefixes(std::string_view rest,
                                   std::string_view* lastPrefix = nullptr);

/// "_pvt", "_hold", "_down" or "": the status word standing as a whole
/// comma field of `rest`, Pvt over Hold over Down.
const char* statusMarker(std::string_view rest);

}  // namespace tarnvek
