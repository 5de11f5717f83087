// convert/point_record.h: a pointlist point line to a point record of
// FDPOINT.PVT: ",number,location,location,sysop,phone,baud,".
#pragma once

#include <string>
#include <string_view>

namespace tarnvek {

struct Run;

/// The point record of `line`; `pointNumber` receives field 2. A boss
/// address of "0/0" puts "ERROR_in_Pointlist" in place of the location,
/// `markUnpublished` "-unpublished" in place of the phone. The baud rate
/// ends at the seventh comma or, in a line without flags, at the end of the
/// window. Raises 5 when the line lacks one of its first six commas.
void buildPointRecord(std::string_view line, std::string_view bossAddress,
                      bool markUnpublished, std::string& record,
                      std::string& pointNumber);

/// Builds the record of state.currentLine, appends it to FDPOINT.PVT and
/// writes the entry row.
void convertPointLine(Run& run);

}  // namespace tarnvek
