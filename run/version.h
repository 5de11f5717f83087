// run/version.h: the program's version, as the build gives it (the project
// version in CMakeLists.txt). Every text that names the version takes it
// from here.
#pragma once

namespace tarnvek {

/// "1.0.0", as `tarnvek --version` prints it.
inline constexpr char kVersion[] = TARNVEK_VERSION;

/// "TARNVEK v1.00": the help screen, the banner, the run header and the
/// private-list header show the version this way.
inline constexpr char kVersionText[] = "TARNVEK v" TARNVEK_DOS_VERSION;

/// "TARNVEK [0.99c]": the older mark the error line and the general
/// failure's log entry have always shown; it does not follow the version.
inline constexpr char kErrorMark[] = "TARNVEK [0.99c]";

}  // namespace tarnvek
