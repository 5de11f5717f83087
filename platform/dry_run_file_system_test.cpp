// platform/dry_run_file_system_test.cpp: a dry run's opens, removes and
// replaces meet what the run's meet, with the same failure lines, and leave
// the tree as it was.
#include "platform/dry_run_file_system.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "run/failure.h"
#include "tests/virtual_platform.h"

namespace tarnvek {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Turns an outcome into text, so that a real run and a dry run can be compared as strings. Only a
// Failure is caught; any other exception ends the test.
std::string failureTextOf(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const Failure& failure) {
    return failureLine(failure);
  }
  return "no failure";
}

// What a case puts in the tree, in the start directory C:\; what it hands
// back stays open while the operation runs (another program's open).
using Arrange = std::function<std::unique_ptr<File>(VirtualPlatform&)>;

std::unique_ptr<File> nothingHeld(VirtualPlatform&) {
  return nullptr;
}

// The file is there but nobody holds it, hence the null handed back. The pointers are captured as
// they are, so the texts must outlive the Arrange; the cases pass literals.
Arrange fileWith(const char* hostPath, const char* content) {
  return [=](VirtualPlatform& platform) {
    platform.host.addFile(hostPath, content);
    return std::unique_ptr<File>();
  };
}

// Another program appends to the file, denying writing to others.
Arrange heldFile(const char* hostPath) {
  return [=](VirtualPlatform& platform) {
    platform.host.addFile(hostPath, "held");
    // Opened on the host under another program's name, so the clash comes from outside the run.
    // The case must keep the returned file, as destroying it closes it and ends the sharing.
    return platform.host.open(hostPath, OpenMode::kAppend, Deny::kWrite,
                              "other");
  };
}

// Each case is arranged on two platforms, one for a real run and one for a dry run. The same open
// must end in the same text on both, while the tree under the dry run stays as arranged.
TEST(DryRunFileSystem, WritingOpensFailAsTheRunsAndChangeNothing) {
  struct Case {
    const char* name;
    Arrange arrange;
    const char* file;
    OpenMode mode;
    const char* failure;  // nullptr: none
  };
  const Case cases[] = {
      {"a log that is there", fileWith("/c/RUN.LOG", "old\r\n"), "RUN.LOG",
       OpenMode::kAppend, nullptr},
      {"a log that is not", nothingHeld, "RUN.LOG", OpenMode::kAppend, nullptr},
      {"a log held by another program", heldFile("/c/RUN.LOG"), "RUN.LOG",
       OpenMode::kAppend,
       "tarnvek: failure 70 (Permission denied): C:\\RUN.LOG is held by "
       "another program (opening for appending was refused)"},
      {"a link to a file",
       [](VirtualPlatform& platform) {
         // The target exists, so the refusal is due to the link and not to a missing file; the
         // next case has the link without a target and gets another text.
         platform.host.addFile("/c/OTHER", "other");
         platform.host.addLink("/c/RUN.LOG", "/c/OTHER");
         return std::unique_ptr<File>();
       },
       "RUN.LOG", OpenMode::kAppend,
       "tarnvek: failure 75 (Path/File access error): opening C:\\RUN.LOG: a "
       "link, which no write follows"},
      {"a link that leads nowhere",
       [](VirtualPlatform& platform) {
         platform.host.addLink("/c/RUN.LOG", "/c/NOWHERE");
         return std::unique_ptr<File>();
       },
       "RUN.LOG", OpenMode::kAppend,
       "tarnvek: failure 75 (Path/File access error): opening for appending "
       "C:\\RUN.LOG: not a regular file"},
      {"a directory",
       [](VirtualPlatform& platform) {
         platform.host.addDirectory("/c/RUN.LOG");
         return std::unique_ptr<File>();
       },
       "RUN.LOG", OpenMode::kAppend,
       "tarnvek: failure 75 (Path/File access error): opening for appending "
       "C:\\RUN.LOG: a directory, not a file"},
      {"a FIFO",
       [](VirtualPlatform& platform) {
         platform.host.addSpecial("/c/RUN.LOG");
         return std::unique_ptr<File>();
       },
       "RUN.LOG", OpenMode::kAppend,
       "tarnvek: failure 75 (Path/File access error): opening for appending "
       "C:\\RUN.LOG: not a regular file"},
      {"a missing directory", nothingHeld, "NODIR\\RUN.LOG", OpenMode::kAppend,
       "tarnvek: failure 76 (Path not found): opening for appending "
       "C:\\NODIR\\RUN.LOG: directory C:\\NODIR not found"},
      {"a drive that is not mapped", nothingHeld, "Q:\\RUN.LOG",
       OpenMode::kAppend,
       "tarnvek: failure 68 (Device unavailable): opening for appending "
       "Q:\\RUN.LOG: drive Q: is not mapped: set TARNVEK_DRIVE_Q to its host "
       "directory"},
      {"a bad name", nothingHeld, "RUN<.LOG", OpenMode::kAppend,
       "tarnvek: failure 64 (Bad file name): opening for appending RUN<.LOG: "
       "not a valid DOS file name"},
      {"an exclusive create of a new name", nothingHeld, "FDPOINT.$$$",
       OpenMode::kCreateNew, nullptr},
      {"an exclusive create over a file", fileWith("/c/FDPOINT.$$$", "left"),
       "FDPOINT.$$$", OpenMode::kCreateNew,
       "tarnvek: failure 75 (Path/File access error): creating "
       "C:\\FDPOINT.$$$"},
      // Neither emptied nor created.
      {"a create over a file", fileWith("/c/NEW.TXT", "old"), "NEW.TXT",
       OpenMode::kCreate, nullptr},
      {"a read or create of a new name", nothingHeld, "NEW.TXT",
       OpenMode::kReadOrCreate, nullptr},
  };
  for (const Case& c : cases) {
    // Two platforms are needed because the real run does change its tree, for example by creating
    // RUN.LOG. Each held file is declared after its platform and so is closed before the platform
    // goes.
    VirtualPlatform run;
    std::unique_ptr<File> heldInRun = c.arrange(run);
    VirtualPlatform dry;
    std::unique_ptr<File> heldInDry = c.arrange(dry);
    // Taken after the arranging and before the dry run begins, so that any later difference comes
    // from the dry run.
    std::map<std::string, std::string> before = dry.host.entries();
    dry.beginDryRun();

    // Opened and closed in one expression, so a failure of the close would show in the text as
    // well.
    std::string runs = failureTextOf(
        [&] { run.files().open(c.file, c.mode, Deny::kWrite)->close(); });
    std::string dries = failureTextOf(
        [&] { dry.files().open(c.file, c.mode, Deny::kWrite)->close(); });

    // The real run is held to the expected line first, the dry run then to the real one: which of
    // the two checks fails tells whether the expectation or the dry run is off.
    EXPECT_EQ(c.failure == nullptr ? "no failure" : c.failure, runs) << c.name;
    EXPECT_EQ(runs, dries) << c.name;
    // Opened the same way, and nothing of the tree changed.
    EXPECT_EQ(run.host.opens(), dry.host.opens()) << c.name;
    EXPECT_EQ(before, dry.host.entries()) << c.name;
  }
}

// Covers both kinds of DryRunFile: one that holds the real log and one for a name that is not on
// the disk.
TEST(DryRunFileSystem, WritesAreCountedAndACreatedFileReadsEmpty) {
  VirtualPlatform platform;
  platform.addFile("C:\\RUN.LOG", "old\r\n");
  platform.beginDryRun();
  FileSystem& files = platform.files();

  std::unique_ptr<File> log =
      files.open("RUN.LOG", OpenMode::kAppend, Deny::kWrite);
  log->write("entry\r\n", 7);
  // "entry" and its CR LF make 7 bytes. The count is not part of File, hence the cast.
  EXPECT_EQ(7u, dynamic_cast<DryRunFile&>(*log).bytesCounted());
  // The file itself, as it is, and held as the run holds it.
  EXPECT_EQ(5u, log->identity().size);
  // The second open denies nothing itself, but it wants to write while the first denies writing.
  // The clash comes from the held open, since DryRunFileSystem records no sharing for a file that
  // is there.
  EXPECT_THAT(
      [&] { files.open("RUN.LOG", OpenMode::kAppend, Deny::kNone); },
      testing::Throws<Failure>(testing::Property(&Failure::number, 70)));
  log->makeDurable();
  log->close();
  EXPECT_EQ("old\r\n", platform.content("C:\\RUN.LOG"));

  std::unique_ptr<File> created =
      files.open("NEW.LOG", OpenMode::kAppend, Deny::kWrite);
  created->write("entry\r\n", 7);
  // Closing drops only the recorded sharing; the name still counts as created, which lets the read
  // below find it.
  created->close();
  std::unique_ptr<File> reader =
      files.open("NEW.LOG", OpenMode::kRead, Deny::kNone);
  char byte = 0;
  EXPECT_EQ(0u, reader->identity().size);
  // Empty although 7 bytes were written: a created file keeps the count of its writes, not their
  // content.
  EXPECT_EQ(0u, reader->readAt(0, &byte, 1));
  EXPECT_FALSE(platform.hasFile("C:\\NEW.LOG"));
  // The log's makeDurable() above must not have reached the host.
  EXPECT_THAT(platform.host.madeDurable(), IsEmpty());
}

// First compares a remove in a real run with one in a dry run, then checks that the dry run treats
// the name as free while the disk still has it.
TEST(DryRunFileSystem, RemoveIsJudgedAndTheNameThenCountsAsGone) {
  struct Case {
    const char* name;
    Arrange arrange;
    const char* failure;  // nullptr: removed
  };
  const Case cases[] = {
      {"a file", fileWith("/c/FDPOINT.$$$", "left"), nullptr},
      {"a file held by another program", heldFile("/c/FDPOINT.$$$"),
       "tarnvek: failure 70 (Permission denied): C:\\FDPOINT.$$$ is held by "
       "another program (deleting was refused)"},
      {"a link, which goes itself",
       [](VirtualPlatform& platform) {
         // Both runs must remove the link without a failure; in the dry run the link and its
         // target stay in the tree.
         platform.host.addFile("/c/OTHER", "other");
         platform.host.addLink("/c/FDPOINT.$$$", "/c/OTHER");
         return std::unique_ptr<File>();
       },
       nullptr},
      {"a directory",
       [](VirtualPlatform& platform) {
         platform.host.addDirectory("/c/FDPOINT.$$$");
         return std::unique_ptr<File>();
       },
       "tarnvek: failure 75 (Path/File access error): deleting "
       "C:\\FDPOINT.$$$"},
      {"nothing", nothingHeld,
       "tarnvek: failure 53 (File not found): deleting C:\\FDPOINT.$$$"},
  };
  for (const Case& c : cases) {
    VirtualPlatform run;
    std::unique_ptr<File> heldInRun = c.arrange(run);
    VirtualPlatform dry;
    std::unique_ptr<File> heldInDry = c.arrange(dry);
    std::map<std::string, std::string> before = dry.host.entries();
    dry.beginDryRun();

    std::string runs =
        failureTextOf([&] { run.files().remove("FDPOINT.$$$"); });
    std::string dries =
        failureTextOf([&] { dry.files().remove("FDPOINT.$$$"); });

    EXPECT_EQ(c.failure == nullptr ? "no failure" : c.failure, runs) << c.name;
    EXPECT_EQ(runs, dries) << c.name;
    EXPECT_EQ(before, dry.host.entries()) << c.name;
    // A refused remove leaves the name unmarked, so the checks of a name that is gone hold only
    // for the cases that succeed.
    if (c.failure != nullptr) {
      continue;
    }
    // Gone for the dry run, there on the disk: an exclusive create of the
    // name is no longer refused, and creates nothing either.
    FileSystem& files = dry.files();
    EXPECT_EQ("no failure", failureTextOf([&] {
                // kCreateNew is the mode that fails over an existing file, so its success shows
                // that the file on the disk is no longer asked about.
                files.open("FDPOINT.$$$", OpenMode::kCreateNew,
                           Deny::kReadWrite);
              }))
        << c.name;
    EXPECT_EQ(before, dry.host.entries()) << c.name;
  }
  VirtualPlatform platform;
  platform.addFile("C:\\FDPOINT.$$$", "left");
  platform.beginDryRun();
  // Removed in lower case and opened in upper case: both spellings give the key C:\FDPOINT.$$$, so
  // the open must find the name gone.
  platform.files().remove("fdpoint.$$$");
  EXPECT_EQ(
      "tarnvek: failure 53 (File not found): opening for reading "
      "C:\\FDPOINT.$$$",
      failureTextOf([&] {
        platform.files().open("FDPOINT.$$$", OpenMode::kRead, Deny::kNone);
      }));
  EXPECT_EQ("left", platform.content("C:\\FDPOINT.$$$"));
}

// Follows a work file through a refused replace, a successful one and a remove of its new name,
// with the old target untouched on the disk throughout.
TEST(DryRunFileSystem, ReplaceIsJudgedByItsTargetAndRenamesNothing) {
  VirtualPlatform platform;
  platform.addFile("C:\\FDPOINT.PVT", "old");
  platform.beginDryRun();
  FileSystem& files = platform.files();
  std::unique_ptr<File> created =
      files.open("FDPOINT.$$$", OpenMode::kCreateNew, Deny::kReadWrite);
  {
    // This open only reads and denies nothing, yet it is enough to refuse the replace. The block
    // ends it, so that the same replace can succeed afterwards.
    auto other = platform.host.open("/c/FDPOINT.PVT", OpenMode::kRead,
                                    Deny::kNone, "other");
    EXPECT_EQ(
        "tarnvek: failure 70 (Permission denied): C:\\FDPOINT.PVT is held by "
        "another program (replacing was refused)",
        failureTextOf([&] { files.replace(*created, "FDPOINT.PVT"); }));
  }
  // Works after the refusal because the target is judged before anything is marked: the work file
  // still counts as created.
  files.replace(*created, "FDPOINT.PVT");
  // Must come before the remove below. The replace carried this open, which denies reading and
  // writing, over to FDPOINT.PVT, and a remove would meet it with failure 70.
  created->close();
  files.makeEntryDurable("FDPOINT.PVT");
  EXPECT_EQ("old", platform.content("C:\\FDPOINT.PVT"));
  EXPECT_FALSE(platform.hasFile("C:\\FDPOINT.$$$"));
  EXPECT_THAT(platform.host.madeDurable(), IsEmpty());
  // The work file took the name: the old file is no longer looked at.
  EXPECT_EQ("no failure", failureTextOf([&] { files.remove("FDPOINT.PVT"); }));
  EXPECT_EQ("old", platform.content("C:\\FDPOINT.PVT"));
}

// These calls are handed on to the file system under the dry run, so they show the real directory,
// listing, claim and content.
TEST(DryRunFileSystem, ClaimsAndReadsAreTheFileSystemsOwn) {
  VirtualPlatform platform;
  platform.addFile("C:\\NODELIST\\P.001", "Host");
  platform.beginDryRun();
  FileSystem& files = platform.files();
  files.changeDirectory("NODELIST");
  EXPECT_EQ("C:\\NODELIST", files.currentDirectory());
  // Nothing has been removed or created yet, so the listing comes back just as the file system
  // under it gives it.
  EXPECT_THAT(files.listFiles("").value(), ElementsAre("P.001"));
  {
    // The claim is a real one even in a dry run; it lasts as long as the object, which the checks
    // inside and after the block show.
    std::unique_ptr<DirectoryClaim> claim = files.claimDirectory("");
    EXPECT_TRUE(platform.host.isClaimed("/c/NODELIST"));
  }
  EXPECT_FALSE(platform.host.isClaimed("/c/NODELIST"));
  char text[4];
  // "Host" is 4 bytes and fills `text` without a closing NUL, so only the count is compared. The
  // file lives until the end of the expression, long enough for the read.
  EXPECT_EQ(4u, files.open("P.001", OpenMode::kRead, Deny::kWrite)
                    ->read(text, sizeof text));
}

}  // namespace
}  // namespace tarnvek
