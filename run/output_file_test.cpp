// run/output_file_test.cpp: FDPOINT.PVT replaced whole or not at all, on the
// virtual platform: the replace of a run that succeeds, and every other end
// leaving the old file as it was and FDPOINT.$$$ gone.
#include "run/output_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string_view>

#include "platform/host_file_system.h"
#include "run/failure.h"
#include "run/failure_handling.h"
#include "run/output_writer.h"
#include "run/run.h"
#include "tests/run_test_support.h"

namespace tarnvek {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;

const char kOld[] = "Boss, 2:240/1\r\n";
const char kNew[] = "Boss, 2:240/5\r\n,1,A,A,S,P,300,\r\n";
const char kOutput[] = "C:\\NODELIST\\FDPOINT.PVT";
const char kWorkFile[] = "C:\\NODELIST\\FDPOINT.$$$";

struct EndCase {
  const char* name;
  std::string commandLine;
  std::function<void(VirtualPlatform&)> arrange;
  int exitStatus;
  const char* replacedWith;  // a line of the new FDPOINT.PVT; none: kept
  const char* failure;  // the start of the first standard error line, or none
};

void PrintTo(const EndCase& example, std::ostream* out) {
  *out << example.name;
}

void nothing(VirtualPlatform&) {}

const EndCase kEndCases[] = {
    {"Succeeds", "/I=P", nothing, 0, ",1,A,A,S,P,300,\r\n", nullptr},
    {"SucceedsWithThePrivateList", "/ZYX",
     [](VirtualPlatform& platform) {
       platform.addFile("C:\\NODELIST\\Z_PNT_B.100", ",1,x,y,z,p,9600,\r\n");
     },
     0, ",1,x,y,z,p,9600,\r\n", nullptr},
    // The error end: the directory another run holds.
    {"ErrorEnd", "/I=P",
     [](VirtualPlatform& platform) {
       platform.host.failNextOpen("/c/NODELIST/FDPOINT.PVT",
                                  failures::kPermissionDenied);
     },
     1, nullptr, "tarnvek: failure 70"},
    // The list failure's normal end.
    {"ListFailure", "/I=P",
     [](VirtualPlatform& platform) {
       platform.addFile(
           "C:\\NODELIST\\P.001",
           "Host,1,240/5,x,y,z,300\r\n,1,N,A,S,P,300,\r\n,2,N\r\n");
     },
     1, nullptr, "tarnvek: failure 5"},
    // A failure shown on row 24 and passed over.
    {"OutputFailure", "/ZYX /I=P",
     [](VirtualPlatform& platform) {
       platform.addFile("C:\\NODELIST\\Z_PNT_B.100", ",1,x,y,z,p,9600,\r\n");
       platform.host.failNextOpen("/c/NODELIST/Z_PNT_B.100",
                                  failures::kPermissionDenied);
     },
     1, nullptr, "tarnvek: failure 70"},
    {"ListNotFound", "/I=P /I=NONE", nothing, 1, nullptr,
     "tarnvek: warning: pointlist NONE not found"},
    {"PrivateListNotFound", "/ZYX /I=P", nothing, 1, nullptr,
     "tarnvek: warning: no private point list"},
    {"OutOfMemory", "/I=P",
     [](VirtualPlatform& platform) {
       platform.host.exhaustMemoryOnRead("/c/NODELIST/P.001");
     },
     1, nullptr, "tarnvek: failure 7"},
    // Stopped by a signal at the first slot, after the old file's check.
    {"Signal", "/I=P",
     [](VirtualPlatform& platform) {
       platform.stopSignalNumber = 15;
       platform.stopAfterAsks = 3;
     },
     128 + 15, nullptr, nullptr},
    // Another program opens the old file just before the replace: the
    // failure of the handler then in force, here the list failure.
    {"ReplaceRefusedUnderTheListFailure", "/I=P",
     [](VirtualPlatform& platform) {
       platform.host.failNextRename("/c/NODELIST/FDPOINT.PVT",
                                    failures::kPermissionDenied);
     },
     1, nullptr,
     "tarnvek: failure 70 (Permission denied): C:\\NODELIST\\FDPOINT.PVT is "
     "held by another program (replacing"},
    // Without a pointlist the output failure is still in force.
    {"ReplaceRefusedUnderTheOutputFailure", "/ZYX",
     [](VirtualPlatform& platform) {
       platform.addFile("C:\\NODELIST\\Z_PNT_B.100", ",1,x,y,z,p,9600,\r\n");
       platform.host.failNextRename("/c/NODELIST/FDPOINT.PVT",
                                    failures::kPermissionDenied);
     },
     1, nullptr,
     "tarnvek: failure 70 (Permission denied): C:\\NODELIST\\FDPOINT.PVT is "
     "held by another program (replacing"},
    // The new file took the old one's place, but its directory could not
    // be synced: a failure, and no FDPOINT.$$$ left to remove.
    {"DirectorySyncFailsAfterTheReplace", "/I=P",
     [](VirtualPlatform& platform) {
       platform.host.failNextDirectorySync("/c/NODELIST",
                                           failures::kDeviceIoError);
     },
     1, ",1,A,A,S,P,300,\r\n",
     "tarnvek: failure 57 (Device I/O error): syncing the directory of "
     "C:\\NODELIST\\FDPOINT.PVT"},
    // Refused at step 16 as DOS refuses to delete it; a leftover goes.
    {"ReadOnlyOldFile", "/I=P",
     [](VirtualPlatform& platform) {
       platform.host.setReadOnly("/c/NODELIST/FDPOINT.PVT");
       platform.addFile(kWorkFile, "Boss,2:1/1\r\n,1,half");
     },
     1, nullptr,
     "tarnvek: failure 75 (Path/File access error): replacing "
     "C:\\NODELIST\\FDPOINT.PVT: a read-only file, which DOS does not "
     "replace"},
};

class RunEndTest : public testing::TestWithParam<EndCase> {};

TEST_P(RunEndTest, ReplacesOnlyWhenTheRunSucceeds) {
  const EndCase& example = GetParam();
  VirtualPlatform platform;
  addInstallation(platform);
  platform.addFile(kOutput, kOld);
  platform.addFile("C:\\NODELIST\\P.001",
                   "Host,1,240/5,x,y,z,300\r\n,1,N,A,S,P,300,\r\n");
  example.arrange(platform);

  EXPECT_EQ(example.exitStatus, runWith(platform, example.commandLine));

  EXPECT_FALSE(platform.hasFile(kWorkFile));
  EXPECT_FALSE(platform.host.isClaimed("/c/NODELIST"));
  std::vector<std::string> lines = platform.console_.failureLines;
  if (example.exitStatus == 128 + 15) {
    ASSERT_THAT(lines, testing::Not(IsEmpty()));
    EXPECT_EQ("tarnvek: stopped by signal 15 (SIGTERM)", lines.back());
    lines.pop_back();
  }
  if (example.replacedWith != nullptr) {
    EXPECT_THAT(platform.content(kOutput), HasSubstr(example.replacedWith));
    if (example.failure == nullptr) {
      EXPECT_THAT(lines, IsEmpty());
    } else {
      EXPECT_THAT(lines,
                  ElementsAre(StartsWith(example.failure), kNewButNotDurable));
    }
    return;
  }
  EXPECT_EQ(kOld, platform.content(kOutput));
  ASSERT_THAT(lines, testing::Not(IsEmpty()));
  if (std::string_view(example.commandLine).starts_with("--dry-run")) {
    // A dry run sums up where its standard error goes.
    EXPECT_EQ(
        "tarnvek: P.001: 1 bosses, 1 points; 0 bosses corrected, 0 left out; "
        "FDPOINT.PVT left as it was",
        lines.back());
    lines.pop_back();
  }
  EXPECT_EQ(kLeftAsItWas, lines.back());
  if (example.failure != nullptr) {
    EXPECT_THAT(lines.front(), StartsWith(example.failure));
  }
}

INSTANTIATE_TEST_SUITE_P(Ends, RunEndTest, testing::ValuesIn(kEndCases),
                         [](const testing::TestParamInfo<EndCase>& info) {
                           return info.param.name;
                         });

struct OutputFileTest : testing::Test {
  OutputFileTest() {
    addInstallation(platform);
    platform.addFile(kOutput, kOld);
    platform.files().changeDirectory("C:\\NODELIST");
    run.state.outputFileName = kOutputFileName;
  }
  VirtualPlatform platform;
  tarnvek::Run run{platform};
};

TEST_F(OutputFileTest, SucceedingRunPutsItsFileInTheOldOnesPlace) {
  checkOldOutput(run);
  std::unique_ptr<File> file = openOutput(run);
  file->write(kNew, sizeof kNew - 1);
  file->close();
  replaceOldOutput(run);
  settleOutput(run);
  EXPECT_EQ(kNew, platform.content(kOutput));
  EXPECT_FALSE(platform.hasFile(kWorkFile));
  // Checked for any other open, never created or deleted, then replaced.
  EXPECT_THAT(
      platform.host.opens(),
      ElementsAre("/c/NODELIST/FDPOINT.PVT read deny-read-write",
                  "/c/NODELIST/FDPOINT.$$$ create-new deny-read-write"));
  EXPECT_THAT(platform.console_.failureLines, IsEmpty());
}

TEST_F(OutputFileTest, APlantedNameIsRefusedAndTheFileIsCreatedOnce) {
  checkOldOutput(run);
  // Planted between the check and the create: never written to.
  platform.addFile(kWorkFile, "planted");
  EXPECT_THAT([&] { openOutput(run); },
              testing::Throws<Failure>(testing::Property(
                  &Failure::number, failures::kPathFileAccessError)));
  EXPECT_EQ("planted", platform.content(kWorkFile));
  EXPECT_EQ(nullptr, run.state.workFile);
  settleOutput(run);
  EXPECT_EQ("planted", platform.content(kWorkFile)) << "not this run's";

  platform.host.remove("/c/NODELIST/FDPOINT.$$$", kWorkFile);
  openOutput(run)->write("a\r\n", 3);
  openOutput(run)->write("b\r\n", 3);
  EXPECT_EQ("a\r\nb\r\n", platform.content(kWorkFile));
  // Created once and held: no later use opens it by name again.
  EXPECT_THAT(platform.host.opens(),
              testing::Contains(HasSubstr("FDPOINT.$$$ create-new")).Times(2));
  EXPECT_THAT(platform.host.opens(),
              testing::Not(testing::Contains(HasSubstr("FDPOINT.$$$ append"))));
}

// What is put at FDPOINT.$$$'s name between two lists (another file, of any
// spelling, or a file of someone else's linked in) gets no byte, and is
// neither renamed over FDPOINT.PVT nor removed: the replace is failure 75,
// the old file stays, and only the run's own file goes.
TEST_F(OutputFileTest, WhatTakesTheWorkFilesNameBetweenListsGetsNothing) {
  struct Case {
    const char* name;
    const char* planted;  // where the planted file's name is, a DOS path
    bool hardLink;        // a file outside, linked in at the name
  };
  const Case cases[] = {
      {"another file", kWorkFile, false},
      {"another spelling", "C:\\NODELIST\\fdpoint.$$$", false},
      {"a hard link", kWorkFile, true},
  };
  for (const Case& c : cases) {
    VirtualPlatform fresh;
    addInstallation(fresh);
    fresh.addFile(kOutput, kOld);
    fresh.addFile("C:\\NODELIST\\P.001",
                  "Host,1,240/5,x,y,z,300\r\n,1,N,A,S,P,300,\r\n");
    fresh.addFile("C:\\NODELIST\\Q.001",
                  "Host,1,240/6,x,y,z,300\r\n,1,M,A,S,P,300,\r\n");
    fresh.addFile("Z:\\outside\\victim", "precious\r\n");
    std::string planted = VirtualPlatform::hostPathOf(c.planted);
    fresh.host.beforeOpen("/c/NODELIST/Q.001", [&] {
      fresh.host.unlinkName("/c/NODELIST/FDPOINT.$$$");
      if (c.hardLink) {
        fresh.host.addHardLink(planted, "/outside/victim");
      } else {
        fresh.host.addFile(planted, "planted\r\n");
      }
    });

    EXPECT_EQ(1, runWith(fresh, "/I=P /I=Q")) << c.name;

    EXPECT_EQ(kOld, fresh.content(kOutput)) << c.name;
    EXPECT_EQ("precious\r\n", fresh.content("Z:\\outside\\victim")) << c.name;
    EXPECT_EQ(c.hardLink ? "precious\r\n" : "planted\r\n",
              fresh.host.content(planted))
        << c.name << ": left as it is";
    EXPECT_THAT(
        fresh.console_.failureLines,
        ElementsAre("tarnvek: failure 75 (Path/File access error): replacing "
                    "C:\\NODELIST\\FDPOINT.$$$" +
                        std::string(kNotTheCreatedFileWhy),
                    kLeftAsItWas))
        << c.name;
  }
}

TEST_F(OutputFileTest, LeftoverOfAKilledRunGoesInEverySpelling) {
  platform.addFile(kWorkFile, "Boss,2:1/1\r\n,1,half");
  platform.addFile("C:\\NODELIST\\fdpoint.$$$", "older");
  checkOldOutput(run);
  EXPECT_FALSE(platform.hasFile(kWorkFile));
  EXPECT_FALSE(platform.hasFile("C:\\NODELIST\\fdpoint.$$$"));
  EXPECT_EQ(kOld, platform.content(kOutput));
}

TEST_F(OutputFileTest, EverySpellingOfTheOldFileIsOneFile) {
  platform.addFile("C:\\NODELIST\\fdpoint.pvt", "older");
  checkOldOutput(run);
  openOutput(run)->write(kNew, sizeof kNew - 1);
  replaceOldOutput(run);
  // The first spelling in byte order takes the new file, the others go.
  EXPECT_EQ(kNew, platform.content(kOutput));
  EXPECT_FALSE(platform.hasFile("C:\\NODELIST\\fdpoint.pvt"));
}

TEST_F(OutputFileTest, WorkFileThatIsNoFileIsFailure75) {
  platform.host.addDirectory("/c/NODELIST/FDPOINT.$$$");
  EXPECT_THAT([&] { checkOldOutput(run); },
              testing::Throws<Failure>(testing::Property(
                  &Failure::number, failures::kPathFileAccessError)));
  EXPECT_EQ(kOld, platform.content(kOutput));
}

TEST_F(OutputFileTest, StopRemovesTheWorkFileAndSaysSo) {
  checkOldOutput(run);
  run.state.output = std::make_unique<OutputWriter>(openOutput(run), run.log);
  run.state.output->writeLine("Boss, 2:240/5");
  EXPECT_EQ(255, stop(run, Failure(failures::kBadFileNameOrNumber)));
  EXPECT_FALSE(platform.hasFile(kWorkFile));
  EXPECT_EQ(kOld, platform.content(kOutput));
  EXPECT_THAT(platform.console_.failureLines,
              ElementsAre(StartsWith("tarnvek: failure 52"), kLeftAsItWas));
}

}  // namespace
}  // namespace tarnvek
