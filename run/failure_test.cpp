// run/failure_test.cpp: failure texts and the console line of a failure.
#include "run/failure.h"

#include <gtest/gtest.h>

namespace tarnvek {
namespace {

// The run-time errors of the DOS program's BASIC, by number and message as
// its error list gives them: the numbers its screens show and the texts of
// the stop and of the console line. Each named number is the one listed.
TEST(Failure, TextsAreTheBasicRunTimeErrors) {
  struct Case {
    int named;
    int number;
    const char* text;
  };
  const Case cases[] = {
      {failures::kIllegalFunctionCall, 5, "Illegal function call"},
      {failures::kOutOfMemory, 7, "Out of memory"},
      {failures::kBadFileNameOrNumber, 52, "Bad file name or number"},
      {failures::kFileNotFound, 53, "File not found"},
      {failures::kDeviceIoError, 57, "Device I/O error"},
      {failures::kDiskFull, 61, "Disk full"},
      {failures::kInputPastEndOfFile, 62, "Input past end of file"},
      {failures::kBadFileName, 64, "Bad file name"},
      {failures::kTooManyFiles, 67, "Too many files"},
      {failures::kDeviceUnavailable, 68, "Device unavailable"},
      {failures::kPermissionDenied, 70, "Permission denied"},
      {failures::kDiskNotReady, 71, "Disk not ready"},
      {failures::kPathFileAccessError, 75, "Path/File access error"},
      {failures::kPathNotFound, 76, "Path not found"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.number, c.named) << c.text;
    EXPECT_STREQ(c.text, failureText(c.number)) << c.number;
  }
  // The BASIC's message for an error number it has no text for.
  EXPECT_STREQ("Unprintable error", failureText(99));
  EXPECT_STREQ("Unprintable error", failureText(0));
}

TEST(Failure, ConsoleLineNamesWhatAndWhich) {
  EXPECT_EQ(
      "tarnvek: failure 53 (File not found): opening for reading "
      "C:\\FD\\SETUP.FD",
      failureLine(Failure(53, "opening for reading", "C:\\FD\\SETUP.FD")));
  // With nothing but a number, the line falls back to "running" and ends there, with no name and
  // no semicolon.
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

TEST(Failure, RefusedShareModeSaysTheFileIsHeld) {
  EXPECT_EQ(
      "tarnvek: failure 70 (Permission denied): C:\\FD\\NODELIST\\FDPOINT.PVT "
      "is held by another program (opening for reading was refused)",
      failureLine(
          Failure(70, "opening for reading", "C:\\FD\\NODELIST\\FDPOINT.PVT")));
  // Without a name there is nothing to say held.
  EXPECT_EQ("tarnvek: failure 70 (Permission denied): writing",
            failureLine(Failure(70, "writing")));
}

TEST(Failure, ConsoleLineEscapesControlBytes) {
  // A pointlist line that would retitle the terminal and ring its bell.
  Failure failure(5, "too few commas: a field is missing before",
                  "\"\x1b]0;owned\x07\x81"
                  "ber\x7f\"");
  failure.setPlace("in P\tX.123, line 3");
  // ESC, BEL, DEL and the tab in the place are escaped, while 0x81 stays as it is, being above
  // 127. The literals are split after \x81 because the "b" and "e" that follow would otherwise be
  // read as more hex digits.
  EXPECT_EQ(
      "tarnvek: failure 5 (Illegal function call): too few commas: a field is "
      "missing before \"\\x1B]0;owned\\x07\x81"
      "ber\\x7F\"; in P\\x09X.123, "
      "line 3",
      failureLine(failure));
}

TEST(ShownText, CutsAt60CharactersWithDots) {
  struct Case {
    std::string text;
    std::string shown;
  };
  const std::string sixty(60, 'x');
  // The cases sit on both sides of the limit: 60 characters stay whole, the 61st brings the dots.
  const Case cases[] = {
      {"", ""},
      {"C:\\FD\\NODELIST\\", "C:\\FD\\NODELIST\\"},
      {sixty, sixty},
      {sixty + "y", sixty + "..."},
      {std::string(1000000, 'z'), std::string(60, 'z') + "..."},
  };
  for (const Case& c : cases) {
    // The size is printed and not the text, which may be a million characters long.
    EXPECT_EQ(c.shown, shownText(c.text)) << "size " << c.text.size();
  }
}

TEST(WithControlsEscaped, WritesEveryControlByteAsHex) {
  std::string all;
  // The counter is an int because an unsigned char would wrap to 0 and never reach 256.
  for (int byte = 0; byte < 256; ++byte) {
    all.push_back(static_cast<char>(byte));
  }
  std::string shown = withControlsEscaped(all);
  EXPECT_EQ(std::string("\\x00\\x01"), shown.substr(0, 8));
  // The 31 bytes before 0x1F take four characters each, so its escape starts at 124; the blank and
  // "!" after it are the first bytes left alone.
  EXPECT_EQ(std::string("\\x1F !"), shown.substr(31 * 4, 6));
  // The 32 low control bytes fill 128 characters and the bytes 32 to 125 another 94, which puts
  // "~" at 222. Then come the four characters for 127 and the plain 0x80.
  EXPECT_EQ(std::string("~\\x7F\x80"), shown.substr(32 * 4 + 94, 6));
  // 33 escaped bytes of four characters, 223 others as they are.
  EXPECT_EQ(33u * 4 + 223u, shown.size());
  for (char c : shown) {
    // Without the cast, the bytes from 0x80 up would be negative where char is signed and fail the
    // check.
    auto byte = static_cast<unsigned char>(c);
    EXPECT_TRUE(byte >= 32 && byte != 127) << int(byte);
  }
}

}  // namespace
}  // namespace tarnvek
