// run/run_settings.h: the settings of one run, filled at start from the
// start values, the command line and the environment, and only read
// afterwards; the environment failure alone marks fdEnvironmentFailed, for
// the help screen it shows.
#pragma once

#include <array>
#include <string>

namespace tarnvek {

struct RunSettings {
  std::string versionText;
  std::string logFileName;
  std::string startDir;  // drive letter, colon, path from the root
  char startDrive = 'C';
  std::string startTime;  // hh:mm:ss
  std::string startDate;  // mm-dd-yy
  std::string commandText;
  std::array<std::string, 10> commandWords;  // DOS's words 1 to 10 at 0 to 9
  std::string taskNumber;
  std::string fdDirectory;
  char fdDrive = 0;
  std::string fdPath;
  std::string setupFileName;
  bool zyxMode = false;
  bool markUnpublished = false;
  bool noLookup = false;
  std::string listSwitches;
  std::array<std::string, 5> pointlistNames;  // slots 1 to 5 at 0 to 4
  bool fdEnvironmentFailed = false;
  // --dry-run: FDPOINT.PVT and the log are left as they were, the log's
  // entries go to standard error.
  bool dryRun = false;
};

}  // namespace tarnvek
