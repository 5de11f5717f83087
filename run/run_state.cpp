// run/run_state.cpp: the run's state is made and ended where the types it
// holds by pointer are whole.
#include "run/run_state.h"

#include "nodelist/nodelist_index.h"
#include "run/output_writer.h"

namespace tarnvek {

RunState::RunState() = default;
RunState::~RunState() = default;

std::int64_t RunState::outputLines() const {
  std::int64_t lines = privateListLines;
  for (const ListRecords& list : listRecords) {
    lines += list.bossRecords + list.pointRecords;
  }
  return lines;
}

}  // namespace tarnvek
