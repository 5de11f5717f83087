// convert/day_file_search.cpp: one directory read instead of 366 probes.
#include "convert/day_file_search.h"

#include <array>

#include "platform/dos_names.h"
#include "run/failure.h"

namespace tarnvek {
namespace {

constexpr int kLastDay = 366;
// Around the year's end a list of day 300 or later and one of day 066 or
// earlier may stand side by side; the highest number is then the older.
constexpr int kFirstLateDay = 300;
constexpr int kLastEarlyDay = 66;

// The day number of a name ending in ".ddd" with ddd from 001 to 366.
int dayNumberOf(const std::string& name) {
  std::size_t size = name.size();
  if (size < 4 || name[size - 4] != '.') {
    return 0;
  }
  int day = 0;
  for (std::size_t i = size - 3; i < size; ++i) {
    if (name[i] < '0' || name[i] > '9') {
      return 0;
    }
    day = day * 10 + (name[i] - '0');
  }
  return day <= kLastDay ? day : 0;
}

// The two digits of a name ending in ".Xdd", X a letter, as 0 to 99; -1
// for any other name.
int archiveDayOf(const std::string& name) {
  std::size_t size = name.size();
  if (size < 4 || name[size - 4] != '.') {
    return -1;
  }
  char letter = dosUpper(name[size - 3]);
  char tens = name[size - 2];
  char units = name[size - 1];
  if (letter < 'A' || letter > 'Z' || tens < '0' || tens > '9' || units < '0' ||
      units > '9') {
    return -1;
  }
  return (tens - '0') * 10 + (units - '0');
}

// A directory part that names no pattern and no impossible drive: one that
// a directory read can be asked for.
bool isSearchable(const std::string& directory) {
  bool onNoDrive = directory.size() < 2 || directory[1] != ':';
  return directory.find_first_of("*?") == std::string::npos &&
         (onNoDrive || isDriveLetter(directory[0]));
}

// A name for each day number, 1 to 366 (index 0 unused); null: none.
using DayNames = std::array<const std::string*, kLastDay + 1>;

// For each day the name DOS would find: the exact spelling if present, else
// the first match in byte order (`names` is sorted).
DayNames bestNamePerDay(const std::vector<std::string>& names,
                        const std::string& pattern) {
  DayNames best{};
  for (const std::string& name : names) {
    int day = dayNumberOf(name);
    if (day == 0) {
      continue;
    }
    std::string_view front(name.data(), name.size() - 4);
    if (!matchesPattern(front, pattern)) {
      continue;
    }
    if (best[day] == nullptr || front == pattern) {
      best[day] = &name;
    }
  }
  return best;
}

// The highest day from `lastDay` down to 1 that has a name; 0 when none has.
int newestDay(const DayNames& best, int lastDay) {
  for (int day = lastDay; day >= 1; --day) {
    if (best[day] != nullptr) {
      return day;
    }
  }
  return 0;
}

}  // namespace

std::string directoryPartOf(const std::string& base) {
  std::size_t split = base.find_last_of("\\/");
  if (split != std::string::npos) {
    return base.substr(0, split + 1);
  }
  if (base.size() >= 2 && base[1] == ':') {
    return base.substr(0, 2);
  }
  return {};
}

std::string searchedDirectory(FileSystem& files, const std::string& base) {
  std::string part = directoryPartOf(base);
  bool hasDrive = part.size() >= 2 && part[1] == ':';
  if (hasDrive && !isDriveLetter(part[0])) {
    return part;  // no drive at all: as given
  }
  // A drive-relative part ("D:NET") lies in that drive's current directory.
  std::string current =
      hasDrive ? files.currentDirectoryOn(part[0]) : files.currentDirectory();
  std::string rest = hasDrive ? part.substr(2) : part;
  std::string directory;
  if (rest.empty()) {
    directory = current;
  } else if (rest[0] == '\\' || rest[0] == '/') {
    directory = current.substr(0, 2) + rest;
  } else {
    directory = current + (current.back() == '\\' ? "" : "\\") + rest;
  }
  if (directory.size() > 3 &&
      (directory.back() == '\\' || directory.back() == '/')) {
    directory.pop_back();
  }
  return directory;
}

std::optional<std::string> findArchivedDayFile(FileSystem& files,
                                               const std::string& base) {
  std::string directory = directoryPartOf(base);
  if (!isValidDosName(base, true) || !isSearchable(directory)) {
    return std::nullopt;
  }
  std::optional<std::vector<std::string>> names = files.listFiles(directory);
  if (!names) {
    return std::nullopt;
  }
  std::string pattern = base.substr(directory.size());
  const std::string* newest = nullptr;
  int newestDay = -1;
  for (const std::string& name : *names) {
    int day = archiveDayOf(name);
    if (day > newestDay &&
        matchesPattern(std::string_view(name.data(), name.size() - 4),
                       pattern)) {
      newest = &name;
      newestDay = day;
    }
  }
  if (newest == nullptr) {
    return std::nullopt;
  }
  return *newest;
}

std::string archiveHint(FileSystem& files, const std::string& base) {
  std::optional<std::string> archive = findArchivedDayFile(files, base);
  if (!archive) {
    return {};
  }
  return "; found " + shownText(*archive) + ", an archive: unpack it first";
}

std::optional<FoundFile> findDayNumberedFile(FileSystem& files,
                                             const std::string& base) {
  return searchDayNumberedFile(files, base).found;
}

DaySearch searchDayNumberedFile(FileSystem& files, const std::string& base) {
  if (!isValidDosName(base, true)) {
    raiseFailure(failures::kBadFileName, "searching for", base);
  }
  DaySearch search;
  std::string directory = directoryPartOf(base);
  if (!isSearchable(directory)) {
    return search;
  }
  std::optional<DirectoryListing> listing = files.listDirectory(directory);
  if (!listing) {
    return search;
  }
  std::string pattern = base.substr(directory.size());
  // A link of any day counts, file or not: the newest file and the early
  // day beside it are both taken from the days.
  DayNames linked = bestNamePerDay(listing->links, pattern);
  search.restsOnLinks = newestDay(linked, kLastDay) != 0;
  DayNames best = bestNamePerDay(listing->files, pattern);
  int day = newestDay(best, kLastDay);
  if (day == 0) {
    return search;
  }
  FoundFile found{*best[day], directory + *best[day], {}};
  if (day >= kFirstLateDay) {
    int earlyDay = newestDay(best, kLastEarlyDay);
    if (earlyDay != 0) {
      found.earlyDayName = *best[earlyDay];
    }
  }
  search.found = std::move(found);
  return search;
}

}  // namespace tarnvek
