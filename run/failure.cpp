// run/failure.cpp: failure texts and the console line of a failure.
#include "run/failure.h"

namespace tarnvek {

// Turns failures into text for the console and the screen. failureLine joins the number, its text
// from failureText, what was being done, the name and the place, and passes the finished line
// through withControlsEscaped. shownText is not part of that path: whoever puts text from a file
// into a failure shortens it first.
const char* failureText(int number) {
  switch (number) {
    case failures::kIllegalFunctionCall:
      return "Illegal function call";
    case failures::kOutOfMemory:
      return "Out of memory";
    case failures::kBadFileNameOrNumber:
      return "Bad file name or number";
    case failures::kFileNotFound:
      return "File not found";
    case failures::kDeviceIoError:
      return "Device I/O error";
    case failures::kDiskFull:
      return "Disk full";
    case failures::kInputPastEndOfFile:
      return "Input past end of file";
    case failures::kBadFileName:
      return "Bad file name";
    case failures::kTooManyFiles:
      return "Too many files";
    case failures::kDeviceUnavailable:
      return "Device unavailable";
    case failures::kPermissionDenied:
      return "Permission denied";
    case failures::kDiskNotReady:
      return "Disk not ready";
    case failures::kPathFileAccessError:
      return "Path/File access error";
    case failures::kPathNotFound:
      return "Path not found";
    default:
      return "Unprintable error";
  }
}

void raiseFailure(int number, std::string doing, std::string name) {
  throw Failure(number, std::move(doing), std::move(name));
}

std::string shownText(std::string_view text) {
  // A broken setup file has no NUL for hundreds of megabytes; a line says
  // enough in its first 60 characters.
  constexpr std::size_t kShownCharacters = 60;
  // Exactly 60 characters pass unchanged; 61 come out as 63, the first 60 and three dots.
  if (text.size() <= kShownCharacters) {
    return std::string(text);
  }
  // The view is cut before the string is made, so a huge text is never copied whole.
  return std::string(text.substr(0, kShownCharacters)) + "...";
}

std::string withControlsEscaped(std::string_view line) {
  static const char kHexDigits[] = "0123456789ABCDEF";
  std::string shown;
  shown.reserve(line.size());
  for (char c : line) {
    // Where char is signed, a byte such as 0x81 would be negative, fall below 32 and be escaped by
    // mistake.
    auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) {
      shown += "\\x";
      // The high four bits give the first digit, the low four the second: 27 is 1 and 11, written
      // \x1B.
      shown += kHexDigits[byte >> 4];
      shown += kHexDigits[byte & 15];
    } else {
      shown += c;
    }
  }
  return shown;
}

std::string failureLine(const Failure& failure) {
  std::string line = "tarnvek: failure " + std::to_string(failure.number()) +
                     " (" + failureText(failure.number()) + "): ";
  std::string doing =
      failure.doing().empty() ? std::string("running") : failure.doing();
  // The name is the subject of this sentence, so a 70 without one takes the plain form below.
  if (failure.number() == failures::kPermissionDenied &&
      !failure.name().empty()) {
    // A refused share mode: the file is not broken, it is in use.
    line += failure.name() + " is held by another program (" + doing +
            " was refused)";
  } else {
    line += doing;
    if (!failure.name().empty()) {
      line += " " + failure.name();
    }
  }
  if (!failure.place().empty()) {
    line += "; " + failure.place();
  }
  // Escaping comes last so that it covers the name, the doing and the place alike.
  return withControlsEscaped(line);
}

}  // namespace tarnvek
