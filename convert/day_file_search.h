// convert/day_file_search.h: the newest day-numbered file of a base name,
// base.ddd with the highest day number from 366 down to 001, found with one
// read of the directory.
#pragma once

#include <optional>
#include <string>

#include "platform/file_system.h"

namespace tarnvek {

struct FoundFile {
  std::string name;  // as the directory holds it, without a directory part
  std::string path;  // the base's directory part + name, for opening it
  // When the file is of day 300 or later: the newest of days 001 to 066 of
  // the same base, which after the year's end is the newer file.
  std::string earlyDayName;
};

/// Searches the directory the base names (or the current one). Names are
/// compared without regard to case; '*' and '?' in the base are patterns.
/// Nothing when no such file or no such directory exists; raises 64 for a
/// base with a character no name may hold.
std::optional<FoundFile> findDayNumberedFile(FileSystem& files,
                                             const std::string& base);

}  // namespace tarnvek
