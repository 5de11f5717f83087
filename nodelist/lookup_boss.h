// nodelist/lookup_boss.h: corrects an unusable boss address from the
// current nodelist: the boss's phone number is looked up, and on a hit the
// corrected boss record is written and the boss's points are converted.
#pragma once

#include <string>
#include <string_view>

namespace tarnvek {

struct Run;

/// The phone text of a boss: the sixth field of the boss line, taken from
/// `bossRest` (which starts at field 3). Raises 5 when no comma follows it.
std::string phoneTextOf(std::string_view bossRest);

/// Looks the current boss up in state.nodelistFile. On a hit: the boss
/// record, counted as corrected, the status row, the log entry, skipPoints
/// cleared. Without one: the " , canceled" entry, and the boss noted as
/// left out (run/warnings.h). Raises 52 without a nodelist, naming an
/// archived one (NODELIST.Z03) when there is one.
void lookupBoss(Run& run);

}  // namespace tarnvek
