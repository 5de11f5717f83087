// nodelist/locate_nodelist.h: the current nodelist, the newest NODELIST.ddd
// in the nodelist directory at the moment it is asked for.
#pragma once

namespace tarnvek {

struct Run;

/// state.nodelistFile := the newest NODELIST.ddd present, or empty. The
/// directory is read again only when its stamp has changed since the last
/// search (or the host gives none, or a link stood among the names): what
/// a search then would find is what the last one found.
void locateNodelist(Run& run);

}  // namespace tarnvek
