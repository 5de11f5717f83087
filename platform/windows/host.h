// platform/windows/host.h: the Windows host of a process, from which
// main() builds the platform (host_platform.h): the command line, the
// process's environment, drives and console.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/dos_file_system.h"
#include "platform/environment.h"
#include "platform/host_platform.h"
#include "platform/local_clock.h"
#include "platform/windows/console_calls.h"
#include "platform/windows/environment.h"
#include "platform/windows/host_file_system.h"

namespace tarnvek {

/// A directory as a host path ("C:/FD"): absolute (relative to the
/// current directory), links resolved and names in their stored case;
/// nothing when it is no existing directory.
std::optional<std::string> windowsRealDirectory(const std::string& path);

/// The drives: TARNVEK_DRIVE_X maps X to a folder; every other letter is
/// the real Windows drive ("C:/") when there is one.
DriveMap windowsDriveMap(Environment& environment);

/// Where the process starts.
struct WindowsStart {
  /// The current directory as a host path; "C:/" when it has gone, and
  /// the root of its drive when code page 437 cannot hold its name.
  std::string directory;
  /// The current directory as Windows names it ('?' for each character
  /// code page 437 cannot hold) when code page 437 cannot hold it; empty
  /// when it can.
  std::string unnamable;
};

/// The process's current directory.
WindowsStart windowsCurrentDirectory();

/// The current directory cmd keeps for each drive in the "=X:" variables,
/// as a host path; nothing for a drive without one, or with one that has
/// gone or that code page 437 cannot hold.
DriveMap windowsDriveDirectories();

/// The arguments after the program's name (as Windows splits its command
/// line), joined by single blanks.
std::string windowsCommandLine();

/// Puts NUL in the place of each standard handle (input, output, error)
/// that the process was started without, and of the C runtime's
/// descriptor 0, 1 or 2 beside it, so that no file opened later takes its
/// place. Where NUL cannot be opened the process ends with status 1.
void fillMissingStandardHandles();

/// The Windows host of this process: its files, console, clock and
/// environment.
class WindowsHost : public Host {
 public:
  /// First the missing standard handles are filled; from there on no
  /// critical-error box pops up (a drive without a disk is a failure, not
  /// a question), and Ctrl-C and Ctrl-Break ask the run to stop, as SIGINT
  /// does on POSIX.
  WindowsHost();

  Environment& environment() override { return environment_; }
  HostFileSystem& files() override { return files_; }
  ConsoleCalls& console() override { return console_; }
  Clock& clock() override { return clock_; }
  /// The real drives and TARNVEK_DRIVE_X's folders; the process's current
  /// directory, and cmd's for every other drive.
  HostStart start() override;
  std::string commandLine() override { return commandLine_; }
  /// 2 (SIGINT's number) once Ctrl-C or Ctrl-Break asked the run to stop,
  /// else 0.
  int stopSignal() override;

 private:
  /// Fills the missing standard handles, sets the error mode and catches
  /// the stop keys when constructed.
  struct ProcessSetup {
    ProcessSetup();
  };

  // The setup first, before anything can open.
  ProcessSetup setup_;
  WindowsEnvironment environment_;
  WindowsHostFileSystem files_;
  WindowsConsoleCalls console_;
  LocalClock clock_;
  std::string commandLine_;
};

}  // namespace tarnvek
