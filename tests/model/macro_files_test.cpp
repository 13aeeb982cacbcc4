/*
 * Exercises the macro files layer inside a temporary folder: building folder and file paths from
 * settings and tree nodes, saving a record in its enciphered form, scanning folders into a
 * SimpleMacroTree and a MacroList, writing back marked records, and copying, deleting and loading
 * whole libraries. Most tests write records with WriteEncoded, run one operation, then read the
 * results back with DecodeMacro or look for log lines caught by LogCapture. A scan takes a
 * MacroScan mode (Load, Picker or Import) that decides which files and records it accepts. The
 * settings' nMacroDir and nMid decide whether groups are built and which Mac or BMac folder is
 * used. Several tests check that scans, flushes, copies and deletes do not go through links.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <fstream>

#include "base/file_io.h"
#include "model/macro_codec.h"
#include "model/macro_files.h"
#include "model/macro_library.h"
#include "model/simple_macro_tree.h"
#include "model/macro_test_util.h"
#include "support/test_support.h"

namespace nimbrel {
namespace {

namespace fs = std::filesystem;
using test::CountingPacer;
using test::LogCapture;
using test::SampleMacro;
using test::ScriptClock;
using test::TempDir;
using test::WriteEncoded;

// Flattens the tree in walk order into one line per node, indented two spaces per level below the
// top, with groups in brackets; a group H inside the top-level group G gives "[G]" and then "
// [H]".
std::vector<std::string> Labels(const SimpleMacroTree& tree) {
  std::vector<std::string> out;
  tree.Walk(kTreeTop, [&](TreeNode n, int depth) {
    out.push_back(std::string(static_cast<std::size_t>(depth - 1) * 2, ' ') + (tree.IsGroup(n) ? "[" : "") +
                  tree.Text(n) + (tree.IsGroup(n) ? "]" : ""));
  });
  return out;
}

// A missing or unreadable file gives an empty vector, so comparisons fail instead of throwing.
std::vector<std::uint8_t> FileBytes(const fs::path& p) { return ReadWholeFile(p).value_or(std::vector<std::uint8_t>{}); }

// nMacroDir 1 makes scans build groups from sub-folders and 0 keeps them flat; nMid picks the
// folder suffix, with 0 giving plain Mac and BMac.
GlobalSettings Settings(int macro_dir = 1, int mid = 0) {
  GlobalSettings s;
  s.nMacroDir = macro_dir;
  s.nMid = mid;
  return s;
}

TEST(MacroFolders, NamesFollowMidAndLoadCurDir) {
  GlobalSettings s;
  // With nMid 0 the names carry no number; nMid 3 appends 3, and nLoadCurDir switches the base
  // from the first path to the second.
  EXPECT_EQ(MacroFolderPath(s, "/u", "/p"), fs::path("/u/Mac"));
  EXPECT_EQ(BulletFolderPath(s, "/u", "/p"), fs::path("/u/BMac"));
  s.nMid = 3;
  EXPECT_EQ(MacroFolderPath(s, "/u", "/p"), fs::path("/u/Mac3"));
  EXPECT_EQ(BulletFolderPath(s, "/u", "/p"), fs::path("/u/BMac3"));
  s.nLoadCurDir = 1;
  EXPECT_EQ(MacroFolderPath(s, "/u", "/p"), fs::path("/p/Mac"));
  EXPECT_EQ(BulletFolderPath(s, "/u", "/p"), fs::path("/p/BMac"));
  EXPECT_EQ(OrgMacFolderPath("/u"), fs::path("/u/OrgMac"));
  // The kind sets the extension; "../x" stays inside the folder as "_x.mcf", while a bare ".."
  // gives no path at all.
  EXPECT_EQ(MacroFileIn("/u/Mac", "../x", MacroKind::kMacro), fs::path("/u/Mac/_x.mcf"));
  EXPECT_EQ(MacroFileIn("/u/BMac", "B", MacroKind::kBullet), fs::path("/u/BMac/B.mcb"));
  EXPECT_EQ(MacroFileIn("/u/Mac", "..", MacroKind::kMacro), std::nullopt);
}

TEST(MacroFiles, SaveWritesTheFileFormAndCreatesFolders) {
  TempDir dir;
  const fs::path p = dir / "Mac/G1/G2/Combo.mcf";
  StMacro m = SampleMacro(0x10203, "Combo");
  // All change bits are set before saving; the written file must carry none of them.
  m.flags = kMacroChangeBits;
  ASSERT_TRUE(save_macro_to_file_mcb(p, m, false));
  const auto bytes = FileBytes(p);
  ASSERT_EQ(bytes.size(), kMacroRecordSize);
  const auto back = DecodeMacro(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->flags.get(), 0u);
  EXPECT_EQ(back->Name(), "Combo");
  ASSERT_TRUE(save_macro_to_file_mcb(p, m, true));
  EXPECT_EQ(DecodeMacro(FileBytes(p))->protection, kMacroProtected);
  // No temporary files are left behind.
  int entries = 0;
  // After two saves, only Combo.mcf may be in the folder.
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(p.parent_path())) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST(MacroFiles, CreateFailuresAreLogged) {
  TempDir dir;
  // A file named Mac is where the folder must go, so creation fails with ENOTDIR (0x14), logged by
  // each of the three calls involved.
  dir.Write("Mac", "a file where the folder should be");
  LogCapture log;
  const fs::path p = dir / "Mac/G/x.mcf";
  EXPECT_FALSE(save_macro_to_file_mcb(p, SampleMacro(1, "x"), false));
  EXPECT_TRUE(log.Contains("MakeSureFolderExist: create dir " + (dir / "Mac").string() + ", err=0x14"));
  EXPECT_TRUE(log.Contains("MyCreateFile: " + p.string() + ", error=0x14"));
  EXPECT_TRUE(log.Contains("save_macro_to_file_mcb: CreateFile err=0x14, " + p.string()));
  // The blocking file keeps its contents; end minus one drops the literal's terminating zero.
  EXPECT_EQ(FileBytes(dir / "Mac"), std::vector<std::uint8_t>(std::begin("a file where the folder should be"),
                                                             std::end("a file where the folder should be") - 1));
}

TEST(MacroFiles, AFolderWithoutWriteAccessIsReported) {
  // root ignores permission bits, so the refused create could not be seen.
  if (::geteuid() == 0) GTEST_SKIP() << "root writes anywhere (the file-in-the-way cases cover this)";
  TempDir dir;
  fs::create_directories(dir / "Mac");
  // With read and search access only, no file can be created inside and no sub-folder can be made.
  fs::permissions(dir / "Mac", fs::perms::owner_read | fs::perms::owner_exec);
  LogCapture log;
  EXPECT_FALSE(save_macro_to_file_mcb(dir / "Mac/x.mcf", SampleMacro(1, "x"), false));
  EXPECT_TRUE(log.Contains("save_macro_to_file_mcb: CreateFile err=0xd"));  // EACCES
  EXPECT_FALSE(MakeSureFolderExist(dir / "Mac/G"));
  EXPECT_TRUE(log.Contains("MakeSureFolderExist: create dir " + (dir / "Mac/G").string() + ", err=0xd"));
  // Restores write access so TempDir can remove the folder.
  fs::permissions(dir / "Mac", fs::perms::owner_all);
}

TEST(MacroFiles, AFailedWriteLeavesTheOldFile) {
  TempDir dir;
  const fs::path p = dir / "x.mcf";
  ASSERT_TRUE(save_macro_to_file_mcb(p, SampleMacro(1, "x"), false));
  const auto before = FileBytes(p);
  // The file size limit makes the write come up short.
  struct rlimit old {};
  ::getrlimit(RLIMIT_FSIZE, &old);
  // Ignoring SIGXFSZ makes an over-limit write fail with EFBIG instead of ending the process.
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // 1000 bytes is below the record size, so the new file's write is cut short.
  small.rlim_cur = 1000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  LogCapture log;
  const bool ok = save_macro_to_file_mcb(p, SampleMacro(2, "y"), false);
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(log.Contains("save_macro_to_file_mcb: WriteFile err=0x1b"));  // EFBIG
  // The earlier file is byte for byte as it was before the failed save.
  EXPECT_EQ(FileBytes(p), before);
}

TEST(MacroScan, TakesMacroFilesWithGroupsInNameOrder) {
  TempDir dir;
  const fs::path mac = dir / "Mac";
  WriteEncoded(mac / "b.mcf", SampleMacro(2, "b"));
  WriteEncoded(mac / "a.b.mcf", SampleMacro(1, "a.b"));
  WriteEncoded(mac / "x.mcfold", SampleMacro(3, "x"));    // "mcf" after the last dot
  WriteEncoded(mac / "note.txt", SampleMacro(4, "note"));  // wrong extension
  WriteEncoded(mac / ".hidden.mcf", SampleMacro(5, "h"));
  WriteEncoded(mac / "$sys.mcf", SampleMacro(6, "s"));
  WriteEncoded(mac / "G/in.mcf", SampleMacro(7, "in"));
  WriteEncoded(mac / "G/H/deep.mcf", SampleMacro(8, "deep"));
  // A png named after its folder becomes that group's image.
  dir.Write("Mac/G/G.png", "png");
  // A record of zeros and a five-byte file are not taken.
  dir.Write("Mac/zero.mcf", std::string(kMacroRecordSize, '\0'));
  dir.Write("Mac/short.mcf", "short");

  SimpleMacroTree tree;
  MacroList list;
  const GlobalSettings s = Settings(1);
  // The count is the records taken: deep, in, a.b, b and x; the hidden, $-prefixed, .txt, zero and
  // short files are left out.
  EXPECT_EQ(ScanMacroFolder(mac, &tree, kTreeTop, &list, MacroScan::Load(MacroKind::kMacro, s, 0x07)), 5);
  EXPECT_EQ(Labels(tree), (std::vector<std::string>{"[G]", "  [H]", "    deep", "  in", "a.b", "b", "x"}));
  EXPECT_EQ(list.Count(), 5u);
  // FindPath walks group names separated by slashes.
  const TreeNode g = *tree.FindPath("G");
  EXPECT_EQ(tree.Image(g), mac / "G" / "G.png");
  EXPECT_EQ(tree.Value(*tree.FindPath("G/H/deep")), 8u);

  // Without groups the sub-folders are not looked into.
  MacroList flat;
  EXPECT_EQ(ScanMacroFolder(mac, nullptr, kTreeTop, &flat, MacroScan::Load(MacroKind::kMacro, Settings(0), 0x07)), 3);
}

TEST(MacroScan, FiltersByMidAndMouseMaskButNotForBullets) {
  TempDir dir;
  StMacro other_mid = SampleMacro(1, "mid");
  other_mid.Mid = 9;
  StMacro back_button = SampleMacro(2, "back");
  back_button.events[0].code = macro_code::kBack;
  StMacro same_mid = SampleMacro(3, "same");
  same_mid.Mid = 4;
  WriteEncoded(dir / "Mac/mid.mcf", other_mid);
  WriteEncoded(dir / "Mac/back.mcf", back_button);
  WriteEncoded(dir / "Mac/same.mcf", same_mid);
  WriteEncoded(dir / "BMac/mid.mcb", other_mid);
  WriteEncoded(dir / "BMac/back.mcb", back_button);

  // Mid 4 with a flat scan.
  const GlobalSettings s = Settings(0, 4);
  MacroList macros;
  ScanMacroFolder(dir / "Mac", nullptr, kTreeTop, &macros, MacroScan::Load(MacroKind::kMacro, s, 0x07));
  ASSERT_EQ(macros.Count(), 1u);
  EXPECT_EQ(macros.At(0).Name(), "same");
  MacroList wider;
  // The wider mouse mask also admits the record whose first event is kBack; the Mid 9 record stays
  // out.
  ScanMacroFolder(dir / "Mac", nullptr, kTreeTop, &wider, MacroScan::Load(MacroKind::kMacro, s, 0x7F));
  EXPECT_EQ(wider.Count(), 2u);

  MacroList bullets(MacroKind::kBullet);
  // Bullet scans apply neither the Mid filter nor the mask filter, so both files are taken.
  ScanBulletFolder(dir / "BMac", nullptr, kTreeTop, &bullets, MacroScan::Load(MacroKind::kBullet, s, 0x07));
  EXPECT_EQ(bullets.Count(), 2u);
}

TEST(MacroScan, PlainRecordsAndThePickerScan) {
  TempDir dir;
  const StMacro plain = SampleMacro(11, "plain");
  test::WriteBytes(dir / "Mac/plain.mcf", plain.bytes(), kMacroRecordSize);
  WriteEncoded(dir / "Mac/any.dat", SampleMacro(12, "any"));
  const GlobalSettings s = Settings(0);
  SimpleMacroTree loaded, picked;
  ScanMacroFolder(dir / "Mac", &loaded, kTreeTop, nullptr, MacroScan::Load(MacroKind::kMacro, s, 0x07));
  // The load scan takes the plain .mcf record and not the .dat file; the picker takes the
  // enciphered .dat file and refuses the plain record.
  ScanMacroFolder(dir / "Mac", &picked, kTreeTop, nullptr, MacroScan::Picker(MacroKind::kMacro, s));
  EXPECT_EQ(Labels(loaded), std::vector<std::string>{"plain"});
  EXPECT_EQ(Labels(picked), std::vector<std::string>{"any"});
}

// A shorter file: a plain or rotated record reads as if the missing bytes
// were zero (zero events end the list); an enciphered one is skipped with a
// log line naming it; the picker keeps to whole records.
TEST(MacroScan, ShortFilesOfThePlainAndRotatedFormsLoad) {
  TempDir dir;
  const StMacro plain = SampleMacro(21, "plain", 2);
  const StMacro old = SampleMacro(22, "old", 2);
  const std::size_t cut = 106 + 2 * 8;  // the header and two events
  test::WriteBytes(dir / "Mac/plain.mcf", plain.bytes(), cut);
  std::vector<std::uint8_t> rotated(old.bytes(), old.bytes() + cut);
  for (auto& b : rotated) b = static_cast<std::uint8_t>((b >> 2) | (b << 6));
  test::WriteBytes(dir / "Mac/old.mcf", rotated.data(), rotated.size());
  const MacroFileBytes enciphered = EncodeMacro(SampleMacro(23, "tea", 2));
  test::WriteBytes(dir / "Mac/tea.mcf", enciphered.data(), cut);
  LogCapture log;
  MacroList list;
  ScanMacroFolder(dir / "Mac", nullptr, kTreeTop, &list, MacroScan::Load(MacroKind::kMacro, Settings(0), 0x07));
  // plain and old come back in full, their missing bytes read as zero; tea is the only one
  // skipped.
  ASSERT_EQ(list.Count(), 2u);
  EXPECT_EQ(std::memcmp(list.FindMacro(21)->bytes(), plain.bytes(), kMacroRecordSize), 0);
  EXPECT_EQ(std::memcmp(list.FindMacro(22)->bytes(), old.bytes(), kMacroRecordSize), 0);
  EXPECT_EQ(list.FindMacro(23), nullptr);
  EXPECT_TRUE(log.Contains("tea.mcf: 122 of 1480 bytes, not a plain or rotated record; skipped"));

  MacroList orgmac, bullets;
  EXPECT_EQ(LoadOrgMacFolder(dir / "Mac", orgmac, bullets), 1);  // the rotated one (no plain records there)
  EXPECT_NE(orgmac.FindMacro(22), nullptr);

  SimpleMacroTree picked;
  ScanMacroFolder(dir / "Mac", &picked, kTreeTop, nullptr, MacroScan::Picker(MacroKind::kMacro, Settings(0)));
  // The picker takes none of the three cut files.
  EXPECT_TRUE(Labels(picked).empty());
}

// A record whose time-based id came out as 0 is taken with an id of its own
// (logged) and marked to be written back with it.
TEST(MacroScan, ARecordWithIdZeroGetsAnIdOfItsOwn) {
  TempDir dir;
  WriteEncoded(dir / "Mac/a.mcf", SampleMacro(1, "a"));
  WriteEncoded(dir / "Mac/zero.mcf", SampleMacro(0, "zero"));
  WriteEncoded(dir / "Org/z.mcb", SampleMacro(0, "z"));
  LogCapture log;
  MacroList list;
  ScanMacroFolder(dir / "Mac", nullptr, kTreeTop, &list, MacroScan::Load(MacroKind::kMacro, Settings(0), 0x07));
  // a.mcf is listed first and holds id 1, so the id-0 record comes second and cannot be given 1.
  ASSERT_EQ(list.Count(), 2u);
  EXPECT_EQ(list.At(1).Name(), "zero");
  EXPECT_EQ(list.At(1).MacroID.get(), 2u);  // 1 is taken
  // The header-changed mark is set, so the replaced id counts as an unsaved change.
  EXPECT_EQ(list.At(1).flags.get() & kMacroHeaderChanged, kMacroHeaderChanged);
  EXPECT_TRUE(log.Contains("zero.mcf: macro id 0, new id 0x2"));
  MacroList macros, bullets;
  EXPECT_EQ(LoadOrgMacFolder(dir / "Org", macros, bullets), 1);
  // The Org folder's .mcb record lands among the bullets, where no id is in use yet, so it gets 1.
  EXPECT_EQ(bullets.At(0).MacroID.get(), 1u);
}

TEST(MacroScan, ImportGivesNewIdsAndNamesFromFiles) {
  TempDir dir;
  WriteEncoded(dir / "In/Renamed.mcf", SampleMacro(0x111, "Original"));
  WriteEncoded(dir / "In/same.mcf", SampleMacro(0x222, "SAME"));
  CountingPacer pacer;
  // Each imported file takes one clock reading, so the two files get ids made from the two
  // scripted times, in scan order.
  ScriptClock clock({{1, 2, 3, 4}, {1, 2, 3, 5}});
  TimeIdMaker ids(pacer, clock);
  MacroList list;
  SimpleMacroTree tree;
  ScanMacroFolder(dir / "In", &tree, kTreeTop, &list, MacroScan::Import(MacroKind::kMacro, Settings(1), 0x07), &ids);
  ASSERT_EQ(list.Count(), 2u);
  // The file name, not the stored name, becomes the record name.
  EXPECT_EQ(list.At(0).Name(), "Renamed");
  EXPECT_EQ(list.At(0).MacroID.get(), TimeOfDayId({1, 2, 3, 4}));
  // The renamed record is marked as having a changed header.
  EXPECT_EQ(list.At(0).flags.get() & kMacroHeaderChanged, kMacroHeaderChanged);
  EXPECT_EQ(list.At(1).Name(), "SAME");  // differs only in case: kept
  EXPECT_EQ(list.At(1).MacroID.get(), TimeOfDayId({1, 2, 3, 5}));
  // The tree leaf is labelled from the file and holds the same id as the list entry.
  EXPECT_EQ(tree.Value(*tree.FindPath("same")), list.At(1).MacroID.get());
}

TEST(MacroScan, StopsAtTheNestingLimitAndNeverFollowsLinks) {
  TempDir dir;
  fs::path at = dir / "Mac";
  // One record per level from L1 to L7, each using its level as its id.
  for (int level = 1; level <= 7; ++level) {
    at /= "L" + std::to_string(level);
    WriteEncoded(at / ("m" + std::to_string(level) + ".mcf"), SampleMacro(static_cast<std::uint32_t>(level), "m"));
  }
  // A record outside the scanned folder, reachable only through a folder link and a file link.
  WriteEncoded(dir / "outside/o.mcf", SampleMacro(99, "o"));
  fs::create_directory_symlink(dir / "outside", dir / "Mac/link");
  fs::create_symlink(dir / "outside/o.mcf", dir / "Mac/o.mcf");

  SimpleMacroTree tree;
  MacroList list;
  ScanMacroFolder(dir / "Mac", &tree, kTreeTop, &list, MacroScan::Load(MacroKind::kMacro, Settings(1), 0x07));
  EXPECT_EQ(list.Count(), 5u);  // m1..m5: groups L1..L5
  EXPECT_EQ(list.FindMacro(99), nullptr);
  EXPECT_EQ(list.FindMacro(6), nullptr);
  // Five groups plus five macros.
  EXPECT_EQ(tree.Size(), 10u);

  // A list-only scan stops at the same level.
  MacroList only;
  ScanMacroFolder(dir / "Mac", nullptr, kTreeTop, &only, MacroScan::Load(MacroKind::kMacro, Settings(1), 0x07));
  EXPECT_EQ(only.Count(), 5u);
  // A folder that is itself a link is not scanned.
  MacroList linked;
  EXPECT_EQ(ScanMacroFolder(dir / "Mac/link", nullptr, kTreeTop, &linked,
                            MacroScan::Load(MacroKind::kMacro, Settings(1), 0x07)),
            0);
}

TEST(MacroScan, AFullListTakesNoMore) {
  TempDir dir;
  WriteEncoded(dir / "Mac/a.mcf", SampleMacro(0xABCDE, "a"));
  MacroList list;
  // Fills the list to kMaxMacros so the scan has no room.
  for (std::uint32_t i = 1; i <= kMaxMacros; ++i) list.AddMacro(SampleMacro(i, "x"));
  LogCapture log;
  // Nothing is taken, the count is 0, and the full list is logged.
  EXPECT_EQ(ScanMacroFolder(dir / "Mac", nullptr, kTreeTop, &list, MacroScan::Load(MacroKind::kMacro, Settings(), 7)), 0);
  EXPECT_EQ(list.Count(), kMaxMacros);
  EXPECT_TRUE(log.Contains("list full"));
}

TEST(MacroTreePaths, BuiltFromGroupsAndRefusedWhenUnsafe) {
  SimpleMacroTree tree;
  const TreeNode g1 = tree.InsertNode(kTreeTop, true, {}, "G1", 0);
  const TreeNode g2 = tree.InsertNode(g1, true, {}, "G2", 0);
  const TreeNode m = tree.InsertNode(g2, false, {}, "Combo", 5);
  const TreeNode bad = tree.InsertNode(g1, false, {}, "..", 6);
  const TreeNode sep = tree.InsertNode(kTreeTop, false, {}, "a/b", 7);
  const TreeNode ctrl = tree.InsertNode(kTreeTop, false, {}, "a\nb", 8);
  const TreeNode colon = tree.InsertNode(kTreeTop, false, {}, "a:b", 9);
  // The path joins group names under the folder and adds the kind's extension; a group gives its
  // own folder, with no extension.
  EXPECT_EQ(TreeItem_To_FilePath(tree, m, "/u/Mac"), fs::path("/u/Mac/G1/G2/Combo.mcf"));
  EXPECT_EQ(TreeItem_To_FilePath_MCB(tree, m, "/u/BMac"), fs::path("/u/BMac/G1/G2/Combo.mcb"));
  EXPECT_EQ(TreeItem_To_FilePath(tree, g2, "/u/Mac"), fs::path("/u/Mac/G1/G2"));
  // "..", a slash and a control character each cause the path to be refused; the top node and an
  // unknown node have no path either.
  EXPECT_EQ(TreeItem_To_FilePath(tree, bad, "/u/Mac"), std::nullopt);
  EXPECT_EQ(TreeItem_To_FilePath(tree, sep, "/u/Mac"), std::nullopt);
  EXPECT_EQ(TreeItem_To_FilePath(tree, ctrl, "/u/Mac"), std::nullopt);
  EXPECT_EQ(TreeItem_To_FilePath(tree, colon, "/u/Mac"), fs::path("/u/Mac/a:b.mcf"));  // a Linux file name
  EXPECT_EQ(TreeItem_To_FilePath(tree, kTreeTop, "/u/Mac"), std::nullopt);
  EXPECT_EQ(TreeItem_To_FilePath(tree, 999, "/u/Mac"), std::nullopt);
  // Groups deeper than five levels are refused by the tree.
  TreeNode at = kTreeTop;
  // Five nested groups are accepted; a sixth is refused with kTreeTop returned, but a leaf may
  // still go at the fifth level.
  for (int i = 0; i < 5; ++i) at = tree.InsertNode(at, true, {}, "D", 0);
  EXPECT_NE(at, kTreeTop);
  EXPECT_EQ(tree.InsertNode(at, true, {}, "D6", 0), kTreeTop);
  EXPECT_NE(tree.InsertNode(at, false, {}, "leaf", 1), kTreeTop);
}

// fn is the function name that starts its log lines; path_failed is the line logged when no path
// can be built.
struct FlushCase {
  MacroKind kind;
  const char* fn;
  const char* path_failed;
};

class FlushTest : public ::testing::TestWithParam<FlushCase> {};

TEST_P(FlushTest, ClearsTheMarksOnlyAfterACompleteWrite) {
  const FlushCase c = GetParam();
  const bool bullet = c.kind == MacroKind::kBullet;
  // Calls the bullet flush or the macro flush, by the case's kind, with the same arguments.
  auto flush = [&](const MacroTree& t, TreeNode n, MacroList& l, const fs::path& f) {
    return bullet ? Flush_Dirty_Macro_MCB(t, n, l, f) : Flush_Dirty_Macro(t, n, l, f);
  };
  TempDir dir;
  const fs::path folder = dir / "Mac";
  const std::string ext = bullet ? ".mcb" : ".mcf";
  SimpleMacroTree tree;
  MacroList list(c.kind);
  const TreeNode group = tree.InsertNode(kTreeTop, true, {}, "G", 0);
  const TreeNode node = tree.InsertNode(group, false, {}, "Combo", 0x42);
  StMacro* rec = list.AddMacro(SampleMacro(0x42, "Combo"));

  // Clean records are not written.
  EXPECT_TRUE(flush(tree, node, list, folder));
  EXPECT_FALSE(fs::exists(folder / "G" / ("Combo" + ext)));

  // A folder where the file should go: the rename fails, the marks stay.
  rec->flags = kMacroEventsChanged;
  // The blocker sub-folder keeps the folder in the way non-empty; the error is logged under
  // WriteFile as EISDIR (0x15).
  fs::create_directories(folder / "G" / ("Combo" + ext) / "blocker");
  {
    LogCapture log;
    EXPECT_FALSE(flush(tree, node, list, folder));
    EXPECT_TRUE(log.Contains(std::string(c.fn) + ": WriteFile err=0x15, " + (folder / "G" / ("Combo" + ext)).string()));
    EXPECT_EQ(rec->flags.get(), kMacroEventsChanged);
  }
  fs::remove_all(folder / "G" / ("Combo" + ext));
  EXPECT_TRUE(flush(tree, node, list, folder));
  // After a complete write all marks are cleared.
  EXPECT_EQ(rec->flags.get(), 0u);
  const auto back = DecodeMacro(FileBytes(folder / "G" / ("Combo" + ext)));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->MacroID.get(), 0x42u);

  LogCapture log;
  // Value 0x77 has no record in the list, so the flush fails and logs the node number and text.
  const TreeNode orphan = tree.InsertNode(kTreeTop, false, {}, "Orphan", 0x77);
  rec->flags = kMacroHeaderChanged;
  EXPECT_FALSE(flush(tree, orphan, list, folder));
  EXPECT_TRUE(log.Contains(std::string(c.fn) + ": pItem=0x" + std::to_string(orphan) + "(Orphan) error"));
  // A ".." node holding a real record's id: no path is built and no file lands beside the folder.
  const TreeNode unsafe = tree.InsertNode(kTreeTop, false, {}, "..", 0x42);
  EXPECT_FALSE(flush(tree, unsafe, list, folder));
  EXPECT_TRUE(log.Contains(c.path_failed));
  EXPECT_FALSE(fs::exists(dir / ext));
  EXPECT_TRUE(flush(tree, group, list, folder));  // groups are left alone
}

TEST(MacroFiles, WritesNeverPassThroughALink) {
  TempDir dir;
  fs::create_directories(dir / "Mac");
  fs::create_directories(dir / "outside");
  fs::create_directory_symlink(dir / "outside", dir / "Mac/G");
  // A sub-folder that does not exist yet still counts as inside; a path through the linked G,
  // through "..", or into a sibling folder does not.
  EXPECT_TRUE(PathStaysInside(dir / "Mac", dir / "Mac/H/x.mcf"));
  EXPECT_FALSE(PathStaysInside(dir / "Mac", dir / "Mac/G/x.mcf"));
  EXPECT_FALSE(PathStaysInside(dir / "Mac", dir / "Mac/../x.mcf"));
  EXPECT_FALSE(PathStaysInside(dir / "Mac", dir / "Other/x.mcf"));

  // A tree that names the linked folder as a group: the flush refuses.
  SimpleMacroTree tree;
  const TreeNode g = tree.InsertNode(kTreeTop, true, {}, "G", 0);
  const TreeNode m = tree.InsertNode(g, false, {}, "x", 1);
  MacroList list;
  list.AddMacro(SampleMacro(1, "x"))->flags = kMacroEventsChanged;
  LogCapture log;
  // The flush path goes through the same check, so the linked group is refused and nothing reaches
  // outside.
  EXPECT_FALSE(Flush_Dirty_Macro(tree, m, list, dir / "Mac"));
  EXPECT_TRUE(log.Contains("Flush_Dirty_Macro: TreeItem_To_FilePath failed"));
  EXPECT_FALSE(fs::exists(dir / "outside/x.mcf"));

  // A folder copy whose destination holds the link skips what would go there.
  WriteEncoded(dir / "Src/G/y.mcf", SampleMacro(2, "y"));
  WriteEncoded(dir / "Src/z.mcf", SampleMacro(3, "z"));
  // Copy with no protection and no Mid change; only z.mcf is copied, and y.mcf, which would go
  // under the linked G, is skipped.
  const FolderCopyResult r = CopyMacroFolder(dir / "Mac", dir / "Src", false, false, 0);
  EXPECT_EQ(r.copied, 1);
  EXPECT_FALSE(fs::exists(dir / "outside/y.mcf"));
  EXPECT_TRUE(fs::exists(dir / "Mac/z.mcf"));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, FlushTest,
    ::testing::Values(FlushCase{MacroKind::kMacro, "Flush_Dirty_Macro", "Flush_Dirty_Macro: TreeItem_To_FilePath failed"},
                      FlushCase{MacroKind::kBullet, "Flush_Dirty_Macro_MCB",
                                "Flush_Dirty_Macro_MCB: TreeItem_To_FilePath_MCB_MCB failed"}));

TEST(MacroCopy, CopiesValidRecordsAndGroupImagesOnly) {
  TempDir dir;
  const fs::path src = dir / "Src";
  WriteEncoded(src / "a.mcf", SampleMacro(1, "a"));
  StMacro foreign = SampleMacro(2, "f");
  foreign.Mid = 7;
  WriteEncoded(src / "f.mcf", foreign);
  WriteEncoded(src / "G/in.mcf", SampleMacro(3, "in"));
  // The explicit length keeps the embedded zero byte in the image.
  dir.Write("Src/G/G.png", std::string("\x89PNG\r\n\x1a\n\0raw", 12));
  dir.Write("Src/G/other.png", "not a group image");
  dir.Write("Src/junk.mcf", std::string(kMacroRecordSize, 'j'));
  dir.Write("Src/readme.txt", "text");
  WriteEncoded(dir / "outside/o.mcf", SampleMacro(4, "o"));
  fs::create_directory_symlink(dir / "outside", src / "link");
  fs::create_symlink(dir / "outside/o.mcf", src / "o.mcf");

  // With protection on, copied records are written protected; the count of three is a.mcf,
  // G/in.mcf and G.png.
  const FolderCopyResult r = CopyMacroFolder(dir / "Dst", src, true, false, 0);
  EXPECT_EQ(r.copied, 3);
  EXPECT_EQ(r.failed, 0);
  EXPECT_TRUE(fs::exists(dir / "Dst/a.mcf"));
  EXPECT_FALSE(fs::exists(dir / "Dst/f.mcf"));  // another family, left out
  EXPECT_FALSE(fs::exists(dir / "Dst/junk.mcf"));
  EXPECT_FALSE(fs::exists(dir / "Dst/readme.txt"));
  EXPECT_FALSE(fs::exists(dir / "Dst/G/other.png"));
  EXPECT_FALSE(fs::exists(dir / "Dst/link"));
  EXPECT_FALSE(fs::exists(dir / "Dst/o.mcf"));
  EXPECT_EQ(FileBytes(dir / "Dst/G/G.png"), FileBytes(src / "G/G.png"));
  EXPECT_EQ(DecodeMacro(FileBytes(dir / "Dst/G/in.mcf"))->protection, kMacroProtected);

  // With set-Mid the family is written into every record.
  CopyMacroFolder(dir / "Dst2", src, false, true, 5);
  EXPECT_EQ(DecodeMacro(FileBytes(dir / "Dst2/a.mcf"))->Mid, 5);
  // f.mcf, left out before, is now copied with Mid 5.
  EXPECT_EQ(DecodeMacro(FileBytes(dir / "Dst2/f.mcf"))->Mid, 5);
}

TEST(MacroCopy, SingleFileResults) {
  TempDir dir;
  WriteEncoded(dir / "a.mcf", SampleMacro(1, "a"));
  dir.Write("bad.mcf", "x");
  LogCapture log;
  // A valid record is copied; an invalid one is skipped rather than failed; a missing source, or a
  // destination under a file, fails and is logged.
  EXPECT_EQ(MyCopyFile(dir / "out/a.mcf", dir / "a.mcf", false, false, 0), CopyResult::kCopied);
  EXPECT_EQ(MyCopyFile(dir / "out/b.mcf", dir / "bad.mcf", false, false, 0), CopyResult::kSkipped);
  EXPECT_EQ(MyCopyFile(dir / "out/c.mcf", dir / "missing.mcf", false, false, 0), CopyResult::kFailed);
  EXPECT_TRUE(log.Contains("MyCopyFile: " + (dir / "missing.mcf").string()));
  dir.Write("blocked", "file");
  EXPECT_EQ(MyCopyFile(dir / "blocked/a.mcf", dir / "a.mcf", false, false, 0), CopyResult::kFailed);
  EXPECT_TRUE(log.Contains("MyCopyFile: " + (dir / "blocked/a.mcf").string() + ", error="));
}

TEST(MacroDelete, RemovesTheTreeButNotWhatLinksPointAt) {
  TempDir dir;
  WriteEncoded(dir / "G/a.mcf", SampleMacro(1, "a"));
  WriteEncoded(dir / "G/H/b.mcf", SampleMacro(2, "b"));
  dir.Write("G/.hidden", "h");
  // A read-only file is still removed.
  fs::permissions(dir / "G/a.mcf", fs::perms::owner_read);
  WriteEncoded(dir / "outside/keep.mcf", SampleMacro(3, "k"));
  fs::create_directory_symlink(dir / "outside", dir / "G/link");
  // The folder link and the file link inside the tree are removed with it, but their targets stay.
  fs::create_symlink(dir / "outside/keep.mcf", dir / "G/H/keep.mcf");
  EXPECT_TRUE(DeleteMacroFolder(dir / "G").ok());
  EXPECT_FALSE(fs::exists(dir / "G"));
  EXPECT_TRUE(fs::exists(dir / "outside/keep.mcf"));
  // A missing folder counts as deleted.
  EXPECT_TRUE(DeleteMacroFolder(dir / "missing").ok());
}

TEST(MacroDelete, StopsAtTheNestingLimit) {
  TempDir dir;
  fs::path at = dir / "G";
  for (int i = 1; i <= 7; ++i) at /= "L";
  // Write takes a path relative to the temp folder.
  dir.Write((at / "deep.txt").lexically_relative(dir.path()).string(), "deep");
  const DeleteResult r = DeleteMacroFolder(dir / "G");
  // Seven levels go past the nesting limit, so the delete reports the folder as failed and the
  // deepest file remains.
  EXPECT_EQ(r.what, DeleteResult::kFolderFailed);
  EXPECT_TRUE(fs::exists(at / "deep.txt"));
}

TEST(MacroLibrary, StartUpTakesOverOrgMacAndScansBothFolders) {
  TempDir dir;
  const fs::path user = dir / "user";
  WriteEncoded(user / "OrgMac/k.mcf", SampleMacro(1, "k"));
  WriteEncoded(user / "OrgMac/b.mcb", SampleMacro(2, "b"));
  WriteEncoded(user / "OrgMac/x.MCF", SampleMacro(3, "x"));  // lower case only
  WriteEncoded(user / "Mac2/m.mcf", SampleMacro(4, "m"));
  WriteEncoded(user / "Mac2/G/g.mcf", SampleMacro(5, "g"));
  WriteEncoded(user / "BMac2/s.mcb", SampleMacro(6, "s"));
  WriteEncoded(user / "Mac/ignored.mcf", SampleMacro(7, "i"));
  MacroLibrary lib;
  // nMid 2 picks Mac2 and BMac2; the OrgMac records join the lists by extension, with k.mcf going
  // to macros and b.mcb to bullets.
  LoadMacroLibrary(lib, Settings(1, 2), user, dir / "product");
  EXPECT_EQ(lib.macro_dir, user / "Mac2");
  EXPECT_EQ(lib.bullet_dir, user / "BMac2");
  // k, m and g; the upper-case x.MCF and the record in the plain Mac folder are not taken.
  EXPECT_EQ(lib.macros.Count(), 3u);
  // b from OrgMac and s from BMac2.
  EXPECT_EQ(lib.bullets.Count(), 2u);
  EXPECT_NE(lib.macros.FindMacro(5), nullptr);
  EXPECT_EQ(lib.macros.FindMacro(3), nullptr);
  EXPECT_EQ(lib.macros.FindMacro(7), nullptr);
}

TEST(MacroLibrary, ShippedMacrosReachAUserOnceOnTheFirstStart) {
  TempDir dir;
  const fs::path user = dir / "user";
  WriteEncoded(dir / "product/OrgMac/shipped.mcf", SampleMacro(0xA001, "shipped"));
  dir.Write("product/OrgMac/README.md", "not a record");
  MacroLibrary lib;
  // The product's OrgMac record reaches the user's lists, and its non-record file is not copied to
  // the user's OrgMac.
  LoadMacroLibrary(lib, Settings(1, 0), user, dir / "product");
  EXPECT_NE(lib.macros.FindMacro(0xA001), nullptr);
  EXPECT_FALSE(fs::exists(user / "OrgMac/README.md"));

  // A user who deleted it keeps it deleted.
  fs::remove(user / "OrgMac/shipped.mcf");
  // The second start does not bring the shipped record back.
  LoadMacroLibrary(lib, Settings(1, 0), user, dir / "product");
  EXPECT_EQ(lib.macros.FindMacro(0xA001), nullptr);
}

}  // namespace
}  // namespace nimbrel

namespace nimbrel {
namespace {

TEST(MacroImportFile, ChecksInTheEditorsOrder) {
  test::TempDir dir;
  StMacro back = test::SampleMacro(2, "b");
  // A first event of kBack is an unsupported key for macros.
  back.events[0].code = macro_code::kBack;
  StMacro other = test::SampleMacro(3, "o");
  other.Mid = 9;
  StMacro both = back;
  both.Mid = 9;
  test::WriteEncoded(dir / "ok.mcf", test::SampleMacro(1, "ok"));
  test::WriteEncoded(dir / "back.mcf", back);
  test::WriteEncoded(dir / "other.mcf", other);
  test::WriteEncoded(dir / "both.mcf", both);
  const MacroFileBytes good = EncodeMacro(test::SampleMacro(4, "x"));
  // 1479 and 1481 bytes: an import needs exactly one record.
  test::WriteBytes(dir / "short.mcf", good.data(), 1479);
  std::vector<std::uint8_t> longer(good.begin(), good.end());
  longer.push_back(0);
  test::WriteBytes(dir / "long.mcf", longer.data(), longer.size());
  const StMacro plain = test::SampleMacro(5, "p");
  test::WriteBytes(dir / "plain.mcf", plain.bytes(), kMacroRecordSize);
  dir.Write("zero.mcf", std::string(kMacroRecordSize, '\0'));

  const struct {
    const char* file;
    MacroKind kind;
    const char* message;
  } cases[] = {
      {"ok.mcf", MacroKind::kMacro, ""},
      {"missing.mcf", MacroKind::kMacro, "Open macro file failed. error=0x2"},
      {"short.mcf", MacroKind::kMacro, "Read macro file failed. error=0x0"},
      {"long.mcf", MacroKind::kMacro, "Read macro file failed. error=0x0"},
      {"plain.mcf", MacroKind::kMacro, "This is not a valid macro file."},
      {"zero.mcf", MacroKind::kMacro, "This is not a valid macro file."},
      {"back.mcf", MacroKind::kMacro, "This macro contains unsupported key."},
      {"both.mcf", MacroKind::kMacro, "This macro contains unsupported key."},
      {"other.mcf", MacroKind::kMacro, "This macro is unsupported."},
      {"back.mcf", MacroKind::kBullet, ""},
      {"both.mcf", MacroKind::kBullet, "This macro is unsupported."},
  };
  // Uses Mid 4 and mask 0x07; the both.mcf cases show that for macros the key check comes before
  // the Mid check, and that bullets skip the key check.
  for (const auto& c : cases) {
    const MacroImport r = ReadMacroForImport(dir / c.file, c.kind, 4, 0x07);
    EXPECT_EQ(r.message, c.message) << c.file;
    // A record is returned exactly when the message is empty.
    EXPECT_EQ(r.record.has_value(), std::string(c.message).empty()) << c.file;
  }
}

}  // namespace
}  // namespace nimbrel
