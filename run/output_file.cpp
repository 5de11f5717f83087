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

// One list's use of FDPOINT.$$$, which the run holds open from its
// creation to its end: every call goes to that file, but the close only
// ends this use, and the file stays open for the next list.
class WorkFileUse : public File {
 public:
  explicit WorkFileUse(File& file) : file_(&file), name_(file.name()) {}

  std::size_t read(char* buffer, std::size_t size) override {
    return file().read(buffer, size);
  }
  std::size_t readAt(std::uint64_t offset, char* buffer,
                     std::size_t size) override {
    return file().readAt(offset, buffer, size);
  }
  void seek(std::uint64_t offset) override { file().seek(offset); }
  void write(const char* data, std::size_t size) override {
    file().write(data, size);
  }
  FileIdentity identity() override { return file().identity(); }
  void makeDurable() override { file().makeDurable(); }
  void close() override { file_ = nullptr; }
  const std::string& name() const override { return name_; }

 private:
  File& file() {
    if (file_ == nullptr) {
      raiseFailure(failures::kBadFileNameOrNumber, "writing", name_);
    }
    return *file_;
  }

  File* file_;
  std::string name_;
};

}  // namespace

void checkOldOutput(Run& run) {
  RunState& state = run.state;
  state.oldOutput = OldOutput::kChecked;
  // One run at a time per nodelist directory: no run may write or remove
  // another run's FDPOINT.$$$. A claimed directory is failure 70.
  state.nodelistClaim = run.platform.files().claimDirectory("");
  // What a run killed without an end left behind: this run's to remove
  // once it holds the directory, whatever becomes of the old file.
  forEachSpelling(run, kWorkFileName, [&run](const std::string& name) {
    run.platform.files().remove(name);
  });
  // Refused (70) while another open holds the file at all, a reader too, as
  // the replace itself is, and (75) when it is read-only: so a refusal
  // comes before anything of it is changed. A link is no refusal: the
  // replace takes the link itself.
  forEachSpelling(run, state.outputFileName, [&run](const std::string& name) {
    run.platform.files().checkReplaceable(name);
  });
}

std::unique_ptr<File> openOutput(Run& run) {
  RunState& state = run.state;
  if (!state.workFile) {
    // Exclusive: a name planted since step 16 is refused, never written
    // to. Held from now on: nothing put in its place later, of any
    // spelling, receives a byte.
    state.workFile = run.platform.files().open(
        kWorkFileName, OpenMode::kCreateNew, Deny::kReadWrite);
  }
  return std::make_unique<WorkFileUse>(*state.workFile);
}

void replaceOldOutput(Run& run) {
  RunState& state = run.state;
  if (!state.workFile) {
    return;
  }
  // No list uses FDPOINT.$$$ now, and the close of each use made it
  // durable.
  std::vector<std::string> spellings = spellingsOf(run, state.outputFileName);
  // The first spelling in byte order takes the new file; none: it is
  // created as FDPOINT.PVT.
  std::string target =
      spellings.empty() ? state.outputFileName : spellings.front();
  for (std::size_t index = 1; index < spellings.size(); ++index) {
    run.platform.files().checkReplaceable(spellings[index]);
  }
  // Only while its name is still the file this run holds: else 75, and
  // the end removes nothing but this run's own file.
  run.platform.files().replace(*state.workFile, target);
  std::unique_ptr<File> written = std::move(state.workFile);
  state.oldOutput = OldOutput::kNotDurable;
  written->close();
  run.platform.files().makeEntryDurable(target);
  state.oldOutput = OldOutput::kReplaced;
  for (std::size_t index = 1; index < spellings.size(); ++index) {
    run.platform.files().remove(spellings[index]);
  }
}

void settleOutput(Run& run) {
  RunState& state = run.state;
  if (state.workFile) {
    // By the file it holds, not by name: a name put in its place is not
    // this run's to remove.
    std::unique_ptr<File> held = std::move(state.workFile);
    try {
      run.platform.files().removeCreated(*held);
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
