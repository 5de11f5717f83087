// nodelist/locate_nodelist.cpp: the day-numbered search for "nodelist".
#include "nodelist/locate_nodelist.h"

#include "convert/day_file_search.h"
#include "run/run.h"

namespace tarnvek {

void locateNodelist(Run& run) {
  std::optional<FoundFile> found =
      findDayNumberedFile(run.platform.files(), "nodelist");
  // Both fields are overwritten even when nothing is found, so no name from an earlier search
  // survives; lookupBoss answers an empty nodelistFile with failure 52.
  run.state.nodelistFile = found ? found->name : std::string();
  run.state.nodelistEarlyDay = found ? found->earlyDayName : std::string();
}

}  // namespace tarnvek
