// Two processes that share one per-user folder, played by two stores over
// the same folders: what one writes, the other takes in, and neither loses
// the other's change.
#include "model/store_sync.h"

#include <gtest/gtest.h>

#include "model/profile_fixtures.h"

namespace nimbrel::test {
namespace {

using std::chrono::milliseconds;

// A second program on the folders of a fixture.
struct Process {
  std::unique_ptr<CProList> store;
  std::unique_ptr<StoreSync> sync;
  Process(StoreFixture& f, const std::string& name) {
    store = std::make_unique<CProList>(f.gVar, ProfileFolders{f.exe.path(), f.data.path()}, f.ids, &f.desc);
    sync = std::make_unique<StoreSync>(*store, nullptr, name, milliseconds(100));
    const SyncResult r = sync->Load("Profile ");
    EXPECT_TRUE(r.ok) << r.message;
  }
  // A change made straight on a record, not saved (as the hub records a
  // level the mouse reported).
  ProfileRecord& Find(const std::string& name) { return *store->FindProfileByName(name); }
};

// What a new start of the program finds on disk.
std::vector<std::string> NamesOnDisk(StoreFixture& f) {
  f.Reopen().LoadProfiles("x");
  return Names(*f.store);
}

TEST(StoreSync, FirstLoadSavesTheFreshProfilesSoThatEveryProcessHasTheSame) {
  StoreFixture f;
  Process a(f, "a");
  Process b(f, "b");
  EXPECT_EQ(Names(*a.store), (std::vector<std::string>{"Profile 1", "Profile 2", "Profile 3"}));
  EXPECT_EQ(a.store->List().Head()->id, b.store->List().Head()->id);
  EXPECT_EQ(a.store->List().Tail()->id, b.store->List().Tail()->id);
  EXPECT_EQ(NamesOnDisk(f), Names(*a.store));
}

TEST(StoreSync, ChangesOfTwoProcessesBothReachTheStore) {
  StoreFixture f;
  Process a(f, "a");
  Process b(f, "b");
  // b adds a profile and saves; a then renames one and saves: a takes in
  // b's profile first instead of writing its old list back.
  ASSERT_TRUE(b.sync->Change([&] {
    ProfileRecord fresh;
    b.store->NewProfile(fresh, "from b");
    return b.store->AddProfileCopy(fresh) != nullptr;
  }).ok);
  EXPECT_TRUE(a.sync->ChangedOnDisk());
  const SyncResult r = a.sync->Change([&] { return a.Find("Profile 2").SetName("renamed by a"), true; });
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_TRUE(r.taken_in);
  EXPECT_EQ(NamesOnDisk(f), (std::vector<std::string>{"Profile 1", "renamed by a", "Profile 3", "from b"}));
  EXPECT_FALSE(a.sync->ChangedOnDisk());
}

TEST(StoreSync, AnUnsavedChangeSurvivesWhatOthersWroteToTheSameProfile) {
  StoreFixture f;
  Process a(f, "a");
  Process b(f, "b");
  // a (the long-lived one) records a level without saving; b changes the
  // debounce and the name of the same profile and saves.
  a.Find("Profile 1").Mouse().mode[1].nReportRate = 0x500;
  ASSERT_TRUE(b.sync->Change([&] {
    ProfileRecord& p = b.Find("Profile 1");
    p.Mouse().nDebounce = 9;
    p.SetName("b's name");
    return true;
  }).ok);
  const SyncResult r = a.sync->Refresh();
  ASSERT_TRUE(r.ok);
  EXPECT_TRUE(r.taken_in);
  const ProfileRecord& merged = a.Find("b's name");
  EXPECT_EQ(static_cast<int>(merged.Mouse().nDebounce), 9);
  EXPECT_EQ(static_cast<int>(merged.Mouse().mode[1].nReportRate), 0x500);
  // At exit a saves its own change over b's.
  ASSERT_TRUE(a.sync->SaveOwn().ok);
  f.Reopen().LoadProfiles("x");
  const ProfileRecord* onDisk = f.store->FindProfileByName("b's name");
  ASSERT_NE(onDisk, nullptr);
  EXPECT_EQ(static_cast<int>(onDisk->Mouse().nDebounce), 9);
  EXPECT_EQ(static_cast<int>(onDisk->Mouse().mode[1].nReportRate), 0x500);
}

TEST(StoreSync, DeletionsAndSelectionsOfOthersAreTakenIn) {
  StoreFixture f;
  Process a(f, "a");
  Process b(f, "b");
  ProfileRecord* shown = a.store->SelectProfile(a.Find("Profile 2").id);
  ASSERT_NE(shown, nullptr);
  // a shows profile 2 (its own choice, not saved); b deletes it and selects
  // profile 3.
  ASSERT_TRUE(b.sync->Change([&] {
    b.store->RemoveProfile(&b.Find("Profile 2"));
    return b.store->SelectProfile(b.Find("Profile 3").id) != nullptr;
  }).ok);
  ASSERT_TRUE(a.sync->Refresh().taken_in);
  EXPECT_EQ(Names(*a.store), (std::vector<std::string>{"Profile 1", "Profile 3"}));
  // a's own choice is gone with its profile: the head, not b's choice.
  EXPECT_EQ(a.store->Current()->Name(), "Profile 1");

  // With no choice of its own since, a follows the selection b saves.
  ASSERT_TRUE(b.sync->Change([&] { return b.store->SelectProfile(b.Find("Profile 3").id) != nullptr; }).ok);
  ASSERT_TRUE(b.sync->Change([&] { return b.store->SelectProfile(b.Find("Profile 1").id) != nullptr; }).ok);
  ASSERT_TRUE(a.sync->SaveOwn().ok);
  ASSERT_TRUE(b.sync->Change([&] { return b.store->SelectProfile(b.Find("Profile 3").id) != nullptr; }).ok);
  a.sync->Refresh();
  EXPECT_EQ(a.store->Current()->Name(), "Profile 3");
}

TEST(StoreSync, IdsMadeUnderTheLockDifferAcrossProcesses) {
  StoreFixture f;
  f.clock.stopped = true;  // both would make the same id from the clock
  Process a(f, "a");
  Process b(f, "b");
  auto add = [](Process& p, const std::string& name) {
    return p.sync->Change([&] {
      ProfileRecord fresh;
      p.store->NewProfile(fresh, name);
      return p.store->AddProfileCopy(fresh) != nullptr;
    });
  };
  ASSERT_TRUE(add(a, "a").ok);
  ASSERT_TRUE(add(b, "b").ok);
  a.sync->Refresh();
  EXPECT_EQ(Names(*a.store), (std::vector<std::string>{"Profile 1", "Profile 2", "Profile 3", "a", "b"}));
  EXPECT_NE(a.Find("a").id, a.Find("b").id);
}

TEST(StoreSync, AChangeWaitsForTheLockAndSaysWhoHoldsIt) {
  StoreFixture f;
  Process a(f, "a");
  StoreLockResult other = LockStores(f.data.path(), "pid 99 nimbrelctl profile add");
  ASSERT_TRUE(other.ok()) << other.error;
  bool ran = false;
  const SyncResult r = a.sync->Change([&] { return ran = true; });
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(ran);
  EXPECT_NE(r.message.find("pid 99 nimbrelctl profile add"), std::string::npos) << r.message;
  other.lock.Release();
  EXPECT_TRUE(a.sync->Change([&] { return ran = true; }).ok);
  EXPECT_TRUE(ran);
}

TEST(StoreSync, NothingToSaveWritesNothing) {
  StoreFixture f;
  Process a(f, "a");
  const auto before = std::filesystem::last_write_time(f.ProPath());
  EXPECT_TRUE(a.sync->Change([] { return false; }).ok);
  EXPECT_TRUE(a.sync->SaveOwn().ok);
  EXPECT_EQ(std::filesystem::last_write_time(f.ProPath()), before);
}

}  // namespace
}  // namespace nimbrel::test
