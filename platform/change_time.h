// platform/change_time.h: when a directory's change time can be trusted to
// show the next change. A file system keeps times in ticks of its own (a
// nanosecond, 100 ns, 10 ms, two seconds on FAT) and takes them from a
// clock that may itself move in steps of some milliseconds: two changes in
// one tick leave the same time, so a time is only trusted once the clock
// has moved past the tick it lies in.
#pragma once

#include <cstdint>

namespace tarnvek {

/// The longest tick a file system can have kept `nanoseconds` (since the
/// epoch) in: the largest part of a second that divides its fraction of a
/// second, or two seconds for a whole second (FAT keeps two).
std::int64_t longestTickOf(std::int64_t nanoseconds);

/// Whether any change made from `nowNanoseconds` on (both by the host's
/// clock, in nanoseconds since the epoch) is sure to give a directory whose
/// entries last changed at `changedNanoseconds` a new time: `now` lies past
/// the longest tick the time can be in, and past the steps in which a file
/// system's clock may lag the host's (20 ms).
bool isSettledChangeTime(std::int64_t changedNanoseconds,
                         std::int64_t nowNanoseconds);

}  // namespace tarnvek
