// convert/pointlist_pass.cpp: the slots, the opening of each list and of
// FDPOINT.PVT, and the line loop.
#include "convert/pointlist_pass.h"

#include <optional>

#include "convert/boss_line.h"
#include "convert/day_file_search.h"
#include "convert/point_record.h"
#include "platform/dos_names.h"
#include "run/failure.h"
#include "run/failure_handling.h"
#include "run/output_file.h"
#include "run/output_writer.h"
#include "run/run.h"
#include "run/signal_end.h"
#include "run/warnings.h"
#include "screen/banner.h"
#include "screen/screen_layout.h"

namespace tarnvek {
namespace {

void handleZoneLine(Run& run) {
  run.state.zonePrefixOfList() = zonePrefixOf(run.state.currentLine);
}

// The opens of a pass; under the output failure an open that fails leaves
// its file unopened, and its first use then fails with 52.
void openListFiles(OutputStretch& stretch) {
  std::unique_ptr<File> pointlist;
  stretch.attempt([&pointlist](Run& run) {
    pointlist = run.platform.files().open(run.state.listFilePath,
                                          OpenMode::kRead, Deny::kWrite);
  });
  stretch.state().pointlist =
      std::make_unique<LineReader>(std::move(pointlist));
  std::unique_ptr<File> output;
  stretch.attempt([&output](Run& run) { output = openOutput(run); });
  stretch.startOutput(std::move(output));
}

// Reads the list at hand to its end; false when no line of it was a boss
// line.
bool readPointlist(Run& run) {
  RunState& state = run.state;
  LineReader& reader = *state.pointlist;
  OutputWriter& output = *state.output;
  // A list that could not be opened is not converted: the summary leaves
  // it out.
  if (reader.isOpen()) {
    state.recordsOfList().fileName = state.listFileName;
  }
  state.utf8Warned = false;
  bool sawBossLine = false;
  // Point lines, nearly all of them, are converted where they lie in the
  // reader's buffer.
  std::string_view line;
  for (;;) {
    checkForSignal(run);  // every record of the line before is made
    // Counted before it is read: a read that fails (a line too long for
    // the memory) names its own line.
    ++state.listLineNumber;
    if (!reader.nextLine(line)) {
      --state.listLineNumber;
      tellBossLeftOut(run);  // its point lines end with the list
      break;
    }
    output.setSourceLine(state.listLineNumber);
    switch (classifyLine(line)) {
      case LineClass::kComment:
      case LineClass::kRegion:
        break;
      case LineClass::kZone:
        state.currentLine.assign(line);
        handleZoneLine(run);
        break;
      case LineClass::kBoss:
        sawBossLine = true;
        tellBossLeftOut(run);  // its point lines end here
        state.currentLine.assign(line);
        state.skipPoints = false;
        handleBossLine(run);
        break;
      case LineClass::kPoint:
        if (!state.skipPoints) {
          convertPointLine(run, line);
        } else {
          ++state.leftOutBoss.pointLines;
        }
        break;
    }
  }
  return sawBossLine;
}

// No file of the list's base name with a day number, in the directory the
// search read; an archived day file there is named.
void warnListNotFound(Run& run, const std::string& name) {
  warn(run, "pointlist " + name + " not found: no " + name +
                ".001 to .366 in " +
                shownText(searchedDirectory(run.platform.files(), name)) +
                archiveHint(run.platform.files(), name));
}

// The slot's list not found: logged, shown on the status row and, when
// the search itself did not fail (its failure line says why), warned of.
void tellListNotAvailable(OutputStretch& stretch, const std::string& name,
                          bool searched) {
  RunState& state = stretch.state();
  stretch.attempt([&name](Run& run) {
    run.log.writeLog("?           Error: " + logTextOf(name) +
                     " not available !");
  });
  state.listNotice = "  " + name + ".??? not available !";
  state.fellShort = true;
  if (searched) {
    stretch.attempt([&name](Run& run) { warnListNotFound(run, name); });
  }
}

void closeListFiles(Run& run) {
  RunState& state = run.state;
  state.pointlist->close();
  state.output->close();
  state.pointlist.reset();
  state.output.reset();
  state.listLineNumber = 0;
}

}  // namespace

LineClass classifyLine(std::string_view line) {
  // Decided on the first byte: nearly every line is a point line. An empty
  // line, one an editor left at the end or between two bosses, holds no
  // record and is passed over as a comment is.
  if (line.empty()) {
    return LineClass::kComment;
  }
  switch (line[0]) {
    case ';':
      return LineClass::kComment;
    case 'Z':
      return line.starts_with("Zone") ? LineClass::kZone : LineClass::kPoint;
    case 'R':
      return line.starts_with("Region") ? LineClass::kRegion
                                        : LineClass::kPoint;
    case 'H':
      return line.starts_with("Host") ? LineClass::kBoss : LineClass::kPoint;
    default:
      return LineClass::kPoint;
  }
}

std::string zonePrefixOf(std::string_view line) {
  std::size_t comma = line.find(',');
  std::string four =
      dosUpper(comma == std::string_view::npos ? line.substr(0, 4)
                                               : line.substr(comma + 1, 4));
  std::size_t end = four.find(',');
  if (end == std::string::npos) {
    raiseFailure(failures::kIllegalFunctionCall,
                 "the zone line has no comma after a zone number of at most "
                 "three digits:",
                 shownText(line));
  }
  return four.substr(0, end) + ":";
}

SlotList openSlotList(OutputStretch& stretch, int slot) {
  RunState& state = stretch.state();
  state.listIndex = slot;
  const std::string& name = stretch.settings().pointlistNames[slot - 1];
  if (isBlankText(name)) {
    stretch.attempt([slot](Run& run) { warnListsAfterEmptyName(run, slot); });
    return SlotList::kEmpty;
  }
  // A search that fails finds nothing: no earlier name may stand in.
  state.listFileName.clear();
  state.listFilePath.clear();
  std::optional<FoundFile> found;
  bool searched = false;
  stretch.attempt([&](Run& run) {
    try {
      found = findDayNumberedFile(run.platform.files(), name);
    } catch (Failure& failure) {
      failure.setPlace("the pointlist, from /I=" + shownText(name));
      throw;
    }
    searched = true;
  });
  if (found) {
    state.listFileName = found->name;
    state.listFilePath = found->path;
    stretch.attempt([&found](Run& run) {
      warnYearEnd(run, found->name, found->earlyDayName);
    });
  } else {
    tellListNotAvailable(stretch, name, searched);
  }
  stretch.attempt(
      [](Run& run) { showStatus(run.screen, run.state.listNotice); });
  state.zonePrefixOfList() = " 2:";
  if (!found) {
    return SlotList::kNotFound;
  }
  state.progressText =
      "adding converted " + state.listFileName + " to FDPOINT.PVT";
  stretch.attempt([](Run& run) {
    run.screen.showCentred(layout::kProgressRow, layout::kProgressCentre,
                           run.state.progressText);
  });
  stretch.attempt([](Run& run) {
    run.log.writeLog("+ " + currentTime(run) + "  converting " +
                     logTextOf(run.state.listFileName));
  });
  openListFiles(stretch);
  return SlotList::kOpened;
}

void convertOpenList(Run& run) {
  RunState& state = run.state;
  // Lines ahead of a list's first boss line belong to no boss.
  state.skipPoints = true;
  bool sawBossLine = readPointlist(run);
  closeListFiles(run);
  if (!sawBossLine) {
    // An empty file, comments only, "host" in lower case, another format:
    // the list gave nothing, as if it had not been found.
    state.fellShort = true;
    warn(run, "pointlist " + shownText(state.listFileName) +
                  " gave no boss line (none begins with \"Host\"): nothing "
                  "of it converted");
  }
}

}  // namespace tarnvek
