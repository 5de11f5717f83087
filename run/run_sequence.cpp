// run/run_sequence.cpp: the steps of a run, in order. Each stretch of steps
// runs under the failure handler that is in force for it; a failure there
// leads to that handler and through it to an end of the run.
#include "run/run_sequence.h"

#include "convert/pointlist_pass.h"
#include "nodelist/locate_nodelist.h"
#include "platform/dos_names.h"
#include "privlist/include_private_list.h"
#include "run/command_line.h"
#include "run/help_screen.h"
#include "run/output_file.h"
#include "run/run.h"
#include "run/run_ends.h"
#include "run/setup_file.h"
#include "run/stop_request.h"
#include "run/version.h"
#include "run/warnings.h"
#include "screen/banner.h"
#include "screen/screen_layout.h"

namespace tarnvek {
namespace {

const char kDefaultLogName[] = "TARNVEK.LOG";

void takeStartValues(Run& run) {
  RunSettings& settings = run.settings;
  settings.versionText = kVersionText;
  settings.logFileName = kDefaultLogName;
  settings.startDir = run.files.currentDirectory();
  settings.startDrive = settings.startDir[0];
  std::string time = run.platform.clock().timeText();
  settings.startTime =
      time.substr(0, 2) + ":" + time.substr(3, 2) + ":" + time.substr(6, 2);
  std::string date = run.platform.clock().dateText();
  settings.startDate = date.substr(0, 2) + "-" + date.substr(3, 2) + "-" +
                       date.substr(date.size() - 2);
}

// Steps 6 to 9: the run log and the switches. False: help was asked for.
bool takeSwitches(Run& run) {
  RunSettings& settings = run.settings;
  // Opened only when an entry comes before the log's own name is known:
  // runs that each have a log of their own never meet on this one.
  run.log.openWhenWritten(run.files, settings.logFileName);
  run.handlerInForce = Handler::kSplit;
  try {
    failOnMemory([&] {
      splitCommandWords(settings);
      warnWordsBeyondTenth(run);
    });
  } catch (const Failure& failure) {
    splitFailure(run, failure);
  }
  run.handlerInForce = Handler::kGeneral;
  bool helpAskedFor = applySwitchWords(settings);
  warnWordsWithoutSwitch(run);
  if (helpAskedFor) {
    return false;
  }
  run.log.close();
  run.log.open(run.files, settings.logFileName);
  return true;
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
    // The task number is the switch's when the command line has one.
    std::string commandLine = run.platform.commandLine();
    for (char& c : commandLine) {
      c = dosUpper(c);
    }
    place += commandLine.find("/TASK") != std::string::npos
                 ? " and /TASK" + settings.taskNumber
                 : " and TASK=" + settings.taskNumber;
  }
  return place;
}

// Steps 11 to 16: FrontDoor's directory, its setup file, the nodelist
// directory, the run header, and the old FDPOINT.PVT checked.
void prepareOutput(Run& run) {
  RunSettings& settings = run.settings;
  RunState& state = run.state;
  drawBanner(run.screen, settings.versionText, run.platform.clock().dateText());
  fromPlace("FrontDoor's directory, from FD=" + settings.fdDirectory, [&] {
    run.files.changeDrive(settings.fdDrive);
    run.files.changeDirectory(settings.fdPath);
  });
  fromPlace(setupFilePlace(run), [&] { readSetupFile(run); });
  showWorkingFor(run);
  fromPlace(nodelistDirectoryPlace(run),
            [&] { changeToNodelistDirectory(run); });
  run.log.writeLog("\r----------  " + settings.versionText + ", " +
                   run.platform.clock().dateText());
  state.outputFileName = "fdpoint.pvt";
  locateNodelist(run);
  checkOldOutput(run);
}

int runSteps(Run& run) {
  RunSettings& settings = run.settings;
  run.screen.clearScreen();
  run.screen.showAt(layout::kFirstLineRow, layout::kFirstColumn,
                    "intelligent command or filename :-)");
  takeStartValues(run);
  std::string commandLine = run.platform.commandLine();
  if (takeDryRunWord(commandLine)) {
    settings.dryRun = true;
    run.log.showInstead(run.platform.console());
  }
  if (isCommandLineEmpty(commandLine)) {
    return showHelpScreen(run);
  }
  // Asked before anything is read or opened, as Unix programs are.
  switch (earlyRequestOf(commandLine)) {
    case EarlyRequest::kHelp:
      return showHelpScreen(run);
    case EarlyRequest::kNone:
      break;
  }
  formCommandText(settings, commandLine);

  run.handlerInForce = Handler::kEnvironment;
  try {
    failOnMemory(
        [&] { readEnvironment(settings, run.platform.environment()); });
  } catch (const Failure& failure) {
    return environmentFailure(run, failure);
  }

  checkForStop(run);
  run.handlerInForce = Handler::kGeneral;
  try {
    if (!failOnMemory([&] { return takeSwitches(run); })) {
      return showHelpScreen(run);
    }
  } catch (const Failure& failure) {
    return generalFailure(run, failure);
  }

  run.handlerInForce = Handler::kList;
  try {
    failOnMemory([&] {
      takeListNames(settings);
      warnListsBeyondFifth(run);
    });
  } catch (const Failure& failure) {
    return listFailure(run, failure);
  }
  // A run that would only delete FDPOINT.PVT is a mistyped command line.
  if (namesNothingToConvert(settings)) {
    run.fellShort = true;
    warn(run,
         "nothing to convert: the command line names no pointlist (/I=name) "
         "and no /ZYX; FDPOINT.PVT is left as it was");
    return showHelpScreen(run);
  }

  checkForStop(run);
  run.handlerInForce = Handler::kGeneral;
  try {
    failOnMemory([&] { prepareOutput(run); });
  } catch (const Failure& failure) {
    return generalFailure(run, failure);
  }

  // From here every road leads to the normal end.
  checkForStop(run);
  run.handlerInForce = Handler::kOutput;
  try {
    failOnMemory([&] {
      if (settings.zyxMode) {
        includePrivateList(run);
      }
      convertAllLists(run);  // puts the list failure in force
      // The normal end's first step, under the handler then in force: a
      // refused replace ends the run as any failed run.
      if (exitStatus(run) == 0) {
        replaceOldOutput(run);
      }
    });
  } catch (const Failure& failure) {
    if (run.handlerInForce == Handler::kList) {
      return listFailure(run, failure);
    }
    outputFailure(run, failure);
  }
  return normalEnd(run);
}

}  // namespace

int runProgram(Platform& platform) {
  // Asked by scripts and package tools: one line, and no screen, file or
  // log is touched.
  if (asksForVersion(platform.commandLine())) {
    platform.console().printLine(std::string("tarnvek ") + kVersion);
    return 0;
  }
  Run run(platform);
  try {
    int status = runSteps(run);
    platform.console().finish(run.screen.image());
    return status;
  } catch (const StopRequest& request) {
    // A signal is not a failure: no handler takes it, this is its one end.
    return endByStop(run, request);
  }
}

}  // namespace tarnvek
