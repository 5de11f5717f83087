// convert/day_file_search_test.cpp: the search for the newest base.ddd:
// day numbers, letter case, patterns, directory parts, bad names and the
// early day beside a late one at the year's end.
#include "convert/day_file_search.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/failure.h"
#include "tests/virtual_platform.h"

namespace tarnvek {
namespace {

using testing::Property;
using testing::Throws;

// The current directory is C:\NET; other directories are reached by name.
struct DayFileSearchTest : testing::Test {
  VirtualPlatform platform{"/c/NET"};

  void addFiles(const std::vector<std::string>& dosPaths) {
    for (const std::string& path : dosPaths) {
      platform.addFile(path, "content of " + path);
    }
  }
  std::string foundName(const std::string& base) {
    std::optional<FoundFile> found =
        findDayNumberedFile(platform.files(), base);
    return found ? found->name : "(nothing)";
  }
};

TEST(DayFileSearch, FindsHighestDayNumberAndNothingElse) {
  struct Case {
    std::vector<std::string> files;
    const char* found;
  };
  const Case cases[] = {
      {{"C:\\NET\\POINTS.001", "C:\\NET\\POINTS.366"}, "POINTS.366"},
      {{"C:\\NET\\POINTS.045", "C:\\NET\\POINTS.300", "C:\\NET\\POINTS.099"},
       "POINTS.300"},
      // Extensions that are no day number are never found.
      {{"C:\\NET\\POINTS.000", "C:\\NET\\POINTS.367", "C:\\NET\\POINTS.TXT",
        "C:\\NET\\POINTS.999", "C:\\NET\\POINTS.45", "C:\\NET\\POINTS.1234",
        "C:\\NET\\POINTS"},
       nullptr},
      {{"C:\\NET\\POINTS.000", "C:\\NET\\POINTS.002"}, "POINTS.002"},
      // A longer or shorter base is another list.
      {{"C:\\NET\\POINTSX.300", "C:\\NET\\POINT.300"}, nullptr},
      // Only the directory searched counts.
      {{"C:\\POINTS.200", "C:\\NET\\SUB\\POINTS.300"}, nullptr},
  };
  for (std::size_t row = 0; row < std::size(cases); ++row) {
    VirtualPlatform platform{"/c/NET"};
    for (const std::string& path : cases[row].files) {
      platform.addFile(path, "");
    }
    std::optional<FoundFile> found =
        findDayNumberedFile(platform.files(), "POINTS");
    if (cases[row].found == nullptr) {
      EXPECT_FALSE(found) << "row " << row << " found " << found->name;
    } else {
      ASSERT_TRUE(found) << "row " << row;
      EXPECT_EQ(cases[row].found, found->name) << "row " << row;
    }
  }
}

TEST(DayFileSearch, NamesAnEarlyDayBesideALateOne) {
  struct Case {
    std::vector<std::string> files;
    const char* found;
    const char* earlyDay;  // "" when no year-end doubt
  };
  const Case cases[] = {
      {{"POINTS.362", "POINTS.003"}, "POINTS.362", "POINTS.003"},
      {{"POINTS.300", "POINTS.066", "POINTS.010"}, "POINTS.300", "POINTS.066"},
      {{"POINTS.299", "POINTS.003"}, "POINTS.299", ""},  // not late enough
      {{"POINTS.366", "POINTS.067"}, "POINTS.366", ""},  // not early enough
      {{"POINTS.365", "OTHER.002"}, "POINTS.365", ""},   // another base
      {{"POINTS.365"}, "POINTS.365", ""},
  };
  for (const Case& c : cases) {
    VirtualPlatform platform{"/c/NET"};
    for (const std::string& file : c.files) {
      platform.addFile("C:\\NET\\" + file, "");
    }
    std::optional<FoundFile> found =
        findDayNumberedFile(platform.files(), "POINTS");
    ASSERT_TRUE(found) << c.found;
    EXPECT_EQ(c.found, found->name);
    EXPECT_EQ(c.earlyDay, found->earlyDayName) << c.found;
  }
}

TEST_F(DayFileSearchTest, DirectoryNamedLikeADayFileIsNotFound) {
  platform.host.addDirectory("/c/NET/POINTS.300");
  addFiles({"C:\\NET\\POINTS.100"});
  EXPECT_EQ("POINTS.100", foundName("POINTS"));
}

TEST_F(DayFileSearchTest, ComparesWithoutCaseAndGivesTheStoredName) {
  addFiles({"C:\\NET\\PoInTs.123", "C:\\NET\\points.100"});
  EXPECT_EQ("PoInTs.123", foundName("POINTS"));
  EXPECT_EQ("PoInTs.123", foundName("points"));
}

TEST_F(DayFileSearchTest, ExactSpellingWinsOverOtherCaseVariants) {
  // A case-sensitive host may hold one DOS name in several spellings: the
  // one spelt as asked wins, else the first in byte order.
  addFiles(
      {"C:\\NET\\POINTS.123", "C:\\NET\\Points.123", "C:\\NET\\points.123"});
  EXPECT_EQ("points.123", foundName("points"));
  EXPECT_EQ("Points.123", foundName("Points"));
  EXPECT_EQ("POINTS.123", foundName("POINTS"));
  EXPECT_EQ("POINTS.123", foundName("pOINTS"));
}

TEST_F(DayFileSearchTest, HigherDayWinsOverExactSpelling) {
  addFiles({"C:\\NET\\points.100", "C:\\NET\\POINTS.200"});
  EXPECT_EQ("POINTS.200", foundName("points"));
}

TEST_F(DayFileSearchTest, WildcardBaseMatchesAsPattern) {
  addFiles({"C:\\NET\\ZPOINTA.010", "C:\\NET\\ZPOINTB.020",
            "C:\\NET\\ZPOINTC.020", "C:\\NET\\OTHER.300"});
  // Two matches of one day: the first in byte order.
  EXPECT_EQ("ZPOINTB.020", foundName("ZPOINT*"));
  EXPECT_EQ("ZPOINTB.020", foundName("zpoint?"));
  EXPECT_EQ("ZPOINTA.010", foundName("ZPOINTA"));
  EXPECT_EQ("OTHER.300", foundName("*"));
}

TEST_F(DayFileSearchTest, StarOfTheBaseMatchesAStarInAStoredName) {
  // A host may store a '*' in a name; the base's '*' still matches any run.
  addFiles({"C:\\NET\\NODE*X.010"});
  EXPECT_EQ("NODE*X.010", foundName("NODE*"));
  EXPECT_EQ("NODE*X.010", foundName("N*X"));
}

TEST_F(DayFileSearchTest, DirectoryPartIsSearchedAndOpensThere) {
  addFiles({"C:\\LISTS\\NET.123", "C:\\LISTS\\NET.100", "C:\\NET\\NET.200",
            "D:\\ZLIST.050"});
  struct Case {
    const char* base;
    const char* name;
    const char* path;
    const char* file;  // the file the path must open
  };
  const Case cases[] = {
      {"C:\\LISTS\\NET", "NET.123", "C:\\LISTS\\NET.123", "C:\\LISTS\\NET.123"},
      {"c:\\lists\\net", "NET.123", "c:\\lists\\NET.123", "C:\\LISTS\\NET.123"},
      {"\\LISTS\\NET", "NET.123", "\\LISTS\\NET.123", "C:\\LISTS\\NET.123"},
      {"..\\LISTS\\NET", "NET.123", "..\\LISTS\\NET.123", "C:\\LISTS\\NET.123"},
      {"C:/LISTS/NET", "NET.123", "C:/LISTS/NET.123", "C:\\LISTS\\NET.123"},
      {"D:ZLIST", "ZLIST.050", "D:ZLIST.050", "D:\\ZLIST.050"},
      {"NET", "NET.200", "NET.200", "C:\\NET\\NET.200"},
  };
  for (const Case& c : cases) {
    std::optional<FoundFile> found =
        findDayNumberedFile(platform.files(), c.base);
    ASSERT_TRUE(found) << "base: " << c.base;
    EXPECT_EQ(c.name, found->name) << "base: " << c.base;
    EXPECT_EQ(c.path, found->path) << "base: " << c.base;
    // The current directory stays C:\NET, yet the path reaches the file.
    std::unique_ptr<File> file =
        platform.files().open(found->path, OpenMode::kRead, Deny::kWrite);
    std::string content(100, '\0');
    content.resize(file->read(content.data(), content.size()));
    EXPECT_EQ(std::string("content of ") + c.file, content)
        << "base: " << c.base;
  }
}

TEST_F(DayFileSearchTest, MissingDirectoryFindsNothing) {
  addFiles({"C:\\LISTS\\NET.123"});
  for (const char* base : {"C:\\NOPE\\NET", "D:\\LISTS\\NET", "D:NET",
                           "C:\\LISTS\\NET.123\\NET", "C:\\LISTS\\NE\\NET"}) {
    EXPECT_EQ("(nothing)", foundName(base)) << "base: " << base;
  }
}

// No drive, no search: the drive's failure says why (E: names /e, which
// is not there).
TEST_F(DayFileSearchTest, DriveThatDoesNotExistRaisesFailure68) {
  for (const char* base : {"Q:\\LISTS\\NET", "Q:NET", "q:net", "E:NET"}) {
    EXPECT_THAT([&] { findDayNumberedFile(platform.files(), base); },
                Throws<Failure>(Property(&Failure::number, 68)))
        << "base: " << base;
  }
}

// What the warning of a list not found names: the directory the search
// read, whole, a drive-relative part in that drive's own current directory.
TEST_F(DayFileSearchTest, SearchedDirectoryIsMadeWhole) {
  platform.host.addDirectory("/d/FD/SUB");
  platform.files().changeDirectory("D:\\FD");
  struct Case {
    const char* base;
    const char* directory;
  };
  const Case cases[] = {
      {"NET", "C:\\NET"},
      {"LISTS\\NET", "C:\\NET\\LISTS"},
      {"\\LISTS\\NET", "C:\\LISTS"},
      {"/LISTS/NET", "C:/LISTS"},
      {"\\NET", "C:\\"},
      {"C:\\LISTS\\NET", "C:\\LISTS"},
      {"c:\\lists\\net", "C:\\lists"},
      {"C:NET", "C:\\NET"},
      {"D:NET", "D:\\FD"},
      {"d:net", "D:\\FD"},
      {"D:SUB\\NET", "D:\\FD\\SUB"},
      {"D:\\NET", "D:\\"},
      {"D:\\LISTS\\NET", "D:\\LISTS"},
      {"Q:NET", "Q:\\"},  // a drive that does not exist is at its root
      {"1:NET", "1:"},    // no drive at all: as given
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.directory, searchedDirectory(platform.files(), c.base))
        << "base: " << c.base;
  }
}

TEST_F(DayFileSearchTest, InvalidCharacterRaisesFailure64) {
  addFiles({"C:\\NET\\POINTS.123"});
  for (const char* base : {"POI|NTS", "POINTS>", "\"POINTS", "PO\x01INTS"}) {
    EXPECT_THAT([&] { findDayNumberedFile(platform.files(), base); },
                Throws<Failure>(Property(&Failure::number, 64)))
        << "base: " << base;
  }
}

TEST(FindArchivedDayFile, FindsBaseDotLetterAndTwoDigits) {
  struct Case {
    std::vector<std::string> files;
    const char* base;
    const char* found;  // nullptr: none
  };
  const Case cases[] = {
      {{"C:\\NET\\POINTS.Z52"}, "POINTS", "POINTS.Z52"},
      {{"C:\\NET\\nodelist.a03"}, "nodelist", "nodelist.a03"},
      // The highest two digits, and of those the first in byte order.
      {{"C:\\NET\\POINTS.Z03", "C:\\NET\\POINTS.Z52", "C:\\NET\\POINTS.A52"},
       "POINTS",
       "POINTS.A52"},
      // Not a letter and two digits, or another base.
      {{"C:\\NET\\POINTS.052", "C:\\NET\\POINTS.ZIP", "C:\\NET\\POINTS.Z5",
        "C:\\NET\\POINTS.Z523", "C:\\NET\\POINTS._52", "C:\\NET\\POINTSX.Z52",
        "C:\\NET\\POINT.Z52"},
       "POINTS",
       nullptr},
      // In the directory the base names, by a pattern too.
      {{"C:\\LISTS\\NET.J10"}, "C:\\LISTS\\NET", "NET.J10"},
      {{"C:\\NET\\ZPOINTS.R44"}, "Z*", "ZPOINTS.R44"},
      {{}, "C:\\NOWHERE\\NET", nullptr},
      {{}, "BAD|NAME", nullptr},
  };
  for (std::size_t row = 0; row < std::size(cases); ++row) {
    VirtualPlatform platform{"/c/NET"};
    for (const std::string& path : cases[row].files) {
      platform.addFile(path, "");
    }
    std::optional<std::string> found =
        findArchivedDayFile(platform.files(), cases[row].base);
    EXPECT_EQ(cases[row].found != nullptr, found.has_value()) << "row " << row;
    if (found && cases[row].found != nullptr) {
      EXPECT_EQ(cases[row].found, *found) << "row " << row;
    }
  }
}

TEST(ArchiveHint, EndsANotFoundLine) {
  VirtualPlatform platform{"/c/NET"};
  EXPECT_EQ("", archiveHint(platform.files(), "POINTS"));
  platform.addFile("C:\\NET\\POINTS.Z52", "");
  EXPECT_EQ("; found POINTS.Z52, an archive: unpack it first",
            archiveHint(platform.files(), "POINTS"));
}

}  // namespace
}  // namespace tarnvek
