// platform/windows/environment_test.cpp: environment variables of the
// process in code page 437, set and cleared by the test itself.
#include "platform/windows/environment.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace tarnvek {
namespace {

TEST(WindowsEnvironment, ValuesInCodePage437) {
  ::SetEnvironmentVariableW(L"TARNVEK_TEST_VALUE", L"C:\\M\u00fcller");
  WindowsEnvironment environment;
  EXPECT_EQ(std::optional<std::string>("C:\\M\x81ller"),
            environment.get("TARNVEK_TEST_VALUE"));
  ::SetEnvironmentVariableW(L"TARNVEK_TEST_VALUE", L"");
  EXPECT_EQ(std::optional<std::string>(""),
            environment.get("TARNVEK_TEST_VALUE"));
  ::SetEnvironmentVariableW(L"TARNVEK_TEST_VALUE", nullptr);
  EXPECT_EQ(std::nullopt, environment.get("TARNVEK_TEST_VALUE"));
}

}  // namespace
}  // namespace tarnvek
