/*
 * Drives the user-facing profile operations (add, delete, rename and select) against a store
 * loaded with three fresh profiles. RecordingPrompts answers each prompt from queued replies. The
 * tests then check the result code, the messages shown and what reached disk. OpsFixture fills the
 * text table with the messages the operations look up by key, and it counts onSelect calls. Its
 * Add helper queues one name and then runs AddProfileByUser. Each operation takes one queued
 * answer per prompt, so answers are queued in the order the calls will ask for them.
 */
#include <gtest/gtest.h>

#include "base/file_io.h"
#include "model/profile_fixtures.h"
#include "model/profile_operations.h"

namespace nimbrel::test {
namespace {

namespace fs = std::filesystem;

struct OpsFixture : StoreFixture {
  RecordingPrompts prompts;
  TextTable texts;
  // Counts calls of the store's onSelect hook, which the constructor sets.
  int selected = 0;

  OpsFixture() {
    texts.Set("tc_msg3", "Profile name");
    texts.Set("tc_msg6", "Delete this profile?");
    texts.Set("tc_msg8", "The last profile cannot be deleted.");
    texts.Set("tc_msg20", "A profile with this name already exists.");
    texts.Set("tc_tips3", "You already have the largest number of profiles.");
    store->onSelect = [this](ProfileRecord&) { ++selected; };
    // Loaded before any test step, so each test starts from Profile 1, Profile 2 and Profile 3,
    // with the first one current and nothing on disk.
    store->LoadProfiles("Profile ");
  }
  ProfileOpResult Add(const std::string& name) {
    prompts.text_answers.push_back(name);
    return AddProfileByUser(*store, prompts, texts);
  }
  std::uint32_t StoredCurId() const {
    const auto bytes = ReadWholeFile(data / "curid.dct");
    // Reads curid.dct as a 4-byte little-endian id; a missing file or any other length gives 0.
    return bytes && bytes->size() == 4 ? GetLe32(bytes->data()) : 0;
  }
};

TEST(ProfileOperations, AddMakesTheNewProfileCurrentAndSaves) {
  OpsFixture f;
  EXPECT_EQ(f.Add("Work"), ProfileOpResult::kDone);
  EXPECT_EQ(f.store->Current()->Name(), "Work");
  EXPECT_EQ(f.store->List().Tail(), f.store->Current());
  EXPECT_EQ(f.selected, 1);
  EXPECT_EQ(f.prompts.questions, std::vector<std::string>{"Profile name"});
  EXPECT_EQ(f.StoredCurId(), f.store->Current()->id);
  // A reopened store holds nothing until it loads; loading it then finds Work after the three
  // fresh profiles, which shows that Add saved both pro.dct and curid.dct.
  EXPECT_EQ(Names(f.Reopen()), std::vector<std::string>{});
  f.store->LoadProfiles("Profile ");
  EXPECT_EQ(Names(*f.store), (std::vector<std::string>{"Profile 1", "Profile 2", "Profile 3", "Work"}));
  EXPECT_EQ(f.store->Current()->Name(), "Work");
}

TEST(ProfileOperations, AddRefusals) {
  OpsFixture f;
  // Names compare without regard to case, as the record holds them (cut to
  // 19 characters).
  EXPECT_EQ(f.Add("PROFILE 2"), ProfileOpResult::kRefused);
  // Cut to 19 characters this becomes A name of twenty-fi; the next name cuts to a NAME of
  // twenty-fi, which matches it once case is ignored and is refused.
  EXPECT_EQ(f.Add("A name of twenty-five ch"), ProfileOpResult::kDone);
  EXPECT_EQ(f.store->Current()->Name(), "A name of twenty-fi");
  EXPECT_EQ(f.Add("a NAME of twenty-fiXX"), ProfileOpResult::kRefused);
  EXPECT_EQ(f.prompts.texts(), std::vector<std::string>(2, "A profile with this name already exists."));
  f.prompts.Clear();
  // Cancelled: nothing happens. An empty or blank name, or one with control
  // characters, is refused with a message.
  EXPECT_EQ(AddProfileByUser(*f.store, f.prompts, f.texts), ProfileOpResult::kCancelled);
  EXPECT_EQ(f.Add(""), ProfileOpResult::kRefused);
  EXPECT_EQ(f.Add(" \t "), ProfileOpResult::kRefused);
  EXPECT_EQ(f.Add("line\nfeed"), ProfileOpResult::kRefused);
  EXPECT_EQ(f.prompts.texts(), (std::vector<std::string>{"A profile name needs a character other than blanks.",
                                                         "A profile name needs a character other than blanks.",
                                                         "A profile name cannot hold control characters."}));
  f.prompts.Clear();
  // The three fresh profiles plus the one accepted name; refused and cancelled adds changed
  // nothing.
  EXPECT_EQ(f.store->Count(), 4);

  // Eight more adds take the count from 4 to the limit of 12.
  for (int i = 5; i <= 12; ++i) EXPECT_EQ(f.Add("p" + std::to_string(i)), ProfileOpResult::kDone);
  EXPECT_EQ(f.store->Count(), 12);
  f.prompts.questions.clear();
  EXPECT_EQ(f.Add("thirteenth"), ProfileOpResult::kRefused);
  // With the tc_tips3 text empty, the refusal falls back to a built-in message, the second one
  // expected below.
  f.texts.Set("tc_tips3", "");
  EXPECT_EQ(f.Add("thirteenth"), ProfileOpResult::kRefused);
  EXPECT_EQ(f.prompts.texts(), (std::vector<std::string>{"You already have the largest number of profiles.",
                                                         "The number of profile has reached it's maximum"}));
  EXPECT_TRUE(f.prompts.questions.empty()) << "no name is asked for at 12";
  EXPECT_EQ(f.store->Count(), 12);
}

TEST(ProfileOperations, DeleteKeepsTheLastProfile) {
  OpsFixture f;
  ProfileRecord* second = *std::next(f.store->List().begin());
  f.store->SelectProfile(second->id);
  // One confirmation answer is queued, a no; the second delete below runs with the queue used up
  // and is done.
  f.prompts.yes_answers = {false};
  EXPECT_EQ(DeleteProfileByUser(*f.store, f.prompts, f.texts), ProfileOpResult::kCancelled);
  EXPECT_EQ(f.store->Count(), 3);
  // A cancelled delete writes nothing.
  EXPECT_FALSE(fs::exists(f.ProPath()));

  EXPECT_EQ(DeleteProfileByUser(*f.store, f.prompts, f.texts), ProfileOpResult::kDone);
  EXPECT_EQ(Names(*f.store), (std::vector<std::string>{"Profile 1", "Profile 3"}));
  // Deleting the current profile makes the first one current and saves both files; 675072 bytes is
  // 12 slots of 56256.
  EXPECT_EQ(f.store->Current(), f.store->GetFirstProfile());
  EXPECT_EQ(f.StoredCurId(), f.store->Current()->id);
  EXPECT_EQ(ReadWholeFile(f.ProPath())->size(), 675072u);

  // Another profile than the current one: the current one stays.
  EXPECT_EQ(DeleteProfileByUser(*f.store, f.prompts, f.texts, f.store->List().Tail()), ProfileOpResult::kDone);
  EXPECT_EQ(Names(*f.store), std::vector<std::string>{"Profile 1"});
  EXPECT_EQ(f.store->Current()->Name(), "Profile 1");

  f.prompts.Clear();
  EXPECT_EQ(DeleteProfileByUser(*f.store, f.prompts, f.texts), ProfileOpResult::kRefused);
  EXPECT_EQ(f.prompts.texts(), std::vector<std::string>{"The last profile cannot be deleted."});
  EXPECT_EQ(f.store->Count(), 1);
}

TEST(ProfileOperations, RenameChecksEveryNameAndSavesNothing) {
  OpsFixture f;
  // One answer per call: profile 1 clashes even though Profile 1 is the profile being renamed,
  // PROFILE 3 clashes with another profile, and Games is taken.
  f.prompts.text_answers = {std::string("profile 1"), std::string("PROFILE 3"), std::string("Games")};
  EXPECT_EQ(RenameProfileByUser(*f.store, f.prompts, f.texts), ProfileOpResult::kRefused);
  EXPECT_EQ(RenameProfileByUser(*f.store, f.prompts, f.texts), ProfileOpResult::kRefused);
  EXPECT_EQ(RenameProfileByUser(*f.store, f.prompts, f.texts), ProfileOpResult::kDone);
  EXPECT_EQ(f.prompts.texts(), std::vector<std::string>(2, "A profile with this name already exists."));
  EXPECT_EQ(f.store->Current()->Name(), "Games");
  // Rename changes the record in memory only; pro.dct is still absent.
  EXPECT_FALSE(fs::exists(f.ProPath()));
}

TEST(ProfileOperations, SelectOnlyWhenAnotherProfileIsChosen) {
  OpsFixture f;
  // Choosing the id that is already current returns false and does not call onSelect.
  EXPECT_FALSE(SelectProfileByUser(*f.store, f.store->Current()->id));
  EXPECT_EQ(f.selected, 0);
  const std::uint32_t last = f.store->List().Tail()->id;
  EXPECT_TRUE(SelectProfileByUser(*f.store, last));
  EXPECT_EQ(f.store->Current()->id, last);
  EXPECT_EQ(f.store->ShownId(), last);
  EXPECT_EQ(f.selected, 1);
  // An id that no profile has is refused and the current profile stays.
  EXPECT_FALSE(SelectProfileByUser(*f.store, 0x123456));
  EXPECT_EQ(f.store->Current()->id, last);
}

}  // namespace
}  // namespace nimbrel::test
