// tests/drive_tree.h: a scratch drive C: with FrontDoor's installation on
// it, runs of the real program there, and the pointlist most tests convert.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/process.h"
#include "tests/scratch_drive.h"

namespace tarnvek {

/// A scratch directory that is drive C:, the environment of a run on it,
/// and short ways to its files. Paths are relative to the drive's directory.
class DriveTree : public ScratchDrive {
 public:
  void makeDirectory(const std::string& path);
  bool exists(const std::string& path) const;
  /// The names in a directory, sorted.
  std::vector<std::string> names(const std::string& path) const;

  /// FD\SETUP.FD naming `nodelistPath` and "Test Sysop", and the nodelist
  /// directory FD\NODELIST.
  void addInstallation(const std::string& nodelistPath = "C:\\FD\\NODELIST\\");

  /// Runs the program with `arguments` from the directory `start`; its
  /// standard output as the Linux program writes it (asLinuxOutput).
  ProcessResult run(const std::vector<std::string>& arguments,
                    const std::string& start = "",
                    std::optional<std::uint64_t> fileSizeLimit = std::nullopt);
};

struct ExecutableTest : testing::Test {
  DriveTree tree;
};

/// A list of two bosses, one on hold, and their points.
extern const std::string kPointlist;
/// What `kPointlist` converts to.
extern const std::string kConverted;

}  // namespace tarnvek
