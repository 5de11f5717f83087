// platform/windows/directory_facts.h: what a held directory's stamps are
// read through and its files' identities take from it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <utility>

namespace tarnvek {

/// What a directory's stamps are read through and its files' identities
/// take from it, looked at on first need and then kept: a handle that reads
/// attributes only, which takes no part in sharing, the volume's serial
/// number and the directory's index, and whether its write times can be
/// trusted. Looked at through the directory's path, which is its own while
/// the directory is held; a file that first asks after its directory has
/// been let go gets what the path names then (only the nodelist's
/// identities are compared, and its directory is the held current one).
class DirectoryFacts {
 public:
  /// The facts of the directory at the host path `path`.
  explicit DirectoryFacts(std::string path) : path_(std::move(path)) {}
  ~DirectoryFacts();
  DirectoryFacts(const DirectoryFacts&) = delete;
  DirectoryFacts& operator=(const DirectoryFacts&) = delete;

  /// The attributes handle; INVALID_HANDLE_VALUE when it cannot be had.
  HANDLE handle() {
    lookAt();
    return handle_;
  }
  std::uint64_t volume() {
    lookAt();
    return volume_;
  }
  std::uint64_t index() {
    lookAt();
    return index_;
  }
  bool setsWriteTimes() {
    lookAt();
    return setsWriteTimes_;
  }

 private:
  void lookAt();

  std::string path_;
  bool looked_ = false;
  HANDLE handle_ = INVALID_HANDLE_VALUE;
  std::uint64_t volume_ = 0;
  std::uint64_t index_ = 0;
  bool setsWriteTimes_ = false;
};

}  // namespace tarnvek
