// tests/test_data.h: the cuts of real files in tests/data, which every
// clone of the repository holds.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace tarnvek {

/// The bytes of tests/data/`name`. A file that is not there, or empty,
/// fails the test that reads it: it never skips.
inline std::string testData(const std::string& name) {
  const std::string path =
      std::string(TARNVEK_SOURCE_DIR) + "/tests/data/" + name;
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  if (bytes.str().empty()) {
    ADD_FAILURE() << "the test data " << path << " cannot be read";
  }
  return bytes.str();
}

}  // namespace tarnvek
