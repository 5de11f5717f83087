// tests/scratch_drive.h: a scratch directory that is drive C: for runs of
// the real program, the environment of such a run, and short ways to its
// files. Paths are relative to the drive's directory.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/process.h"

namespace tarnvek {

class ScratchDrive {
 public:
  ScratchDrive()
      : environment_{{"PATH", "/usr/bin:/bin"},
                     {"HOME", dir_.path()},
                     {"TZ", "UTC0"},
                     {"TARNVEK_DRIVE_C", dir_.path()},
                     {"FD", "C:\\FD"},
                     {"TARNVEK_SCREEN", "snapshot"}} {}

  std::string host(const std::string& path) const {
    return path.empty() ? dir_.path() : dir_.path() + "/" + path;
  }
  void put(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(
        std::filesystem::path(host(path)).parent_path());
    writeFileBytes(host(path), bytes);
  }
  std::string read(const std::string& path) const {
    return readFileBytes(host(path));
  }

  std::map<std::string, std::string>& environment() { return environment_; }

  /// A run of the program with `arguments` from the directory `start`.
  ProcessOptions options(const std::vector<std::string>& arguments,
                         const std::string& start = "") const {
    ProcessOptions options;
    options.program = TARNVEK_EXECUTABLE;
    options.arguments = arguments;
    for (const auto& [name, value] : environment_) {
      options.environment.push_back(name + "=" + value);
    }
    options.workingDirectory = host(start);
    return options;
  }

 protected:
  const std::string& root() const { return dir_.path(); }

 private:
  ScopedTempDir dir_;
  std::map<std::string, std::string> environment_;
};

}  // namespace tarnvek
