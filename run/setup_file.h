// run/setup_file.h: the two fields TARNVEK takes from FrontDoor's setup
// file (the nodelist directory and the name it works for), the working-for
// line and the change to the nodelist directory.
#pragma once

#include <cstdint>
#include <string>

#include "platform/file.h"

namespace tarnvek {

struct Run;

/// Byte positions (counted from 1) of the two fields.
constexpr std::uint64_t kNodelistPathPosition = 9904;
constexpr std::uint64_t kSystemNamePosition = 10070;

/// The bytes from `position` (counted from 1) up to the first NUL or the
/// end of the file; empty at or beyond the end.
std::string readSetupString(File& file, std::uint64_t position);

/// Reads nodelistPath and systemName from setupFileName in the current
/// directory; a missing file reads as empty. Raises the open's failure.
void readSetupFile(Run& run);

/// The setup file's whole DOS name in the current (FrontDoor's) directory.
std::string setupFileShown(Run& run);

/// What the nodelist directory comes from, for its failures: the path in
/// the setup file, and a closing backslash that is missing.
std::string nodelistDirectoryPlace(Run& run);

/// "working for " + systemName, centred on row 18.
void showWorkingFor(Run& run);

/// Makes the drive and directory of nodelistPath current: 5 when it is
/// shorter than three characters or its drive is no letter, 68 for a drive
/// that does not exist, 76 for a directory that does not.
void changeToNodelistDirectory(Run& run);

}  // namespace tarnvek
