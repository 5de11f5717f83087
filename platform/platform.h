// platform/platform.h: everything the program needs of its host, bundled.
// makeHostPlatform (host_platform.h) gives the real one; tests use
// VirtualPlatform (tests/virtual_platform.h).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/dry_run_file_system.h"
#include "platform/environment.h"
#include "platform/file_system.h"

namespace tarnvek {

class Platform {
 public:
  virtual ~Platform() = default;
  /// The file system every part of the run works on: the host's, or once
  /// beginDryRun() has been called, the dry run's view of it.
  FileSystem& files() { return dryRun_ ? *dryRun_ : hostFiles(); }
  /// From now on files() opens, judges and claims as the host's file
  /// system does but creates, writes, removes and renames nothing
  /// (platform/dry_run_file_system.h).
  void beginDryRun() {
    if (!dryRun_) {
      dryRun_ = std::make_unique<DryRunFileSystem>(hostFiles());
    }
  }
  virtual Console& console() = 0;
  virtual Clock& clock() = 0;
  virtual Environment& environment() = 0;
  /// The program's arguments joined by single blanks.
  virtual std::string commandLine() = 0;
  /// The signal that asked the run to stop (SIGINT, SIGTERM or SIGHUP on
  /// POSIX), 0 while none has. The run asks at whole-record boundaries.
  virtual int stopSignal() { return 0; }
  /// What the platform met while it was built that a person must know (a
  /// TARNVEK_SCREEN it could not follow), each the text of one warning
  /// line. Handed over once: every later call gives none.
  virtual std::vector<std::string> takeStartWarnings() { return {}; }
  /// Raises what the platform met while it was built that keeps a run from
  /// working (Windows: a start directory code page 437 cannot hold).
  virtual void checkStart() {}

 protected:
  /// The host's own file system.
  virtual FileSystem& hostFiles() = 0;

 private:
  std::unique_ptr<DryRunFileSystem> dryRun_;
};

}  // namespace tarnvek
