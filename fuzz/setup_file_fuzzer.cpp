// fuzz/setup_file_fuzzer.cpp: FrontDoor's setup file, whatever it holds:
// the two strings must be the bytes up to the first NUL or the end, read
// through short reads too, and the nodelist directory they name is made
// current or refused with 5, 64, 68 or 76.
// Input: a byte choosing where the rest goes (even: it is the whole file;
// odd: it starts 64 bytes before the nodelist path, after NULs), then the
// bytes.
#include <memory>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/dos_names.h"
#include "run/run.h"
#include "run/setup_file.h"
#include "tests/virtual_platform.h"

namespace tarnvek {
namespace {

std::string plainString(const std::string& bytes, std::uint64_t position) {
  if (position - 1 >= bytes.size()) {
    return "";
  }
  std::string text = bytes.substr(position - 1);
  return text.substr(0, text.find('\0'));
}

}  // namespace
}  // namespace tarnvek

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace tarnvek;
  if (size < 1) {
    return 0;
  }
  std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] % 2 == 1) {
    bytes.insert(0, kNodelistPathPosition - 1 - 64, '\0');
  }

  for (std::size_t piece : {std::size_t{7}, std::size_t{65536}}) {
    fuzz::PieceFile file(bytes, piece);
    FUZZ_CHECK(readSetupString(file, kNodelistPathPosition) ==
               plainString(bytes, kNodelistPathPosition));
    FUZZ_CHECK(readSetupString(file, kSystemNamePosition) ==
               plainString(bytes, kSystemNamePosition));
  }

  VirtualPlatform platform;
  platform.host.addDirectory("/c/FD/NODELIST");
  platform.host.addDirectory("/c/NodeList");
  platform.host.addDirectory("/d/NET");
  platform.addFile("C:\\FD\\SETUP.FD", bytes);
  platform.files().changeDirectory("C:\\FD");
  Run run(platform);
  run.settings.setupFileName = "setup.fd";
  readSetupFile(run);
  FUZZ_CHECK(run.state.nodelistPath ==
             plainString(bytes, kNodelistPathPosition));
  FUZZ_CHECK(run.state.systemName == plainString(bytes, kSystemNamePosition));
  showWorkingFor(run);
  try {
    changeToNodelistDirectory(run);
    std::string current = run.platform.files().currentDirectory();
    FUZZ_CHECK(current.size() >= 3 && current.substr(1, 2) == ":\\");
    FUZZ_CHECK(current[0] == dosUpper(run.state.nodelistPath[0]));
  } catch (const Failure& failure) {
    FUZZ_EXPECT_FAILURE(failure, failures::kIllegalFunctionCall,
                        failures::kBadFileName, failures::kDeviceUnavailable,
                        failures::kPathNotFound);
  }
  return 0;
}
