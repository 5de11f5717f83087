// convert/point_record.h: a pointlist point line to a point record of
// FDPOINT.PVT: ",number,location,location,sysop,phone,baud,". The rule of
// the point line is written twice: as the old program's cuts, plainly, and
// as the one search the conversion runs, which must agree with it.
#pragma once

#include <cstddef>
#include <string_view>

namespace tarnvek {

struct Run;

/// The fields of a point line a point record takes: the line is cut after
/// each comma in turn, each cut keeping at most 200 characters, and each
/// field is the text before the first comma of its cut. The baud rate is
/// the whole last cut when that holds no comma, as in a line without
/// flags.
struct PointFields {
  std::string_view number;
  std::string_view location;
  std::string_view sysop;
  std::string_view phone;
  std::string_view baud;
};

/// The fields of `line` by that rule, one cut and one field at a time.
/// Raises 5 where a cut lacks its comma, naming the field the line lacks
/// (",1,Name,Place,Sysop,1-1" lacks its baud rate).
PointFields pointFieldsByTheCuts(std::string_view line);

/// The same fields and failures, from one search for the line's commas.
/// `mayHoldUtf8`, when given, tells whether a byte of 0x80 or above, which
/// UTF-8 text holds, lies among those the search read: false when none of
/// the fields' bytes is one.
PointFields splitPointLine(std::string_view line, bool* mayHoldUtf8 = nullptr);

/// The point record of a point line: its fields, with "ERROR_in_Pointlist"
/// for the location under a boss of exactly "0/0" and "-unpublished" for
/// the phone with /UP.
struct PointRecord {
  std::string_view line;
  PointFields fields;
  bool replaced = false;  // a field is not the line's own
  // A byte of 0x80 or above may be among the fields' bytes (what the
  // search for the commas saw; the replacements hold none).
  bool mayHoldUtf8 = false;

  /// The record's length, without its line end.
  std::size_t size() const;
  /// Writes the record at `place`, which has room for size().
  void writeTo(char* place) const;
};

/// The record of `line` under the boss `bossAddress`. Raises 5 as
/// splitPointLine.
PointRecord pointRecordOf(std::string_view line, std::string_view bossAddress,
                          bool markUnpublished);

/// Builds the record of `line` straight into FDPOINT.PVT's buffer, counts
/// it for its list, warns once per list of UTF-8 text in it, and puts the
/// entry row on the screen.
void convertPointLine(Run& run, std::string_view line);

}  // namespace tarnvek
