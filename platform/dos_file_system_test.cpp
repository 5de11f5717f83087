// platform/dos_file_system_test.cpp: DOS drives, current directories and
// names over an in-memory host.
#include "platform/dos_file_system.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "run/failure.h"
#include "tests/virtual_platform.h"

namespace tarnvek {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Runs the operation and gives the number of the Failure it raised, or 0 when it came back
// normally, so EXPECT_EQ(0, ...) reads as success. Any other exception passes through and fails
// the test.
int failureOf(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const Failure& failure) {
    return failure.number();
  }
  return 0;
}

// Shared start of the tests: C: is /srv/dos, D: is /other and Z: is the whole host. Index 2 is C
// because a drive's slot is its letter minus 'A'. Tests add their own entries to `host` and build
// the DosFileSystem themselves, since the constructor takes its own copy of `drives`.
struct DosFileSystemTest : testing::Test {
  DosFileSystemTest() {
    host.addDirectory("/srv/dos/fd/util");
    host.addDirectory("/other");
    drives[2] = "/srv/dos";
    // The trailing '/' is deliberate: the constructor has to drop it. Kept, "/other/" would not be
    // a prefix of "/other", and that start directory would land on Z: instead of D:.
    drives[3] = "/other/";
    drives[25] = "/";
  }
  MemoryHostFileSystem host;
  DriveMap drives;
};

// For /srv/dos/fd/util both C: and Z: hold the directory. "/srv/dos" counts as 9 (8 characters and
// the slash after it) and "/" as 1, so C: wins. /srv is above C:'s directory, which leaves only
// Z:.
TEST_F(DosFileSystemTest, StartDirectoryIsOnTheLongestMappedPrefix) {
  EXPECT_EQ("C:\\fd\\util",
            DosFileSystem(host, drives, "/srv/dos/fd/util").currentDirectory());
  EXPECT_EQ("Z:\\srv", DosFileSystem(host, drives, "/srv").currentDirectory());
  EXPECT_EQ("D:\\", DosFileSystem(host, drives, "/other").currentDirectory());
  // A prefix must end at a name: /srv/dosx is not on C:.
  host.addDirectory("/srv/dosx");
  EXPECT_EQ("Z:\\srv\\dosx",
            DosFileSystem(host, drives, "/srv/dosx").currentDirectory());
}

TEST(DosFileSystemDriveRoots, AWindowsDriveRootKeepsItsSlash) {
  // "C:" alone would be drive C's current directory on Windows.
  MemoryHostFileSystem host;
  host.addFile("C:/dos/fd/SETUP.FD", "setup");
  host.addFile("C:/other/F", "f");
  DriveMap drives;
  drives[2] = "C:/";
  // Loses its last slash and becomes "C:/dos", while "C:/" is a host root and keeps it. For
  // C:/dos/fd the lengths compared are then 7 for D: and 3 for C:, so the start directory is on
  // D:.
  drives[3] = "C:/dos/";
  EXPECT_EQ("D:\\fd",
            DosFileSystem(host, drives, "C:/dos/fd").currentDirectory());
  EXPECT_EQ("C:\\", DosFileSystem(host, drives, "C:/").currentDirectory());
  DosFileSystem files(host, drives, "C:/other");
  EXPECT_EQ("C:\\other", files.currentDirectory());
  char buffer[8];
  EXPECT_EQ(1u, files.open("F", OpenMode::kRead, Deny::kNone)->read(buffer, 8));
  EXPECT_EQ(5u, files.open("D:\\FD\\setup.fd", OpenMode::kRead, Deny::kNone)
                    ->read(buffer, 8));
  files.changeDirectory("\\");
  EXPECT_EQ("C:\\", files.currentDirectory());
  // F was the first file opened, so it is the front entry. Ten characters are just the length of
  // "C:/other/F"; what the host records after the path does not matter here.
  EXPECT_EQ("C:/other/F", host.opens().front().substr(0, 10));
}

TEST_F(DosFileSystemTest, EachDriveKeepsItsCurrentDirectory) {
  DosFileSystem files(host, drives, "/srv/dos/fd/util");
  files.changeDrive('d');
  EXPECT_EQ("D:\\", files.currentDirectory());
  files.changeDirectory("C:\\FD");  // another drive's directory
  EXPECT_EQ("D:\\", files.currentDirectory());
  files.changeDrive('C');
  EXPECT_EQ("C:\\fd", files.currentDirectory());
  files.changeDirectory("UTIL/../../fd/./util");
  EXPECT_EQ("C:\\fd\\util", files.currentDirectory());
  // Two levels deep, so the first two ".." reach the root and the other two find nothing left to
  // pop.
  files.changeDirectory("..\\..\\..\\..");  // ".." stays at the root
  EXPECT_EQ("C:\\", files.currentDirectory());
  // Nor is it the start drive when no drive holds the current directory.
  DriveMap twoDrives;
  // B: is mapped, but its directory does not exist on the host. firstDriveWithRoot() therefore
  // passes over it and takes C:, the next drive whose directory opens, and the start is at its
  // root.
  twoDrives['B' - 'A'] = "/srv/missing";
  twoDrives['C' - 'A'] = "/srv/dos";
  EXPECT_EQ("C:\\",
            DosFileSystem(host, twoDrives, "/elsewhere").currentDirectory());
}

TEST_F(DosFileSystemTest, OtherDrivesStartWhereTheyAreGivenElseAtTheRoot) {
  host.addDirectory("/other/Sub");
  auto currentOf = [](DosFileSystem& files, char drive) {
    files.changeDrive(drive);
    return files.currentDirectory();
  };
  // B: (a letter before the start drive) and Z: hold the start directory
  // too, but only the start drive starts in it.
  drives[1] = "/srv";
  DosFileSystem plain(host, drives, "/srv/dos/fd/util");
  EXPECT_EQ("B:\\", currentOf(plain, 'B'));
  EXPECT_EQ("Z:\\", currentOf(plain, 'Z'));
  EXPECT_EQ("D:\\", currentOf(plain, 'D'));
  EXPECT_EQ("C:\\fd\\util", currentOf(plain, 'C'));

  DriveMap given;
  given[2] = "/srv/dos";    // the start drive: the start directory wins
  given[3] = "/other/Sub";  // as stored
  given[25] = "/srv/dos/fd";
  DosFileSystem files(host, drives, "/srv/dos/fd/util", given);
  EXPECT_EQ("C:\\fd\\util", files.currentDirectory());
  // Each drive's own, asked without making it current.
  EXPECT_EQ("D:\\Sub", files.currentDirectoryOn('d'));
  EXPECT_EQ("Z:\\srv\\dos\\fd", files.currentDirectoryOn('Z'));
  EXPECT_EQ("C:\\fd\\util", files.currentDirectoryOn('C'));
  EXPECT_EQ(5, failureOf([&] { files.currentDirectoryOn('1'); }));
  EXPECT_EQ("D:\\Sub", currentOf(files, 'D'));
  EXPECT_EQ("Z:\\srv\\dos\\fd", currentOf(files, 'Z'));
  // Outside the drive's directory: its root.
  given[3] = "/srv/dos/fd";
  DosFileSystem outside(host, drives, "/srv/dos/fd/util", given);
  EXPECT_EQ("D:\\", currentOf(outside, 'D'));
}

TEST_F(DosFileSystemTest, DriveAndDirectoryFailures) {
  DosFileSystem files(host, drives, "/srv/dos");
  // The letter check comes before the look at the map: '1' can be no drive at all (5), while Q is
  // a proper letter without a directory (68).
  EXPECT_EQ(5, failureOf([&] { files.changeDrive('1'); }));
  EXPECT_EQ(68, failureOf([&] { files.changeDrive('Q'); }));
  EXPECT_EQ(76, failureOf([&] { files.changeDirectory("\\NOWHERE"); }));
  // An empty path is refused only when changing directory. For listFiles() and claimDirectory() it
  // means the current directory.
  EXPECT_EQ(76, failureOf([&] { files.changeDirectory(""); }));
  // Each failure is raised before any member is assigned, so a refused change leaves the drive and
  // its directory as they were.
  EXPECT_EQ("C:\\", files.currentDirectory());
}

TEST_F(DosFileSystemTest, NamesMatchWithoutRegardToCaseExactFirst) {
  host.addFile("/srv/dos/fd/Setup.FD", "mixed");
  host.addFile("/srv/dos/fd/setup.fd", "lower");
  host.addFile("/srv/dos/fd/POINTS.123", "upper");
  DosFileSystem files(host, drives, "/srv/dos");
  auto contentOf = [&files](const std::string& name) {
    auto file = files.open(name, OpenMode::kRead, Deny::kNone);
    char buffer[16];
    return std::string(buffer, file->read(buffer, sizeof buffer));
  };
  EXPECT_EQ("lower", contentOf("FD\\setup.fd"));
  EXPECT_EQ("mixed", contentOf("fd/SETUP.FD"));  // "Setup.FD" sorts first
  EXPECT_EQ("upper", contentOf("c:/FD/points.123"));
  EXPECT_THAT(*files.listFiles("FD"),
              ElementsAre("POINTS.123", "Setup.FD", "setup.fd"));
  EXPECT_FALSE(files.listFiles("C:\\MISSING"));
}

// Beside the files, every link, whatever it leads to; the stamp is the
// host directory's.
TEST_F(DosFileSystemTest, ListingGivesTheLinksAndTheStampTheHosts) {
  host.addFile("/srv/dos/fd/NODELIST.100", "");
  host.addLink("/srv/dos/fd/NODELIST.101", "/srv/dos/fd/NODELIST.100");
  host.addLink("/srv/dos/fd/NODELIST.102", "/srv/dos/gone");
  host.addDirectory("/srv/dos/fd/NET");
  DosFileSystem files(host, drives, "/srv/dos");
  std::optional<DirectoryListing> listing = files.listDirectory("FD");
  ASSERT_TRUE(listing);
  EXPECT_THAT(listing->files, ElementsAre("NODELIST.100", "NODELIST.101"));
  EXPECT_THAT(listing->links, ElementsAre("NODELIST.101", "NODELIST.102"));
  EXPECT_FALSE(files.listDirectory("C:\\MISSING"));

  std::optional<DirectoryStamp> stamp = files.directoryStamp("FD");
  ASSERT_TRUE(stamp);
  EXPECT_EQ(stamp, files.directoryStamp("C:\\FD"));
  EXPECT_NE(stamp, files.directoryStamp(""));  // the start directory
  host.addFile("/srv/dos/fd/NODELIST.103", "");
  EXPECT_NE(stamp, files.directoryStamp("FD"));
  EXPECT_FALSE(files.directoryStamp("C:\\MISSING"));
  host.giveDirectoryStamps(false);
  EXPECT_FALSE(files.directoryStamp("FD"));
}

TEST_F(DosFileSystemTest, CreatedFilesGetUpperCaseNames) {
  DosFileSystem files(host, drives, "/srv/dos/fd");
  // Closed at once because the handle denies all sharing; left open, it would stand in the way of
  // the second open of the same file.
  files.open("fdpoint.pvt", OpenMode::kAppend, Deny::kReadWrite)->close();
  EXPECT_TRUE(host.hasFile("/srv/dos/fd/FDPOINT.PVT"));
  // A third spelling finds the stored FDPOINT.PVT and opens that. Upper case is applied only to a
  // name that matches nothing, so no second file appears in the listing.
  files.open("Fdpoint.Pvt", OpenMode::kAppend, Deny::kReadWrite)->close();
  EXPECT_THAT(*files.listFiles(""), ElementsAre("FDPOINT.PVT"));
  files.remove("fdpoint.pvt");
  EXPECT_FALSE(host.hasFile("/srv/dos/fd/FDPOINT.PVT"));
}

// Like failureOf, but gives the whole line a user would see, for tests of the wording. "no
// failure" cannot be mistaken for such a line.
std::string failureTextOf(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const Failure& failure) {
    return failureLine(failure);
  }
  return "no failure";
}

// A drive that does not exist is failure 68 wherever a path names it, and
// the line says why: the variable to set, or what the variable names.
TEST_F(DosFileSystemTest, EveryPathOnADriveThatDoesNotExistIs68) {
  host.addFile("/srv/file.txt", "");
  drives['M' - 'A'] = "/srv/missing";
  drives['N' - 'A'] = "/srv/file.txt";
  DosFileSystem files(host, drives, "/srv/dos");
  struct Drive {
    char letter;
    std::string why;
  };
  const Drive kDrives[] = {
      {'Q',
       "drive Q: is not mapped: set TARNVEK_DRIVE_Q to its host "
       "directory"},
      {'M',
       "drive M: names no directory: TARNVEK_DRIVE_M=/srv/missing does "
       "not exist"},
      {'N',
       "drive N: names no directory: TARNVEK_DRIVE_N=/srv/file.txt is "
       "not a directory"},
  };
  struct Operation {
    const char* path;  // after the drive letter
    std::function<void(const std::string&)> operation;
    const char* doing;  // what the line says before the reason; "": nothing
  };
  const Operation kOperations[] = {
      {":", [&](const std::string& p) { files.changeDrive(p[0]); }, ""},
      {":\\FD", [&](const std::string& p) { files.changeDirectory(p); }, ""},
      {":", [&](const std::string& p) { files.listFiles(p); }, ""},
      {":\\LISTS\\", [&](const std::string& p) { files.listFiles(p); }, ""},
      {":\\", [&](const std::string& p) { files.claimDirectory(p); }, ""},
      {":\\LOGS\\X.LOG",
       [&](const std::string& p) {
         files.open(p, OpenMode::kAppend, Deny::kWrite);
       },
       "opening for appending %:\\LOGS\\X.LOG: "},
      {":X.TXT",
       [&](const std::string& p) {
         files.open(p, OpenMode::kRead, Deny::kNone);
       },
       "opening for reading %:\\X.TXT: "},
      {":\\",
       [&](const std::string& p) {
         files.open(p, OpenMode::kRead, Deny::kNone);
       },
       "opening for reading %:\\: "},
      {":\\NEW.PVT",
       [&](const std::string& p) {
         files.open(p, OpenMode::kCreateNew, Deny::kReadWrite);
       },
       "creating %:\\NEW.PVT: "},
      {":\\X", [&](const std::string& p) { files.remove(p); },
       "deleting %:\\X: "},
      {":\\X", [&](const std::string& p) { files.checkReplaceable(p); },
       "opening for reading %:\\X: "},
  };
  for (const Drive& drive : kDrives) {
    for (const Operation& operation : kOperations) {
      std::string path = drive.letter + std::string(operation.path);
      std::string doing = operation.doing;
      if (std::size_t at = doing.find('%'); at != std::string::npos) {
        doing[at] = drive.letter;
      }
      EXPECT_EQ(
          "tarnvek: failure 68 (Device unavailable): " + doing + drive.why,
          failureTextOf([&] { operation.operation(path); }))
          << path;
    }
    // Its current directory is its root, and asking it fails nothing.
    EXPECT_EQ(drive.letter + std::string(":\\"),
              files.currentDirectoryOn(drive.letter));
  }
  EXPECT_EQ("C:\\", files.currentDirectory());
}

TEST_F(DosFileSystemTest, LongPathsInFailuresAreCutAt60Characters) {
  DosFileSystem files(host, drives, "/srv/dos");
  const std::string name(100, 'N');
  // The limit covers the whole DOS path: "C:\" takes 3 characters and 57 of the 100 N's fill it up
  // to 60, with the dots added after that. A name of 100 is still under the 255 limit for host
  // names, so the open gets as far as "not found".
  const std::string cut = "C:\\" + std::string(57, 'N') + "...";
  EXPECT_EQ(
      "tarnvek: failure 53 (File not found): opening for reading " + cut,
      failureTextOf([&] { files.open(name, OpenMode::kRead, Deny::kNone); }));
  EXPECT_EQ("tarnvek: failure 76 (Path not found): directory not found: " + cut,
            failureTextOf([&] { files.changeDirectory(name); }));
}

TEST_F(DosFileSystemTest, FailuresNameDosPathsInFullAndNoHostPath) {
  host.addFile("/srv/dos/fd/util/Setup.Fd", "");
  DosFileSystem files(host, drives, "/srv/dos/fd");
  struct Case {
    std::function<void()> operation;
    const char* line;
  };
  // Paths are shown after parse() has resolved them against C:\fd, so "util\..\gone" appears as
  // C:\fd\gone, in the spelling asked for. "D:\" is shown as typed, since it leaves no component
  // to name.
  const Case cases[] = {
      {[&] { files.changeDrive('Q'); },
       "failure 68 (Device unavailable): drive Q: is not mapped: set "
       "TARNVEK_DRIVE_Q to its host directory"},
      {[&] { files.changeDrive('1'); },
       "failure 5 (Illegal function call): \"1\" is not a drive letter"},
      {[&] { files.changeDirectory("util\\..\\gone"); },
       "failure 76 (Path not found): directory not found: C:\\fd\\gone"},
      {[&] { files.open("NODIR\\X.TXT", OpenMode::kRead, Deny::kNone); },
       "failure 76 (Path not found): opening for reading C:\\fd\\NODIR\\X.TXT: "
       "directory C:\\fd\\NODIR not found"},
      {[&] { files.open("util\\missing.fd", OpenMode::kRead, Deny::kNone); },
       "failure 53 (File not found): opening for reading "
       "C:\\fd\\util\\missing.fd"},
      {[&] { files.open("", OpenMode::kRead, Deny::kNone); },
       "failure 52 (Bad file name or number): opening for reading a file "
       "with no name"},
      {[&] { files.open("D:\\", OpenMode::kRead, Deny::kNone); },
       "failure 75 (Path/File access error): opening for reading D:\\: a "
       "drive or directory, not a file"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(std::string("tarnvek: ") + c.line, failureTextOf(c.operation));
  }
  // A file opened keeps its whole DOS name, as the directory holds it, for
  // the failures of its reads and writes.
  EXPECT_EQ("C:\\fd\\util\\Setup.Fd",
            files.open("UTIL\\SETUP.FD", OpenMode::kRead, Deny::kNone)->name());
}

TEST_F(DosFileSystemTest, UnlistableDirectoryIsNamedByItsDosPath) {
  // Only the listing of fd fails. Finding "FD" needs the listing of the directory above, which
  // works. listHost() then raises the host's failure again under the same number, with the DOS
  // path in place of the host's.
  host.failListing("/srv/dos/fd", failures::kPathFileAccessError);
  DosFileSystem files(host, drives, "/srv/dos");
  EXPECT_EQ(
      "tarnvek: failure 75 (Path/File access error): reading the directory "
      "C:\\fd",
      failureTextOf([&] { files.listFiles("FD"); }));
}

TEST_F(DosFileSystemTest, OpenFailures) {
  host.addFile("/srv/dos/fd/util/held", "");
  DosFileSystem files(host, drives, "/srv/dos");
  struct Case {
    std::string name;
    OpenMode mode;
    int number;
  };
  const Case cases[] = {
      {"", OpenMode::kRead, 52},
      {"MISSING.TXT", OpenMode::kRead, 53},
      {"NODIR\\X.TXT", OpenMode::kAppend, 76},
      {"Q:\\X.TXT", OpenMode::kRead, 68},
      {"1:\\X.TXT", OpenMode::kRead, 5},
      {"FD", OpenMode::kRead, 75},  // a directory
      {"BAD*.TXT", OpenMode::kCreate, 64},
      {"BAD?.TXT", OpenMode::kRead, 64},
      {"A<B", OpenMode::kAppend, 64},
      {"A|B", OpenMode::kAppend, 64},
      {"A\"B", OpenMode::kAppend, 64},
      {std::string("A\0B", 3), OpenMode::kAppend, 64},
      {"A\tB", OpenMode::kAppend, 64},
      {std::string(256, 'L'), OpenMode::kRead,
       64},  // longer than any host name
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.number,
              failureOf([&] { files.open(c.name, c.mode, Deny::kNone); }))
        << testing::PrintToString(c.name);
  }
  EXPECT_EQ(53, failureOf([&] { files.remove("MISSING"); }));
}

TEST_F(DosFileSystemTest, SharingModesOfTwoOpens) {
  host.addFile("/srv/dos/f", "x");
  DosFileSystem files(host, drives, "/srv/dos");
  // Denies writing to others but not reading, so the reader below gets in and the second writer
  // does not.
  auto log = files.open("F", OpenMode::kAppend, Deny::kWrite);
  EXPECT_EQ(0,
            failureOf([&] { files.open("F", OpenMode::kRead, Deny::kNone); }));
  EXPECT_EQ(
      70, failureOf([&] { files.open("F", OpenMode::kAppend, Deny::kNone); }));
  // Closing alone lifts the denial; the File object lives on to the end of the test.
  log->close();
  EXPECT_EQ(
      0, failureOf([&] { files.open("F", OpenMode::kAppend, Deny::kNone); }));
}

// A FIFO, socket or device is no file: refused where a file is opened or
// deleted, in every spelling, and left out of a listing.
TEST_F(DosFileSystemTest, OnlyRegularFilesAreFiles) {
  host.addSpecial("/srv/dos/fifo.pvt");
  host.addFile("/srv/dos/FILE.PVT", "");
  DosFileSystem files(host, drives, "/srv/dos");
  for (OpenMode mode : {OpenMode::kRead, OpenMode::kReadOrCreate,
                        OpenMode::kAppend, OpenMode::kCreate}) {
    EXPECT_EQ(75, failureOf([&] { files.open("FIFO.PVT", mode, Deny::kNone); }))
        << static_cast<int>(mode);
  }
  // DosFileSystem does not look at the kind when deleting; this refusal comes from the host
  // directory.
  EXPECT_EQ(75, failureOf([&] { files.remove("fifo.pvt"); }));
  EXPECT_THAT(files.listFiles("C:\\").value(), ElementsAre("FILE.PVT"));
}

TEST_F(DosFileSystemTest, ClaimsResolveTheDirectory) {
  DosFileSystem files(host, drives, "/srv/dos/fd/util");
  // The claim lasts as long as this object, so it must be kept in a variable. The second claim
  // below spells the directory differently but resolves to the same one, and so meets the first.
  std::unique_ptr<DirectoryClaim> claim = files.claimDirectory("");
  EXPECT_TRUE(host.isClaimed("/srv/dos/fd/util"));
  EXPECT_EQ(70, failureOf([&] { files.claimDirectory("c:\\FD\\Util"); }));
  EXPECT_EQ(76, failureOf([&] { files.claimDirectory("C:\\GONE"); }));
  claim.reset();
  EXPECT_FALSE(host.isClaimed("/srv/dos/fd/util"));
}

TEST_F(DosFileSystemTest, DeleteIsRefusedWhileOpen) {
  host.addFile("/srv/dos/f", "x");
  DosFileSystem files(host, drives, "/srv/dos");
  auto viewer = files.open("F", OpenMode::kRead, Deny::kNone);
  EXPECT_EQ(70, failureOf([&] { files.remove("F"); }));
  viewer->close();
  EXPECT_EQ(0, failureOf([&] { files.remove("F"); }));
}

/// A file created new by `files` as `name`, holding `content`.
std::unique_ptr<File> created(DosFileSystem& files, const std::string& name,
                              const std::string& content) {
  std::unique_ptr<File> file =
      files.open(name, OpenMode::kCreateNew, Deny::kReadWrite);
  file->write(content.data(), content.size());
  return file;
}

TEST_F(DosFileSystemTest, ReplaceRenamesOverTheOldFileBesideIt) {
  host.addFile("/srv/dos/fd/fdpoint.pvt", "old");
  DosFileSystem files(host, drives, "/srv/dos");
  files.changeDirectory("FD");
  std::unique_ptr<File> fresh = created(files, "new.$$$", "new");
  {
    auto reader = files.open("FDPOINT.PVT", OpenMode::kRead, Deny::kNone);
    EXPECT_EQ(70, failureOf([&] { files.replace(*fresh, "FDPOINT.PVT"); }));
  }
  EXPECT_EQ("old", host.content("/srv/dos/fd/fdpoint.pvt"));
  files.replace(*fresh, "FDPOINT.PVT");  // the stored spelling is kept
  fresh->close();
  EXPECT_EQ("new", host.content("/srv/dos/fd/fdpoint.pvt"));
  EXPECT_FALSE(host.hasFile("/srv/dos/fd/NEW.$$$"));
  // The new name is made durable on its own, so that a failing sync is
  // told apart from a replace that did not take place.
  EXPECT_THAT(host.madeDurable(), IsEmpty());
  files.makeEntryDurable("FDPOINT.PVT");
  EXPECT_THAT(host.madeDurable(), ElementsAre("/srv/dos/fd"));
  host.failNextDirectorySync("/srv/dos/fd", 57);
  EXPECT_EQ(57, failureOf([&] { files.makeEntryDurable("FDPOINT.PVT"); }));
  // A missing old file is no failure; the new name is upper case.
  std::unique_ptr<File> other = created(files, "C:\\FD\\X.$$$", "x");
  files.replace(*other, "other.pvt");
  EXPECT_EQ("x", host.content("/srv/dos/fd/OTHER.PVT"));
  // A read-only old file is not replaced, as DOS does not delete it.
  host.setReadOnly("/srv/dos/fd/OTHER.PVT");
  std::unique_ptr<File> third = created(files, "Y.$$$", "y");
  EXPECT_EQ(75, failureOf([&] { files.checkReplaceable("OTHER.PVT"); }));
  EXPECT_EQ(75, failureOf([&] { files.replace(*third, "OTHER.PVT"); }));
  EXPECT_EQ("x", host.content("/srv/dos/fd/OTHER.PVT"));
  EXPECT_EQ("y", host.content("/srv/dos/fd/Y.$$$"));
}

// The file created is held open: whatever takes its name meanwhile (another
// file, another spelling, a link, a second name of it) receives none of its
// bytes and is not what the replace renames (75, nothing changed), nor
// what the end removes.
TEST_F(DosFileSystemTest, ReplaceTakesOnlyTheFileCreatedAndHeld) {
  const std::string work = "/srv/dos/fd/FDPOINT.$$$";
  const std::string output = "/srv/dos/fd/FDPOINT.PVT";
  struct Case {
    const char* name;
    std::function<void(MemoryHostFileSystem&)> swap;  // between two writes
    const char* atName;  // the host path that then has the name
    const char* why;     // what the replace's failure says
  };
  const Case cases[] = {
      {"another file",
       [&](MemoryHostFileSystem& host) {
         host.unlinkName(work);
         host.addFile(work, "planted\r\n");
       },
       "/srv/dos/fd/FDPOINT.$$$", kNotTheCreatedFileWhy},
      {"another spelling",
       [&](MemoryHostFileSystem& host) {
         host.unlinkName(work);
         host.addFile("/srv/dos/fd/fdpoint.$$$", "planted\r\n");
       },
       "/srv/dos/fd/fdpoint.$$$", kNotTheCreatedFileWhy},
      {"a link to a file outside",
       [&](MemoryHostFileSystem& host) {
         host.unlinkName(work);
         host.addFile("/other/victim", "planted\r\n");
         host.addLink(work, "/other/victim");
       },
       "/other/victim", kNotTheCreatedFileWhy},
      {"a hard link to a file outside, in its place",
       [&](MemoryHostFileSystem& host) {
         host.unlinkName(work);
         host.addFile("/other/victim", "planted\r\n");
         host.addHardLink(work, "/other/victim");
       },
       "/other/victim", kNotTheCreatedFileWhy},
      {"a second name of it",
       [&](MemoryHostFileSystem& host) {
         host.addHardLink("/other/copy", work);
       },
       nullptr, kCreatedFileLinkedWhy},
  };
  for (const Case& c : cases) {
    MemoryHostFileSystem host;
    host.addDirectory("/srv/dos/fd");
    host.addDirectory("/other");
    host.addFile(output, "old\r\n");
    DosFileSystem files(host, drives, "/srv/dos/fd");
    std::unique_ptr<File> file = created(files, "FDPOINT.$$$", "a\r\n");
    c.swap(host);
    file->write("b\r\n", 3);
    try {
      files.replace(*file, "FDPOINT.PVT");
      ADD_FAILURE() << c.name << ": replaced";
    } catch (const Failure& failure) {
      EXPECT_EQ(75, failure.number()) << c.name;
      EXPECT_EQ("replacing C:\\fd\\FDPOINT.$$$" + std::string(c.why),
                failure.doing() + " " + failure.name())
          << c.name;
    }
    EXPECT_EQ("old\r\n", host.content(output)) << c.name;
    if (c.atName != nullptr) {
      EXPECT_EQ("planted\r\n", host.content(c.atName)) << c.name;
    }
    files.removeCreated(*file);
    if (c.atName != nullptr) {
      EXPECT_EQ("planted\r\n", host.content(c.atName)) << c.name << ": kept";
    } else {
      EXPECT_FALSE(host.hasFile(work)) << c.name;
    }
    EXPECT_EQ("old\r\n", host.content(output)) << c.name;
  }
}

// Undisturbed, the file created is the one renamed, with every byte written
// to it, and the end removes it by its name.
TEST_F(DosFileSystemTest, TheHeldFileIsRemovedByItsName) {
  DosFileSystem files(host, drives, "/srv/dos/fd");
  std::unique_ptr<File> file = created(files, "FDPOINT.$$$", "a\r\n");
  EXPECT_EQ("a\r\n", host.content("/srv/dos/fd/FDPOINT.$$$"));
  files.removeCreated(*file);
  EXPECT_FALSE(host.hasFile("/srv/dos/fd/FDPOINT.$$$"));
  EXPECT_EQ("a\r\n", host.removedContent("/srv/dos/fd/FDPOINT.$$$"));
  EXPECT_EQ(52, failureOf([&] { file->write("b", 1); })) << "closed";
}

// A write never goes to a file that has other names: one of them may be
// another user's file, linked in here by someone who may write this
// directory.
TEST_F(DosFileSystemTest, WritesRefuseAFileWithOtherNames) {
  host.addFile("/other/victim", "precious");
  host.addHardLink("/srv/dos/fd/TARNVEK.LOG", "/other/victim");
  DosFileSystem files(host, drives, "/srv/dos/fd");
  for (OpenMode mode : {OpenMode::kAppend, OpenMode::kCreate}) {
    EXPECT_EQ(75,
              failureOf([&] { files.open("TARNVEK.LOG", mode, Deny::kWrite); }))
        << static_cast<int>(mode);
  }
  EXPECT_EQ("precious", host.content("/other/victim"));
  char buffer[16];
  EXPECT_EQ(8u, files.open("TARNVEK.LOG", OpenMode::kRead, Deny::kNone)
                    ->read(buffer, sizeof buffer));
}

TEST_F(DosFileSystemTest, CreateNewRefusesAnyEntryOfTheName) {
  host.addFile("/srv/dos/taken.$$$", "planted");
  DosFileSystem files(host, drives, "/srv/dos");
  // The planted file is stored in lower case. Matching without regard to case finds it, and the
  // create is made under that stored name, where the host refuses it.
  EXPECT_EQ(75, failureOf([&] {
              files.open("TAKEN.$$$", OpenMode::kCreateNew, Deny::kReadWrite);
            }));
  EXPECT_EQ("planted", host.content("/srv/dos/taken.$$$"));
  files.open("FRESH.$$$", OpenMode::kCreateNew, Deny::kReadWrite)->close();
  EXPECT_TRUE(host.hasFile("/srv/dos/FRESH.$$$"));
}

// Reads follow a link; writes never do, and a delete takes the link
// itself, never what it points at.
TEST_F(DosFileSystemTest, WritesRefuseALinkThatReadsFollow) {
  host.addFile("/other/victim", "precious");
  host.addLink("/srv/dos/fd/TARNVEK.LOG", "/other/victim");
  // A link to nothing: writing through it would create /other/nowhere, which the last check of the
  // test rules out.
  host.addLink("/srv/dos/fd/GONE.LOG", "/other/nowhere");
  DosFileSystem files(host, drives, "/srv/dos/fd");
  for (OpenMode mode :
       {OpenMode::kAppend, OpenMode::kCreate, OpenMode::kCreateNew}) {
    EXPECT_EQ(75,
              failureOf([&] { files.open("tarnvek.log", mode, Deny::kWrite); }))
        << static_cast<int>(mode);
    EXPECT_EQ(75, failureOf([&] { files.open("GONE.LOG", mode, Deny::kNone); }))
        << static_cast<int>(mode);
  }
  char buffer[16];
  EXPECT_EQ(8u, files.open("TARNVEK.LOG", OpenMode::kRead, Deny::kNone)
                    ->read(buffer, sizeof buffer));
  // GONE.LOG is left out because an entry is listed only when its kind is a file, and a link to
  // nothing has no file behind it.
  EXPECT_THAT(*files.listFiles(""), ElementsAre("TARNVEK.LOG"));
  files.remove("TARNVEK.LOG");
  files.remove("GONE.LOG");
  EXPECT_FALSE(host.isLink("/srv/dos/fd/TARNVEK.LOG"));
  EXPECT_FALSE(host.isLink("/srv/dos/fd/GONE.LOG"));
  EXPECT_EQ("precious", host.content("/other/victim"));
  EXPECT_FALSE(host.hasFile("/other/nowhere"));
}

TEST_F(DosFileSystemTest, DeleteRefusesWhatIsNoFileNorLink) {
  host.addDirectory("/srv/dos/fd/FDPOINT.$$$");
  host.addSpecial("/srv/dos/fd/FIFO.$$$");
  DosFileSystem files(host, drives, "/srv/dos/fd");
  EXPECT_EQ(75, failureOf([&] { files.remove("fdpoint.$$$"); }));
  EXPECT_EQ(75, failureOf([&] { files.remove("FIFO.$$$"); }));
  EXPECT_EQ(HostKind::kDirectory, host.kind("/srv/dos/fd/FDPOINT.$$$"));
}

// An entry planted between the look at a name and the open of it: the
// exclusive create meets it and refuses.
TEST_F(DosFileSystemTest, EntryPlantedJustBeforeACreateIsRefused) {
  host.addFile("/other/victim", "precious");
  // Runs after resolveFile() has found the name missing, so the kind check in open() has already
  // passed. Only the host's exclusive create can still notice the link.
  host.beforeOpen("/srv/dos/fd/FDPOINT.$$$", [&] {
    host.addLink("/srv/dos/fd/FDPOINT.$$$", "/other/victim");
  });
  DosFileSystem files(host, drives, "/srv/dos/fd");
  EXPECT_EQ(75, failureOf([&] {
              files.open("FDPOINT.$$$", OpenMode::kCreateNew, Deny::kReadWrite);
            }));
  EXPECT_EQ("precious", host.content("/other/victim"));
}

// The current directory is resolved when it is made current and held: moved
// away and replaced by a link, it is still the one every name is taken in.
TEST_F(DosFileSystemTest, CurrentDirectoryHeldWhenSwappedForALink) {
  host.addFile("/srv/dos/fd/POINTS.123", "points");
  host.addFile("/other/POINTS.123", "planted");
  DosFileSystem files(host, drives, "/srv/dos");
  // Stores both the open directory and its stored name "fd"; the two checks on POINTS.123 below
  // depend on the pair.
  files.changeDirectory("FD");
  host.moveDirectory("/srv/dos/fd", "/srv/dos/moved");
  host.addLink("/srv/dos/fd", "/other");
  char buffer[16];
  auto read = [&](const std::string& name) {
    auto file = files.open(name, OpenMode::kRead, Deny::kNone);
    return std::string(buffer, file->read(buffer, sizeof buffer));
  };
  EXPECT_EQ("points", read("POINTS.123"));
  // A full path still uses the held directory when its components equal the stored ones exactly,
  // case included. "fd" does.
  EXPECT_EQ("points", read("C:\\fd\\POINTS.123"));
  files.open("FDPOINT.PVT", OpenMode::kAppend, Deny::kReadWrite)->close();
  EXPECT_THAT(*files.listFiles(""), ElementsAre("FDPOINT.PVT", "POINTS.123"));
  EXPECT_TRUE(host.hasFile("/srv/dos/moved/FDPOINT.PVT"));
  EXPECT_FALSE(host.hasFile("/other/FDPOINT.PVT"));
  // Another spelling is another path, resolved as the tree is now.
  EXPECT_EQ("planted", read("C:\\FD\\POINTS.123"));
}

}  // namespace
}  // namespace tarnvek
