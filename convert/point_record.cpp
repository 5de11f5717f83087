// convert/point_record.cpp: point records.
#include "convert/point_record.h"

#include "convert/comma_fields.h"
#include "run/run.h"
#include "screen/banner.h"

namespace tarnvek {

void buildPointRecord(std::string_view line, std::string_view bossAddress,
                      bool markUnpublished, std::string& record,
                      std::string& pointNumber) {
  std::string_view copy = cutAfterFirstComma(line);
  std::string_view number = takeField(copy);
  copy = cutAfterFirstComma(copy);
  takeField(copy);  // the system name is passed over
  copy = cutAfterFirstComma(copy);
  std::string_view location = takeField(copy);
  if (bossAddress == "0/0") {
    location = "ERROR_in_Pointlist";
  }
  copy = cutAfterFirstComma(copy);
  std::string_view sysop = takeField(copy);
  copy = cutAfterFirstComma(copy);
  std::string_view phone = takeField(copy);
  copy = cutAfterFirstComma(copy);
  // A point line without flags ends with its baud rate, as the FrontDoor
  // documentation writes them: the rest of the copy is then the baud rate.
  std::string_view baud = copy.substr(0, copy.find(','));
  if (markUnpublished) {
    phone = "-unpublished";
  }
  record.clear();
  record += ',';
  record += number;
  record += ',';
  record += location;
  record += ',';
  record += location;
  record += ',';
  record += sysop;
  record += ',';
  record += phone;
  record += ',';
  record += baud;
  record += ',';
  pointNumber.assign(number);
}

void convertPointLine(Run& run) {
  RunState& state = run.state;
  buildPointRecord(state.currentLine, state.bossAddress,
                   run.settings.markUnpublished, state.pointRecord,
                   state.pointNumber);
  state.output->writeLine(state.pointRecord);
  writeEntryRow(run.screen, state.zonePrefix[state.listIndex - 1],
                state.bossAddress, state.pointNumber);
}

}  // namespace tarnvek
