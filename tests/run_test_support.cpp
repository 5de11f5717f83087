// tests/run_test_support.cpp: test installations.
#include "tests/run_test_support.h"

#include "run/run_sequence.h"

namespace tarnvek {

// Sets up a FrontDoor installation inside a VirtualPlatform and runs the program on it.
// addInstallation has to come before runWith when the run is to find FD, the setup file and the
// nodelist directory.
std::string setupFileBytes(const std::string& nodelistPath,
                           const std::string& systemName) {
  std::string bytes(14699, '\0');
  // Equal lengths are replaced, so the size stays 14699 and the zero fill ends each text.
  bytes.replace(9903, nodelistPath.size(), nodelistPath);
  bytes.replace(10069, systemName.size(), systemName);
  return bytes;
}

void addInstallation(VirtualPlatform& platform) {
  platform.environment_.variables["FD"] = "C:\\FD";
  platform.addFile("C:\\FD\\SETUP.FD",
                   setupFileBytes("C:\\NODELIST\\", "Test Sysop"));
  platform.host.addDirectory(VirtualPlatform::hostPathOf("C:\\NODELIST"));
}

int runWith(VirtualPlatform& platform, const std::string& commandLine) {
  platform.commandLineText = commandLine;
  return runProgram(platform);
}

}  // namespace tarnvek
