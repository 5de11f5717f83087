// fuzz/dos_names_fuzzer.cpp: DOS names resolved over an in-memory host that
// holds names differing only in case. Whatever the names, no host path may
// leave its drive or hold "." or ".." components, the current directory
// stays well formed and can be made current again, a file opened for
// writing can then be opened for reading by the same name, and a failure
// is one that names and paths give. The patterns are checked against a
// plain recursive matcher.
// Input: one operation per line, its first character saying which:
// D drive, C change directory, L list, r a c o open (read, append, create,
// read or create; the next character the denial), X delete, P "name pattern".
#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/dos_file_system.h"
#include "platform/dos_names.h"
#include "tests/virtual_platform.h"

namespace tarnvek {
namespace {

bool plainMatch(std::string_view name, std::string_view pattern) {
  if (pattern.empty()) {
    return name.empty();
  }
  if (pattern[0] == '*') {
    return plainMatch(name, pattern.substr(1)) ||
           (!name.empty() && plainMatch(name.substr(1), pattern));
  }
  return !name.empty() &&
         (pattern[0] == '?' || dosUpper(pattern[0]) == dosUpper(name[0])) &&
         plainMatch(name.substr(1), pattern.substr(1));
}

void checkHostPath(const std::string& open) {
  // "path mode deny"; the path itself may hold blanks.
  std::string path = open.substr(0, open.rfind(' '));
  path.erase(path.rfind(' '));
  FUZZ_CHECK(path.starts_with("/c/") || path.starts_with("/d/"));
  for (const std::string& component : fuzz::splitAt(path.substr(1), '/')) {
    FUZZ_CHECK(!component.empty() && component != "." && component != "..");
  }
}

void checkCurrentDirectory(DosFileSystem& files) {
  std::string current = files.currentDirectory();
  FUZZ_CHECK(current.size() >= 3 && current[0] >= 'A' && current[0] <= 'Z' &&
             current.substr(1, 2) == ":\\");
  if (current.size() > 3) {
    for (const std::string& component :
         fuzz::splitAt(current.substr(3), '\\')) {
      FUZZ_CHECK(!component.empty() && component != "." && component != "..");
    }
  }
  files.changeDirectory(current);
  FUZZ_CHECK(files.currentDirectory() == current);
  FUZZ_CHECK(files.listFiles("").has_value());
}

OpenMode modeOf(char op) {
  switch (op) {
    case 'a':
      return OpenMode::kAppend;
    case 'c':
      return OpenMode::kCreate;
    case 'o':
      return OpenMode::kReadOrCreate;
    default:
      return OpenMode::kRead;
  }
}

}  // namespace
}  // namespace tarnvek

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace tarnvek;
  MemoryHostFileSystem host;
  host.addFile("/c/FD/SETUP.FD", "setup");
  host.addFile("/c/FD/setup.fd", "other setup");
  host.addFile("/c/fd/NODELIST/x", "");
  host.addFile("/c/NODELIST/NODELIST.001", "nodelist");
  host.addFile("/c/NODELIST/Points.352", "points");
  host.addDirectory("/c/NODELIST/Sub");
  host.addFile("/c/File.txt", "");
  host.addFile("/d/NET/a.b", "");
  DriveMap drives;
  drives[2] = "/c";
  drives[3] = "/d/";
  drives[5] = "/f";  // mapped to nothing there
  DosFileSystem files(host, drives, "/c/FD");

  std::vector<std::string> lines = fuzz::splitAt(
      std::string(reinterpret_cast<const char*>(data), size), '\n');
  if (lines.size() > 64) {
    lines.resize(64);
  }
  for (const std::string& line : lines) {
    if (line.empty()) {
      continue;
    }
    char op = line[0];
    std::string argument = line.substr(1);
    try {
      switch (op) {
        case 'D':
          files.changeDrive(argument.empty() ? ' ' : argument[0]);
          break;
        case 'C':
          files.changeDirectory(argument);
          break;
        case 'L': {
          auto names = files.listFiles(argument);
          if (names) {
            FUZZ_CHECK(std::is_sorted(names->begin(), names->end()));
          }
          break;
        }
        case 'r':
        case 'a':
        case 'c':
        case 'o': {
          Deny deny = argument.empty()       ? Deny::kNone
                      : argument[0] % 3 == 0 ? Deny::kNone
                      : argument[0] % 3 == 1 ? Deny::kWrite
                                             : Deny::kReadWrite;
          std::string name = argument.empty() ? "" : argument.substr(1);
          files.open(name, modeOf(op), deny)->close();
          files.open(name, OpenMode::kRead, Deny::kNone)->close();
          break;
        }
        case 'X':
          files.remove(argument);
          break;
        case 'P': {
          std::size_t blank = argument.find(' ');
          std::string name = argument.substr(0, blank);
          std::string pattern =
              blank == std::string::npos ? "" : argument.substr(blank + 1);
          if (name.size() <= 12 && pattern.size() <= 12) {
            FUZZ_CHECK(matchesPattern(name, pattern) ==
                       plainMatch(name, pattern));
          }
          FUZZ_CHECK(sameNameIgnoringCase(name, pattern) ==
                     sameNameIgnoringCase(pattern, name));
          break;
        }
        default:
          break;
      }
    } catch (const Failure& failure) {
      FUZZ_EXPECT_FAILURE(
          failure, failures::kIllegalFunctionCall,
          failures::kBadFileNameOrNumber, failures::kFileNotFound,
          failures::kBadFileName, failures::kDeviceUnavailable,
          failures::kPermissionDenied, failures::kPathFileAccessError,
          failures::kPathNotFound);
    }
    checkCurrentDirectory(files);
  }
  for (const std::string& open : host.opens()) {
    checkHostPath(open);
  }
  return 0;
}
