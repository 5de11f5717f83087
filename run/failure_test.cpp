// run/failure_test.cpp: failure texts and the console line of a failure.
#include "run/failure.h"

#include <gtest/gtest.h>

namespace tarnvek {
namespace {

TEST(Failure, TextsOfTheNumbers) {
  struct Case {
    int number;
    const char* text;
  };
  const Case cases[] = {
      {5, "Illegal function call"},
      {52, "Bad file name or number"},
      {53, "File not found"},
      {57, "Device I/O error"},
      {61, "Disk full"},
      {62, "Input past end of file"},
      {64, "Bad file name"},
      {67, "Too many files"},
      {68, "Device unavailable"},
      {70, "Permission denied"},
      {71, "Disk not ready"},
      {75, "Path/File access error"},
      {76, "Path not found"},
      {99, "Unprintable error"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(c.text, failureText(c.number)) << c.number;
  }
  // Memory exhausted, a host condition the table gained later.
  EXPECT_STREQ("Out of memory", failureText(7));
}

TEST(Failure, ConsoleLineNamesWhatAndWhich) {
  EXPECT_EQ(
      "tarnvek: failure 53 (File not found): opening for reading "
      "C:\\FD\\SETUP.FD",
      failureLine(Failure(53, "opening for reading", "C:\\FD\\SETUP.FD")));
  EXPECT_EQ("tarnvek: failure 5 (Illegal function call): running",
            failureLine(Failure(5)));
  Failure placed(76, "directory not found:", "C:\\NOFD");
  placed.setPlace("FrontDoor's directory, from FD=C:\\NOFD");
  placed.setPlace("a farther step");  // the nearest place stands
  EXPECT_EQ(
      "tarnvek: failure 76 (Path not found): directory not found: C:\\NOFD; "
      "FrontDoor's directory, from FD=C:\\NOFD",
      failureLine(placed));
}

}  // namespace
}  // namespace tarnvek
