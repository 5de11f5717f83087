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

/// FDPOINT.PVT as the run names it (RunState::outputFileName).
inline constexpr char kOutputFileName[] = "fdpoint.pvt";

/// Step 16: claims the nodelist directory, removes a FDPOINT.$$$ an earlier
/// run left (75 for what is no file), and checks every spelling of the old
/// FDPOINT.PVT (70 while another open holds it at all, 75 for what is no
/// file or is read-only), creating and deleting nothing of it.
void checkOldOutput(Run& run);

/// Returns FDPOINT.$$$ for one list to write: the first call of the run
/// creates it (raises 75 when any entry of that name is there), others
/// denied all access, and the run holds it open from then on
/// (RunState::workFile); every call returns a use of that one file, whose
/// close only ends the use. Nothing opens it by name again.
std::unique_ptr<File> openOutput(Run& run);

/// The last step of a run that would end with status 0 and created
/// FDPOINT.$$$ (and is no dry run): FDPOINT.$$$ becomes FDPOINT.PVT in one
/// step, taking the old file's permissions, the other spellings of the old
/// file go, and the directory is made durable. Raises 70 while another open
/// holds the old file, 75 when it is read-only or when the name FDPOINT.$$$
/// is no longer the file the run holds, and the run then ends as a failed
/// one; so it does when the sync fails (57) after the new file took the old
/// one's place.
void replaceOldOutput(Run& run);

/// At every end, once FDPOINT.$$$'s writer is closed or dropped: settles
/// what becomes of FDPOINT.PVT. Removes this run's FDPOINT.$$$ when no
/// replace took it (its name, while it is still the file the run holds)
/// and closes it; warns, once the run has come to step 16 and did not
/// replace it, that FDPOINT.PVT is left as it was, or, when the replace
/// took place but its directory could not be synced, that it is new but
/// may not survive a power cut. After a whole replace it does nothing.
/// Never raises: a failure is counted and reported.
void settleOutput(Run& run);

}  // namespace tarnvek
