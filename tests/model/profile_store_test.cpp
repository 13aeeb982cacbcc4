/*
 * Exercises CProList's file handling: loading pro.dct and curid.dct, building and saving the
 * fixed-size store image, and the fallbacks for missing, damaged, unusual or unwritable files.
 * Each test builds a StoreFixture over fresh temporary folders. Many tests first write a crafted
 * pro.dct built with Image and Record, then load it. They check the list, the files left in the
 * data folder, and log lines caught by LogCapture. Tests call SaveProStore and WriteCurId
 * themselves when they need files written. Reopen models a new start of the program over the same
 * folders.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <fstream>
#include <random>
#include <set>

#include "base/file_io.h"
#include "model/profile_store.h"
#include "model/profile_fixtures.h"

namespace nimbrel::test {
namespace {

namespace fs = std::filesystem;

// A missing or unreadable file reads as no bytes, so a comparison fails rather than crashing.
std::vector<std::uint8_t> ReadFile(const fs::path& p) { return ReadWholeFile(p).value_or(std::vector<std::uint8_t>{}); }

// Sorted so that folder listings compare in a fixed order.
std::vector<std::string> FilesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ProfileStore, FreshStartSavesAndLoadsTheSameRecords) {
  StoreFixture f;
  // No pro.dct exists, so the load makes nProfileNum = 3 fresh profiles named from the prefix and
  // numbered from 1.
  ProfileRecord* cur = f.store->LoadProfiles("Profile ");
  ASSERT_NE(cur, nullptr);
  EXPECT_EQ(Names(*f.store), (std::vector<std::string>{"Profile 1", "Profile 2", "Profile 3"}));
  EXPECT_EQ(cur, f.store->GetFirstProfile());
  std::set<std::uint32_t> ids;
  for (const ProfileRecord* r : f.store->List()) {
    EXPECT_TRUE(r->IsValid());
    EXPECT_EQ(r->SoundPath(), "");  // no DrvSound.wav in the product folder
    ids.insert(r->id);
  }
  EXPECT_EQ(ids.size(), 3u);
  EXPECT_FALSE(fs::exists(f.ProPath())) << "loading never saves";

  f.store->SelectProfile(f.store->List().Tail()->id);
  const std::uint32_t cur_id = f.store->Current()->id;
  ASSERT_EQ(f.store->SaveProStore(), 1);
  ASSERT_EQ(f.store->WriteCurId(), 1);
  const auto image = ReadFile(f.ProPath());
  // 12 slots of 56256 bytes make 675072; every byte after the three records stays zero.
  ASSERT_EQ(image.size(), 675072u);
  EXPECT_EQ(image, f.store->BuildProStoreImage());
  EXPECT_TRUE(std::all_of(image.begin() + 3 * 56256, image.end(), [](std::uint8_t b) { return b == 0; }));
  // curid.dct holds the current id as 4 little-endian bytes; the top byte is 0, since ids stay
  // below 1 << 24.
  EXPECT_EQ(ReadFile(f.data / "curid.dct"),
            (std::vector<std::uint8_t>{std::uint8_t(cur_id), std::uint8_t(cur_id >> 8), std::uint8_t(cur_id >> 16), 0}));

  std::vector<ProfileRecord> before;
  for (const ProfileRecord* r : f.store->List()) before.push_back(*r);
  CProList& again = f.Reopen();
  // The prefix differs, yet no fresh profiles are made because the store now holds records; each
  // reloaded record matches its saved bytes exactly.
  ASSERT_NE(again.LoadProfiles("Other "), nullptr);
  EXPECT_EQ(again.Current()->id, cur_id);
  ASSERT_EQ(again.Count(), 3);
  int i = 0;
  for (const ProfileRecord* r : again.List()) EXPECT_EQ(std::memcmp(r, &before[i++], sizeof *r), 0);
  EXPECT_EQ(again.BuildProStoreImage(), image);
}

TEST(ProfileStore, FreshProfilesTakeTheProductSound) {
  StoreFixture f;
  // With DrvSound.wav in the product folder, fresh profiles store its full path as their sound.
  f.exe.Write("DrvSound.wav", "RIFF");
  f.store->LoadProfiles("P");
  for (const ProfileRecord* r : f.store->List()) EXPECT_EQ(r->SoundPath(), (f.exe / "DrvSound.wav").string());
}

TEST(ProfileStore, EmptySlotsAreSkippedInOrder) {
  StoreFixture f;
  ProfileRecord no_id = Record(0, "no id");
  ProfileRecord bad_magic = Record(0x77, "bad magic");
  bad_magic.magic = 0xFCFB7798;
  // Slot 3 has id 0 and slot 6 a magic other than kProfileMagic; both are skipped, and the five
  // others keep their slot order.
  f.data.Write("pro.dct", AsString(Image({{0, Record(0x10, "s0")}, {1, Record(0x11, "s1")}, {2, Record(0x12, "s2")},
                                          {3, no_id}, {4, Record(0x14, "s4")}, {5, Record(0x15, "s5")},
                                          {6, bad_magic}})));
  EXPECT_EQ(f.store->LoadProStore(), 5);
  EXPECT_EQ(Names(*f.store), (std::vector<std::string>{"s0", "s1", "s2", "s4", "s5"}));
}

// Stores that hold no profile, whatever their damage: the specified log
// line, fresh profiles in memory, no crash, and the damaged file kept under
// a name of its own (the next save would otherwise overwrite it) with a
// message that says where. An all-zero store is an empty one, not damaged.
TEST(ProfileStore, DamagedStoresGiveFreshProfilesAndAreKeptAside) {
  // The fixed seed makes the random image the same on every run.
  std::mt19937 rng(7);
  std::vector<std::uint8_t> random(kProStoreSize);
  for (auto& b : random) b = static_cast<std::uint8_t>(rng());
  std::vector<std::uint8_t> wrong_magic = Image({{0, Record(1, "a")}, {1, Record(2, "b")}});
  // Flipping one bit of the magic at offset 4 spoils both records while the file size stays right.
  for (int slot = 0; slot < 2; ++slot) wrong_magic[slot * 56256 + 4] ^= 1;
  const std::vector<std::uint8_t> valid = Image({{0, Record(1, "a")}});

  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* log;  // nullptr: no line expected
  };
  const std::vector<Case> cases = {
      {"empty", {}, "Profile has wrong size"},
      {"one byte short", std::vector<std::uint8_t>(valid.begin(), valid.end() - 1), "Profile has wrong size"},
      {"one byte long", [&] { auto v = valid; v.push_back(0); return v; }(), "Profile has wrong size"},
      {"one record", std::vector<std::uint8_t>(valid.begin(), valid.begin() + 56256), "Profile has wrong size"},
      {"zero-filled", std::vector<std::uint8_t>(kProStoreSize, 0), nullptr},
      {"random", random, nullptr},
      {"wrong magic", wrong_magic, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StoreFixture f;
    RecordingPrompts prompts;
    f.store->SetPrompts(&prompts);
    f.data.Write("pro.dct", AsString(c.bytes));
    LogCapture log;
    ASSERT_NE(f.store->LoadProfiles("Profile "), nullptr);
    EXPECT_EQ(Names(*f.store), (std::vector<std::string>{"Profile 1", "Profile 2", "Profile 3"}));
    if (c.log) {
      EXPECT_TRUE(log.Contains(c.log));
    }
    // An all-zero store loads as empty: the file stays where it is, no copy is made and no message
    // is shown.
    const bool zero = std::string(c.what) == "zero-filled";
    if (zero) {
      EXPECT_EQ(ReadFile(f.ProPath()), c.bytes);
      EXPECT_TRUE(f.store->DamagedCopy().empty());
      EXPECT_TRUE(prompts.messages().empty());
      continue;
    }
    // Every other case moves pro.dct aside, so the damaged bytes survive at DamagedCopy, and the
    // single Warning names that path.
    EXPECT_FALSE(fs::exists(f.ProPath()));
    ASSERT_FALSE(f.store->DamagedCopy().empty());
    EXPECT_EQ(ReadFile(f.store->DamagedCopy()), c.bytes);
    ASSERT_EQ(prompts.messages().size(), 1u);
    EXPECT_EQ(prompts.messages()[0].title, "Warning");
    EXPECT_NE(prompts.messages()[0].text.find(f.store->DamagedCopy().string()), std::string::npos);
    // The next save starts the store afresh and leaves the copy alone.
    ASSERT_EQ(f.store->SaveProStore(), 1);
    EXPECT_EQ(ReadFile(f.store->DamagedCopy()), c.bytes);
  }
}

TEST(ProfileStore, ASlotThatIsNoRecordKeepsACopyOnceAndTheRecordsAreUsed) {
  StoreFixture f;
  RecordingPrompts prompts;
  f.store->SetPrompts(&prompts);
  auto image = Image({{0, Record(1, "a")}, {1, Record(2, "b")}});
  // Slot 0 stays valid, so the load uses it even though the store holds a slot that is no record.
  image[56256 + 4] ^= 1;  // slot 1: wrong magic
  f.data.Write("pro.dct", AsString(image));
  EXPECT_EQ(f.store->LoadProStore(), 1);
  ASSERT_FALSE(f.store->DamagedCopy().empty());
  EXPECT_EQ(ReadFile(f.store->DamagedCopy()), image);
  // Unlike a store with no usable record, the original file stays in place next to its copy.
  EXPECT_EQ(ReadFile(f.ProPath()), image);
  // A second start before any save finds the copy made already.
  EXPECT_EQ(f.Reopen().LoadProStore(), 1);
  EXPECT_TRUE(f.store->DamagedCopy().empty());
  // Only pro.dct and the one copy from the first load are in the folder.
  EXPECT_EQ(FilesIn(f.data.path()).size(), 2u);
  EXPECT_EQ(prompts.messages().size(), 1u);
}

TEST(ProfileStore, AFifoInTheStoresPlaceIsNotWaitedOn) {
  StoreFixture f;
  // With FIFOs where both files go, opening one to read would block while no writer exists; the
  // load instead finishes with three fresh profiles.
  ASSERT_EQ(mkfifo(f.ProPath().c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((f.data.path() / "curid.dct").c_str(), 0600), 0);
  RecordingPrompts prompts;
  f.store->SetPrompts(&prompts);
  ASSERT_NE(f.store->LoadProfiles("P"), nullptr);
  EXPECT_EQ(f.store->Count(), 3);
  // Both are named: the store, and the current id.
  ASSERT_EQ(prompts.messages().size(), 2u);
  EXPECT_NE(prompts.messages()[0].text.find("pro.dct is not a plain file"), std::string::npos);
  EXPECT_NE(prompts.messages()[1].text.find("curid.dct is not a plain file"), std::string::npos);
  // The save replaces the FIFOs with the store's files.
  EXPECT_EQ(f.store->SaveProStore(), 1);
  EXPECT_EQ(f.store->WriteCurId(), 1);
  // After the save, a new start reads the three profiles back from a plain file.
  EXPECT_EQ(f.Reopen().LoadProStore(), 3);
}

TEST(ProfileStore, ASaveRemovesWhatKilledWritersLeft) {
  StoreFixture f;
  f.store->LoadProfiles("P");
  // Leftovers named after pro.dct and curid.dct are removed by the saves; one named after another
  // file is kept.
  f.data.Write(".pro.dct.k1ll3d", std::string(1000, 'x'));
  f.data.Write(".curid.dct.k1ll3d", "xx");
  f.data.Write(".other.k1ll3d", "kept");
  ASSERT_EQ(f.store->SaveProStore(), 1);
  ASSERT_EQ(f.store->WriteCurId(), 1);
  EXPECT_EQ(FilesIn(f.data.path()), (std::vector<std::string>{".other.k1ll3d", "curid.dct", "pro.dct"}));
}

TEST(ProfileStore, MissingOrUnreadableStore) {
  StoreFixture f;
  {
    LogCapture log;
    // When the file is missing, the load logs err=2 (no such file), returns 0, and the profile
    // added beforehand is gone.
    f.store->AddProfileCopy(Record(5, "kept until the load"));
    EXPECT_EQ(f.store->LoadProStore(), 0);
    EXPECT_TRUE(log.Contains("Open pro file err=2"));
    EXPECT_EQ(f.store->Count(), 0);
  }
  {
    // A folder in the store's place reads as a store of the wrong size and
    // leaves the list alone.
    fs::create_directory(f.ProPath());
    f.store->AddProfileCopy(Record(5, "kept"));
    LogCapture log;
    EXPECT_EQ(f.store->LoadProStore(), 0);
    EXPECT_TRUE(log.Contains("Profile has wrong size"));
    EXPECT_EQ(Names(*f.store), std::vector<std::string>{"kept"});
  }
}

TEST(ProfileStore, RecordsFromTheFileAreMadeSafe) {
  StoreFixture f;
  ProfileRecord open_texts = Record(0x21, "");
  // Both text fields are filled to their end with no terminator.
  std::fill(std::begin(open_texts.szName), std::end(open_texts.szName), u'N');
  std::fill(std::begin(open_texts.szSound), std::end(open_texts.szSound), u'S');
  f.data.Write("pro.dct",
               AsString(Image({{0, Record(0x20, "first")}, {1, open_texts}, {2, Record(0x20, "same id")}})));
  LogCapture log;
  ASSERT_EQ(f.store->LoadProStore(), 3);
  // The load cuts each open text to its field size less one: 19 name characters and 259 sound
  // characters.
  const ProfileRecord* cut = f.store->FindProfileByName(std::string(19, 'N'));
  ASSERT_NE(cut, nullptr);
  EXPECT_TRUE(cut->TextsTerminated());
  EXPECT_EQ(cut->SoundPath(), std::string(259, 'S'));
  EXPECT_TRUE(log.Contains("LoadProStore: slot 1, text without terminator cut"));
  // The repeated id is replaced, so that each record can be told apart.
  const ProfileRecord* twin = f.store->FindProfileByName("same id");
  ASSERT_NE(twin, nullptr);
  // The second record with id 0x20 gets a new id that is neither 0 nor 0x20, while the first keeps
  // 0x20.
  EXPECT_NE(twin->id, 0x20u);
  EXPECT_NE(twin->id, 0u);
  EXPECT_EQ(f.store->FindProfileById(0x20)->Name(), "first");
}

// A store with profiles but no current id takes its first profile as
// current and gains none (fresh ones at every start would fill it up);
// only an empty store gets ProfileNum fresh profiles, at most 12.
TEST(ProfileStore, MissingCurrentIdAddsFreshProfilesOnlyToAnEmptyStore) {
  struct Case {
    int stored;
    int profile_num;
    int expected;
  };
  // Each case is stored records, nProfileNum and expected count. With 2, 11 or 12 records stored,
  // the store stays as it is. An empty store with 20 is capped at 12, and an empty store with 0
  // stays empty.
  for (const Case c : {Case{2, 3, 2}, Case{11, 3, 11}, Case{12, 3, 12}, Case{0, 20, 12}, Case{0, 0, 0}}) {
    SCOPED_TRACE(std::to_string(c.stored) + " stored, ProfileNum " + std::to_string(c.profile_num));
    StoreFixture f;
    f.gVar.nProfileNum = c.profile_num;
    std::vector<std::pair<int, ProfileRecord>> slots;
    for (int i = 0; i < c.stored; ++i) slots.push_back({i, Record(0x100 + i, "stored" + std::to_string(i))});
    if (c.stored) f.data.Write("pro.dct", AsString(Image(slots)));
    ProfileRecord* cur = f.store->LoadProfiles("Fresh ");
    EXPECT_EQ(f.store->Count(), c.expected);
    if (c.expected == 0) {
      EXPECT_EQ(cur, nullptr);
      // With no profile, WriteCurId still reports success but writes no curid.dct.
      EXPECT_EQ(f.store->WriteCurId(), 1);
      EXPECT_FALSE(fs::exists(f.data / "curid.dct"));
      continue;
    }
    EXPECT_EQ(cur, f.store->GetFirstProfile());
    if (c.stored) {
      EXPECT_EQ(cur->Name(), "stored0");
    }
    if (c.expected > c.stored) {
      // Fresh profiles are numbered from 1, so the last of twelve is Fresh 12.
      EXPECT_EQ(f.store->List().Tail()->Name(), "Fresh " + std::to_string(c.expected - c.stored));
    }
  }
}

TEST(ProfileStore, CurrentIdPicksTheProfileOrFallsBackToTheHead) {
  StoreFixture f;
  f.data.Write("pro.dct", AsString(Image({{0, Record(0x31, "a")}, {1, Record(0x32, "b")}})));
  // 0x32 in little-endian order selects b.
  f.data.Write("curid.dct", std::string("\x32\0\0\0", 4));
  EXPECT_EQ(f.store->LoadProfiles("x")->Name(), "b");
  EXPECT_EQ(f.store->Count(), 2);
  f.data.Write("curid.dct", std::string("\x99\0\0\0", 4));  // no such profile
  // The id matches no profile, so the head a becomes current.
  EXPECT_EQ(f.Reopen().LoadProfiles("x")->Name(), "a");
  EXPECT_EQ(f.store->Count(), 2);
  f.data.Write("curid.dct", std::string("\x32\0\0\0\0", 5));  // not a current-id file
  // This 5-byte file is rejected and ReadCurId gives 0.
  EXPECT_EQ(f.store->ReadCurId(), 0u);
}

TEST(ProfileStore, NewIdsDifferAndAreNeverZeroOrUsed) {
  StoreFixture f;
  const std::uint32_t a = f.store->NewProfileId();
  const std::uint32_t b = f.store->NewProfileId();
  EXPECT_NE(a, b);
  // Each new id waits 20 virtual milliseconds on the pacer, so the clock moves on between ids
  // without the test sleeping.
  EXPECT_EQ(f.pacer.waits(), (std::vector<int>{20, 20}));

  // A clock standing at midnight would give id 0; one standing at a used
  // id would give that id again.
  StoreFixture midnight;
  // Stopped at 0 ms, the clock reads 00:00:00.000 on every call.
  midnight.clock.start_ms = 0;
  midnight.clock.stopped = true;
  const std::uint32_t first = midnight.store->NewProfileId();
  EXPECT_NE(first, 0u);
  // The id just made is now taken, so the next one must differ from it while staying nonzero and
  // under 24 bits.
  midnight.store->AddProfileCopy(Record(first, "taken"));
  const std::uint32_t second = midnight.store->NewProfileId();
  EXPECT_NE(second, 0u);
  EXPECT_NE(second, first);
  EXPECT_LT(second, 1u << 24);
}

TEST(ProfileStore, AddProfileCopyStopsAtTwelve) {
  StoreFixture f;
  for (int i = 0; i < 12; ++i) EXPECT_NE(f.store->AddProfileCopy(Record(i + 1, "p")), nullptr);
  // A thirteenth copy is refused with nullptr and the count stays at 12.
  EXPECT_EQ(f.store->AddProfileCopy(Record(99, "thirteenth")), nullptr);
  EXPECT_EQ(f.store->Count(), 12);
}

TEST(ProfileStore, TemplatesGoToTheFirstFourProfiles) {
  StoreFixture f;
  f.gVar.nProfileNum = 5;
  for (int t = 0; t < kProfileTemplates; ++t) {
    // Template t gives mouse mode m's key [0][0] the FunID 0x10 * (t + 1) + m, so each profile's
    // template can be told apart.
    for (int m = 0; m < 3; ++m) f.desc.templates[t][m][0].FunID = MakeFunID(kKindMouseButton, 0x10 * (t + 1) + m);
  }
  LogCapture log;
  f.store->LoadProfiles("P");
  int i = 0;
  for (const ProfileRecord* r : f.store->List()) {
    for (int m = 0; m < 3; ++m) {
      // The profile at index 4 gets no template and keeps zero keys.
      const std::uint32_t want = i < 4 ? MakeFunID(kKindMouseButton, 0x10 * (i + 1) + m) : 0;
      EXPECT_EQ(r->Mouse().mode[m].keys[0][0].FunID, want) << "profile " << i << " mode " << m;
      EXPECT_EQ(r->Mouse().mode[m].keys[1][0].FunID, 0u);
    }
    ++i;
  }
  // The missing pro.dct gives the err=2 line, and only the fifth profile, index 4, logs ResetKey2.
  EXPECT_EQ(log.lines(), std::vector<std::string>({"Open pro file err=2", "ResetKey2: nIndex=4"}));

  StoreFixture plain;  // no templates: every fresh profile only logs
  LogCapture plain_log;
  plain.store->LoadProfiles("P");
  // Without templates, each fresh profile logs, indices 0 and 2 among them.
  EXPECT_TRUE(plain_log.Contains("ResetKey2: nIndex=0"));
  EXPECT_TRUE(plain_log.Contains("ResetKey2: nIndex=2"));
}

TEST(ProfileStore, NoSaveProfileKeepsTheFileButWritesTheCurrentId) {
  StoreFixture f;
  f.store->LoadProfiles("P");
  ASSERT_EQ(f.store->SaveProStore(), 1);
  const auto saved = ReadFile(f.ProPath());
  // With nNoSaveProfile set, SaveProStore reports success yet leaves pro.dct unchanged, while
  // WriteCurId still writes.
  f.gVar.nNoSaveProfile = 1;
  f.store->RemoveProfile(f.store->GetFirstProfile());
  f.store->SelectProfile(f.store->GetFirstProfile()->id);
  EXPECT_EQ(f.store->SaveProStore(), 1);
  EXPECT_EQ(f.store->WriteCurId(), 1);
  EXPECT_EQ(ReadFile(f.ProPath()), saved);
  // The reload sees the three saved profiles; P2 is current because it became first once P1 was
  // removed, and its id was written.
  EXPECT_EQ(f.Reopen().LoadProfiles("P")->Name(), "P2");
  EXPECT_EQ(f.store->Count(), 3);
}

TEST(ProfileStore, LoadCurDirKeepsTheStoreInTheProductFolder) {
  StoreFixture f;
  // nLoadCurDir puts pro.dct in the product folder while curid.dct stays in the data folder.
  f.gVar.nLoadCurDir = 1;
  f.store->LoadProfiles("P");
  f.store->SaveProStore();
  f.store->WriteCurId();
  EXPECT_TRUE(fs::exists(f.exe / "pro.dct"));
  EXPECT_FALSE(fs::exists(f.data / "pro.dct"));
  EXPECT_TRUE(fs::exists(f.data / "curid.dct"));
}

// A save that cannot finish leaves the previous store as it was, and no
// temporary file behind.
TEST(ProfileStore, FailedSaveLeavesTheOldStoreWhole) {
  StoreFixture f;
  f.store->LoadProfiles("Old ");
  ASSERT_EQ(f.store->SaveProStore(), 1);
  const auto old_store = ReadFile(f.ProPath());
  f.store->GetFirstProfile()->SetName("New");

  // The disk fills up at any point of the write (the file size limit makes
  // every write past it fail, also for root).
  void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
  // With SIGXFSZ ignored, a write past RLIMIT_FSIZE fails with EFBIG, logged as err=27, instead of
  // ending the process; the old limit is kept so it can be restored.
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // The limits run from 0 to one byte short of the 675072-byte image, so the write fails at its
  // start, inside a record, or just before its last byte.
  for (rlim_t limit : {rlim_t{0}, rlim_t{1}, rlim_t{4096}, rlim_t{56256}, rlim_t{675071}}) {
    SCOPED_TRACE(limit);
    rlimit small = saved;
    small.rlim_cur = limit;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    LogCapture log;
    // The limit goes back right after this call, so only the save runs under it.
    const int result = f.store->SaveProStore();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(log.Contains("Save pro: WriteFile err=27")) << (log.lines().empty() ? "" : log.lines()[0]);
    EXPECT_EQ(ReadFile(f.ProPath()), old_store);
    // No temporary file is left beside pro.dct.
    EXPECT_EQ(FilesIn(f.data.path()), std::vector<std::string>{"pro.dct"});
  }
  std::signal(SIGXFSZ, previous);

  // The new file cannot replace the old one.
  const fs::path moved = f.data / "moved";
  // A folder with content where pro.dct goes keeps the finished temporary file from replacing it.
  fs::rename(f.ProPath(), moved);
  fs::create_directories(f.ProPath() / "inside");
  {
    LogCapture log;
    EXPECT_EQ(f.store->SaveProStore(), 0);
    EXPECT_TRUE(log.Contains("Save pro: WriteFile err="));
  }
  EXPECT_TRUE(fs::is_directory(f.ProPath() / "inside"));
  // The failed replace leaves only the moved store and the folder.
  EXPECT_EQ(FilesIn(f.data.path()), (std::vector<std::string>{"moved", "pro.dct"}));

  // The folder itself is gone: nothing can be created.
  fs::remove_all(f.data.path());
  // A plain file where the data folder was makes creating any file inside it fail with ENOTDIR,
  // logged as err=20.
  std::ofstream(f.data.path()) << "a file where the folder was";
  LogCapture log;
  EXPECT_EQ(f.store->SaveProStore(), 0);
  EXPECT_EQ(f.store->WriteCurId(), 0);
  EXPECT_TRUE(log.Contains("Save pro: CreateFile err=20"));
  fs::remove(f.data.path());
  // Restores an empty data folder at the same path.
  fs::create_directory(f.data.path());
}

TEST(ProfileStore, CopyOfTheCurrentProfile) {
  StoreFixture f;
  // Before any load there is no current profile to copy.
  EXPECT_EQ(f.store->CopyCurrent(), nullptr);
  f.store->LoadProfiles("P");
  f.store->Current()->Mouse().mode[0].nReportRate = 0x250;
  const auto copy = f.store->CopyCurrent();
  ASSERT_NE(copy, nullptr);
  // The copy matches byte for byte but is a separate object.
  EXPECT_EQ(std::memcmp(copy.get(), f.store->Current(), sizeof(ProfileRecord)), 0);
  EXPECT_NE(copy.get(), f.store->Current());
  // Removing the current profile leaves no current one until a selection.
  f.store->RemoveProfile(f.store->Current());
  EXPECT_EQ(f.store->Current(), nullptr);
  EXPECT_EQ(f.store->Count(), 2);
}

TEST(ProfileStore, SaveWritesAtMostTwelveRecordsPackedFromSlotZero) {
  StoreFixture f;
  f.store->AddProfileCopy(Record(7, "a"));
  // A record with id 0 is left out of the image and later records move down, so b lands in slot 1.
  f.store->AddProfileCopy(Record(0, "never saved"));
  f.store->AddProfileCopy(Record(9, "b"));
  EXPECT_EQ(AsString(f.store->BuildProStoreImage()), AsString(Image({{0, Record(7, "a")}, {1, Record(9, "b")}})));
}

}  // namespace
}  // namespace nimbrel::test
