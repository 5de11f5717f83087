// platform/host_platform.h: the platform of a real host, built the same way
// on every host from what the host gives (a Host: its environment, files,
// console calls, clock, start and command line). Each host defines makeHost
// in its own folder (platform/<host>/host.cpp), and CMake builds only the
// host's files, so main() names no host.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/console_calls.h"
#include "platform/dos_file_system.h"
#include "platform/environment.h"
#include "platform/host_console.h"
#include "platform/host_file_system.h"
#include "platform/platform.h"
#include "platform/screen_snapshot.h"

namespace tarnvek {

/// Where a process starts, as its host finds it.
struct HostStart {
  /// The directory of each drive.
  DriveMap drives;
  /// The current directory, as a host path.
  std::string directory;
  /// The current directory of each other drive, where the host keeps one
  /// (Windows: cmd's); none elsewhere.
  DriveMap driveDirectories;
  /// The current directory as the host names it, when code page 437
  /// cannot hold its name (`directory` is then its drive's root); empty
  /// when it can.
  std::string unnamable;
};

/// What one operating system gives: its objects, set up when the Host is
/// built (the standard streams, the signals), and its raw calls.
class Host {
 public:
  virtual ~Host() = default;
  virtual Environment& environment() = 0;
  virtual HostFileSystem& files() = 0;
  virtual ConsoleCalls& console() = 0;
  virtual Clock& clock() = 0;
  /// The drives and the start, from `environment()` and the process.
  virtual HostStart start() = 0;
  /// The program's arguments joined by single blanks.
  virtual std::string commandLine() = 0;
  /// The stop signal that has come (SIGINT's number for Ctrl-C), else 0.
  virtual int stopSignal() = 0;
};

/// The console mode of a process from TARNVEK_SCREEN and TERM in
/// `environment` and what `calls` tell of standard output, with the
/// warning when TARNVEK_SCREEN could not be followed.
ConsoleChoice consoleModeOf(Environment& environment, ConsoleCalls& calls);

/// The platform of a host: the DOS drives over its files from its start,
/// its console in the mode chosen, the rest the host's own.
class HostPlatform : public Platform {
 public:
  explicit HostPlatform(std::unique_ptr<Host> host);

  /// The terminal, live or as a snapshot.
  Console& console() override { return console_; }
  Clock& clock() override { return host_->clock(); }
  Environment& environment() override { return host_->environment(); }
  std::string commandLine() override { return commandLine_; }
  int stopSignal() override { return host_->stopSignal(); }
  /// Why TARNVEK_SCREEN was not followed, once.
  std::vector<std::string> takeStartWarnings() override;
  /// Raises 76 for a start directory that code page 437 cannot hold: the
  /// run cannot name it, and must not work elsewhere in its place.
  void checkStart() override;

 protected:
  /// The DOS drives over the host's directories.
  FileSystem& hostFiles() override { return files_; }

 private:
  // In this order: the host first, as it sets the process up before
  // anything is opened, and its start before the drives built from it.
  std::unique_ptr<Host> host_;
  HostStart start_;
  DosFileSystem files_;
  ConsoleChoice screen_;  // before the console built in its mode
  HostConsole console_;
  std::string commandLine_;
};

/// The host of this process, run with `argv`; each host defines it.
std::unique_ptr<Host> makeHost(int argc, const char* const* argv);

/// The platform of this process, run with `argv`, over makeHost's host.
/// Memory exhausted from here on, until the run takes it
/// (memory_exhaustion.h), ends the process at once.
std::unique_ptr<Platform> makeHostPlatform(int argc, const char* const* argv);

}  // namespace tarnvek
