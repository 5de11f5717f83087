// nodelist/locate_nodelist.h: the current nodelist, the newest NODELIST.ddd
// in the nodelist directory at the moment it is asked for.
#pragma once

namespace tarnvek {

struct Run;

/// state.nodelistFile := the newest NODELIST.ddd present, or empty.
void locateNodelist(Run& run);

}  // namespace tarnvek
