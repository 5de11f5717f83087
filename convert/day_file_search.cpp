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
  std::string current = files.currentDirectory();
  std::string directory;
  if (part.empty()) {
    directory = current;
  } else if (part.size() >= 2 && part[1] == ':') {
    directory = part;  // on another drive: as given
  } else if (part[0] == '\\' || part[0] == '/') {
    directory = current.substr(0, 2) + part;
  } else {
    directory = current + (current.back() == '\\' ? "" : "\\") + part;
  }
  if (directory.size() > 3 &&
      (directory.back() == '\\' || directory.back() == '/')) {
    directory.pop_back();
  }
  return directory;
}

std::optional<FoundFile> findDayNumberedFile(FileSystem& files,
                                             const std::string& base) {
  if (!isValidDosName(base, true)) {
    raiseFailure(failures::kBadFileName, "searching for", base);
  }
  std::string directory = directoryPartOf(base);
  std::string pattern = base.substr(directory.size());
  if (directory.find_first_of("*?") != std::string::npos ||
      (directory.size() >= 2 && directory[1] == ':' &&
       !isDriveLetter(directory[0]))) {
    return std::nullopt;
  }
  std::optional<std::vector<std::string>> names = files.listFiles(directory);
  if (!names) {
    return std::nullopt;
  }
  // For each day the name DOS would find: the exact spelling if present,
  // else the first match in byte order (the list is sorted).
  std::array<const std::string*, kLastDay + 1> best{};
  for (const std::string& name : *names) {
    int day = dayNumberOf(name);
    if (day == 0) {
      continue;
    }
    std::string_view front(name.data(), name.size() - 4);
    if (!matchesPattern(front, pattern)) {
      continue;
    }
    bool exact = front == pattern;
    if (best[day] == nullptr || exact) {
      best[day] = &name;
    }
  }
  for (int day = kLastDay; day >= 1; --day) {
    if (best[day] != nullptr) {
      FoundFile found{*best[day], directory + *best[day], {}};
      for (int early = kLastEarlyDay; day >= kFirstLateDay && early >= 1;
           --early) {
        if (best[early] != nullptr) {
          found.earlyDayName = *best[early];
          break;
        }
      }
      return found;
    }
  }
  return std::nullopt;
}

}  // namespace tarnvek
