// run/failure.cpp: failure texts and the console line of a failure.
#include "run/failure.h"

namespace tarnvek {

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

std::string failureLine(const Failure& failure) {
  std::string line = "tarnvek: failure " + std::to_string(failure.number()) +
                     " (" + failureText(failure.number()) + "): ";
  line += failure.doing().empty() ? std::string("running") : failure.doing();
  if (!failure.name().empty()) {
    line += " " + failure.name();
  }
  if (!failure.place().empty()) {
    line += "; " + failure.place();
  }
  return line;
}

}  // namespace tarnvek
