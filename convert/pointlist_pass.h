// convert/pointlist_pass.h: the conversion of the named pointlists, slot
// by slot: each list's newest file is read line by line, zone lines set the
// zone prefix, boss and point lines become records in FDPOINT.PVT.
#pragma once

#include <string>
#include <string_view>

namespace tarnvek {

struct Run;

/// Converts the slots 1 to 5 up to the first empty one. Puts the list
/// failure in force once the first pointlist found has been opened.
void convertAllLists(Run& run);

/// The zone prefix a zone line sets: the part before the first comma of the
/// four characters after the line's first comma, upper case, and ":".
/// Raises 5 when those four characters hold no comma.
std::string zonePrefixOf(std::string_view line);

enum class LineClass { kComment, kZone, kRegion, kBoss, kPoint };

/// The class of a pointlist line, by how it begins (case-sensitive); an
/// empty line is a comment.
LineClass classifyLine(std::string_view line);

}  // namespace tarnvek
