// convert/point_record.cpp: point records.
#include "convert/point_record.h"

#include <cstring>

#include "convert/comma_fields.h"
#include "platform/byte_scan.h"
#include "run/output_writer.h"
#include "run/run.h"
#include "screen/banner.h"

namespace tarnvek {
namespace {

constexpr std::string_view kZeroBossLocation = "ERROR_in_Pointlist";
constexpr std::string_view kUnpublished = "-unpublished";

// The commas of a point line after its first, the one that ends the
// keyword: each ends one field. The one after the baud rate may be
// missing; the others must be there.
enum PointLineComma {
  kAfterNumber,
  kAfterSystemName,
  kAfterLocation,
  kAfterSysop,
  kAfterPhone,
  kAfterBaud,
  kPointLineCommas,
};

// ",number,location,location,sysop,phone,baud,": a comma before each of
// the six fields and one after the last.
constexpr std::size_t kRecordCommas = 7;

bool isZeroBoss(std::string_view bossAddress) {
  return bossAddress == "0/0";
}

char* put(char* place, std::string_view text) {
  copyShort(place, text.data(), text.size());
  return place + text.size();
}

}  // namespace

PointFields pointFieldsByTheCuts(std::string_view line) {
  PointFields fields;
  std::string_view cut = cutAfterFirstComma(line);  // the keyword goes
  fields.number = takeField(cut);
  cut = cutAfterFirstComma(cut);
  takeField(cut);  // the system name, passed over
  cut = cutAfterFirstComma(cut);
  fields.location = takeField(cut);
  cut = cutAfterFirstComma(cut);
  fields.sysop = takeField(cut);
  cut = cutAfterFirstComma(cut);
  fields.phone = takeField(cut);
  cut = cutAfterFirstComma(cut);
  fields.baud = cut.find(',') == std::string_view::npos ? cut : takeField(cut);
  return fields;
}

PointFields splitPointLine(std::string_view line) {
  // Every cut after the first is what follows a comma of the cut before
  // it, which is at most 200 characters long: so each is the rest of the
  // first cut, and the commas that count are the first cut's, found in one
  // search. A point line begins with its comma.
  const char* text = line.data();
  const void* first = !line.empty() && text[0] == ','
                          ? text
                          : std::memchr(text, ',', line.size());
  if (first == nullptr) {
    raiseMissingField(line.substr(0, kFieldWindow));
  }
  std::string_view cut = line.substr(
      static_cast<std::size_t>(static_cast<const char*>(first) - text) + 1,
      kFieldWindow);
  std::size_t commas[kPointLineCommas];  // offsets in the cut
  int found = findCommas(cut.data(), cut.size(), commas, kPointLineCommas);
  if (found <= kAfterPhone) {
    // Raised as the cut after the last comma found raises it.
    raiseMissingField(cut.substr(found == 0 ? 0 : commas[found - 1] + 1));
  }
  auto field = [&](int after) {
    std::size_t start = commas[after - 1] + 1;
    std::size_t end = after < found ? commas[after] : cut.size();
    return std::string_view(cut.data() + start, end - start);
  };
  PointFields fields;
  fields.number = std::string_view(cut.data(), commas[kAfterNumber]);
  fields.location = field(kAfterLocation);
  fields.sysop = field(kAfterSysop);
  fields.phone = field(kAfterPhone);
  fields.baud = field(kAfterBaud);
  return fields;
}

PointRecord pointRecordOf(std::string_view line, std::string_view bossAddress,
                          bool markUnpublished) {
  PointRecord record{line, splitPointLine(line)};
  if (isZeroBoss(bossAddress)) {
    record.fields.location = kZeroBossLocation;
    record.replaced = true;
  }
  if (markUnpublished) {
    record.fields.phone = kUnpublished;
    record.replaced = true;
  }
  return record;
}

std::size_t PointRecord::size() const {
  const PointFields& f = fields;
  return kRecordCommas + f.number.size() + 2 * f.location.size() +
         f.sysop.size() + f.phone.size() + f.baud.size();
}

void PointRecord::writeTo(char* place) const {
  const PointFields& f = fields;
  // The fields from the location to the baud rate follow each other in the
  // line, each after one comma; when a comma follows the baud rate too,
  // the record is ",number," "location," and that piece of the line.
  std::size_t baudEnd =
      static_cast<std::size_t>(f.baud.data() - line.data()) + f.baud.size();
  if (!replaced && baudEnd < line.size() && line[baudEnd] == ',') {
    place =
        put(place, std::string_view(f.number.data() - 1, f.number.size() + 2));
    place =
        put(place, std::string_view(f.location.data(), f.location.size() + 1));
    const char* piece = f.location.data();
    put(place, std::string_view(piece, static_cast<std::size_t>(
                                           line.data() + baudEnd + 1 - piece)));
    return;
  }
  for (std::string_view text :
       {f.number, f.location, f.location, f.sysop, f.phone, f.baud}) {
    *place++ = ',';
    place = put(place, text);
  }
  *place = ',';
}

void convertPointLine(Run& run, std::string_view line) {
  RunState& state = run.state;
  PointRecord record =
      pointRecordOf(line, state.bossAddress, run.settings.markUnpublished);
  OutputWriter& output = *state.output;
  std::size_t size = record.size();
  record.writeTo(output.beginLine(size));
  output.endLine(size);
  run.screen.showEntry(state.zonePrefix[state.listIndex - 1], state.bossAddress,
                       record.fields.number);
}

}  // namespace tarnvek
