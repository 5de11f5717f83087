// tests/run_test_support.h: a FrontDoor installation in a virtual platform,
// and a run of the whole program on it.
#pragma once

#include <string>

#include "tests/virtual_platform.h"

namespace tarnvek {

/// The warning of a run that came to the old FDPOINT.PVT and did not
/// replace it.
inline const std::string kLeftAsItWas =
    "tarnvek: warning: FDPOINT.PVT is left as it was";
/// The warning of a run that replaced it but could not make its directory
/// durable.
inline const std::string kNewButNotDurable =
    "tarnvek: warning: FDPOINT.PVT is new but may not survive a power cut";

/// Whether `line` is the summary a run gives last ("tarnvek: P.001: 2
/// bosses, ...; FDPOINT.PVT left as it was"): a line of the program's that
/// is no failure, warning, dry run's own line, signal's line or internal
/// error.
inline bool isSummaryLine(const std::string& line) {
  return line.starts_with("tarnvek: ") &&
         !line.starts_with("tarnvek: warning: ") &&
         !line.starts_with("tarnvek: failure ") &&
         !line.starts_with("tarnvek: dry run: ") &&
         !line.starts_with("tarnvek: stopped by signal ") &&
         !line.starts_with("tarnvek: internal error: ");
}

/// A setup file holding `nodelistPath` at byte 9904 and `systemName` at
/// 10070, NUL-terminated, padded to FrontDoor's 14699 bytes.
std::string setupFileBytes(const std::string& nodelistPath,
                           const std::string& systemName);

/// FD=C:\FD with C:\FD\SETUP.FD naming C:\NODELIST\ and "Test Sysop"; the
/// nodelist directory exists and is empty. The start directory is C:\.
void addInstallation(VirtualPlatform& platform);

/// Runs the program with `commandLine`; gives the exit status.
int runWith(VirtualPlatform& platform, const std::string& commandLine);

}  // namespace tarnvek
