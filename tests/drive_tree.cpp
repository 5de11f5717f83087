// tests/drive_tree.cpp: a scratch drive C: with FrontDoor's installation.
#include "tests/drive_tree.h"

#include <algorithm>
#include <filesystem>

#include "tests/program_output.h"
#include "tests/run_test_support.h"

namespace tarnvek {

namespace fs = std::filesystem;

void DriveTree::makeDirectory(const std::string& path) {
  fs::create_directories(host(path));
}

bool DriveTree::exists(const std::string& path) const {
  return fs::exists(host(path));
}

// Directory iteration has no fixed order, so the names are sorted to let tests compare whole
// lists; by bytes, capitals precede small letters: TARNVEK.LOG, then fd.
std::vector<std::string> DriveTree::names(const std::string& path) const {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(host(path))) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

void DriveTree::addInstallation(const std::string& nodelistPath) {
  put("FD/SETUP.FD", setupFileBytes(nodelistPath, "Test Sysop"));
  makeDirectory("FD/NODELIST");
}

ProcessResult DriveTree::run(const std::vector<std::string>& arguments,
                             const std::string& start,
                             std::optional<std::uint64_t> fileSizeLimit) {
  ProcessOptions child = options(arguments, start);
  child.fileSizeLimit = fileSizeLimit;
  ProcessResult result = runProcess(child);
  // Both streams are brought to Linux form here, so that tests compare against one text on every
  // host.
  result.standardOutput = asLinuxOutput(result.standardOutput);
  result.standardError = withLinuxLineEnds(result.standardError);
  return result;
}

// Built during static initialisation: read it inside tests, not in another file's initialisers,
// whose order against this one is unspecified.
const std::string kPointlist = dosLines({
    ";A Pointlist for day 123",
    "Zone,2,Europe,Bremen,Zone_Coord,49-421-1,9600,CM",
    "Host,24370,240/5,Stade,Boss_One,49-4141-1,9600,CM",
    ",1,Point_One,Stade,Jo_Doe,49-4141-2,9600,CM",
    ",2,Point_Two,Jork,Al_Roe,-Unpublished-,2400,",
    "Host,24371,2:240/7,Horneburg,Boss_Two,49-4163-1,9600,CM,Hold",
    ",1,Point_Three,Horneburg,Ute_Poe,-Unpublished-,9600,V32b",
});
// Zone 2 completes 240/5 to 2:240/5, while 2:240/7 keeps its own; Hold becomes the _hold prefix.
// Each point's town replaces its system name (Point_One becomes Stade), and flags after the speed
// go.
const std::string kConverted = dosLines({
    "Boss,2:240/5",
    ",1,Stade,Stade,Jo_Doe,49-4141-2,9600,",
    ",2,Jork,Jork,Al_Roe,-Unpublished-,2400,",
    "Boss,_hold2:240/7",
    ",1,Horneburg,Horneburg,Ute_Poe,-Unpublished-,9600,",
});

}  // namespace tarnvek
