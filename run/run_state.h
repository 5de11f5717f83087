// run/run_state.h: the state the steps of a run share, one instance for the
// run: texts start empty, numbers at 0, flags clear. Each field's meaning
// belongs to the step that writes it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/file_system.h"
#include "platform/line_reader.h"
#include "platform/line_writer.h"

namespace tarnvek {

/// What became of the old FDPOINT.PVT in this run (run/output_file.h).
enum class OldOutput {
  kNotReached,   // the run has not come to step 16's check
  kChecked,      // checked there; the run may still replace it
  kReplaced,     // FDPOINT.$$$ took its place
  kNotDurable,   // took its place, but its directory is not synced (yet)
  kLeftAsItWas,  // the run ended without replacing it, and said so
};

struct RunState {
  std::string nodelistPath;
  std::string systemName;
  std::string outputFileName;
  std::string nodelistFile;
  std::string nodelistEarlyDay;  // NODELIST of day 066 or lower beside a 300+
  bool setupFileMissing = false;
  int listIndex = 0;  // the slot, 1 to 5
  std::string currentLine;
  std::array<std::string, 5> zonePrefix;  // slots 1 to 5 at 0 to 4
  std::string listFileName;               // as stored, without a directory part
  std::string listFilePath;  // the directory it was found in + listFileName
  // Lines read of the pointlist or private list at hand; 0 between lists.
  std::int64_t listLineNumber = 0;
  std::string listNotice;
  std::string statusText;
  std::string progressText;
  std::string errorText;

  // The current boss and point. Only the point line at hand is held: a boss
  // may have any number of points.
  std::int64_t pointCount = 0;
  bool skipPoints = false;
  std::string pointNumber;
  std::string bossRest;
  std::string bossAddress;
  std::string bossMarker;
  std::string bossRecord;
  std::string pointRecord;

  OldOutput oldOutput = OldOutput::kNotReached;
  // This run created FDPOINT.$$$, and it is there: every end but the one
  // that replaces FDPOINT.PVT with it removes it.
  bool workFileCreated = false;

  // The nodelist directory, one run's alone from step 16's check of the old
  // FDPOINT.PVT until the run ends; released after the closes (and,
  // declared first, destroyed after the files).
  std::unique_ptr<DirectoryClaim> nodelistClaim;

  // Files open across operations; every end closes them.
  std::unique_ptr<LineReader> pointlist;
  std::unique_ptr<LineWriter> output;  // FDPOINT.$$$, to become FDPOINT.PVT
  std::unique_ptr<LineReader> privateList;
};

}  // namespace tarnvek
