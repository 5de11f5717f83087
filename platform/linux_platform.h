// platform/linux_platform.h: the real platform of a Linux process, built
// once by main() from the command line and the process's environment,
// directories and terminal.
#pragma once

#include <string>
#include <vector>

#include "platform/dos_file_system.h"
#include "platform/environment.h"
#include "platform/linux_clock.h"
#include "platform/linux_console.h"
#include "platform/linux_environment.h"
#include "platform/linux_host_file_system.h"
#include "platform/platform.h"

namespace tarnvek {

/// The drive map of `environment`, each directory made absolute (relative
/// to the host's current directory) and free of links; a value that names
/// no existing directory is kept as it was set, a drive that does not exist
/// but whose failure can say what the variable names.
DriveMap hostDriveMap(Environment& environment);

/// The host's current directory; "/" when it has gone.
std::string hostCurrentDirectory();

/// The arguments after the program's name, joined by single blanks.
std::string joinArguments(int argc, const char* const* argv);

/// Puts /dev/null in the place of each of the standard descriptors 0, 1
/// and 2 that is closed, so that no file opened later becomes one of them
/// (a log at descriptor 2 would take the warnings). Where /dev/null cannot
/// be opened the process ends with status 1: it could not keep its files
/// apart from its standard error.
void fillClosedStandardDescriptors();

/// The host of this process: its files, terminal, clock and environment.
class LinuxPlatform : public Platform {
 public:
  /// The platform of this process run with `argv`. First the closed
  /// standard descriptors are filled; from there on SIGXFSZ and SIGPIPE
  /// are ignored, so that a file-size limit is a full disk (failure 61)
  /// and a vanished terminal is a write error, not a death; SIGINT, SIGTERM
  /// and SIGHUP ask the run to stop.
  LinuxPlatform(int argc, const char* const* argv);

  /// The DOS drives over the host's directories.
  FileSystem& hostFiles() override { return files_; }
  /// The terminal, live or as a snapshot.
  Console& console() override { return console_; }
  /// The host's local time.
  Clock& clock() override { return clock_; }
  /// The process's environment variables.
  Environment& environment() override { return environment_; }
  /// The arguments joined by single blanks.
  std::string commandLine() override { return commandLine_; }
  /// SIGINT, SIGTERM or SIGHUP once one has come (linux_signals.h).
  int stopSignal() override;
  /// Why TARNVEK_SCREEN was not followed, once.
  std::vector<std::string> takeStartWarnings() override;

 private:
  /// Fills the closed standard descriptors, ignores SIGXFSZ and SIGPIPE
  /// and catches the stop signals when constructed.
  struct ProcessSetup {
    ProcessSetup();
  };

  // In this order: the standard descriptors before anything is opened, the
  // signals before anything can write, and the host and the environment
  // before the DOS file system that uses them.
  ProcessSetup setup_;
  LinuxEnvironment environment_;
  LinuxHostFileSystem host_;
  DosFileSystem files_;
  ConsoleChoice screen_;  // before the console built in its mode
  LinuxConsole console_;
  LinuxClock clock_;
  std::string commandLine_;
};

}  // namespace tarnvek
