// run/setup_file.cpp: FrontDoor's setup file, read at two byte positions.
#include "run/setup_file.h"

#include <memory>

#include "run/failure.h"
#include "run/run.h"
#include "screen/screen_layout.h"

namespace tarnvek {

// Fetches the nodelist directory and the system name from fixed byte positions and keeps them in
// run.state for later steps. readSetupFile comes first: the directory change and the failure texts
// work on the path it stored, showWorkingFor on the name. A missing file passes there as empty
// texts and becomes a failure only when changeToNodelistDirectory finds the path too short.
std::string readSetupString(File& file, std::uint64_t position) {
  std::string text;
  char chunk[256];
  // Positions count from 1, offsets from 0: byte 9904 is read at offset 9903.
  std::uint64_t offset = position - 1;
  for (;;) {
    std::size_t got = file.readAt(offset, chunk, sizeof chunk);
    for (std::size_t i = 0; i < got; ++i) {
      if (chunk[i] == '\0') {
        return text;
      }
      text.push_back(chunk[i]);
    }
    // A short read does not end the text; only a read of nothing does, so a string may span many
    // chunks.
    if (got == 0) {
      return text;
    }
    offset += got;
  }
}

void readSetupFile(Run& run) {
  std::unique_ptr<File> file;
  try {
    file = run.files.open(run.settings.setupFileName, OpenMode::kRead,
                          Deny::kWrite);
  } catch (const Failure& failure) {
    // FrontDoor's setup file may be missing: it then reads as empty and is
    // not created.
    if (failure.number() != failures::kFileNotFound) {
      throw;
    }
    run.state.nodelistPath.clear();
    run.state.systemName.clear();
    // Lets changeToNodelistDirectory tell a missing file from one that names no directory.
    run.state.setupFileMissing = true;
    return;
  }
  run.state.nodelistPath = readSetupString(*file, kNodelistPathPosition);
  run.state.systemName = readSetupString(*file, kSystemNamePosition);
  file->close();
}

std::string setupFileShown(Run& run) {
  // Built on the directory current at the call, so it names the setup file only while the run is
  // still in FrontDoor's directory.
  std::string directory = run.files.currentDirectory();
  if (directory.back() != '\\') {
    directory += '\\';
  }
  return directory + run.settings.setupFileName;
}

std::string nodelistDirectoryPlace(Run& run) {
  const std::string& path = run.state.nodelistPath;
  if (path.size() < 3) {
    return {};  // the failure itself says what is missing
  }
  std::string place = "the nodelist directory " + shownText(path) + " in " +
                      setupFileShown(run);
  if (path.back() != '\\' && path.back() != '/') {
    place += ", which lacks its closing backslash";
  }
  return place;
}

void showWorkingFor(Run& run) {
  run.screen.showCentred(layout::kWorkingForRow, layout::kWorkingForCentre,
                         "working for " + run.state.systemName);
}

void changeToNodelistDirectory(Run& run) {
  const std::string& path = run.state.nodelistPath;
  if (path.size() < 3) {
    raiseFailure(failures::kIllegalFunctionCall,
                 run.state.setupFileMissing
                     ? "FrontDoor's setup file " + setupFileShown(run) +
                           " was not found, so no nodelist directory is "
                           "known: check FD and the task number"
                     : "FrontDoor's setup file " + setupFileShown(run) +
                           " names no nodelist directory (drive, path and "
                           "closing backslash at byte 9904)");
  }
  // Drops the drive and the last character, whatever that is: "C:\NL\" gives "\NL".
  std::string directory = path.substr(2, path.size() - 3);
  run.files.changeDrive(path[0]);
  run.files.changeDirectory(directory);
}

}  // namespace tarnvek
