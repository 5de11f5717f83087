// tests/conversion_fixture.h: what the conversion tests share: a FrontDoor
// installation whose nodelist directory C:\NODELIST is current during the
// run, one step of a run on its own, and short ways to the files, rows and
// opens they leave behind.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "run/failure_handling.h"
#include "run/output_file.h"
#include "run/output_writer.h"
#include "run/run.h"
#include "run/version.h"
#include "screen/banner.h"
#include "screen/screen.h"
#include "tests/dos_text.h"
#include "tests/run_test_support.h"
#include "tests/virtual_platform.h"

namespace tarnvek {

/// The run header every run logs first (the virtual clock's date).
inline const std::string kRunHeader =
    "\r----------  TARNVEK v1.00, 03-06-1993\r\n";

/// A row as VirtualConsole::row gives it: `text` from `column` on.
inline std::string rowWith(int column, std::string_view text) {
  return std::string(column - 1, ' ') + std::string(text);
}

/// A box row of the banner holding `text` centred on `centre`.
inline std::string boxRowWith(int centre, std::string_view text) {
  std::string row = emptyBoxRow();
  int column = centredColumn(centre, static_cast<int>(text.size()));
  row.replace(column - 1, text.size(), text);
  return row;
}

/// The status row 16 showing `text`.
inline std::string statusRow(std::string_view text) {
  return boxRowWith(40, text);
}

/// Row `row` of `image`, trailing blanks removed.
inline std::string rowOf(const ScreenImage& image, int row) {
  std::string text;
  for (int column = 1; column <= kScreenColumns; ++column) {
    text.push_back(static_cast<char>(image.at(row, column)));
  }
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

/// A console that keeps every picture it was shown, for texts that a later
/// step of the run clears away.
class RecordingConsole : public VirtualConsole {
 public:
  void screenChanged(const ScreenImage& image) override {
    VirtualConsole::screenChanged(image);
    pictures.push_back(image);
  }
  std::vector<ScreenImage> pictures;
};

class RecordingPlatform : public VirtualPlatform {
 public:
  Console& console() override { return recorder; }
  RecordingConsole recorder;
};

/// One step of a conversion on its own (the pass, the inclusion, a lookup),
/// as the run sequence starts it: the banner drawn, the log open, the
/// nodelist directory C:\NODELIST current and no FDPOINT.$$$ in it yet. A
/// fault of the step shows here without the rest of a run around it.
struct StepRun {
  StepRun() {
    drawBanner(run.screen, kVersionText, platform.clock_.date);
    run.log.open(platform.files(), "TARNVEK.LOG");
    run.state.outputFileName = kOutputFileName;
  }

  /// FDPOINT.$$$ open for appending and slot 1 at hand, its zone prefix
  /// " 2:", as a list pass has them when a boss is looked up.
  void openOutputInSlotOne() {
    run.state.output = std::make_unique<OutputWriter>(
        platform.files().open("FDPOINT.$$$", OpenMode::kAppend,
                              Deny::kReadWrite),
        run.log);
    run.state.listIndex = 1;
    run.state.zonePrefix[0] = " 2:";
  }
  /// A file of the nodelist directory C:\NODELIST.
  void addNodelistFile(const std::string& name, const std::string& content) {
    platform.addFile("C:\\NODELIST\\" + name, content);
  }
  /// What the step wrote to FDPOINT.$$$ (only the end of a run puts it in
  /// FDPOINT.PVT's place) and the log holds, with what FDPOINT.$$$ has
  /// buffered written out (and so the log entries waiting for it).
  std::string output() {
    flush();
    return platform.content("C:\\NODELIST\\FDPOINT.$$$");
  }
  std::string log() {
    flush();
    return platform.content("C:\\NODELIST\\TARNVEK.LOG");
  }
  /// Row `row` of the screen, trailing blanks removed.
  std::string row(int row) { return rowOf(run.screen.image(), row); }

  VirtualPlatform platform{"/c/NODELIST"};
  Run run{platform};
  /// The run as the inclusion and the slots' opens work on it.
  OutputStretch stretch{run};

 private:
  void flush() {
    if (run.state.output) {
      run.state.output->flush();
    }
  }
};

/// addInstallation's FrontDoor set-up on a recording platform.
struct Installation {
  Installation() { addInstallation(platform); }

  /// A file of the nodelist directory C:\NODELIST.
  void addNodelistFile(const std::string& name, const std::string& content) {
    platform.addFile("C:\\NODELIST\\" + name, content);
  }
  int run(const std::string& commandLine) {
    return runWith(platform, commandLine);
  }
  bool hasOutput() const {
    return platform.hasFile("C:\\NODELIST\\FDPOINT.PVT");
  }
  std::string output() const {
    return platform.content("C:\\NODELIST\\FDPOINT.PVT");
  }
  /// What a run that did not replace FDPOINT.PVT had written: what
  /// FDPOINT.$$$ held when the run removed it.
  std::string discarded() const {
    return platform.removedContent("C:\\NODELIST\\FDPOINT.$$$");
  }
  std::string log() const { return platform.content("C:\\TARNVEK.LOG"); }
  /// Row `row` of the final screen, trailing blanks removed.
  std::string row(int row) const { return platform.recorder.row(row); }
  /// The opens of files in the nodelist directory, "path mode deny".
  std::vector<std::string> nodelistDirectoryOpens() const {
    std::vector<std::string> opens;
    for (const std::string& open : platform.host.opens()) {
      if (open.starts_with("/c/NODELIST/")) {
        opens.push_back(open);
      }
    }
    return opens;
  }

  RecordingPlatform platform;
};

}  // namespace tarnvek
