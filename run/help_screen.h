// run/help_screen.h: the help screen, the end of every run that asks for
// help, has an empty command line or lacks FrontDoor's environment.
#pragma once

namespace tarnvek {

struct Run;

/// Clears the screen, writes the help and the environment lines, restores
/// the start directory after an environment failure, closes all files.
/// Returns the exit status.
int showHelpScreen(Run& run);

}  // namespace tarnvek
