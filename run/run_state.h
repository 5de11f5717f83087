// run/run_state.h: the state the steps of a run share, one instance for the
// run: texts start empty, numbers at 0, flags clear. The fields stand in
// the order of the steps that write them, each with its meaning; read the
// record and you know how far the run has come.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/file_system.h"
#include "platform/line_reader.h"
#include "run/run_settings.h"

namespace tarnvek {

class NodelistIndex;
class OutputWriter;

/// The failure handler in force: the one a failure goes to (see
/// run/failure_handling.h). None before the run sequence puts the first in
/// force; a handler replaces the one before, and handlers do not nest.
enum class Handler {
  kNone,
  kStart,
  kEnvironment,
  kGeneral,
  kList,
  kOutput,
  kSplit
};

/// The records one list gave FDPOINT.$$$, for the summary of a run.
struct ListRecords {
  std::string fileName;          // as stored; empty: the slot's list not read
  std::int64_t bossRecords = 0;  // corrected ones included
  std::int64_t pointRecords = 0;
};

/// A boss that gave no record. Its warning waits for the count of the point
/// lines passed over with it, known at the next boss line or the list's end.
struct LeftOutBoss {
  bool waiting = false;         // noted, not yet told
  std::int64_t listLine = 0;    // its boss line in the list
  std::string address;          // bossAddress
  std::string why;              // why it gave no record
  std::int64_t pointLines = 0;  // passed over since its boss line
};

/// What became of the old FDPOINT.PVT in this run (run/output_file.h).
enum class OldOutput {
  kNotReached,   // the run has not come to step 16's check
  kChecked,      // checked there; the run may still replace it
  kReplaced,     // FDPOINT.$$$ took its place
  kNotDurable,   // took its place, but its directory is not synced (yet)
  kLeftAsItWas,  // the run ended without replacing it, and said so
};

struct RunState {
  RunState();
  ~RunState();  // out of line: NodelistIndex and OutputWriter are whole there
  RunState(const RunState&) = delete;
  RunState& operator=(const RunState&) = delete;

  // The run sequence and the failure handlers (run/failure_handling.h).
  Handler handlerInForce = Handler::kNone;
  // Failures handled, and failures met while closing or restoring at an
  // end: each makes the exit status 1.
  int failuresMet = 0;
  // A failure was met while a handler ran: the stop, exit status 255.
  bool stopped = false;
  // The run did less than it was asked: a named list or the private list
  // not found, a list without a boss line, nothing named, or no line for
  // FDPOINT.PVT (status 1).
  bool fellShort = false;
  // The failure number, " 53", that the error end shows; set by the list,
  // output and general failure, emptied by the normal end.
  std::string errorText;
  // The run ends on the help screen (run/help_screen.h): no conversion was
  // tried, and a dry run has nothing to foretell.
  bool endedOnHelp = false;

  // Steps 12 to 14: FrontDoor's setup file (run/setup_file.h).
  std::string nodelistPath;       // drive, path and closing backslash
  std::string systemName;         // for the working-for line
  bool setupFileMissing = false;  // it was not found, and read as empty

  // Step 16 and each lookup: the newest nodelist (nodelist/*).
  std::string nodelistFile;      // NODELIST.ddd as stored, or empty
  std::string nodelistEarlyDay;  // NODELIST of day 066 or lower beside a 300+
  // A dry run has said which nodelist its lookups search (run/dry_run.h).
  bool lookupsTold = false;
  // The nodelist directory's stamp when the two were found; while it stays
  // the same the search would find them again. None: search afresh.
  std::optional<DirectoryStamp> nodelistSearchStamp;

  // Step 16 on: FDPOINT.PVT and FDPOINT.$$$ (run/output_file.h).
  std::string outputFileName;  // kOutputFileName (run/output_file.h)
  OldOutput oldOutput = OldOutput::kNotReached;
  // The nodelist directory, one run's alone from step 16's check of the old
  // FDPOINT.PVT until the run ends; released after the closes (and,
  // declared before the files, destroyed after them).
  std::unique_ptr<DirectoryClaim> nodelistClaim;
  // FDPOINT.$$$ as this run created it, held open from then on: every list
  // writes to this one file, and nothing opens it again by name. Every end
  // but the one that renames it over FDPOINT.PVT removes it.
  std::unique_ptr<File> workFile;
  // Its use by the inclusion or the pass writing it now, with the log
  // entries that wait for its records; every end closes it first.
  std::unique_ptr<OutputWriter> output;

  // Steps 17 and 18: the list at hand, the private list (privlist/) or a
  // pointlist (convert/pointlist_pass.h), and its place on the screen.
  int listIndex = 0;  // the slot, 1 to kListSlots (run/run_settings.h)
  // Each slot's zone prefix, slots 1 to 5 at 0 to 4: " 2:" when its pass
  // begins, replaced by the zone lines of its pointlist.
  std::array<std::string, kListSlots> zonePrefix;
  /// Returns the zone prefix of the slot at hand (listIndex).
  std::string& zonePrefixOfList() { return zonePrefix[slotPlace()]; }
  /// Returns the records the slot at hand's list gave (listIndex).
  ListRecords& recordsOfList() { return listRecords[slotPlace()]; }
  std::string listFileName;  // as stored, without a directory part
  std::string listFilePath;  // the directory it was found in + listFileName
  // Lines read of the list at hand; 0 between lists. Failures name it.
  std::int64_t listLineNumber = 0;
  std::unique_ptr<LineReader> pointlist;    // open during its pass
  std::unique_ptr<LineReader> privateList;  // open during the inclusion
  std::string listNotice;                   // row 16 for a list not found
  std::string statusText;    // row 16: a boss, a lookup, no private list
  std::string progressText;  // row 12: the list being added
  bool utf8Warned = false;   // the list at hand's UTF-8 warning was given

  // Steps 17 and 18: the lines handed to FDPOINT.$$$, and the bosses that
  // gave none (run/warnings.h tells of them).
  std::int64_t privateListLines = 0;  // the header and the Z_PNT_B lines
  // Each slot's list, slots 1 to 5 at 0 to 4, once its pass has begun.
  std::array<ListRecords, kListSlots> listRecords;
  /// Returns the lines handed to FDPOINT.$$$: the header, the private
  /// list's lines and the records of every list.
  std::int64_t outputLines() const;
  std::int64_t bossesCorrected = 0;  // boss records the lookups wrote
  std::int64_t bossesLeftOut = 0;    // bosses that gave no record
  std::int64_t leftOutBossesTold = 0;
  LeftOutBoss leftOutBoss;  // the last, while its warning waits

  // Step 18: the current boss (convert/boss_line.h, nodelist/lookup_boss.h).
  // A point line is converted where it lies in the reader's buffer; no
  // state holds it, so a boss may have any number of points.
  std::string currentLine;  // the zone or boss line at hand
  bool skipPoints = false;  // the boss has no record: its points go too
  std::string bossRest;     // the boss line from its field 3 on
  std::string bossAddress;  // net/node as the pointlist gives it
  std::string bossMarker;   // "_pvt", "_hold", "_down" or ""
  std::string bossRecord;   // the boss record written, "Boss,..."

  // Step 18's lookups: what they have read of the nodelist, kept while it
  // is the same file (nodelist/nodelist_index.h).
  std::unique_ptr<NodelistIndex> nodelistIndex;
  // Steps 17 and 18: the files a year-end warning was given for, once each.
  std::set<std::string> warnedYearEnds;

 private:
  // The slot at hand's place in the slot tables: slot 1 at 0.
  std::size_t slotPlace() const {
    return static_cast<std::size_t>(listIndex - 1);
  }
};

}  // namespace tarnvek
