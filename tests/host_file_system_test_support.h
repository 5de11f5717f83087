// tests/host_file_system_test_support.h: what the tests of each real host's
// files (platform/<host>/host_file_system_test.cpp) do alike: read a file
// whole, create one with contents, and expect a failure by its number.
#pragma once

#include <gmock/gmock.h>

#include <cstddef>
#include <memory>
#include <string>

#include "platform/host_file_system.h"
#include "run/failure.h"

namespace tarnvek {

/// What `file` holds from its position to its end, read in small pieces,
/// so that a read takes several calls.
inline std::string readAll(File& file) {
  std::string contents;
  char buffer[7];
  while (std::size_t count = file.read(buffer, sizeof buffer)) {
    contents.append(buffer, count);
  }
  return contents;
}

/// The file `name` of `directory` created new, holding `contents`.
inline std::unique_ptr<File> createdWith(HostDirectory& directory,
                                         const std::string& name,
                                         const std::string& contents) {
  std::unique_ptr<File> file =
      directory.open(name, OpenMode::kCreateNew, Deny::kReadWrite, name);
  file->write(contents.data(), contents.size());
  return file;
}

/// Matches a call that raises a Failure numbered `number`.
inline auto throwsFailure(int number) {
  return testing::Throws<Failure>(testing::Property(&Failure::number, number));
}

}  // namespace tarnvek
