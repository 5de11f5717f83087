// fuzz/nodelist_index_fuzzer.cpp: the nodelist index, which reads on from
// where the last lookup stopped, against a plain scan that reads the whole
// nodelist from its first line for every phone. Any difference is a fault.
// Input: the phones to look up, one per line, then a line "%%" and the
// nodelist.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "nodelist/nodelist_index.h"
#include "platform/dos_names.h"
#include "platform/line_reader.h"

namespace tarnvek {
namespace {

// What a lookup finds, or the number it fails with.
struct Outcome {
  std::optional<NodelistHit> hit;
  int failure = 0;
};

bool operator==(const Outcome& a, const Outcome& b) {
  if (a.failure != b.failure || a.hit.has_value() != b.hit.has_value()) {
    return false;
  }
  return !a.hit || (a.hit->net == b.hit->net && a.hit->node == b.hit->node);
}

// The first line whose sixth field is the phone, and the net of the last
// Zone, Region or Host line at or above it.
Outcome plainScan(const std::string& nodelist, const std::string& phone) {
  LineReader reader(std::make_unique<fuzz::PieceFile>(nodelist, 65536));
  Outcome outcome;
  if (reader.atEnd()) {
    outcome.failure = failures::kInputPastEndOfFile;
    return outcome;
  }
  std::optional<std::string> net;
  std::string line;
  while (!reader.atEnd()) {
    reader.readLine(line);
    NodelistLine parsed = parseNodelistLine(line);
    if (parsed.isKeywordLine) {
      net = dosUpper(parsed.secondField);
    }
    if (parsed.hasSixthField && isSearchablePhone(phone) &&
        parsed.sixthField == phone) {
      if (net) {
        outcome.hit = NodelistHit{
            *net, parsed.isKeywordLine ? "0" : std::string(parsed.secondField)};
      }
      return outcome;
    }
  }
  return outcome;
}

}  // namespace
}  // namespace tarnvek

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace tarnvek;
  std::vector<std::string> parts = fuzz::splitParts(data, size, 2);
  if (parts.size() < 2) {
    return 0;
  }
  std::vector<std::string> phones = fuzz::splitAt(parts[0], '\n');
  const std::string& nodelist = parts[1];
  // Short reads on some inputs, so that lines cross the reader's buffer.
  std::size_t piece =
      nodelist.size() % 3 == 0 ? 65536 : 1 + nodelist.size() % 61;

  NodelistIndex index;
  fuzz::PieceFile probe(nodelist, piece);
  index.reset("NODELIST.001", probe.identity());
  for (const std::string& phone : phones) {
    // Each lookup opens the file anew, as lookupBoss does.
    LineReader reader(std::make_unique<fuzz::PieceFile>(nodelist, piece),
                      index.resumeOffset());
    Outcome indexed;
    try {
      indexed.hit = index.find(phone, reader);
    } catch (const Failure& failure) {
      FUZZ_EXPECT_FAILURE(failure, failures::kInputPastEndOfFile);
      indexed.failure = failure.number();
    }
    FUZZ_CHECK(index.resumeOffset() <= nodelist.size());
    if (!(indexed == plainScan(nodelist, phone))) {
      fuzz::fault(__FILE__, __LINE__,
                  "the index and the scan differ for " + phone);
    }
  }
  return 0;
}
