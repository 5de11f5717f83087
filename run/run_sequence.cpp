// run/run_sequence.cpp: the steps of a run, in order. Each step, or stretch
// of steps, runs under the failure handler in force for it; a failure
// there leads to that handler and through it to an end of the run, or on.
#include "run/run_sequence.h"

#include <optional>

#include "convert/pointlist_pass.h"
#include "nodelist/locate_nodelist.h"
#include "platform/memory_exhaustion.h"
#include "privlist/include_private_list.h"
#include "run/command_line.h"
#include "run/dry_run.h"
#include "run/failure_handling.h"
#include "run/help_screen.h"
#include "run/output_file.h"
#include "run/run.h"
#include "run/run_ends.h"
#include "run/setup_file.h"
#include "run/signal_end.h"
#include "run/version.h"
#include "run/warnings.h"
#include "screen/banner.h"
#include "screen/screen_layout.h"

namespace tarnvek {
namespace {

const char kDefaultLogName[] = "TARNVEK.LOG";

// Step 1.
void showFirstLine(Run& run) {
  run.screen.clearScreen();
  run.screen.showAt(layout::kFirstLineRow, layout::kFirstColumn,
                    "intelligent command or filename :-)");
}

// Step 2.
void takeStartValues(Run& run) {
  RunSettings& settings = run.settings;
  settings.versionText = kVersionText;
  settings.logFileName = kDefaultLogName;
  settings.startDir = run.platform.files().currentDirectory();
  settings.startDrive = settings.startDir[0];
  std::string time = run.platform.clock().timeText();
  settings.startTime =
      time.substr(0, 2) + ":" + time.substr(3, 2) + ":" + time.substr(6, 2);
  std::string date = run.platform.clock().dateText();
  settings.startDate = date.substr(0, 2) + "-" + date.substr(3, 2) + "-" +
                       date.substr(date.size() - 2);
}

// What the long words of the command line ask for: --dry-run makes the run
// a dry run before any file is opened; a word that none of them is, is
// told of.
void takeLongWordsOf(Run& run, const CommandLineParts& commandLine) {
  if (commandLine.dryRun) {
    beginDryRun(run);
  }
  warnUnknownWords(run, commandLine.unknownWords);
}

// Step 3, and the help asked for by --help or a first word -h or -? before
// anything is read or opened, as Unix programs are.
bool asksOnlyForHelp(const CommandLineParts& commandLine) {
  return isCommandLineEmpty(commandLine.rest) ||
         earlyRequestOf(commandLine) == EarlyRequest::kHelp;
}

// The platform can start a run.
void checkTheStart(Run& run) {
  run.platform.checkStart();
}

// Step 5.
void readTheEnvironment(Run& run) {
  readEnvironment(run.settings, run.platform.environment());
}

// Step 6. Opened only when an entry comes before the log's own name is
// known: runs that each have a log of their own never meet on this one.
void openTheLog(Run& run) {
  run.log.openWhenWritten(run.platform.files(), run.settings.logFileName);
}

// Step 7.
void splitTheCommandText(Run& run) {
  splitCommandWords(run.settings);
  warnWordsBeyondTenth(run);
}

// Step 8.
void applyTheSwitches(Run& run) {
  applySwitchWords(run.settings);
  warnCommandWords(run);
}

// Step 9.
void reopenTheLog(Run& run) {
  run.log.close();
  run.log.open(run.platform.files(), run.settings.logFileName);
}

// Step 10.
void takeTheListNames(Run& run) {
  takeListNames(run.settings);
  warnListsBeyondFifth(run);
}

// The help asked for by a command word. A word that only holds "/H" or
// "/?" (a path with forward slashes, /I=C:/HUB/POINTS) meant a conversion:
// the run fell short of it.
int endOnHelpWord(Run& run) {
  if (warnHelpHeldInAWord(run)) {
    run.state.fellShort = true;
  }
  return showHelpScreen(run);
}

// A run that would only delete FDPOINT.PVT is a mistyped command line. An
// /I= without a name in front of the named lists is told as such.
int endOnNothingToConvert(Run& run) {
  run.state.fellShort = true;
  if (!warnListsAfterEmptyName(run, 1)) {
    warn(run,
         "nothing to convert: the command line names no pointlist (/I=name) "
         "and no /ZYX; FDPOINT.PVT is left as it was");
  }
  return showHelpScreen(run);
}

// Runs `step`; a failure of it is told with `place`, what the user set that
// the step comes from. The failure goes on to the handler in force.
template <typename Step>
void fromPlace(const std::string& place, Step&& step) {
  try {
    step();
  } catch (Failure& failure) {
    failure.setPlace(place);
    throw;
  }
}

std::string setupFilePlace(Run& run) {
  const RunSettings& settings = run.settings;
  if (settings.setupFileName.empty()) {
    return "FrontDoor's setup file: /C without a task number names none";
  }
  std::string place = "FrontDoor's setup file, from FD=" + settings.fdDirectory;
  if (!settings.taskNumber.empty()) {
    place += settings.taskFromSwitch ? " and /TASK" + settings.taskNumber
                                     : " and TASK=" + settings.taskNumber;
  }
  return place;
}

// Step 11, first half.
void drawTheBanner(Run& run) {
  drawBanner(run.screen, run.settings.versionText,
             run.platform.clock().dateText());
}

// Step 11, second half.
void goToFrontDoorsDirectory(Run& run) {
  const RunSettings& settings = run.settings;
  fromPlace("FrontDoor's directory, from FD=" + settings.fdDirectory, [&] {
    run.platform.files().changeDrive(settings.fdDrive);
    run.platform.files().changeDirectory(settings.fdPath);
  });
}

// Step 12.
void readTheSetupFile(Run& run) {
  fromPlace(setupFilePlace(run), [&] { readSetupFile(run); });
}

// Step 14.
void goToTheNodelistDirectory(Run& run) {
  fromPlace(nodelistDirectoryPlace(run),
            [&] { changeToNodelistDirectory(run); });
}

// Step 15.
void writeRunHeader(Run& run) {
  run.log.writeLog("\r----------  " + run.settings.versionText + ", " +
                   run.platform.clock().dateText());
}

// Step 16, first half: the nodelist of the run.
void locateTheNodelist(Run& run) {
  locateNodelist(run);
}

// Step 16, second half: the old FDPOINT.PVT checked.
void checkTheOldOutput(Run& run) {
  run.state.outputFileName = kOutputFileName;
  checkOldOutput(run);
}

// Step 18: the slots in order, up to the first empty one. From the opening
// of the first pointlist found the list failure is in force, and stays in
// force to the end of the run: the later slots' search and opens too.
void convertEachList(Run& run, OutputStretch& stretch) {
  for (int slot = 1; slot <= kListSlots; ++slot) {
    checkForSignal(run);
    SlotList list = openSlotList(stretch, slot);
    if (list == SlotList::kEmpty) {
      return;
    }
    if (list == SlotList::kOpened) {
      runUnder(run, Handler::kList, convertOpenList);
    }
  }
}

// What follows the last list, the normal end's first step: a run that
// would end with status 0 replaces FDPOINT.PVT.
void replaceWhenWhole(Run& run) {
  warnMoreBossesLeftOut(run);
  if (exitStatus(run) == 0 && run.state.outputLines() == 0) {
    // Lists whose bosses were all left out: an empty file would replace a
    // good one without a failure to tell of it.
    run.state.fellShort = true;
    warn(run, "the run gave no line for FDPOINT.PVT");
  }
  if (exitStatus(run) == 0) {
    replaceOldOutput(run);
  }
}

// Steps 17 and 18, begun under the output failure, and the normal end's
// first step under the handler then in force: a refused replace ends the
// run as any failed run.
void convertTheLists(Run& run) {
  OutputStretch stretch(run);
  if (run.settings.zyxMode) {
    includePrivateList(stretch);
  }
  convertEachList(run, stretch);
  stretch.attempt(replaceWhenWhole);
}

// The steps in their order, each with the handler in force for it. A
// handler that ends the run raises RunEnd, a signal SignalEnd.
int runSteps(Run& run, const CommandLineParts& commandLine) {
  showFirstLine(run);    // step 1
  takeStartValues(run);  // step 2
  takeLongWordsOf(run, commandLine);
  if (asksOnlyForHelp(commandLine)) {  // step 3
    return showHelpScreen(run);
  }
  // Before the log is opened there: the start directory must have a name.
  runUnder(run, Handler::kStart, checkTheStart);
  formCommandText(run.settings, commandLine.rest);           // step 4
  runUnder(run, Handler::kEnvironment, readTheEnvironment);  // step 5
  checkForSignal(run);
  runUnder(run, Handler::kGeneral, openTheLog);         // step 6
  runUnder(run, Handler::kSplit, splitTheCommandText);  // step 7
  runUnder(run, Handler::kGeneral, applyTheSwitches);   // step 8
  if (run.settings.helpWord) {
    return endOnHelpWord(run);
  }
  runUnder(run, Handler::kGeneral, reopenTheLog);   // step 9
  runUnder(run, Handler::kList, takeTheListNames);  // step 10
  if (namesNothingToConvert(run.settings)) {
    return endOnNothingToConvert(run);
  }
  checkForSignal(run);
  runUnder(run, Handler::kGeneral, drawTheBanner);             // step 11
  runUnder(run, Handler::kGeneral, goToFrontDoorsDirectory);   // step 11
  runUnder(run, Handler::kGeneral, readTheSetupFile);          // step 12
  runUnder(run, Handler::kGeneral, showWorkingFor);            // step 13
  runUnder(run, Handler::kGeneral, goToTheNodelistDirectory);  // step 14
  runUnder(run, Handler::kGeneral, writeRunHeader);            // step 15
  runUnder(run, Handler::kGeneral, locateTheNodelist);         // step 16
  runUnder(run, Handler::kGeneral, checkTheOldOutput);         // step 16
  checkForSignal(run);
  // From here every road leads to the normal end.
  runUnder(run, Handler::kOutput, convertTheLists);  // steps 17, 18
  return normalEnd(run);                             // step 19
}

// Runs the steps to their end. A failure met where no handler is in force
// (memory exhausted in the first steps, before one is, or at an end) is
// the stop; a signal that ends its wait for a key leaves as a SignalEnd,
// as every other.
int runToAnEnd(Run& run, const CommandLineParts& commandLine) {
  try {
    return failOnMemory([&] { return runSteps(run, commandLine); });
  } catch (const Failure& failure) {
    return stop(run, failure);
  }
}

// The run from its first step to the screen handed to the console, by
// whichever end; returns the exit status.
int runAndFinish(Run& run, const CommandLineParts& commandLine) {
  Platform& platform = run.platform;
  for (const std::string& text : platform.takeStartWarnings()) {
    warn(run, text);
  }
  // From here the run takes memory exhausted as failure 7.
  raiseWhenMemoryIsExhausted();
  int status = 0;
  try {
    status = runToAnEnd(run, commandLine);
  } catch (const RunEnd& end) {
    status = end.exitStatus();
  } catch (const SignalEnd& end) {
    // A signal is not a failure: no handler takes it, this is its one end.
    return endBySignal(run, end);
  }
  tellDryRunEnd(run);
  // A screen that could not be written is told; the status is the run's.
  if (std::optional<std::string> lost =
          platform.console().finish(run.screen.image())) {
    warn(run, *lost);
  }
  return status;
}

}  // namespace

int runProgram(Platform& platform) {
  Run run(platform);
  try {
    CommandLineParts commandLine = takeLongWords(platform.commandLine());
    // Asked by scripts and package tools: one line, and no screen, file or
    // log is touched; nothing else on the command line is looked at.
    if (earlyRequestOf(commandLine) == EarlyRequest::kVersion) {
      platform.console().printLine(std::string("tarnvek ") + kVersion);
      return 0;
    }
    return runAndFinish(run, commandLine);
  } catch (...) {
    // What no end was foreseen for ends here, never in std::terminate.
    return endOnInternalError(run, std::current_exception());
  }
}

}  // namespace tarnvek
