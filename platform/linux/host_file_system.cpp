// platform/linux/host_file_system.cpp: a drive's directory opened by its
// host path.
#include "platform/linux/host_file_system.h"

#include <fcntl.h>

#include "platform/linux/directory.h"

namespace tarnvek {

std::unique_ptr<HostDirectory> LinuxHostFileSystem::openDirectory(
    const std::string& hostPath, const std::string& dosName) {
  return directoryAt(AT_FDCWD, hostPath, dosName);
}

HostKind LinuxHostFileSystem::kind(const std::string& hostPath) {
  return kindAt(AT_FDCWD, hostPath.c_str());
}

}  // namespace tarnvek
