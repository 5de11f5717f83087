// tests/program_output.cpp: what the real program shows and says, as its
// tests expect and read it.
#include "tests/program_output.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <ctime>
#include <map>
#include <regex>
#include <sstream>

#include "platform/cp437.h"

namespace tarnvek {

// Draws expected screens as 25 rows of 80 code page 437 bytes, turns them into snapshot text, and
// reads what a run wrote. Expected text goes from blankScreen through put to snapshotOf; a Windows
// run's output goes through asLinuxOutput or withLinuxLineEnds, which hand Linux output back
// unchanged, so one expectation fits both hosts. The standard error readers split it into lines
// and pick out warnings or failure numbers. No function leaves state behind for the next.
void PrintTo(const ProcessResult& result, std::ostream* out) {
  *out << "{exit " << result.exitStatus
       << (result.timedOut ? ", timed out" : "")
       << (result.signal != 0 ? ", signal " + std::to_string(result.signal)
                              : "")
       << ", stderr \"" << result.standardError << "\"}";
}

ScreenRows blankScreen() {
  return ScreenRows(25, std::string(80, ' '));
}

// Rows and columns count from 1, so row 3, column 2 is byte 1 of screen[2]. The text must end by
// column 80: replace removes only bytes that exist but inserts the whole text, so a longer one
// would widen the row.
void put(ScreenRows& screen, int row, int column, std::string_view text) {
  screen[row - 1].replace(column - 1, text.size(), text);
}

std::string snapshotOf(const ScreenRows& screen) {
  std::string text;
  // Length of the text up to the last row that is not empty, its LF included.
  std::size_t keep = 0;
  for (const std::string& row : screen) {
    // On a blank row find_last_not_of gives npos, and adding 1 wraps to 0, which makes the line
    // empty.
    std::string line = row.substr(0, row.find_last_not_of(' ') + 1);
    for (char c : line) {
      // Only the frame byte is translated; other characters are copied as single bytes, so they
      // must be ASCII for the result to be UTF-8.
      text += c == kFrame ? std::string("\u2592") : std::string(1, c);
    }
    text += '\n';
    // With text on rows 1 and 3 alone, row 2 stays as an empty line and rows 4 to 25 are cut.
    if (!line.empty()) {
      keep = text.size();
    }
  }
  return text.substr(0, keep);
}

std::string withLinuxLineEnds(const std::string& standardError) {
  if (hostIsLinux()) {
    return standardError;
  }
  std::string text;
  for (std::size_t at = 0; at < standardError.size(); ++at) {
    // Drops a CR only when a LF follows; the LF is added on the next step, and a lone CR stays.
    if (standardError.compare(at, 2, "\r\n") != 0) {
      text += standardError[at];
    }
  }
  return text;
}

std::string asLinuxOutput(const std::string& output) {
  if (hostIsLinux()) {
    return output;
  }
  std::string text;
  for (std::size_t at = 0; at < output.size(); ++at) {
    // Where char is signed, 0xB1 would be negative and pass the control test below.
    unsigned char c = static_cast<unsigned char>(output[at]);
    if (output.compare(at, 2, "\r\n") == 0) {
      text += '\n';
      // Steps over the LF, which has been written already.
      ++at;
    } else if (c < 0x20) {
      text += static_cast<char>(c);  // the version's LF
    } else {
      appendCp437AsUtf8(text, c);
    }
  }
  return text;
}

std::string snapshotWith(
    std::initializer_list<std::pair<int, std::string>> rows) {
  ScreenRows screen = blankScreen();
  for (const auto& [row, text] : rows) {
    put(screen, row, 1, text);
  }
  return snapshotOf(screen);
}

ScreenRows bannerScreen(const std::string& date) {
  ScreenRows screen = blankScreen();
  // 78 columns wide, like the rows below (1 + 76 + 1), so columns 79 and 80 stay blank. The box
  // must come before the texts, as its 76 blanks would wipe them out.
  const std::string bar(78, kFrame);
  put(screen, 1, 1, bar);
  for (int row = 2; row <= 18; ++row) {
    put(screen, row, 1, std::string(1, kFrame) + std::string(76, ' ') + kFrame);
  }
  put(screen, 19, 1, bar);
  put(screen, 3, 2,
      "              MultiZone-Pointlist-Converter     Mar, 6th 1993");
  put(screen, 5, 2,
      "     freeware by Quarnel: FidoNet pointlists for FrontDoor, five at a "
      "time");
  put(screen, 7, 2,
      "     mail: Quarnel @ 2:2490/1016.3 (FidoNet)  16:490/102.3 (ZyXELNET)");
  put(screen, 9, 28, "TARNVEK v1.00  " + date);
  put(screen, 10, 16, "another small goody from Quarnel, have fun .....");
  put(screen, 14, 10, "     using Zone:         Boss:                 Point: ");
  return screen;
}

// Entry 0 is screen row 2. Entries carry no trailing blanks, as a snapshot has none.
const std::vector<std::string> kHelpRows = {
    "",
    "TARNVEK's   command-line-switches       results",
    "            (up to ten):",
    "",
    "TARNVEK.EXE /h                        -> you just did so; shows help",
    "TARNVEK.EXE /zyx                      -> you need to use when",
    "                                         running ZyXELNET-Pointlists",
    "TARNVEK.EXE /up                       -> phonenumbers will be "
    "'-unbublished-'",
    "TARNVEK.EXE /nolook                   -> disables nodelist-lookup",
    "TARNVEK.EXE /taskX                    -> FrontDoor's task no. (X=Taskno.)",
    "TARNVEK.EXE /L=D:\\path\\filename.log   -> where TARNVEK writes it's "
    "messages",
    "TARNVEK.EXE /I=pointlst               -> pointlist(s) to be converted",
    "                                         (to be entered up to five times)",
    "TARNVEK.EXE /C                        -> runs TARNVEK configured "
    "(TARNVEK.CFG)",
    "                                         (only versions 1.10 or higher)",
    "",
    "gimme at least /ZYX, ok ?",
    "",
};

// Three lines: the last two literals have no comma between them and join.
const std::vector<std::string> kFdMissingLines = {
    "Environ$-Variable for FrontDoor isn't available!",
    "please add 'SET FD=PATHNAME' to your Mailerbatch.",
    "Pathname should be something like 'c:\\fd' and must match your "
    "FD-Installation.",
};

std::string helpSnapshot(int firstRow, const std::vector<std::string>& tail) {
  std::string text;
  // Row 5 starts at entry 3; row 20 starts at entry 18, past the end, and leaves only the tail.
  // firstRow must be at least 2, since the index is unsigned.
  for (std::size_t row = firstRow - 2; row < kHelpRows.size(); ++row) {
    text += kHelpRows[row] + "\n";
  }
  for (const std::string& line : tail) {
    text += line + "\n";
  }
  return text;
}

std::string today() {
  std::time_t now = std::time(nullptr);
  // UTC, to agree with the TZ=UTC0 of the runs.
  std::tm utc = *std::gmtime(&now);  // the tests run on one thread
  char text[16];
  std::strftime(text, sizeof text, "%m-%d-%Y", &utc);
  return text;
}

std::vector<std::string> warnings(const std::string& standardError) {
  std::vector<std::string> found;
  std::istringstream lines(standardError);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(kWarning)) {
      found.push_back(line.substr(std::strlen(kWarning)));
    }
  }
  return found;
}

std::vector<std::string> standardErrorLines(const std::string& standardError) {
  std::vector<std::string> found;
  std::istringstream lines(standardError);
  for (std::string line; std::getline(lines, line);) {
    // getline takes off the LF only. Empty lines are kept as entries.
    if (line.ends_with('\r')) {
      line.pop_back();
    }
    found.push_back(line);
  }
  return found;
}

std::vector<std::string> withTimesBlanked(std::vector<std::string> lines) {
  for (std::string& line : lines) {
    // Adding 8 to the index, not subtracting it from the size, keeps lines shorter than 8 from
    // wrapping around. The replacement has the same length, so later positions hold.
    for (std::size_t at = 0; at + 8 <= line.size(); ++at) {
      const char* c = line.c_str() + at;
      if (std::isdigit(c[0]) && std::isdigit(c[1]) && c[2] == ':' &&
          std::isdigit(c[3]) && std::isdigit(c[4]) && c[5] == ':' &&
          std::isdigit(c[6]) && std::isdigit(c[7])) {
        line.replace(at, 8, "99:99:99");
      }
    }
  }
  return lines;
}

std::vector<int> failureNumbers(const std::string& standardError) {
  static const std::map<int, std::string> kTexts = {
      {5, "Illegal function call"},
      {52, "Bad file name or number"},
      {61, "Disk full"},
      {64, "Bad file name"},
      {68, "Device unavailable"},
      {70, "Permission denied"},
      {76, "Path not found"}};
  // Group 1 is the number and group 2 its text; something must follow the colon. "tarnvek: failure
  // 76 (Path not found): X" gives 76.
  static const std::regex kLine(R"(tarnvek: failure (\d+) \(([^)]*)\): .+)");
  std::vector<int> numbers;
  std::istringstream lines(standardError);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(kWarning)) {
      continue;
    }
    std::smatch match;
    if (!std::regex_match(line, match, kLine)) {
      ADD_FAILURE() << "not a failure line: " << line;
      // Keeps a place for the bad line, so the later numbers stay in order.
      numbers.push_back(-1);
      continue;
    }
    int number = std::stoi(match[1]);
    auto text = kTexts.find(number);
    // A number outside the table is still returned, with its text unchecked.
    if (text != kTexts.end()) {
      EXPECT_EQ(match[2], text->second) << line;
    }
    numbers.push_back(number);
  }
  return numbers;
}

}  // namespace tarnvek
