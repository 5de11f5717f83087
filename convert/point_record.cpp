// convert/point_record.cpp: point records.
#include "convert/point_record.h"

#include <array>
#include <cstring>
#include <string>

#include "convert/comma_fields.h"
#include "platform/byte_scan.h"
#include "platform/cp437.h"
#include "run/output_writer.h"
#include "run/run.h"
#include "run/warnings.h"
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

// The fields of a point line up to the baud rate, as its failure names
// them: the line needs the comma after each but the last.
constexpr std::array<std::string_view, 7> kPointLineFields = {
    "keyword",    "point number", "system name", "location",
    "sysop name", "phone number", "baud rate"};

// A point line whose `commas` commas, the keyword's first, are all it has
// within the window: it lacks the field after the last of them.
[[noreturn]] void raiseMissingPointField(std::string_view line, int commas) {
  auto index = static_cast<std::size_t>(commas);
  std::size_t first = line.find(',');
  // A comma past the window is there, but the old program never saw it.
  bool pastWindow =
      first != std::string_view::npos &&
      line.find(',', first + 1 + kFieldWindow) != std::string_view::npos;
  raiseMissingField(
      "the point line lacks its " + std::string(kPointLineFields[index + 1]) +
          " (no comma after its " + std::string(kPointLineFields[index]) +
          (pastWindow ? " in the 200 characters after its first comma" : "") +
          ")",
      line);
}

bool isZeroBoss(std::string_view bossAddress) {
  return bossAddress == "0/0";
}

char* put(char* place, std::string_view text) {
  copyShort(place, text.data(), text.size());
  return place + text.size();
}

}  // namespace

PointFields pointFieldsByTheCuts(std::string_view line) {
  // Take the field: the text before the first comma of the cut, the
  // `commas`-th comma of the line counting the keyword's.
  auto take = [line](std::string_view cut, int commas) {
    std::size_t comma = cut.find(',');
    if (comma == std::string_view::npos) {
      raiseMissingPointField(line, commas);
    }
    return cut.substr(0, comma);
  };
  if (line.find(',') == std::string_view::npos) {
    raiseMissingPointField(line, 0);
  }
  PointFields fields;
  std::string_view cut = cutAfterFirstComma(line);  // the keyword goes
  fields.number = take(cut, 1);
  cut = cutAfterFirstComma(cut);
  take(cut, 2);  // the system name, passed over
  cut = cutAfterFirstComma(cut);
  fields.location = take(cut, 3);
  cut = cutAfterFirstComma(cut);
  fields.sysop = take(cut, 4);
  cut = cutAfterFirstComma(cut);
  fields.phone = take(cut, 5);
  cut = cutAfterFirstComma(cut);
  fields.baud = cut.find(',') == std::string_view::npos ? cut : take(cut, 6);
  return fields;
}

PointFields splitPointLine(std::string_view line, bool* mayHoldUtf8) {
  // Every cut after the first is what follows a comma of the cut before
  // it, which is at most 200 characters long: so each is the rest of the
  // first cut, and the commas that count are the first cut's, found in one
  // search. A point line begins with its comma.
  const char* text = line.data();
  const void* first = !line.empty() && text[0] == ','
                          ? text
                          : std::memchr(text, ',', line.size());
  if (first == nullptr) {
    raiseMissingPointField(line, 0);
  }
  std::string_view cut = line.substr(
      static_cast<std::size_t>(static_cast<const char*>(first) - text) + 1,
      kFieldWindow);
  std::size_t commas[kPointLineCommas];  // offsets in the cut
  // The fields lie in the cut, before the comma after the baud rate or its
  // end: the bytes the search reads.
  bool highBytes = false;
  int found = findCommasNotingHighBytes(cut.data(), cut.size(), commas,
                                        kPointLineCommas, highBytes);
  if (mayHoldUtf8 != nullptr) {
    *mayHoldUtf8 = highBytes;
  }
  if (found <= kAfterPhone) {
    raiseMissingPointField(line, found + 1);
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
  bool mayHoldUtf8 = false;
  PointRecord record{line, splitPointLine(line, &mayHoldUtf8)};
  record.mayHoldUtf8 = mayHoldUtf8;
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
  char* place = output.beginLine(size);
  record.writeTo(place);
  // The record, not the line: a name passed over holds nothing FrontDoor
  // shows.
  if (record.mayHoldUtf8 && !state.utf8Warned &&
      holdsUtf8Text(std::string_view(place, size))) {
    warnUtf8Line(run);
  }
  output.endLine(size);
  ++state.recordsOfList().pointRecords;
  run.screen.showEntry(state.zonePrefixOfList(), state.bossAddress,
                       record.fields.number);
}

}  // namespace tarnvek
