// nodelist/locate_nodelist.cpp: the day-numbered search for "nodelist",
// done again only when the nodelist directory has changed.
#include "nodelist/locate_nodelist.h"

#include "convert/day_file_search.h"
#include "run/run.h"

namespace tarnvek {

void locateNodelist(Run& run) {
  RunState& state = run.state;
  FileSystem& files = run.platform.files();
  // Taken before the directory is read, so that a change made while it is
  // read gives a new stamp by the next lookup.
  std::optional<DirectoryStamp> stamp = files.directoryStamp("");
  if (stamp && stamp == state.nodelistSearchStamp) {
    return;  // nothing was added, removed or renamed there since
  }
  DaySearch search = searchDayNumberedFile(files, "nodelist");
  state.nodelistFile = search.found ? search.found->name : std::string();
  state.nodelistEarlyDay =
      search.found ? search.found->earlyDayName : std::string();
  // A link can come to lead elsewhere while the directory stays the same.
  state.nodelistSearchStamp = search.restsOnLinks ? std::nullopt : stamp;
}

}  // namespace tarnvek
