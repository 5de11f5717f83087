// platform/linux/host.cpp: the Linux host: the standard descriptors,
// signals, drive directories normalised with realpath(3), the start
// directory and the command line.
#include "platform/linux/host.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "platform/host_platform.h"
#include "platform/linux/signals.h"

namespace tarnvek {

namespace {

// DosFileSystem matches the start directory against the drive directories
// by prefix; getcwd gives a path without links, so the drives must too.
std::optional<std::string> realDirectory(const std::string& path) {
  std::unique_ptr<char, void (*)(void*)> real(::realpath(path.c_str(), nullptr),
                                              std::free);
  struct stat status {};
  if (real == nullptr || ::stat(real.get(), &status) != 0 ||
      !S_ISDIR(status.st_mode)) {
    return std::nullopt;
  }
  return std::string(real.get());
}

}  // namespace

DriveMap hostDriveMap(Environment& environment) {
  DriveMap drives = driveMapFrom(
      [&](const std::string& name) { return environment.get(name); });
  for (std::optional<std::string>& directory : drives) {
    if (directory) {
      // A value that names no directory stays as it was set: the drive does
      // not exist, and its failure says what the variable names.
      directory = realDirectory(*directory).value_or(*directory);
    }
  }
  return drives;
}

std::string hostCurrentDirectory() {
  std::vector<char> buffer(256);
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) {
      return "/";
    }
    buffer.resize(buffer.size() * 2);
  }
  return std::string(buffer.data());
}

std::string joinArguments(int argc, const char* const* argv) {
  std::string line;
  for (int index = 1; index < argc; ++index) {
    if (index > 1) {
      line += ' ';
    }
    line += argv[index];
  }
  return line;
}

void fillClosedStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) {
      continue;
    }
    // The lowest free descriptor: this one, as those below it are open.
    int null = -1;
    do {
      null = ::open("/dev/null", O_RDWR);
    } while (null < 0 && errno == EINTR);
    if (null < 0 || (null != fd && ::dup2(null, fd) != fd)) {
      std::_Exit(1);
    }
    if (null != fd) {
      ::close(null);
    }
  }
}

LinuxHost::ProcessSetup::ProcessSetup() {
  fillClosedStandardDescriptors();
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
  catchStopSignals();
}

LinuxHost::LinuxHost(int argc, const char* const* argv)
    : commandLine_(joinArguments(argc, argv)) {}

HostStart LinuxHost::start() {
  return {hostDriveMap(environment_), hostCurrentDirectory(), {}, ""};
}

int LinuxHost::stopSignal() {
  return caughtStopSignal();
}

std::unique_ptr<Host> makeHost(int argc, const char* const* argv) {
  return std::make_unique<LinuxHost>(argc, argv);
}

}  // namespace tarnvek
