// convert/day_file_search.h: the newest day-numbered file of a base name,
// base.ddd with the highest day number from 366 down to 001, found with one
// read of the directory the base names, and, for the lines that tell of a
// file not found, that directory and an archived day file found instead.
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
/// base with a character no name may hold, 68 for one on a drive that does
/// not exist.
std::optional<FoundFile> findDayNumberedFile(FileSystem& files,
                                             const std::string& base);

/// When no day file of `base` is found: the name of an archived one, as
/// FidoNet names them, base.Xdd (X a letter, dd two digits: POINTS.Z52,
/// NODELIST.A03), of the highest dd, the first in byte order of those.
/// Nothing when there is none, or no such directory.
std::optional<std::string> findArchivedDayFile(FileSystem& files,
                                               const std::string& base);

/// "; found NAME.Xdd, an archive: unpack it first" for what
/// findArchivedDayFile finds, to end a not-found line; empty without one.
std::string archiveHint(FileSystem& files, const std::string& base);
/// What a search found, and whether the same search could find otherwise
/// while its directory stays as it is: a link is among the names of the
/// base's days, and what it leads to may change (or come to be) meanwhile.
struct DaySearch {
  std::optional<FoundFile> found;
  bool restsOnLinks = false;
};

/// findDayNumberedFile, telling whether its answer rests on links.
DaySearch searchDayNumberedFile(FileSystem& files, const std::string& base);

/// The directory part of a base name: up to its last backslash or slash,
/// or its drive ("C:"); empty when it has none.
std::string directoryPartOf(const std::string& base);

/// The directory a day-numbered search for `base` looks in, as a DOS path:
/// the base's own directory part made whole (one without a root in its
/// drive's current directory: "D:NET" in "D:\FD"), or the current
/// directory.
std::string searchedDirectory(FileSystem& files, const std::string& base);

}  // namespace tarnvek
