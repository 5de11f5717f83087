// tests/linux_host_fixture.h: what the tests of the Linux host's files
// (platform/linux/*_test.cpp) share: a fresh directory held through the
// host, the sharing bytes another open sees, a child process holding some,
// a listening socket and the state of an entry.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/host_file_system.h"
#include "platform/linux/host_file_system.h"
#include "tests/process.h"

namespace tarnvek {

/// A fresh temporary directory, held through the Linux host as drive C:'s
/// root, and the name of a file in it.
struct LinuxHostFileSystemTest : testing::Test {
  ScopedTempDir dir;
  std::string file = dir.path() + "/POINTS.PVT";
  LinuxHostFileSystem host;
  std::unique_ptr<HostDirectory> held = host.openDirectory(dir.path(), "C:\\");
  HostDirectory& directory = *held;
};

/// The sharing bytes an open holds, as seen by another open of the file:
/// the digits of the bytes held, "013" for B+0, B+1 and B+3.
std::string heldSharingBytes(const std::string& path);

/// Another process holding the sharing locks of one open, the way any
/// program taking part in the protocol would, until this is destroyed.
class LockingChild {
 public:
  /// Opens `path` in a child that takes a shared lock on each of `bytes`
  /// (offsets from kSharingLockBase); `locked` tells whether it could.
  LockingChild(const std::string& path, const std::vector<int>& bytes);
  ~LockingChild();
  LockingChild(const LockingChild&) = delete;
  LockingChild& operator=(const LockingChild&) = delete;

  bool locked = false;

 private:
  pid_t pid_ = -1;
  int release_[2] = {-1, -1};
};

/// A listening UNIX socket bound at `path`; its descriptor, -1 on failure.
int listeningSocket(const std::string& path);

/// An entry's kind, mode, size, times and bytes, or "none": what an open
/// that changes nothing must leave exactly as it was.
std::string entryState(const std::string& path);

}  // namespace tarnvek
