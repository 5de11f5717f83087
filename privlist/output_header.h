// privlist/output_header.h: the four comment lines that mark FDPOINT.PVT as
// made by TARNVEK, written above the ZyXELNET private point list.
#pragma once

#include <array>
#include <string>

namespace tarnvek {

/// The four header lines, 79 characters each, without line ends.
const std::array<std::string, 4>& outputHeaderLines();

}  // namespace tarnvek
