// platform/linux/environment_test.cpp: environment variables of the
// process, set and cleared by the test itself.
#include "platform/linux/environment.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tarnvek {
namespace {

TEST(LinuxEnvironment, GivesSetValuesAndNothingForUnsetOnes) {
  ::setenv("TARNVEK_TEST_SET", "points", 1);
  ::setenv("TARNVEK_TEST_EMPTY", "", 1);
  ::unsetenv("TARNVEK_TEST_UNSET");
  LinuxEnvironment environment;
  EXPECT_EQ(std::optional<std::string>("points"),
            environment.get("TARNVEK_TEST_SET"));
  // Set but empty is still set.
  EXPECT_EQ(std::optional<std::string>(""),
            environment.get("TARNVEK_TEST_EMPTY"));
  EXPECT_EQ(std::nullopt, environment.get("TARNVEK_TEST_UNSET"));
  ::unsetenv("TARNVEK_TEST_SET");
  ::unsetenv("TARNVEK_TEST_EMPTY");
}

}  // namespace
}  // namespace tarnvek
