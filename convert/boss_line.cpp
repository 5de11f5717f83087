// convert/boss_line.cpp: boss lines to boss records.
#include "convert/boss_line.h"

#include <array>

#include "convert/comma_fields.h"
#include "nodelist/locate_nodelist.h"
#include "nodelist/lookup_boss.h"
#include "platform/cp437.h"
#include "run/dry_run.h"
#include "run/output_writer.h"
#include "run/run.h"
#include "run/warnings.h"
#include "screen/banner.h"

namespace tarnvek {
namespace {

constexpr std::array<std::string_view, 7> kDoubledPrefixes = {
    "2:2:", "16:16:", "3:3:", "4:4:", "5:5:", "6:6:", "1:1:"};

bool endsWith(const std::string& text, std::string_view end) {
  return text.size() >= end.size() &&
         std::string_view(text).substr(text.size() - end.size()) == end;
}

// A boss line whose cuts left no comma after the address field: with fewer
// than two commas before it, there is no address at all.
[[noreturn]] void raiseMissingAddressComma(std::string_view line) {
  std::size_t first = line.find(',');
  bool hasAddress =
      first != std::string_view::npos &&
      line.substr(first + 1, kFieldWindow).find(',') != std::string_view::npos;
  raiseMissingField(hasAddress ? "the boss line lacks its fourth field (no "
                                 "comma after its address)"
                               : "the boss line lacks its address (its third "
                                 "field)",
                    line);
}

}  // namespace

void cutDoubledZonePrefixes(std::string& line) {
  // Every pattern holds two colons; most boss lines hold none.
  std::size_t colon = line.find(':');
  if (colon == std::string::npos ||
      line.find(':', colon + 1) == std::string::npos) {
    return;
  }
  // The old program searched the whole line again after every cut, which is
  // quadratic on a long line. Here each pattern gets one sweep, in the old
  // order: a sweep rebuilds the line and cuts an occurrence of its pattern,
  // or of an earlier one, as soon as it ends. Earlier patterns can only
  // come back where a cut joins two pieces, which the sweep sees next, and
  // the one pattern pair that overlaps (16:16: then 6:6:) ends with the
  // earlier pattern first, so the cuts are the old program's.
  for (std::size_t level = 0; level < kDoubledPrefixes.size(); ++level) {
    if (line.find(kDoubledPrefixes[level]) == std::string::npos) {
      continue;
    }
    std::string kept;
    kept.reserve(line.size());
    for (char c : line) {
      kept.push_back(c);
      if (c != ':') {
        continue;
      }
      for (std::size_t earlier = 0; earlier <= level; ++earlier) {
        std::string_view pattern = kDoubledPrefixes[earlier];
        if (endsWith(kept, pattern)) {
          kept.resize(kept.size() - pattern.size());
          break;
        }
      }
    }
    line.swap(kept);
  }
}

std::string_view stripZonePrefixes(std::string_view rest,
                                   std::string_view* lastPrefix) {
  if (lastPrefix != nullptr) {
    *lastPrefix = {};
  }
  for (;;) {
    std::size_t digits = 0;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') {
      ++digits;
    }
    if (digits == 0 || digits >= rest.size() || rest[digits] != ':') {
      return rest;
    }
    if (lastPrefix != nullptr) {
      *lastPrefix = rest.substr(0, digits + 1);
    }
    rest.remove_prefix(digits + 1);
  }
}

const char* statusMarker(std::string_view rest) {
  bool down = false;
  bool hold = false;
  bool pvt = false;
  std::size_t start = 0;
  for (;;) {
    std::size_t comma = rest.find(',', start);
    std::string_view field = rest.substr(start, comma == std::string_view::npos
                                                    ? std::string_view::npos
                                                    : comma - start);
    down = down || field == "Down";
    hold = hold || field == "Hold";
    pvt = pvt || field == "Pvt";
    if (comma == std::string_view::npos) {
      break;
    }
    start = comma + 1;
  }
  return pvt ? "_pvt" : hold ? "_hold" : down ? "_down" : "";
}

void handleBossLine(Run& run) {
  RunState& state = run.state;
  cutDoubledZonePrefixes(state.currentLine);
  std::string_view ownZone;
  state.bossRest = std::string(stripZonePrefixes(
      cutAfterFirstComma(cutAfterFirstComma(state.currentLine)), &ownZone));
  state.bossMarker = statusMarker(state.bossRest);
  std::size_t addressEnd = state.bossRest.find(',');
  if (addressEnd == std::string::npos) {
    raiseMissingAddressComma(state.currentLine);
  }
  state.bossAddress = state.bossRest.substr(0, addressEnd);
  const std::string& address = state.bossAddress;
  if (!address.empty() && address[0] >= '1' && address[0] <= '9') {
    // An address that names its zone keeps it: 16:4900/5 in a list without
    // a zone line is no boss of zone 2.
    state.bossRecord = "Boss," + state.bossMarker;
    if (ownZone.empty()) {
      state.bossRecord += state.zonePrefixOfList();
    } else {
      state.bossRecord += ownZone;
    }
    state.bossRecord += address;
    if (!state.utf8Warned && holdsUtf8Text(state.bossRecord)) {
      warnUtf8Line(run);
    }
    state.output->writeLine(state.bossRecord);
    ++state.recordsOfList().bossRecords;
    return;
  }
  state.skipPoints = true;
  if (run.settings.noLookup) {
    state.statusText = "Error at " + address + " , canceled !";
    showStatus(run.screen, state.statusText);
    state.output->logAfterRecords("? " + currentTime(run) + "  Error at " +
                                  logTextOf(address) + " , canceled !");
    noteBossLeftOut(run, "its address is unusable and /NOLOOK is set");
    return;
  }
  state.statusText =
      "Error at " + address + " , comparing to actual nodelist, please wait !";
  showStatus(run.screen, state.statusText);
  locateNodelist(run);
  tellLookupsSearch(run);
  lookupBoss(run);
}

}  // namespace tarnvek
