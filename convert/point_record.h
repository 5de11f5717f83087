// convert/point_record.h: a pointlist point line to a point record of
// FDPOINT.PVT: ",number,location,location,sysop,phone,baud,".
#pragma once

#include <string>
#include <string_view>

namespace tarnvek {

struct Run;
class LineWriter;

/// The fields of a point line a point record takes: the line is cut after
/// each comma in turn, each cut keeping at most 200 characters, and each
/// field is the text before the first comma of its cut. The baud rate is
/// the whole last cut when that holds no comma.
struct PointFields {
  std::string_view number;
  std::string_view location;
  std::string_view sysop;
  std::string_view phone;
  std::string_view baud;
};

/// The fields of `line`, found in one pass. Raises 5 when the line lacks
/// one of its six commas.
PointFields splitPointLine(std::string_view line);

/// The point record of `line`; `pointNumber` receives field 2. A boss
/// address of "0/0" puts "ERROR_in_Pointlist" in place of the location,
/// `markUnpublished` "-unpublished" in place of the phone. Raises 5 as
/// splitPointLine.
void buildPointRecord(std::string_view line, std::string_view bossAddress,
                      bool markUnpublished, std::string& record,
                      std::string& pointNumber);

/// Builds the record of `line` straight into FDPOINT.PVT's buffer and puts
/// the entry row on the screen.
void convertPointLine(Run& run, std::string_view line);

}  // namespace tarnvek
