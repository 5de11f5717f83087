// run/output_file.cpp: FDPOINT.$$$ opened, then put in FDPOINT.PVT's place
// or removed.
#include "run/output_file.h"

#include <string>
#include <vector>

#include "platform/dos_names.h"
#include "run/failure.h"
#include "run/failure_count.h"
#include "run/run.h"
#include "run/warnings.h"

namespace tarnvek {
namespace {

const char kWorkFileName[] = "fdpoint.$$$";
// The names in the nodelist directory that are `name` to DOS: on a host
// that tells case apart there may be several, and all are the one file.
std::vector<std::string> spellingsOf(Run& run, const std::string& name) {
  std::vector<std::string> names;
  std::optional<std::vector<std::string>> files =
      run.platform.files().listFiles("");
  for (const std::string& stored : files.value_or(std::vector<std::string>())) {
    if (sameNameIgnoringCase(stored, name)) {
      names.push_back(stored);
    }
  }
  return names;
}

// Runs `operation` on every spelling of `name`. With none that is a file,
// it runs on `name` itself, by DOS's rules: what is no file (a directory, a
// FIFO) then fails as such, and nothing at all is no failure.
template <typename Operation>
void forEachSpelling(Run& run, const std::string& name, Operation&& operation) {
  std::vector<std::string> spellings = spellingsOf(run, name);
  if (!spellings.empty()) {
    for (const std::string& spelling : spellings) {
      operation(spelling);
    }
    return;
  }
  try {
    operation(name);
  } catch (const Failure& failure) {
    if (failure.number() != failures::kFileNotFound) {
      throw;
    }
  }
}

}  // namespace

void checkOldOutput(Run& run) {
  RunState& state = run.state;
  state.oldOutput = OldOutput::kChecked;
  // One run at a time per nodelist directory: no run may write or remove
  // another run's FDPOINT.$$$. A claimed directory is failure 70.
  state.nodelistClaim = run.platform.files().claimDirectory("");
  // Refused (70) while another open holds the file at all, a reader too, as
  // the replace itself is: so a refusal comes before anything is changed. A
  // link is no refusal: the replace takes the link itself.
  forEachSpelling(run, state.outputFileName, [&run](const std::string& name) {
    run.platform.files().checkReplaceable(name);
  });
  // What a run killed without an end left behind.
  forEachSpelling(run, kWorkFileName, [&run](const std::string& name) {
    run.platform.files().remove(name);
  });
}

std::unique_ptr<File> openOutput(Run& run) {
  RunState& state = run.state;
  if (state.workFileCreated) {
    return run.platform.files().open(kWorkFileName, OpenMode::kAppend,
                                     Deny::kReadWrite);
  }
  // Exclusive: a name planted since step 16 is refused, never written to.
  std::unique_ptr<File> file = run.platform.files().open(
      kWorkFileName, OpenMode::kCreateNew, Deny::kReadWrite);
  state.workFileCreated = true;
  return file;
}

std::int64_t outputLines(const RunState& state) {
  std::int64_t lines = state.privateListLines;
  for (const ListRecords& list : state.listRecords) {
    lines += list.bossRecords + list.pointRecords;
  }
  return lines;
}

void replaceOldOutput(Run& run) {
  RunState& state = run.state;
  if (!state.workFileCreated) {
    return;
  }
  // FDPOINT.$$$ is closed, and every close made it durable first.
  std::vector<std::string> spellings = spellingsOf(run, state.outputFileName);
  // The first spelling in byte order takes the new file; none: it is
  // created as FDPOINT.PVT.
  std::string target =
      spellings.empty() ? state.outputFileName : spellings.front();
  for (std::size_t index = 1; index < spellings.size(); ++index) {
    run.platform.files().checkReplaceable(spellings[index]);
  }
  run.platform.files().replace(kWorkFileName, target);
  state.workFileCreated = false;
  state.oldOutput = OldOutput::kNotDurable;
  run.platform.files().makeEntryDurable(target);
  state.oldOutput = OldOutput::kReplaced;
  for (std::size_t index = 1; index < spellings.size(); ++index) {
    run.platform.files().remove(spellings[index]);
  }
}

void keepOldOutput(Run& run) {
  RunState& state = run.state;
  if (state.workFileCreated) {
    state.workFileCreated = false;
    try {
      run.platform.files().remove(kWorkFileName);
    } catch (const Failure& failure) {
      // The end must still be reached; the next run removes it.
      countFailure(run, failure);
    }
  }
  if (state.oldOutput == OldOutput::kChecked) {
    state.oldOutput = OldOutput::kLeftAsItWas;
    // A dry run says so in its last line, as it says it for every end.
    if (!run.settings.dryRun) {
      warn(run, "FDPOINT.PVT is left as it was");
    }
  }
  if (state.oldOutput == OldOutput::kNotDurable) {
    state.oldOutput = OldOutput::kReplaced;  // said once
    warn(run, "FDPOINT.PVT is new but may not survive a power cut");
  }
}

}  // namespace tarnvek
