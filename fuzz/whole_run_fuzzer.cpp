// fuzz/whole_run_fuzzer.cpp: whole runs on the in-memory platform with a
// fuzzed command line, environment, setup file and files. Whatever comes,
// the run ends once with a known status (or, asked for the version, ends
// before it with status 0, touching nothing), leaves no file open, removes
// only FDPOINT.PVT and a leftover FDPOINT.$$$, only appends to other files,
// and every line it writes ends in CR LF; a dry run changes nothing at all.
// Input, in parts cut at lines "%%": the command line; environment lines
// NAME=VALUE (FD=C:\FD when the part is missing) and the host's troubles
// ("!space N": N more bytes fit on the disk; "!fail DOSPATH K S": the open
// after S more of that file fails with the K-th of the usual numbers;
// "!interactive": a console that waits for a key); the nodelist path and
// the system name of C:\FD\SETUP.FD; then files, each its DOS path on the
// first line (C: or D:, C: when none) and its content after it.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/dos_names.h"
#include "run/command_line.h"
#include "run/run_sequence.h"
#include "tests/run_test_support.h"
#include "tests/virtual_platform.h"

namespace tarnvek {
namespace {

// The host path of a fuzzed DOS path; empty when it names no plain file
// place (an empty, "." or ".." component, or a directory in the way).
std::string hostPathFor(MemoryHostFileSystem& host, std::string dosPath) {
  std::string path = "/c";
  if (dosPath.size() >= 2 && dosPath[1] == ':') {
    char drive = static_cast<char>(dosUpper(dosPath[0]));
    if (drive != 'C' && drive != 'D') {
      return "";
    }
    path = drive == 'C' ? "/c" : "/d";
    dosPath.erase(0, 2);
  }
  if (dosPath.starts_with("\\")) {
    dosPath.erase(0, 1);
  }
  for (const std::string& component : fuzz::splitAt(dosPath, '\\')) {
    if (component.empty() || component == "." || component == ".." ||
        component.find_first_of(std::string("/\0", 2)) != std::string::npos ||
        host.kind(path) == HostKind::kFile) {
      return "";
    }
    path += "/" + component;
  }
  return host.kind(path) == HostKind::kDirectory ? "" : path;
}

void collectFiles(MemoryHostFileSystem& host, const std::string& directory,
                  std::map<std::string, std::string>& files) {
  std::vector<HostEntry> entries = host.list(directory).value();
  for (const HostEntry& entry : entries) {
    std::string path = (directory == "/" ? "" : directory) + "/" + entry.name;
    if (entry.kind == HostKind::kDirectory) {
      collectFiles(host, path, files);
    } else {
      files[path] = host.content(path);
    }
  }
}

bool isOutputName(const std::string& path) {
  return sameNameIgnoringCase(path.substr(path.rfind('/') + 1), "FDPOINT.PVT");
}

// What a run killed without an end left, which the next one removes.
bool isWorkFileName(const std::string& path) {
  return sameNameIgnoringCase(path.substr(path.rfind('/') + 1), "FDPOINT.$$$");
}

std::size_t numberIn(const std::string& text) {
  std::size_t number = 0;
  for (char c : text) {
    if (c < '0' || c > '9' || number > 1000000) {
      break;
    }
    number = number * 10 + static_cast<std::size_t>(c - '0');
  }
  return number;
}

void applyTrouble(VirtualPlatform& platform, const std::string& trouble) {
  static const int kNumbers[] = {
      failures::kFileNotFound, failures::kPermissionDenied,
      failures::kDiskFull,     failures::kDeviceIoError,
      failures::kDiskNotReady, failures::kTooManyFiles,
      failures::kPathNotFound, failures::kPathFileAccessError};
  std::vector<std::string> words = fuzz::splitAt(trouble, ' ');
  if (words[0] == "!space" && words.size() > 1) {
    platform.host.setSpaceLeft(numberIn(words[1]));
  } else if (words[0] == "!fail" && words.size() > 3) {
    std::string hostPath = VirtualPlatform::hostPathOf(words[1]);
    if (hostPath.starts_with("/")) {
      platform.host.failNextOpen(
          hostPath, kNumbers[numberIn(words[2]) % std::size(kNumbers)],
          static_cast<int>(numberIn(words[3]) % 16));
    }
  } else if (words[0] == "!interactive") {
    platform.console_.interactive = true;
  }
}

}  // namespace
}  // namespace tarnvek

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace tarnvek;
  std::vector<std::string> parts = fuzz::splitParts(data, size, 12);
  VirtualPlatform platform;
  platform.commandLineText = parts[0];
  std::vector<std::string> troubles;
  if (parts.size() > 1) {
    for (const std::string& line : fuzz::splitAt(parts[1], '\n')) {
      if (line.starts_with("!")) {
        troubles.push_back(line);
        continue;
      }
      std::size_t equals = line.find('=');
      if (equals != std::string::npos) {
        platform.environment_.variables[line.substr(0, equals)] =
            line.substr(equals + 1);
      }
    }
  } else {
    platform.environment_.variables["FD"] = "C:\\FD";
  }
  std::string nodelistPath = parts.size() > 2 ? parts[2] : "C:\\NODELIST\\";
  std::string systemName = parts.size() > 3 ? parts[3] : "Fuzz Sysop";
  if (nodelistPath.size() > 160 || systemName.size() > 160) {
    return 0;
  }
  platform.addFile("C:\\FD\\SETUP.FD",
                   setupFileBytes(nodelistPath, systemName));
  platform.host.addDirectory("/c/NODELIST");
  platform.addFile("C:\\TARNVEK.LOG", "+ an entry of an earlier run\r\n");
  for (std::size_t part = 4; part < parts.size(); ++part) {
    std::size_t end = parts[part].find('\n');
    if (end == std::string::npos) {
      continue;
    }
    std::string hostPath =
        hostPathFor(platform.host, parts[part].substr(0, end));
    if (!hostPath.empty()) {
      platform.host.addFile(hostPath, parts[part].substr(end + 1));
    }
  }
  for (const std::string& trouble : troubles) {
    applyTrouble(platform, trouble);
  }
  std::map<std::string, std::string> before;
  collectFiles(platform.host, "/", before);
  std::map<std::string, std::string> entriesBefore = platform.host.entries();
  // --dry-run and --version count wherever they stand as whole words.
  CommandLineParts longWords = takeLongWords(parts[0]);
  bool dryRun = longWords.dryRun;

  int status = runProgram(platform);

  // 255 is the stop after a failure inside a handler; 1 an error end where
  // the exit status tells it.
  FUZZ_CHECK(status == 0 || status == 1 || status == 255);
  std::map<std::string, std::string> after;
  collectFiles(platform.host, "/", after);
  if (earlyRequestOf(longWords) == EarlyRequest::kVersion) {
    // The one line, before any run: no screen, no file touched.
    FUZZ_CHECK(status == 0);
    FUZZ_CHECK(platform.console_.finishes == 0);
    FUZZ_CHECK(after == before);
    return 0;
  }
  FUZZ_CHECK(platform.console_.finishes == 1);
  // Not a byte, not a modification time, not an entry.
  FUZZ_CHECK(!dryRun || platform.host.entries() == entriesBefore);
  for (const auto& [path, content] : before) {
    FUZZ_CHECK(after.count(path) > 0 || isOutputName(path) ||
               isWorkFileName(path));
  }
  for (const auto& [path, content] : after) {
    // Every end closes every file. A failure asked for but not met in the
    // run comes first; it fails one open only.
    for (int attempt = 1;; ++attempt) {
      try {
        platform.host.open(path, OpenMode::kRead, Deny::kReadWrite, path)
            ->close();
        break;
      } catch (const Failure& failure) {
        if (attempt == 2) {
          fuzz::fault(__FILE__, __LINE__, "left open: " + path);
        }
      }
    }
    auto old = before.find(path);
    if (old != before.end() && old->second == content) {
      continue;
    }
    std::string added = content;
    if (!isOutputName(path)) {
      FUZZ_CHECK(old == before.end() || content.starts_with(old->second));
      if (old != before.end()) {
        added = content.substr(old->second.size());
      }
    }
    FUZZ_CHECK(added.empty() || added.ends_with("\r\n"));
  }
  return 0;
}
