// platform/host_console_test.cpp: the console every host shares, over
// fake raw calls that record what the host was asked to do: when it draws,
// what it holds for standard error and where that goes at each end.
#include "platform/host_console.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarnvek {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Raw calls that record each call as a word or two; the clock, the
// terminals and a failing snapshot are set by the test.
struct RecordingCalls : ConsoleCalls {
  ScreenOutput screenOutput() override { return {}; }
  std::int64_t nowNanoseconds() override { return now; }
  bool inputAndOutputAreTerminals() override { return true; }
  // One flag answers both questions about standard error, so a test cannot set them apart.
  bool errorIsTerminal() override { return errorReachesTheScreen; }
  bool errorReachesOutput() override { return errorReachesTheScreen; }
  void beginDrawing() override { calls.push_back("begin"); }
  // Records row, first column and the text of the span, both ends included: "cells 3:10 4" is one
  // cell, column 10 of row 3.
  void drawCells(const ScreenImage& image, int row, int first,
                 int last) override {
    std::string cells;
    for (int column = first; column <= last; ++column) {
      cells += static_cast<char>(image.at(row, column));
    }
    calls.push_back("cells " + std::to_string(row) + ":" +
                    std::to_string(first) + " " + cells);
  }
  void placeCursor(int row, int column) override {
    calls.push_back("cursor " + std::to_string(row) + ":" +
                    std::to_string(column));
  }
  void sendDrawing() override { calls.push_back("send"); }
  void endDrawing(int row, int column) override {
    calls.push_back("end " + std::to_string(row) + ":" +
                    std::to_string(column));
  }
  // Joins the lines with " | " into one record, so a test can tell lines written together in one
  // call from lines written by several.
  void writeBelowScreen(const std::vector<std::string>& lines) override {
    std::string joined;
    for (const std::string& line : lines) {
      joined += (joined.empty() ? "" : " | ") + line;
    }
    calls.push_back("below " + joined);
  }
  std::optional<std::string> writeSnapshot(const ScreenImage&) override {
    calls.push_back("snapshot");
    // Empty unless the test sets it, which the console takes as a snapshot written without
    // failure.
    return snapshotError;
  }
  void writeErrorLine(const std::string& line) override {
    calls.push_back("error " + line);
  }
  void writeOutputLine(const std::string& line) override {
    calls.push_back("output " + line);
  }
  void waitForKey() override { calls.push_back("key"); }

  // The calls since the last take.
  std::vector<std::string> take() { return std::exchange(calls, {}); }

  std::int64_t now = 0;
  // True from the start, so a live console in these tests holds its error lines unless the test
  // clears this before constructing it: the constructor asks only once.
  bool errorReachesTheScreen = true;
  std::optional<std::string> snapshotError;
  std::vector<std::string> calls;
};

// A default picture with `text` written rightwards from `row`, `column`. Nothing wraps or checks
// the width, so the text has to fit in the row. The cursor is left at its default, which the
// console places at 1:1.
ScreenImage imageWith(int row, int column, const std::string& text) {
  ScreenImage image;
  for (char character : text) {
    image.at(row, column++) = static_cast<unsigned char>(character);
  }
  return image;
}

TEST(HostConsole, DrawsAChangeOnlyWhenTheIntervalHasPassed) {
  RecordingCalls calls;
  HostConsole console(ConsoleMode::kLive, calls, 40);
  // The clock and the time of the next drawing are both 0, so a drawing is due before anything was
  // shown.
  EXPECT_TRUE(console.wantsDrawing());
  console.screenChanged(imageWith(3, 1, "Points: 12"));
  EXPECT_THAT(calls.take(), ElementsAre("begin", "cells 3:1 Points: 12",
                                        "cursor 1:1", "send"));
  // The drawing at 0 put the next one at 40, so 39 is one too early. The picture with 13 is
  // dropped, not queued: nothing of it is sent later by itself.
  calls.now = 39;
  EXPECT_FALSE(console.wantsDrawing());
  console.screenChanged(imageWith(3, 1, "Points: 13"));
  EXPECT_THAT(calls.take(), IsEmpty());
  calls.now = 40;
  EXPECT_TRUE(console.wantsDrawing());
  // Only the span that differs from what the terminal shows.
  console.screenChanged(imageWith(3, 1, "Points: 14"));
  // The comparison is with "Points: 12", the last picture sent, not with the skipped 13. "Points:
  // " fills columns 1 to 8 and the 1 stands in column 9, so only column 10 differs. The cursor is
  // placed again although the picture did not move it, because cells were sent.
  EXPECT_THAT(calls.take(), ElementsAre("cells 3:10 4", "cursor 1:1", "send"));
}

TEST(HostConsole, SnapshotIsWrittenOnceAndAFailedOneIsToldOf) {
  RecordingCalls calls;
  HostConsole console(ConsoleMode::kSnapshot, calls);
  EXPECT_FALSE(console.wantsDrawing());
  console.present(imageWith(1, 1, "x"));
  console.writeErrorLine("tarnvek: warning: w");
  // Presenting sends nothing in snapshot mode, and the error line passes straight through although
  // standard error reaches the screen here.
  EXPECT_THAT(calls.take(), ElementsAre("error tarnvek: warning: w"));
  calls.snapshotError = "No space left on device";
  EXPECT_EQ(std::optional<std::string>("the screen could not be written to "
                                       "standard output (No space left on "
                                       "device)"),
            console.finish(imageWith(1, 1, "x")));
  // The fake would still fail, but the second finish returns before it asks for a write: no
  // warning, and a single "snapshot" in the record.
  EXPECT_EQ(std::nullopt, console.finish(imageWith(1, 1, "x")));
  EXPECT_THAT(calls.take(), ElementsAre("snapshot"));
}

// One row of the table below: the mode and where standard error goes, with whether lines must be
// held. `name` is printed when a row fails.
struct HeldCase {
  const char* name;
  ConsoleMode mode;
  bool errorReachesOutput;
  bool held;
};

TEST(HostConsole, HoldsTheErrorLinesOnlyWhereTheLiveScreenWouldCoverThem) {
  const HeldCase cases[] = {
      {"live, standard error on the same terminal", ConsoleMode::kLive, true,
       true},
      {"live, standard error elsewhere", ConsoleMode::kLive, false, false},
      {"snapshot on the terminal", ConsoleMode::kSnapshot, true, false},
      {"no screen", ConsoleMode::kNone, true, false},
  };
  for (const HeldCase& c : cases) {
    RecordingCalls calls;
    // Must be set before the console is built, which reads it in its constructor.
    calls.errorReachesTheScreen = c.errorReachesOutput;
    HostConsole console(c.mode, calls);
    // No picture has been drawn yet, so what happens to these lines rests on the constructor's
    // decision alone.
    console.writeErrorLine("one");
    console.writeErrorLine("two");
    std::vector<std::string> written = calls.take();
    if (c.held) {
      EXPECT_THAT(written, IsEmpty()) << c.name;
    } else {
      EXPECT_THAT(written, ElementsAre("error one", "error two")) << c.name;
    }
  }
}

TEST(HostConsole, HeldLinesGoBelowTheScreenAfterItsLastDrawing) {
  RecordingCalls calls;
  HostConsole console(ConsoleMode::kLive, calls);
  // Before the first drawing too: it clears the terminal.
  console.writeErrorLine("tarnvek: warning: early");
  console.present(imageWith(2, 1, "a"));
  console.writeErrorLine("tarnvek: failure 53 (File not found): x");
  // Drops the records of the first drawing, so that the check below sees only what finish() does.
  calls.take();
  ScreenImage last = imageWith(2, 1, "b");
  last.cursorRow = 22;
  EXPECT_EQ(std::nullopt, console.finish(last));
  // The order matters: the last change and its cursor are sent, the drawing ends at that cursor,
  // and only then do both held lines go out, oldest first and in one call.
  EXPECT_THAT(calls.take(),
              ElementsAre("cells 2:1 b", "cursor 22:1", "send", "end 22:1",
                          "below tarnvek: warning: early | tarnvek: failure "
                          "53 (File not found): x"));
  // The cursor stands below them now: what comes later follows at once,
  // and nothing is drawn over it.
  console.writeErrorLine("tarnvek: stopped by signal 2 (SIGINT)");
  console.finishStopped(imageWith(2, 1, "c"));
  console.present(imageWith(2, 1, "d"));
  // Once lines stand below the screen draw() refuses each picture, and with the drawing already
  // ended and nothing held, finishStopped() sends nothing either.
  EXPECT_THAT(calls.take(),
              ElementsAre("error tarnvek: stopped by signal 2 (SIGINT)"));
}

TEST(HostConsole, NothingHeldAtTheEndLeavesTheCursorInThePicture) {
  RecordingCalls calls;
  HostConsole console(ConsoleMode::kLive, calls);
  ScreenImage last = imageWith(1, 1, "a");
  last.cursorRow = 22;
  console.finish(last);
  // finish() is the first drawing here, so it also begins one. With no line held, the record stops
  // at "end 22:1".
  EXPECT_THAT(calls.take(), ElementsAre("begin", "cells 1:1 a", "cursor 22:1",
                                        "send", "end 22:1"));
  // A line after the end still goes below the screen, and once.
  console.writeErrorLine("late");
  console.writeErrorLine("later");
  // The first late line is held for a moment and written below at once, as the drawing has ended.
  // That marks the lines as standing below the screen, so the second takes the plain path to
  // standard error.
  EXPECT_THAT(calls.take(), ElementsAre("below late", "error later"));
}

TEST(HostConsole, TheStopShowsTheHeldLinesBeforeItWaitsForAKey) {
  RecordingCalls calls;
  HostConsole console(ConsoleMode::kLive, calls);
  console.writeErrorLine("tarnvek: failure 76 (Path not found): x");
  ScreenImage stop = imageWith(12, 1, "Hit any key to return to system");
  stop.cursorRow = 13;
  console.present(stop);
  calls.take();
  EXPECT_TRUE(console.isInteractive());
  // The drawing ends without a new picture, so the cursor is the one presented above, row 13. The
  // failure has to be readable before the program blocks on the key, hence "key" comes last.
  console.waitForKey();
  EXPECT_THAT(
      calls.take(),
      ElementsAre("end 13:1", "below tarnvek: failure 76 (Path not found): x",
                  "key"));
  // The end after the key has nothing left to draw or write.
  console.writeErrorLine("tarnvek: warning: FDPOINT.PVT is left as it was");
  console.finish(stop);
  // Waiting for the key already ended the drawing and wrote the held line, so the new line goes
  // directly and finish() adds no second "end".
  EXPECT_THAT(calls.take(),
              ElementsAre("error tarnvek: warning: FDPOINT.PVT is left as it "
                          "was"));
}

TEST(HostConsole, WithoutAScreenNoKeyIsWaitedFor) {
  RecordingCalls calls;
  HostConsole console(ConsoleMode::kNone, calls);
  // The fake says that input and output are terminals, so it is the mode alone that makes this
  // false.
  EXPECT_FALSE(console.isInteractive());
  console.printLine("tarnvek 1.0.0");
  EXPECT_EQ(std::nullopt, console.finish(imageWith(1, 1, "x")));
  // The printed line is the whole record: finish() returns without a call to the host when there
  // is no screen.
  EXPECT_THAT(calls.take(), ElementsAre("output tarnvek 1.0.0"));
}

}  // namespace
}  // namespace tarnvek
