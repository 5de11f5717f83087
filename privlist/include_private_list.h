// privlist/include_private_list.h: in ZyXELNET mode, FDPOINT.PVT begins
// with the header block and the lines of the newest Z_PNT_B.ddd, less its
// ";S" lines and two kinds of empty comment lines.
#pragma once

#include <string_view>

namespace tarnvek {

class OutputStretch;

/// Whether a private-list line is copied into FDPOINT.PVT.
bool isCopiedPrivateLine(std::string_view line);

/// Creates FDPOINT.$$$, the work file that replaces FDPOINT.PVT at a
/// normal end (run/output_file.h), and writes the header and the private
/// list to it, counting the lines handed over and warning once of UTF-8
/// text among them; or warns that there is no private list (naming an
/// archived Z_PNT_B.Xdd when there is one) and creates nothing.
/// Runs under the output failure: a failing operation is shown and the
/// inclusion goes on with the next.
void includePrivateList(OutputStretch& stretch);

}  // namespace tarnvek
