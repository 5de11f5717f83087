// run/setup_file_test.cpp: the two strings of FrontDoor's setup file, read
// at their byte positions up to a NUL or the end of the file.
#include "run/setup_file.h"

#include <gtest/gtest.h>

#include "tests/virtual_platform.h"

namespace tarnvek {
namespace {

std::string stringAt(const std::string& content, std::uint64_t position) {
  MemoryHostFileSystem host;
  host.addFile("/setup.fd", content);
  auto file = host.open("/setup.fd", OpenMode::kRead, Deny::kWrite, "S");
  return readSetupString(*file, position);
}

TEST(ReadSetupString, EndsAtNulOrEndOfFile) {
  std::string content(9903, 'x');
  EXPECT_EQ("", stringAt(content, 9904));                // at the end
  EXPECT_EQ("", stringAt(content.substr(0, 10), 9904));  // beyond it
  EXPECT_EQ("", stringAt(content + std::string(1, '\0') + "C:\\", 9904));
  EXPECT_EQ("C:\\NL\\", stringAt(content + "C:\\NL\\", 9904));
  // A first string longer than its 166 bytes is read in full; the second is
  // still taken from its own position.
  std::string longFirst = content + std::string(300, 'p');
  EXPECT_EQ(std::string(300, 'p'), stringAt(longFirst, 9904));
  EXPECT_EQ(std::string(134, 'p'), stringAt(longFirst, 10070));
  std::string huge = content + std::string(100000, 'q');
  EXPECT_EQ(100000u, stringAt(huge, 9904).size());
}

}  // namespace
}  // namespace tarnvek
