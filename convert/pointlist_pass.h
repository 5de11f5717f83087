// convert/pointlist_pass.h: the conversion of the named pointlists, slot
// by slot: each list's newest file is read line by line, zone lines set the
// zone prefix, boss and point lines become records in FDPOINT.PVT.
#pragma once

#include <string>
#include <string_view>

namespace tarnvek {

struct Run;
class OutputStretch;

/// What a slot holds for the conversion.
enum class SlotList {
  kEmpty,     // no name: the lists end here
  kNotFound,  // a name, but no list of it
  kOpened,    // its list and FDPOINT.$$$ open, for convertOpenList
};

/// Slot `slot` (1 to 5) made the list at hand: its search, its status row
/// and, for a list found, its progress row, its log entry and the opens of
/// the list and of FDPOINT.$$$, each operation attempted. A list not found
/// is logged and warned of; an empty slot warns of the names after it. An
/// open that fails under the output failure leaves its file not open, and
/// its first use then fails with 52.
SlotList openSlotList(OutputStretch& stretch, int slot);

/// Converts the list openSlotList opened, line by line, and closes it and
/// FDPOINT.$$$; a list without a boss line is warned of. Runs under the
/// list failure.
void convertOpenList(Run& run);

/// The zone prefix a zone line sets: the part before the first comma of the
/// four characters after the line's first comma, upper case, and ":".
/// Raises 5 when those four characters hold no comma.
std::string zonePrefixOf(std::string_view line);

enum class LineClass { kComment, kZone, kRegion, kBoss, kPoint };

/// The class of a pointlist line, by how it begins (case-sensitive); an
/// empty line is a comment.
LineClass classifyLine(std::string_view line);

}  // namespace tarnvek
