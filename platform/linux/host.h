// platform/linux/host.h: the Linux host of a process, from which
// main() builds the platform (host_platform.h): the command line, the
// process's environment, directories and terminal.
#pragma once

#include <string>
#include <vector>

#include "platform/dos_file_system.h"
#include "platform/environment.h"
#include "platform/host_platform.h"
#include "platform/linux/console_calls.h"
#include "platform/linux/environment.h"
#include "platform/linux/host_file_system.h"
#include "platform/local_clock.h"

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

/// The Linux host of this process: its files, terminal, clock and
/// environment.
class LinuxHost : public Host {
 public:
  /// The host of this process run with `argv`. First the closed standard
  /// descriptors are filled; from there on SIGXFSZ and SIGPIPE are
  /// ignored, so that a file-size limit is a full disk (failure 61) and a
  /// vanished terminal is a write error, not a death; SIGINT, SIGTERM and
  /// SIGHUP ask the run to stop.
  LinuxHost(int argc, const char* const* argv);

  /// The process's environment variables.
  Environment& environment() override { return environment_; }
  HostFileSystem& files() override { return files_; }
  /// The console's calls on the standard descriptors.
  ConsoleCalls& console() override { return console_; }
  /// The host's local time.
  Clock& clock() override { return clock_; }
  /// The drives of the environment's TARNVEK_DRIVE_X and Z: at "/"; the
  /// host's current directory.
  HostStart start() override;
  /// The arguments joined by single blanks.
  std::string commandLine() override { return commandLine_; }
  /// SIGINT, SIGTERM or SIGHUP once one has come (platform/linux/signals.h).
  int stopSignal() override;

 private:
  /// Fills the closed standard descriptors, ignores SIGXFSZ and SIGPIPE
  /// and catches the stop signals when constructed.
  struct ProcessSetup {
    ProcessSetup();
  };

  // The standard descriptors and the signals first, before anything is
  // opened or can write.
  ProcessSetup setup_;
  LinuxEnvironment environment_;
  LinuxHostFileSystem files_;
  LinuxConsoleCalls console_;
  LocalClock clock_;
  std::string commandLine_;
};

}  // namespace tarnvek
