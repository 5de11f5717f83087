// fuzz/pointlist_lines_fuzzer.cpp: zone, boss and point lines through the
// steps of a pointlist pass, with a small nodelist for the lookups. Every
// record must be whole (CR LF), a boss record "Boss,..." and a point record
// seven commas; a failure may only be failure 5. The doubled zone prefixes
// must be cut as a plain repeated search cuts them.
// Input: a first line of flags ("N": /NOLOOK, "U": /UP), then pointlist
// lines, one per LF (CRs are dropped, so records can be told apart).
#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "convert/boss_line.h"
#include "convert/point_record.h"
#include "convert/pointlist_pass.h"
#include "fuzz/fuzz_support.h"
#include "run/output_writer.h"
#include "run/run.h"
#include "tests/virtual_platform.h"

namespace tarnvek {
namespace {

const char kNodelist[] =
    ";A test nodelist\r\n"
    "Zone,2,Europe,Somewhere,Zc,49-1-1,9600,CM\r\n"
    "Host,2437,Stade,Stade,Nc,49-4141-1,9600,CM\r\n"
    ",46,Node,Stade,Sysop,49-4141-5550046,9600,CM\r\n"
    "Hub,100,Hub,Stade,Sysop,49-4141-2,9600\r\n"
    "Region,24,Region,Hamburg,Rc,49-40-1,9600\r\n"
    ",1,Node,Hamburg,Sysop,-Unpublished-,300\r\n"
    "\x1a";

// The doubled prefixes cut as the old program did: search the whole line
// for the first pattern of the order that occurs, cut its first
// occurrence, and start again.
std::string plainCut(std::string line) {
  static const std::array<std::string_view, 7> kPatterns = {
      "2:2:", "16:16:", "3:3:", "4:4:", "5:5:", "6:6:", "1:1:"};
  for (bool cut = true; cut;) {
    cut = false;
    for (std::string_view pattern : kPatterns) {
      std::size_t found = line.find(pattern);
      if (found != std::string::npos) {
        line.erase(found, pattern.size());
        cut = true;
        break;
      }
    }
  }
  return line;
}

std::size_t commasIn(std::string_view text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), ','));
}

}  // namespace
}  // namespace tarnvek

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace tarnvek;
  std::string input(reinterpret_cast<const char*>(data), size);
  input.erase(std::remove(input.begin(), input.end(), '\r'), input.end());
  std::vector<std::string> lines = fuzz::splitAt(input, '\n');
  std::string flags = lines.front();
  lines.erase(lines.begin());

  VirtualPlatform platform;
  platform.addFile("C:\\NODELIST\\NODELIST.001", kNodelist);
  platform.files().changeDirectory("C:\\NODELIST");
  Run run(platform);
  run.settings.noLookup = flags.find('N') != std::string::npos;
  run.settings.markUnpublished = flags.find('U') != std::string::npos;
  run.log.open(run.platform.files(), "C:\\TARNVEK.LOG");
  RunState& state = run.state;
  state.listIndex = 1;
  state.zonePrefix[0] = " 2:";
  state.output = std::make_unique<OutputWriter>(
      run.platform.files().open("FDPOINT.PVT", OpenMode::kAppend,
                                Deny::kReadWrite),
      run.log);
  state.skipPoints = true;

  std::size_t records = 0;
  try {
    for (const std::string& line : lines) {
      state.currentLine = line;
      switch (classifyLine(line)) {
        case LineClass::kComment:
        case LineClass::kRegion:
          break;
        case LineClass::kZone: {
          std::string prefix = zonePrefixOf(line);
          FUZZ_CHECK(!prefix.empty() && prefix.size() <= 4 &&
                     prefix.back() == ':' && commasIn(prefix) == 0);
          state.zonePrefix[0] = prefix;
          break;
        }
        case LineClass::kBoss: {
          std::string cut = line;
          cutDoubledZonePrefixes(cut);
          FUZZ_CHECK(cut == plainCut(line));
          state.skipPoints = false;
          handleBossLine(run);
          FUZZ_CHECK(state.bossAddress.find(',') == std::string::npos);
          if (!state.skipPoints) {
            FUZZ_CHECK(state.bossRecord.starts_with("Boss,"));
            ++records;
          }
          break;
        }
        case LineClass::kPoint:
          if (!state.skipPoints) {
            convertPointLine(run, line);
            ++records;
          }
          break;
      }
    }
  } catch (const Failure& failure) {
    FUZZ_EXPECT_FAILURE(failure, failures::kIllegalFunctionCall);
  }
  state.output->close();
  run.log.close();

  // Every record a whole line, and each of its kind.
  std::string output = platform.content("C:\\NODELIST\\FDPOINT.PVT");
  FUZZ_CHECK(output.empty() || output.ends_with("\r\n"));
  std::vector<std::string> written = fuzz::splitAt(output, '\n');
  written.pop_back();  // what follows the last line end
  FUZZ_CHECK(written.size() == records);
  for (std::string& record : written) {
    FUZZ_CHECK(record.ends_with("\r"));
    record.pop_back();
    FUZZ_CHECK(record.find('\r') == std::string::npos);
    if (record.starts_with("Boss,")) {
      continue;
    }
    FUZZ_CHECK(record.starts_with(",") && record.ends_with(","));
    FUZZ_CHECK(commasIn(record) == 7);
    if (run.settings.markUnpublished) {
      std::vector<std::string> fields = fuzz::splitAt(record, ',');
      FUZZ_CHECK(fields[5] == "-unpublished");
    }
  }
  std::string log = platform.content("C:\\TARNVEK.LOG");
  FUZZ_CHECK(log.empty() || log.ends_with("\r\n"));
  return 0;
}
