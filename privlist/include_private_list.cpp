// privlist/include_private_list.cpp: the Z_PNT_B inclusion.
#include "privlist/include_private_list.h"

#include <optional>

#include "convert/day_file_search.h"
#include "privlist/output_header.h"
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

// ";" and 31 blanks. Tested in place, not held in a std::string: a
// constant built before main() could find no memory and end the program
// before it can say so.
bool isCommentOf31Blanks(std::string_view line) {
  return line.size() == 32 && line[0] == ';' &&
         line.find_first_not_of(' ', 1) == std::string_view::npos;
}

}  // namespace

bool isCopiedPrivateLine(std::string_view line) {
  return !line.starts_with(";S") && line != ";" && !isCommentOf31Blanks(line);
}

void includePrivateList(Run& run) {
  RunState& state = run.state;
  state.listFileName.clear();
  std::optional<FoundFile> found;
  attempt(run, [&] {
    found = findDayNumberedFile(run.platform.files(), "z_pnt_b");
  });
  if (!found) {
    state.fellShort = true;
    warn(run,
         "no private point list: no Z_PNT_B.001 to .366 in " +
             shownText(searchedDirectory(run.platform.files(), "z_pnt_b")) +
             "; FDPOINT.PVT has no header" +
             archiveHint(run.platform.files(), "z_pnt_b"));
    state.statusText = "Error, no Z_PNT_B.??? found !";
    attempt(run, [&] { showStatus(run.screen, state.statusText); });
    return;
  }
  state.listFileName = found->name;
  warnYearEnd(run, found->name, found->earlyDayName);
  attempt(run, [&] {
    run.log.writeLog("+ " + currentTime(run) + "  including " +
                     logTextOf(state.listFileName) + " to FDPOINT.PVT");
  });
  state.progressText = "including " + state.listFileName + " to FDPOINT.PVT";
  attempt(run, [&] {
    run.screen.showCentred(layout::kProgressRow, layout::kProgressCentre,
                           state.progressText);
  });

  std::unique_ptr<File> privateFile;
  attempt(run, [&] {
    privateFile =
        run.platform.files().open(found->path, OpenMode::kRead, Deny::kWrite);
  });
  state.privateList = std::make_unique<LineReader>(std::move(privateFile));
  std::unique_ptr<File> outputFile;
  attempt(run, [&] { outputFile = openOutput(run); });
  state.output = std::make_unique<OutputWriter>(std::move(outputFile), run.log);

  // Each line is written through on its own, so that a line the disk
  // refuses is reported by itself and missing by itself.
  auto writeLine = [&run, &state](std::string_view line) {
    attempt(run, [&] {
      state.output->writeLine(line);
      ++state.privateListLines;
      state.output->flush();
    });
  };
  for (const std::string& line : outputHeaderLines()) {
    writeLine(line);
  }
  // A read or an end test that fails ends the copy: nothing that was not
  // read is written, and a list that cannot be read cannot hold the run.
  std::string privateLine;
  state.utf8Warned = false;
  for (;;) {
    checkForSignal(run);  // the line before is written whole
    bool atEnd = true;
    if (!attempt(run, [&] { atEnd = state.privateList->atEnd(); }) || atEnd) {
      break;
    }
    ++state.listLineNumber;  // failure lines name the list's line
    if (!attempt(run, [&] { state.privateList->readLine(privateLine); })) {
      break;
    }
    if (isCopiedPrivateLine(privateLine)) {
      if (!state.utf8Warned && holdsUtf8Text(privateLine)) {
        warnUtf8Line(run);
      }
      writeLine(privateLine);
    }
  }
  attempt(run, [&] { state.output->close(); });
  attempt(run, [&] { state.privateList->close(); });
  state.output.reset();
  state.privateList.reset();
  state.listLineNumber = 0;
}

}  // namespace tarnvek
