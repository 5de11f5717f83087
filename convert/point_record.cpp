// convert/point_record.cpp: point records.
#include "convert/point_record.h"

#include <algorithm>
#include <cstring>

#include "convert/comma_fields.h"
#include "platform/byte_scan.h"
#include "run/failure.h"
#include "run/output_file.h"
#include "run/run.h"
#include "screen/banner.h"

namespace tarnvek {
namespace {

constexpr std::string_view kZeroBossLocation = "ERROR_in_Pointlist";
constexpr std::string_view kUnpublished = "-unpublished";

bool isZeroBoss(std::string_view bossAddress) {
  return bossAddress.size() == 3 && bossAddress[0] == '0' &&
         bossAddress[1] == '/' && bossAddress[2] == '0';
}

// The failure takeField raises, word for word: `cut` holds no comma.
[[noreturn]] void missingComma(std::string_view cut) {
  takeField(cut);
  raiseFailure(failures::kIllegalFunctionCall);  // not reached
}

// The record's fields with the replacements of the boss and /UP.
PointFields recordFields(std::string_view line, std::string_view bossAddress,
                         bool markUnpublished) {
  PointFields fields = splitPointLine(line);
  if (isZeroBoss(bossAddress)) {
    fields.location = kZeroBossLocation;
  }
  if (markUnpublished) {
    fields.phone = kUnpublished;
  }
  return fields;
}

char* put(char* place, std::string_view text) {
  copyShort(place, text.data(), text.size());
  return place + text.size();
}

std::size_t recordSize(const PointFields& f) {
  return 7 + f.number.size() + 2 * f.location.size() + f.sysop.size() +
         f.phone.size() + f.baud.size();
}

// Writes the record to `place`, which has room for recordSize; returns the
// end.
char* putRecord(char* place, const PointFields& f) {
  *place++ = ',';
  place = put(place, f.number);
  *place++ = ',';
  place = put(place, f.location);
  *place++ = ',';
  place = put(place, f.location);
  *place++ = ',';
  place = put(place, f.sysop);
  *place++ = ',';
  place = put(place, f.phone);
  *place++ = ',';
  place = put(place, f.baud);
  *place++ = ',';
  return place;
}

}  // namespace

PointFields splitPointLine(std::string_view line) {
  // Each cut begins after the comma that ended the field before and ends
  // 200 characters on or where the cut before it ended, whichever comes
  // first; so the commas that count are the line's first seven, in order,
  // and one pass over the first cut finds them.
  const char* text = line.data();
  const std::size_t size = line.size();
  const void* first =
      size > 0 && text[0] == ',' ? text : std::memchr(text, ',', size);
  if (first == nullptr) {
    missingComma(line.substr(0, kFieldWindow));
  }
  const char* cut = static_cast<const char*>(first) + 1;
  const char* end = std::min(text + size, cut + kFieldWindow);
  std::size_t commas[6];  // offsets from the first cut's start
  int found = findCommas(cut, static_cast<std::size_t>(end - cut), commas, 6);
  PointFields fields;
  if (end == text + size &&
      size - static_cast<std::size_t>(cut - text) < kFieldWindow - 5) {
    // The usual short line: every cut ends where the line ends.
    if (found < 5) {
      missingComma(std::string_view(
          found == 0 ? cut : cut + commas[found - 1] + 1,
          static_cast<std::size_t>(
              end - (found == 0 ? cut : cut + commas[found - 1] + 1))));
    }
    auto between = [cut](std::size_t from, std::size_t to) {
      return std::string_view(cut + from, to - from);
    };
    fields.number = between(0, commas[0]);
    fields.location = between(commas[1] + 1, commas[2]);
    fields.sysop = between(commas[2] + 1, commas[3]);
    fields.phone = between(commas[3] + 1, commas[4]);
    fields.baud =
        between(commas[4] + 1,
                found > 5 ? commas[5] : static_cast<std::size_t>(end - cut));
    return fields;
  }
  const char* start = cut;
  std::string_view taken[5];
  for (int field = 0; field < 5; ++field) {
    if (field >= found || cut + commas[field] >= end) {
      missingComma(
          std::string_view(start, static_cast<std::size_t>(end - start)));
    }
    const char* comma = cut + commas[field];
    taken[field] =
        std::string_view(start, static_cast<std::size_t>(comma - start));
    start = comma + 1;
    end = std::min(end, start + kFieldWindow);
  }
  const char* baudEnd = end;
  if (found > 5 && cut + commas[5] < end) {
    baudEnd = cut + commas[5];
  }
  fields.number = taken[0];
  fields.location = taken[2];  // taken[1], the system name, is passed over
  fields.sysop = taken[3];
  fields.phone = taken[4];
  fields.baud =
      std::string_view(start, static_cast<std::size_t>(baudEnd - start));
  return fields;
}

namespace {

// Writes the record to `place`, which has room for recordSize(fields);
// returns its end. `replaced`: a field is not the line's own.
char* writePointRecord(char* place, std::string_view line,
                       const PointFields& fields, bool replaced) {
  // The fields from the location to the baud rate follow each other in the
  // line, each after one comma; when a comma follows the baud rate too, the
  // record is ",number," "location," and that piece of the line.
  std::size_t baudEnd =
      static_cast<std::size_t>(fields.baud.data() - line.data()) +
      fields.baud.size();
  if (replaced || baudEnd >= line.size() || line[baudEnd] != ',') {
    return putRecord(place, fields);
  }
  const char* piece = fields.location.data();
  char* end = put(place, std::string_view(fields.number.data() - 1,
                                          fields.number.size() + 2));
  end = put(end, std::string_view(piece, fields.location.size() + 1));
  return put(end,
             std::string_view(piece, static_cast<std::size_t>(
                                         line.data() + baudEnd + 1 - piece)));
}

bool replacesFields(std::string_view bossAddress, bool markUnpublished) {
  return markUnpublished || isZeroBoss(bossAddress);
}

}  // namespace

void buildPointRecord(std::string_view line, std::string_view bossAddress,
                      bool markUnpublished, std::string& record,
                      std::string& pointNumber) {
  PointFields fields = recordFields(line, bossAddress, markUnpublished);
  record.resize(recordSize(fields));
  char* end = writePointRecord(record.data(), line, fields,
                               replacesFields(bossAddress, markUnpublished));
  record.resize(static_cast<std::size_t>(end - record.data()));
  pointNumber.assign(fields.number);
}

void convertPointLine(Run& run, std::string_view line) {
  RunState& state = run.state;
  bool markUnpublished = run.settings.markUnpublished;
  PointFields fields = recordFields(line, state.bossAddress, markUnpublished);
  OutputFile& output = *state.output;
  char* place = output.beginLine(recordSize(fields));
  char* end = writePointRecord(
      place, line, fields, replacesFields(state.bossAddress, markUnpublished));
  output.endLine(static_cast<std::size_t>(end - place));
  run.screen.showEntry(state.zonePrefix, state.bossAddress, fields.number);
}

}  // namespace tarnvek
