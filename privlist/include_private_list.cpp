// privlist/include_private_list.cpp: the Z_PNT_B inclusion.
#include "privlist/include_private_list.h"

#include <optional>

#include "convert/day_file_search.h"
#include "platform/cp437.h"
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

// The private list and FDPOINT.$$$, each left not open when its open
// fails: its first use then fails with 52.
void openPrivateFiles(OutputStretch& stretch, const std::string& path) {
  std::unique_ptr<File> privateFile;
  stretch.attempt([&privateFile, &path](Run& run) {
    privateFile =
        run.platform.files().open(path, OpenMode::kRead, Deny::kWrite);
  });
  stretch.state().privateList =
      std::make_unique<LineReader>(std::move(privateFile));
  std::unique_ptr<File> outputFile;
  stretch.attempt([&outputFile](Run& run) { outputFile = openOutput(run); });
  stretch.startOutput(std::move(outputFile));
}

// Writes `line` to FDPOINT.$$$ on its own, so that a line the disk refuses
// is reported by itself and missing by itself.
void writePrivateLine(OutputStretch& stretch, std::string_view line) {
  stretch.attempt([line](Run& run) {
    run.state.output->writeLine(line);
    ++run.state.privateListLines;
    run.state.output->flush();
  });
}

// The header, then the private list's lines that are copied. A read or an
// end test that fails ends the copy: nothing that was not read is written,
// and a list that cannot be read cannot hold the run.
void copyPrivateLines(OutputStretch& stretch) {
  for (const std::string& line : outputHeaderLines()) {
    writePrivateLine(stretch, line);
  }
  std::string privateLine;
  stretch.state().utf8Warned = false;
  for (;;) {
    bool atEnd = true;
    if (!stretch.attempt([&atEnd](Run& run) {
          checkForSignal(run);  // the line before is written whole
          atEnd = run.state.privateList->atEnd();
        }) ||
        atEnd) {
      break;
    }
    ++stretch.state().listLineNumber;  // failure lines name the list's line
    if (!stretch.attempt([&privateLine](Run& run) {
          run.state.privateList->readLine(privateLine);
        })) {
      break;
    }
    if (isCopiedPrivateLine(privateLine)) {
      stretch.attempt([&privateLine](Run& run) {
        if (!run.state.utf8Warned && holdsUtf8Text(privateLine)) {
          warnUtf8Line(run);
        }
      });
      writePrivateLine(stretch, privateLine);
    }
  }
}

}  // namespace

bool isCopiedPrivateLine(std::string_view line) {
  return !line.starts_with(";S") && line != ";" && !isCommentOf31Blanks(line);
}

void includePrivateList(OutputStretch& stretch) {
  RunState& state = stretch.state();
  state.listFileName.clear();
  std::optional<FoundFile> found;
  stretch.attempt([&found](Run& run) {
    found = findDayNumberedFile(run.platform.files(), "z_pnt_b");
  });
  if (!found) {
    state.fellShort = true;
    stretch.attempt([](Run& run) {
      warn(run,
           "no private point list: no Z_PNT_B.001 to .366 in " +
               shownText(searchedDirectory(run.platform.files(), "z_pnt_b")) +
               "; FDPOINT.PVT has no header" +
               archiveHint(run.platform.files(), "z_pnt_b"));
    });
    state.statusText = "Error, no Z_PNT_B.??? found !";
    stretch.attempt(
        [](Run& run) { showStatus(run.screen, run.state.statusText); });
    return;
  }
  state.listFileName = found->name;
  stretch.attempt([&found](Run& run) {
    warnYearEnd(run, found->name, found->earlyDayName);
  });
  stretch.attempt([](Run& run) {
    run.log.writeLog("+ " + currentTime(run) + "  including " +
                     logTextOf(run.state.listFileName) + " to FDPOINT.PVT");
  });
  state.progressText = "including " + state.listFileName + " to FDPOINT.PVT";
  stretch.attempt([](Run& run) {
    run.screen.showCentred(layout::kProgressRow, layout::kProgressCentre,
                           run.state.progressText);
  });
  openPrivateFiles(stretch, found->path);
  copyPrivateLines(stretch);
  stretch.attempt([](Run& run) { run.state.output->close(); });
  stretch.attempt([](Run& run) { run.state.privateList->close(); });
  state.output.reset();
  state.privateList.reset();
  state.listLineNumber = 0;
}

}  // namespace tarnvek
