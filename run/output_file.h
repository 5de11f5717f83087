// run/output_file.h: FDPOINT.PVT replaced whole or not at all. A run writes
// its records to FDPOINT.$$$ beside it; only a run that succeeds renames
// that over FDPOINT.PVT, in one step, and every other end removes it.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/file.h"

namespace tarnvek {

struct Run;
struct RunState;

/// Step 16: claims the nodelist directory, checks every spelling of the old
/// FDPOINT.PVT (70 while another open holds it at all, 75 for what is no
/// file), creates and deletes nothing of it, and removes a FDPOINT.$$$ an
/// earlier run left (75 for what is no file).
void checkOldOutput(Run& run);

/// Opens FDPOINT.$$$ for writing, others denied all access: the first open
/// of the run creates it (75 when any entry of that name is there), later
/// ones append.
std::unique_ptr<File> openOutput(Run& run);

/// The lines this run handed to FDPOINT.$$$: the header, the private
/// list's lines and the records of every list.
std::int64_t outputLines(const RunState& state);

/// The last step of a run that would end with status 0 and created
/// FDPOINT.$$$ (and is no dry run): FDPOINT.$$$ becomes FDPOINT.PVT in one
/// step, the other spellings of the old file go, and the directory is made
/// durable. Raises 70 while another open holds the old file, and the run
/// then ends as a failed one; so it does when the sync fails (57) after
/// the new file took the old one's place.
void replaceOldOutput(Run& run);

/// Every other end: FDPOINT.$$$ of this run removed and, once the run has
/// come to step 16, the warning that FDPOINT.PVT is left as it was; or,
/// when it was replaced but its directory could not be synced, that it is
/// new but may not survive a power cut. The output must be closed. Never
/// raises: a failure is reported.
void keepOldOutput(Run& run);

}  // namespace tarnvek
