// run/help_screen.cpp: the help table and the environment lines.
#include "run/help_screen.h"

#include <string>

#include "run/run.h"
#include "run/run_ends.h"

namespace tarnvek {
namespace {

// The 29-character notice of row 1, between one blank and two.
const char kAuthorsNotice[] = "(c) 1993 by Quarnel, freeware";
// sizeof counts the terminating null too, hence the minus one; a notice of another length stops
// the build here instead of shifting the rest of row 1.
static_assert(sizeof(kAuthorsNotice) - 1 == 29);

// One entry is one call of line() below. Adjacent literals without a comma between them join into
// one entry, so a comma added there would break a row in two.
const char* const kHelpLines[] = {
    "TARNVEK's   command-line-switches       results",
    "            (up to ten):\r",
    "TARNVEK.EXE /h                        -> you just did so; shows help",
    "TARNVEK.EXE /zyx                      -> you need to use when ",
    "                                         running ZyXELNET-Pointlists",
    "TARNVEK.EXE /up                       -> phonenumbers will be "
    "'-unbublished-'",
    "TARNVEK.EXE /nolook                   -> disables nodelist-lookup",
    "TARNVEK.EXE /taskX                    -> FrontDoor's task no. "
    "(X=Taskno.)",
    "TARNVEK.EXE /L=D:\\path\\filename.log   -> where TARNVEK writes it's "
    "messages",
    "TARNVEK.EXE /I=pointlst               -> pointlist(s) to be converted",
    "                                         (to be entered up to five "
    "times)",
    "TARNVEK.EXE /C                        -> runs TARNVEK configured "
    "(TARNVEK.CFG)",
    "                                         (only versions 1.10 or higher)",
    "",
    "gimme at least /ZYX, ok ?",
    "",
};

}  // namespace

int showHelpScreen(Run& run) {
  // Set before the first write, so the state holds it even when a screen call raises.
  run.state.endedOnHelp = true;
  Screen& screen = run.screen;
  const RunSettings& settings = run.settings;
  auto line = [&screen](const std::string& text) {
    screen.write(text);
    screen.lineEnd();
  };
  screen.clearScreen();
  // With a version text of 12 characters the notice takes columns 14 to 42 and the date starts at
  // column 45.
  line(settings.versionText + " " + kAuthorsNotice + "  " + settings.startDate +
       " " + settings.startTime + "\r");
  for (const char* text : kHelpLines) {
    line(text);
  }
  // The three settings are tested independently: with only a task number set, its line appears
  // without the heading, which belongs to the directory.
  if (!settings.fdDirectory.empty()) {
    line("FrontDoor environment");
    line("\rFrontDoor's system files are found in    " + settings.fdDirectory);
  }
  if (!settings.taskNumber.empty()) {
    line("FrontDoor's task no. is                  " + settings.taskNumber);
  }
  if (!settings.setupFileName.empty()) {
    line("FrontDoor's setupfile is                 " + settings.setupFileName);
  }
  line("\rRead documentation for details");
  if (settings.fdEnvironmentFailed) {
    line("Environ$-Variable for FrontDoor isn't available!");
    line("please add 'SET FD=PATHNAME' to your Mailerbatch.");
    line(
        "Pathname should be something like 'c:\\fd' and must match your "
        "FD-Installation.");
    restoreStartDirectory(run);
  }
  // Closed before the status is taken, so exitStatus sees the run as the closing left it.
  closeAllFiles(run);
  return exitStatus(run);
}

}  // namespace tarnvek
