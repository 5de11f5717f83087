// nodelist/locate_nodelist_test.cpp: the nodelist each lookup uses is the
// one a search of the directory at that moment finds, though the directory
// is read again only when it has changed: nodelists added, removed,
// replaced and rewritten between and during lookups, links among them, a
// host without stamps, a nodelist another program holds.
#include "nodelist/locate_nodelist.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "convert/day_file_search.h"
#include "nodelist/lookup_boss.h"
#include "run/failure.h"
#include "run/output_writer.h"
#include "tests/conversion_fixture.h"

namespace tarnvek {
namespace {

using testing::Property;
using testing::Throws;

const char kPhone[] = "49-40-1";

/// A nodelist in which kPhone is node `node` of net `net`.
std::string nodelistWith(const std::string& net, const std::string& node) {
  return dosLines({"Host," + net + ",Net,x,y,1-1,300",
                   "," + node + ",Node,x,y," + kPhone + ",300"});
}

// Lookups of kPhone one at a time, as a list pass makes them, in the
// nodelist directory C:\NODELIST with FDPOINT.$$$ open.
struct Lookups : StepRun {
  Lookups() {
    openOutputInSlotOne();
    listingsBefore = platform.host.listings("/c/NODELIST");
  }
  /// The record the lookup writes, or "(no hit)".
  std::string lookUp() {
    run.state.bossRest = std::string("0/0,Name,Place,") + kPhone + ",9600,CM";
    run.state.bossAddress = "0/0";
    run.state.skipPoints = true;
    locateNodelist(run);
    lookupBoss(run);
    return run.state.skipPoints ? "(no hit)" : run.state.bossRecord;
  }
  void addNodelist(const std::string& name, const std::string& net,
                   const std::string& node) {
    addNodelistFile(name, nodelistWith(net, node));
  }
  /// What the search of the directory as it is now finds.
  std::string foundAfresh() {
    std::optional<FoundFile> found =
        findDayNumberedFile(platform.files(), "nodelist");
    return found ? found->name : "";
  }
  /// The readings of the directory since FDPOINT.$$$ was opened.
  int listings() const {
    return platform.host.listings("/c/NODELIST") - listingsBefore;
  }
  long opensOf(const std::string& name) const {
    const std::vector<std::string>& opens = platform.host.opens();
    return std::count(opens.begin(), opens.end(),
                      "/c/NODELIST/" + name + " read deny-write");
  }

  int listingsBefore = 0;
};

TEST(LocateNodelist, DirectoryReadOnceWhileNothingInItChanges) {
  Lookups lookups;
  lookups.addNodelist("NODELIST.100", "240", "5");
  for (int lookup = 1; lookup <= 5; ++lookup) {
    EXPECT_EQ("Boss, 2:240/5", lookups.lookUp()) << "lookup " << lookup;
  }
  EXPECT_EQ(1, lookups.listings());
  // Each lookup still opens it: a nodelist held or replaced meanwhile is
  // seen by the next.
  EXPECT_EQ(5, lookups.opensOf("NODELIST.100"));
}

TEST(LocateNodelist, FindsWhatAFreshSearchFindsAfterEveryChange) {
  struct Case {
    const char* what;
    std::function<void(Lookups&)> change;
    const char* file;  // the nodelist used afterwards
    const char* record;
  };
  const Case cases[] = {
      {"a newer nodelist added",
       [](Lookups& l) { l.addNodelist("NODELIST.101", "300", "1"); },
       "NODELIST.101", "Boss, 2:300/1"},
      {"an older one added",
       [](Lookups& l) { l.addNodelist("NODELIST.050", "50", "5"); },
       "NODELIST.100", "Boss, 2:240/5"},
      {"the nodelist removed",
       [](Lookups& l) { l.platform.files().remove("NODELIST.100"); },
       "NODELIST.099", "Boss, 2:99/9"},
      {"replaced by a file renamed over it",
       [](Lookups& l) {
         l.addNodelist("NODELIST.NEW", "4000", "22");
         l.platform.host.renameFile("/c/NODELIST/NODELIST.NEW",
                                    "/c/NODELIST/NODELIST.100");
       },
       "NODELIST.100", "Boss, 2:4000/22"},
      // The directory stays as it is; the file is another.
      {"rewritten in place",
       [](Lookups& l) { l.addNodelist("NODELIST.100", "4000", "33"); },
       "NODELIST.100", "Boss, 2:4000/33"},
      {"renamed to a later day",
       [](Lookups& l) {
         l.platform.host.renameFile("/c/NODELIST/NODELIST.100",
                                    "/c/NODELIST/NODELIST.200");
       },
       "NODELIST.200", "Boss, 2:240/5"},
      // The base's own spelling wins among the names of one day.
      {"the same day in the base's spelling",
       [](Lookups& l) { l.addNodelist("nodelist.100", "7", "7"); },
       "nodelist.100", "Boss, 2:7/7"},
  };
  for (const Case& c : cases) {
    Lookups lookups;
    lookups.addNodelist("NODELIST.099", "99", "9");
    lookups.addNodelist("NODELIST.100", "240", "5");
    ASSERT_EQ("Boss, 2:240/5", lookups.lookUp()) << c.what;
    c.change(lookups);
    EXPECT_EQ(c.record, lookups.lookUp()) << c.what;
    EXPECT_EQ(c.file, lookups.run.state.nodelistFile) << c.what;
    EXPECT_EQ(lookups.foundAfresh(), lookups.run.state.nodelistFile) << c.what;
  }
}

// The changes come as the second lookup opens the nodelist: that lookup
// has found its file already, the next one searches again.
TEST(LocateNodelist, ChangeMidLookupIsSeenByTheNextLookup) {
  struct Case {
    const char* what;
    std::function<void(Lookups&)> change;
    const char* second;  // the record of the lookup the change came in
    const char* third;
  };
  const Case cases[] = {
      {"a newer nodelist put there",
       [](Lookups& l) { l.addNodelist("NODELIST.101", "300", "1"); },
       "Boss, 2:240/5", "Boss, 2:300/1"},
      // Before the open takes it: the open finds the new file.
      {"the nodelist replaced",
       [](Lookups& l) {
         l.addNodelist("NODELIST.NEW", "4000", "22");
         l.platform.host.renameFile("/c/NODELIST/NODELIST.NEW",
                                    "/c/NODELIST/NODELIST.100");
       },
       "Boss, 2:4000/22", "Boss, 2:4000/22"},
  };
  for (const Case& c : cases) {
    Lookups lookups;
    lookups.addNodelist("NODELIST.100", "240", "5");
    ASSERT_EQ("Boss, 2:240/5", lookups.lookUp()) << c.what;
    lookups.platform.host.beforeOpen("/c/NODELIST/NODELIST.100",
                                     [&] { c.change(lookups); });
    EXPECT_EQ(c.second, lookups.lookUp()) << c.what;
    EXPECT_EQ(c.third, lookups.lookUp()) << c.what;
    EXPECT_EQ(lookups.foundAfresh(), lookups.run.state.nodelistFile) << c.what;
  }
}

// What a link leads to can change while the directory does not: with a
// link among the nodelists the directory is read for every lookup, and a
// link elsewhere changes nothing.
TEST(LocateNodelist, LinkAmongTheNodelistsIsFollowedAtEveryLookup) {
  Lookups lookups;
  lookups.addNodelist("NODELIST.100", "240", "5");
  lookups.platform.host.addLink("/c/NODELIST/NODELIST.101", "/d/NEW.NL");
  lookups.platform.host.addLink("/c/NODELIST/FDNODE.LNK", "/d/FDNODE.X");
  EXPECT_EQ("Boss, 2:240/5", lookups.lookUp());
  // The link comes to lead to a nodelist: only /d changed.
  lookups.platform.addFile("D:\\NEW.NL", nodelistWith("300", "1"));
  EXPECT_EQ("Boss, 2:300/1", lookups.lookUp());
  EXPECT_EQ("NODELIST.101", lookups.run.state.nodelistFile);
  // And leads nowhere again.
  lookups.platform.host.remove("/d/NEW.NL", "D:\\NEW.NL");
  EXPECT_EQ("Boss, 2:240/5", lookups.lookUp());
  EXPECT_EQ(3, lookups.listings());

  Lookups elsewhere;
  elsewhere.addNodelist("NODELIST.100", "240", "5");
  elsewhere.platform.host.addLink("/c/NODELIST/FDNODE.LNK", "/d/FDNODE.X");
  elsewhere.lookUp();
  elsewhere.lookUp();
  EXPECT_EQ(1, elsewhere.listings());
}

// A host without stamps (or with a change too recent to trust): every
// lookup reads the directory.
TEST(LocateNodelist, WithoutStampsEveryLookupSearches) {
  Lookups lookups;
  lookups.platform.host.giveDirectoryStamps(false);
  lookups.addNodelist("NODELIST.100", "240", "5");
  EXPECT_EQ("Boss, 2:240/5", lookups.lookUp());
  EXPECT_EQ("Boss, 2:240/5", lookups.lookUp());
  lookups.addNodelist("NODELIST.101", "300", "1");
  EXPECT_EQ("Boss, 2:300/1", lookups.lookUp());
  EXPECT_EQ(3, lookups.listings());
}

// Another program that opens the nodelist for writing between two lookups
// gets it, and the next lookup is refused (70), found in the directory or
// not; once it has closed it, lookups go on.
TEST(LocateNodelist, NodelistHeldByAnotherProgramRefusesTheNextLookup) {
  Lookups lookups;
  lookups.addNodelist("NODELIST.100", "240", "5");
  EXPECT_EQ("Boss, 2:240/5", lookups.lookUp());
  std::unique_ptr<File> other =
      lookups.platform.host.open("/c/NODELIST/NODELIST.100", OpenMode::kAppend,
                                 Deny::kNone, "C:\\NODELIST\\NODELIST.100");
  EXPECT_THAT([&] { lookups.lookUp(); },
              Throws<Failure>(Property(&Failure::number, 70)));
  other->close();
  EXPECT_EQ("Boss, 2:240/5", lookups.lookUp());
  EXPECT_EQ(1, lookups.listings());
}

}  // namespace
}  // namespace tarnvek
