// platform/windows/host_file_system.cpp: a drive's directory opened by its
// host path, each directory from the root down held.
#include "platform/windows/host_file_system.h"

#include "platform/windows/directory.h"

namespace tarnvek {

namespace {

// The root of a host path: "C:/", or "//server/share/" for a share; the
// whole path when it has neither.
std::size_t rootLength(const std::string& hostPath) {
  if (hostPath.size() >= 3 && hostPath[1] == ':' && hostPath[2] == '/') {
    return 3;
  }
  if (hostPath.starts_with("//")) {
    std::size_t server = hostPath.find('/', 2);
    std::size_t share =
        server == std::string::npos ? server : hostPath.find('/', server + 1);
    return share == std::string::npos ? hostPath.size() : share + 1;
  }
  return hostPath.size();
}

}  // namespace

HostKind WindowsHostFileSystem::kind(const std::string& hostPath) {
  return kindOfPath(hostPath);
}

std::unique_ptr<HostDirectory> WindowsHostFileSystem::openDirectory(
    const std::string& hostPath, const std::string& dosName) {
  std::size_t end = rootLength(hostPath);
  std::unique_ptr<HostDirectory> directory =
      pinnedDirectory(hostPath.substr(0, end), nullptr, dosName);
  while (directory && end < hostPath.size()) {
    std::size_t next = hostPath.find('/', end);
    if (next == std::string::npos) {
      next = hostPath.size();
    }
    if (next > end) {
      directory =
          directory->openDirectory(hostPath.substr(end, next - end), dosName);
    }
    end = next + 1;
  }
  return directory;
}

}  // namespace tarnvek
