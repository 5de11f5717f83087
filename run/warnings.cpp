// run/warnings.cpp: warning lines.
#include "run/warnings.h"

#include "run/run.h"

namespace tarnvek {

void warn(Run& run, const std::string& text) {
  run.platform.console().reportFailure("tarnvek: warning: " + text);
}

std::string searchedDirectory(FileSystem& files, const std::string& base) {
  std::size_t split = base.find_last_of("\\/");
  std::string part;
  if (split != std::string::npos) {
    part = base.substr(0, split + 1);
  } else if (base.size() >= 2 && base[1] == ':') {
    part = base.substr(0, 2);
  }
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

void warnYearEnd(Run& run, const std::string& taken,
                 const std::string& earlyDay) {
  if (earlyDay.empty() || !run.warnedYearEnds.insert(taken).second) {
    return;
  }
  warn(run, "took " + taken + " for the highest day number, but " + earlyDay +
                " may be this year's (after the year's end); remove the old "
                "file if it is");
}

}  // namespace tarnvek
