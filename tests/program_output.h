// tests/program_output.h: what the real program shows and says, as the
// tests of it expect and read it: its screen snapshots, its DOS text files,
// its warning and failure lines on standard error, and its end.
#pragma once

#include <gmock/gmock.h>

#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/dos_text.h"
#include "tests/process.h"

namespace tarnvek {

/// Shows a run's end in a failed expectation instead of its raw bytes.
void PrintTo(const ProcessResult& result, std::ostream* out);

/// The tables' cases by their names in failed expectations. A test file
/// whose cases live in its unnamed namespace brings it in there with
/// `using tarnvek::PrintTo;`, where the printer's lookup finds it.
template <typename Case>
requires requires(const Case& example) {
  example.name;
}
void PrintTo(const Case& example, std::ostream* out) {
  *out << example.name;
}

MATCHER_P(ExitedWith, status, "exited with status " + std::to_string(status)) {
  return arg.exited && !arg.timedOut && arg.exitStatus == status;
}

// --- Screens --------------------------------------------------------------

inline constexpr char kFrame = '\xB1';  // code page 437's medium shade

/// 25 rows of 80 code page 437 characters, as the program keeps its screen.
using ScreenRows = std::vector<std::string>;

ScreenRows blankScreen();

/// `text` written at `row`, `column` over what is there.
void put(ScreenRows& screen, int row, int column, std::string_view text);

/// The snapshot the program prints for `screen`: each row in UTF-8 without
/// trailing blanks and with a LF, the empty rows at the bottom left out.
std::string snapshotOf(const ScreenRows& screen);

/// A Windows program writes its snapshot into a pipe in code page 437 with
/// CR LF, as DOS programs write (SnapshotIsInTheHostsForm checks the
/// bytes): `output` given as UTF-8 with LF, the Linux program's form, so
/// that one expectation serves both hosts. Linux output stays as it is.
std::string asLinuxOutput(const std::string& output);

/// Standard error as the Linux program writes it, for comparing: on
/// Windows, whose lines end in CR LF, each CR LF a LF; its bytes as they
/// are.
std::string withLinuxLineEnds(const std::string& standardError);

/// A screen that holds only `rows`, each at column 1.
std::string snapshotWith(
    std::initializer_list<std::pair<int, std::string>> rows);

/// The banner as drawn on the day `date` (mm-dd-yyyy), before any text of
/// the conversion: the box of rows 1 to 19, the version line, the greeting
/// and the label line.
ScreenRows bannerScreen(const std::string& date);

/// The help screen's rows 2 to 19 (row 1 carries the clock; every help
/// screen here has scrolled it away).
extern const std::vector<std::string> kHelpRows;

extern const std::vector<std::string> kFdMissingLines;

/// The snapshot of a help screen whose rows, after all scrolling, begin
/// with help row `firstRow` and go on with `tail`.
std::string helpSnapshot(int firstRow, const std::vector<std::string>& tail);

// --- Files, logs, clock ---------------------------------------------------

/// Today in the program's form mm-dd-yyyy; the runs get TZ=UTC0.
std::string today();

inline constexpr char kWarning[] = "tarnvek: warning: ";

/// The warning lines on standard error, in order, without their beginning.
std::vector<std::string> warnings(const std::string& standardError);

/// Every line on standard error, in order, without its line end (CR LF
/// from a Windows program into a pipe).
std::vector<std::string> standardErrorLines(const std::string& standardError);

/// `lines` with each time "hh:mm:ss" in them made "99:99:99", as two runs a
/// second apart write different ones.
std::vector<std::string> withTimesBlanked(std::vector<std::string> lines);

/// The failure numbers of the lines on standard error, in order; a line
/// not of the contract's form, or with the wrong text, fails the test.
/// Warning lines are passed over.
std::vector<int> failureNumbers(const std::string& standardError);

}  // namespace tarnvek
