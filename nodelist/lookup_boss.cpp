// nodelist/lookup_boss.cpp: the nodelist lookup of an unusable boss.
#include "nodelist/lookup_boss.h"

#include <memory>
#include <optional>

#include "convert/day_file_search.h"
#include "nodelist/nodelist_index.h"
#include "run/failure.h"
#include "run/field_window.h"
#include "run/output_writer.h"
#include "run/run.h"
#include "run/signal_end.h"
#include "run/warnings.h"
#include "screen/banner.h"

namespace tarnvek {
namespace {
constexpr std::size_t kLookupBuffer = std::size_t{64} * 1024;
}

std::string phoneTextOf(std::string_view bossRest) {
  for (int cut = 0; cut < 3; ++cut) {
    std::size_t comma = bossRest.find(',');
    if (comma != std::string_view::npos) {
      bossRest = bossRest.substr(comma + 1, kFieldWindow);
    }
  }
  std::size_t comma = bossRest.find(',');
  if (comma == std::string_view::npos) {
    raiseFailure(failures::kIllegalFunctionCall,
                 "the boss line has no comma after its phone number, which "
                 "the nodelist lookup needs:",
                 shownText(bossRest));
  }
  return std::string(bossRest.substr(0, comma));
}

void lookupBoss(Run& run) {
  RunState& state = run.state;
  std::string phoneText = phoneTextOf(state.bossRest);
  if (state.nodelistFile.empty()) {
    // Opening the empty name is failure 52, as it always was; the words say
    // what is missing.
    raiseFailure(
        failures::kBadFileNameOrNumber,
        "no nodelist to look up the boss " + shownText(state.bossAddress) +
            " in: no NODELIST.001 to .366 in " +
            run.platform.files().currentDirectory() + " (or run with /NOLOOK)" +
            archiveHint(run.platform.files(), "nodelist"));
  }
  std::unique_ptr<File> file = run.platform.files().open(
      state.nodelistFile, OpenMode::kRead, Deny::kWrite);
  warnYearEnd(run, state.nodelistFile, state.nodelistEarlyDay);
  // The index is worth keeping only while the very same file is found.
  FileIdentity identity = file->identity();
  if (!state.nodelistIndex) {
    state.nodelistIndex = std::make_unique<NodelistIndex>();
  }
  NodelistIndex& index = *state.nodelistIndex;
  if (!index.isFor(state.nodelistFile, identity)) {
    index.reset(state.nodelistFile, identity);
  }
  std::optional<NodelistHit> hit;
  {
    // A lookup reads only as far as its phone: a small buffer keeps what is
    // read past it, and read again by the next lookup, small. A long read
    // of the nodelist may be cut short by a signal: no record of this boss is
    // made yet.
    LineReader reader(std::move(file), index.resumeOffset(), kLookupBuffer);
    hit = index.find(phoneText, reader, [&run] { checkForSignal(run); });
    reader.close();
  }
  if (!hit) {
    state.output->logAfterRecords("? " + currentTime(run) + "  Error at " +
                                  logTextOf(state.bossAddress) + " , canceled");
    noteBossLeftOut(run,
                    "no nodelist line has its phone " + shownText(phoneText));
    return;
  }
  state.bossRecord =
      "Boss," + state.zonePrefixOfList() + hit->net + "/" + hit->node;
  state.statusText = "Hit !  Changed to " + state.bossRecord;
  showStatus(run.screen, state.statusText);
  state.output->writeLine(state.bossRecord);
  ++state.recordsOfList().bossRecords;
  ++state.bossesCorrected;
  state.output->logAfterRecords("? " + currentTime(run) + "  Error at " +
                                logTextOf(state.bossAddress) +
                                " , compared to actual nodelist\r            "
                                "changed to " +
                                logTextOf(state.bossRecord) + "\r");
  state.skipPoints = false;
}

}  // namespace tarnvek
