// The macro editor and the bullet editor on the bundled data and a macro
// folder of the test's own: names, saving, recording, events, import and
// export, protected records, and what reaches the files.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <algorithm>
#include <fstream>

#include "keys_world.h"
#include "model/bullet.h"
#include "model/macro_codec.h"
#include "model/macro_files.h"
#include "model/profile_macro_users.h"
#include "ui/keys/bullet_dlg.h"
#include "ui/keys/macro_dlg.h"

namespace nimbrel {
namespace {

namespace fs = std::filesystem;

// The whole file is read as bytes. Anything not exactly kMacroRecordSize long gives nullopt, so a
// missing or damaged file reads as absent and is never decoded.
std::optional<StMacro> ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  if (bytes.size() != kMacroRecordSize) return std::nullopt;
  return DecodeMacro(bytes);
}

// After the world is built, a ProfileMacroUsers is made over the current profile and handed to
// every editor; the group test shows that a macro held by a key blocks deletion. The prompts are
// cleared so start-up messages do not count.
struct MacroEditorTest : ::testing::Test, test::KeysWorld {
  std::unique_ptr<ProfileMacroUsers> users;
  MacroEditorTest() {
    users = std::make_unique<ProfileMacroUsers>(Pro());
    prompts.Clear();
  }
  // Each call makes a new editor over the same library and users.
  std::unique_ptr<CMacroDlg> Editor() {
    return std::make_unique<CMacroDlg>(services, popups, users.get(), nullptr);
  }
  fs::path MacroFile(const std::string& name) { return library.macro_dir / (name + ".mcf"); }
  // The name is queued as the answer to the editor's text prompt before kNew runs. The node
  // returned is whatever is selected afterwards, so callers must check it when the name may be
  // refused.
  TreeNode New(CMacroDlg& ed, const std::string& name) {
    prompts.text_answers.push_back(name);
    ed.RunCommand(macro_cmd::kNew);
    return ed.Tree()->Selected();
  }
  // The Qt key is the virtual-key code itself, which matches FakeKeyPopups::VirtualKeyOf.
  static void Key(QWidget* w, int vk, bool down, bool repeat = false) {
    QKeyEvent e(down ? QEvent::KeyPress : QEvent::KeyRelease, vk, Qt::NoModifier, QString(), repeat);
    QCoreApplication::sendEvent(w, &e);
  }
};

TEST_F(MacroEditorTest, NamesFollowTheRuleAndAreSafeFileNames) {
  auto ed = Editor();
  struct Case {
    const char* typed;
    const char* stored;  // nullptr: refused
  };
  // "Test.old" is stored as "Test", and Unicode passes unchanged. Empty names, leading dots, '..',
  // separators, '+' and tabs are refused. The final "Test" is refused because the first case
  // created it.
  const std::vector<Case> cases = {
      {"Test.old", "Test"}, {"a+b", nullptr},   {"", nullptr},      {".hidden", nullptr}, {"..", nullptr},
      {"x/y", nullptr},     {"tab\there", nullptr}, {"Ünïcödé 名前", "Ünïcödé 名前"}, {"Test", nullptr},  // exists now
  };
  for (const Case& c : cases) {
    prompts.Clear();
    const std::size_t before = library.macros.Count();
    // A refusal shows as an unchanged macro count together with at least one prompt text.
    New(*ed, c.typed);
    if (c.stored) {
      EXPECT_EQ(library.macros.Count(), before + 1) << c.typed;
      EXPECT_TRUE(fs::exists(MacroFile(c.stored))) << c.typed;
    } else {
      EXPECT_EQ(library.macros.Count(), before) << c.typed;
      ASSERT_FALSE(prompts.texts().empty()) << c.typed;
    }
  }
  // A file of that name the list does not hold (a damaged record) is not
  // overwritten.
  dir.Write("home/" + library.macro_dir.lexically_relative(dir / "home").string() + "/Broken.mcf", "damaged");
  prompts.Clear();
  New(*ed, "broken");
  EXPECT_EQ(prompts.texts(), std::vector<std::string>{Text("tc_macro_msg8")});
  std::ifstream in(library.macro_dir / "Broken.mcf");
  std::string content((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(content, "damaged");
}

// Every character typed into a name: the record's file lands in the macro
// folder itself or the name is refused; long names are cut to the record's
// 39 characters.
TEST_F(MacroEditorTest, EveryTypedCharacterKeepsTheFileInItsFolder) {
  auto ed = Editor();
  // Codes 1 to 127 are tried, each between two letters as "n", c, "x", so every ASCII control and
  // punctuation character is tested once.
  for (int c = 1; c < 128; ++c) {
    std::string name = "n";
    name += static_cast<char>(c);
    name += "x";
    New(*ed, name);
  }
  std::size_t files = 0;
  for (const auto& e : fs::recursive_directory_iterator(dir.path())) {
    // Files under orgmac_dir are skipped. Every other .mcf anywhere in the temporary folder must
    // sit directly in macro_dir.
    if (e.path().extension() != ".mcf" || e.path().parent_path() == library.orgmac_dir) continue;
    EXPECT_EQ(e.path().parent_path(), library.macro_dir) << e.path();
    ++files;
  }
  std::size_t items = 0;
  // Only item nodes are counted, not groups, across the whole tree; returning false keeps the walk
  // going. Equality with the file count means one file exists per tree item.
  ed->Tree()->ForEachChild(kTreeTop, [&](TreeNode, const CTreeCtrlEx::NodeRecord& r, const std::string&) {
    items += r.type == kTreeItem;
    return false;
  }, true);
  EXPECT_EQ(files, items);
  // Sixty characters are typed, and the file name shows the 39 that are kept.
  const std::string longest(60, 'L');
  New(*ed, longest);
  EXPECT_TRUE(fs::exists(MacroFile(std::string(39, 'L'))));
}

TEST_F(MacroEditorTest, DeepLoopingAndDamagedFoldersOpen) {
  gVar().nMacroDir = 1;
  fs::path deep = library.macro_dir;
  // Eight nested folders, each holding a valid macro, go deeper than kMaxGroupDepth. A symlink
  // back to macro_dir makes a cycle, and two more files are not valid records.
  for (int level = 1; level <= 8; ++level) {
    deep /= "level" + std::to_string(level);
    fs::create_directories(deep);
    StMacro m = InitMacro("at" + std::to_string(level), ids, library.macros);
    save_macro_to_file_mcb(deep / ("at" + std::to_string(level) + ".mcf"), m, false);
  }
  fs::create_directory_symlink(library.macro_dir, library.macro_dir / "level1" / "loop");
  std::ofstream(library.macro_dir / "damaged.mcf") << "not a macro";
  std::ofstream(library.macro_dir / "short.mcf") << std::string(1479, '\0');
  auto ed = Editor();
  // Depth is taken over every node, groups included. The walk has to finish despite the loop link.
  int deepest = 0;
  ed->Tree()->ForEachChild(kTreeTop, [&](TreeNode n, const CTreeCtrlEx::NodeRecord&, const std::string&) {
    deepest = std::max(deepest, ed->Tree()->Depth(n));
    return false;
  }, true);
  EXPECT_LE(deepest, kMaxGroupDepth + 1);  // groups five deep, a macro inside the deepest
  EXPECT_EQ(ed->Tree()->FindItemByValue(0), kTreeTop);
  ed->grab();
}

TEST_F(MacroEditorTest, WithoutAutoSaveTheFileChangesOnlyOnSave) {
  // With auto-save off, an insert marks the macro and shows the save button. The file keeps zero
  // events through FlushAll and changes only on Save.
  gVar().nAutoSaveMacro = 0;
  auto ed = Editor();
  New(*ed, "Manual");
  const auto before = ReadFile(MacroFile("Manual"));
  ASSERT_TRUE(before);
  ed->Insert(240);  // left button: press, 50 ms, release
  EXPECT_TRUE(ed->SaveButton()->isVisibleTo(ed.get()));
  ed->FlushAll();
  EXPECT_EQ(CountEvents(*ReadFile(MacroFile("Manual")), MacroKind::kMacro), 0) << "not saved";
  ed->Save();
  const auto after = ReadFile(MacroFile("Manual"));
  // After Save the file holds both events of the insert, with 50 as the first event's delay, and
  // the save button hides again.
  EXPECT_EQ(CountEvents(*after, MacroKind::kMacro), 2);
  EXPECT_EQ(after->events[0].delay.get(), 50u);
  EXPECT_FALSE(ed->SaveButton()->isVisibleTo(ed.get()));
}

TEST_F(MacroEditorTest, RecordingKeepsTheLimitAndIgnoresRepeats) {
  // The limit is six events. Recording makes twelve key events: the press and release of A, then B
  // to F pressed and released. Only the first six become lines.
  gVar().limits.nMacroMaxEvents = 6;
  auto ed = Editor();
  // Recording with no macro selected is refused with tc_macro_msg1.
  ed->ToggleRecording();
  EXPECT_EQ(prompts.texts(), std::vector<std::string>{Text("tc_macro_msg1")}) << "no macro selected";
  New(*ed, "Rec");
  // Auto delay is turned off so no delay lines come between the key events.
  ed->SetAutoDelay(false);
  ed->ToggleRecording();
  ASSERT_TRUE(ed->Recording());
  Key(ed.get(), 'A', true);
  Key(ed.get(), 'A', true, true);  // auto-repeat
  Key(ed.get(), 'A', true);        // a repeat that says nothing
  Key(ed.get(), 'A', false);
  for (int k = 'B'; k <= 'F'; ++k) {
    Key(ed.get(), k, true);
    Key(ed.get(), k, false);
  }
  // Buttons answer with the recording message meanwhile.
  prompts.Clear();
  ed->RunCommand(macro_cmd::kNew);
  ed->ToggleRecording();
  const auto lines = ed->Lines();
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0].value, static_cast<std::uint32_t>('A'));
  EXPECT_EQ(lines[1].kind, MacroLine::kRelease);
  const auto file = ReadFile(MacroFile("Rec"));
  // Stopping the recording wrote all six lines to the file.
  EXPECT_EQ(CountEvents(*file, MacroKind::kMacro), 6);
}

TEST_F(MacroEditorTest, DelaysAreHeldToTheLimitsWhenChangedOrInserted) {
  gVar().limits.nMacroMaxDelay = 5000;
  gVar().limits.nMacroMinDelay = 1;
  auto ed = Editor();
  New(*ed, "Delays");
  // The queued numbers answer the insert prompt and then the change prompt. 999999 is held down to
  // the 5000 maximum, and 0 is raised to the 1 minimum.
  popups.numbers = {999999, 0};
  ed->Insert(insert_item::kDelay);
  ASSERT_EQ(ed->Lines().size(), 1u);
  EXPECT_EQ(ed->Lines()[0].value, 5000u) << "inserted delays are held too";
  ed->ChangeLine();
  EXPECT_EQ(ed->Lines()[0].value, 1u);
  // The list shows the delay's value followed by the tc_tm text.
  EXPECT_EQ(ed->List()->Text(ed->List()->Children(kTreeTop)[0]), "1 " + Text("tc_tm"));
  // A key capture of modifiers alone becomes the first modifier.
  popups.keys = {CapturedKeys{0x22, 0, 0}};
  ed->Insert(insert_item::kKey);
  EXPECT_EQ(ed->Lines().back().value, 160u);
}

TEST_F(MacroEditorTest, CountEditLimitsAndLoopModesAreSaved) {
  gVar().limits.nMacroMaxLoop = 255;
  auto ed = Editor();
  New(*ed, "Loops");
  // The count is clamped on textEdited: 300 becomes the 255 maximum and 0 becomes 1. A valid 7
  // reaches the file without an explicit save.
  ed->CountEdit()->setText("300");
  emit ed->CountEdit()->textEdited("300");
  EXPECT_EQ(ed->CountEdit()->text(), "255");
  ed->CountEdit()->setText("0");
  emit ed->CountEdit()->textEdited("0");
  EXPECT_EQ(ed->CountEdit()->text(), "1");
  ed->CountEdit()->setText("7");
  emit ed->CountEdit()->textEdited("7");
  EXPECT_EQ(ReadFile(MacroFile("Loops"))->repeat_count.get(), 7);
  // Loop mode 1 is stored in the file as 2 and hides the count field.
  ed->SetLoopMode(1);
  EXPECT_EQ(ReadFile(MacroFile("Loops"))->loop_mode.get(), 2u);
  EXPECT_FALSE(ed->CountEdit()->isVisibleTo(ed.get()));
}

TEST_F(MacroEditorTest, ProtectedExportComesBackAsOneLineThatCannotBeEdited) {
  gVar().nShowEncryptOpt = 1;
  auto ed = Editor();
  New(*ed, "Secret");
  ed->Insert(240);
  const fs::path out = dir / "out" / "Secret copy.mcf";
  fs::create_directories(out.parent_path());
  // There are two file answers: the export target, then the same file picked again for the import.
  prompts.file_answers = {out, out};
  ed->RunCommand(macro_cmd::kExportProtected);
  ASSERT_TRUE(fs::exists(out));
  // Selecting the top node makes the import land at the top level, named after the file without
  // its extension.
  ed->SelectNode(kTreeTop);
  ed->RunCommand(macro_cmd::kImport);
  const TreeNode imported = ed->Tree()->Selected();
  ASSERT_NE(imported, kTreeTop);
  EXPECT_EQ(ed->Tree()->Text(imported), "Secret copy");
  // The imported copy is protected. Its list holds a single tc_macro_msg34 line, and neither
  // inserting nor deleting a line changes that.
  EXPECT_TRUE(ed->Protected());
  ASSERT_EQ(ed->List()->Count(), 1u);
  EXPECT_EQ(ed->List()->Text(ed->List()->Children(kTreeTop)[0]), Text("tc_macro_msg34"));
  ed->Insert(240);
  ed->DeleteLine();
  EXPECT_EQ(ed->List()->Count(), 1u);
  EXPECT_NE(library.macros.FindMacro(ed->Tree()->Value(imported)), nullptr) << "it can be assigned";
  // The same file again: the name is taken.
  prompts.Clear();
  prompts.file_answers = {out};
  ed->RunCommand(macro_cmd::kImport);
  EXPECT_EQ(prompts.texts(), std::vector<std::string>{Text("tc_macro_msg8")});
}

TEST_F(MacroEditorTest, ImportOfAnotherFamilyIsRefused) {
  StMacro m = InitMacro("Other", ids, library.macros);
  // The record's Mid is 9 while the app's nMid is 3, so the import is refused with a fixed English
  // message and the list count stays the same.
  m.Mid = 9;
  const fs::path file = dir / "Other.mcf";
  ASSERT_TRUE(save_macro_to_file_mcb(file, m, false));
  gVar().nMid = 3;
  auto ed = Editor();
  const std::size_t before = library.macros.Count();
  prompts.file_answers = {file};
  ed->RunCommand(macro_cmd::kImport);
  EXPECT_EQ(prompts.texts(), std::vector<std::string>{"This macro is unsupported."});
  EXPECT_EQ(library.macros.Count(), before);
}

TEST_F(MacroEditorTest, GroupsNestRenameAndDeleteWithTheirFolders) {
  gVar().nMacroDir = 1;
  auto ed = Editor();
  prompts.text_answers.push_back("Group");
  // Like kNew, kNewGroup takes its name from the queued text answer.
  ed->RunCommand(macro_cmd::kNewGroup);
  const TreeNode g = ed->Tree()->Selected();
  ASSERT_TRUE(ed->Tree()->IsGroup(g));
  New(*ed, "Inside");
  EXPECT_TRUE(fs::exists(library.macro_dir / "Group" / "Inside.mcf"));
  ed->Tree()->Select(g);
  prompts.text_answers.push_back("Renamed");
  ed->RunCommand(macro_cmd::kRename);
  // Renaming the group moves its folder together with the macro file inside it, and the old folder
  // is gone.
  EXPECT_TRUE(fs::exists(library.macro_dir / "Renamed" / "Inside.mcf"));
  EXPECT_FALSE(fs::exists(library.macro_dir / "Group"));
  // A macro a key holds keeps its group.
  const TreeNode inside = ed->Tree()->Children(g).at(0);
  const std::uint32_t id = ed->Tree()->Value(inside);
  // The key in mode 0, set 0, slot 3 now holds the macro by kind and id. That makes the group
  // delete refuse with tc_macro_msg18 and keep the folder.
  Pro().Mouse().mode[0].keys[0][3].FunID = MakeFunID(kKindMacro, 0);
  Pro().Mouse().mode[0].keys[0][3].MacroID = id;
  ed->Tree()->Select(g);
  prompts.Clear();
  ed->RunCommand(macro_cmd::kDelete);
  EXPECT_EQ(prompts.texts(), std::vector<std::string>{Text("tc_macro_msg18")});
  EXPECT_TRUE(fs::exists(library.macro_dir / "Renamed"));
  // Once the key holds a non-macro function id again, the same delete removes both the folder and
  // the record.
  Pro().Mouse().mode[0].keys[0][3].FunID = 0x1000014;
  ed->RunCommand(macro_cmd::kDelete);
  EXPECT_FALSE(fs::exists(library.macro_dir / "Renamed"));
  EXPECT_EQ(library.macros.FindMacro(id), nullptr);
}

TEST_F(MacroEditorTest, FoldersImportWithNewIdsAndExportAgain) {
  gVar().nMacroDir = 1;
  const fs::path source = dir / "shared" / "Team";
  fs::create_directories(source);
  std::vector<std::uint32_t> old_ids;
  for (const char* name : {"one", "two", "three"}) {
    StMacro m = InitMacro(name, ids, library.macros);
    // The source ids are kept so the imported copies can be checked for fresh ones.
    old_ids.push_back(m.MacroID.get());
    ASSERT_TRUE(save_macro_to_file_mcb(source / (std::string(name) + ".mcf"), m, false));
  }
  auto ed = Editor();
  const std::size_t before = library.macros.Count();
  popups.folders = {source};
  // Importing the folder makes a group named after it, Team here, with one macro per file.
  ed->RunCommand(macro_cmd::kImportFolder);
  const TreeNode group = ed->Tree()->Selected();
  ASSERT_TRUE(ed->Tree()->IsGroup(group));
  EXPECT_EQ(ed->Tree()->Children(group).size(), 3u);
  EXPECT_EQ(library.macros.Count(), before + 3);
  for (TreeNode n : ed->Tree()->Children(group)) {
    const std::uint32_t id = ed->Tree()->Value(n);
    // Each imported macro has an id unlike every source id, and its file under Team carries that
    // new id.
    EXPECT_EQ(std::count(old_ids.begin(), old_ids.end(), id), 0) << "a new id";
    const auto file = ReadFile(library.macro_dir / "Team" / (ed->Tree()->Text(n) + ".mcf"));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->MacroID.get(), id);
  }
  // The same folder again is refused by its name.
  prompts.Clear();
  ed->SelectNode(kTreeTop);
  popups.folders = {source};
  ed->RunCommand(macro_cmd::kImportFolder);
  EXPECT_EQ(prompts.texts(), std::vector<std::string>{Text("tc_macro_msg8")});
  // Exported, the group's files arrive in a folder of its name.
  ed->Tree()->Select(group);
  // Exporting the group writes a subfolder named after the group into the chosen folder.
  popups.folders = {dir / "exported"};
  ed->RunCommand(macro_cmd::kExportFolder);
  EXPECT_TRUE(fs::exists(dir / "exported" / "Team" / "two.mcf"));
}

TEST_F(MacroEditorTest, AFailedSaveKeepsTheChangeForTheNextFlush) {
  auto ed = Editor();
  New(*ed, "Stubborn");
  // The macro folder cannot be written for a while.
  const fs::path folder = library.macro_dir;
  const fs::path moved = dir / "moved-away";
  fs::rename(folder, moved);
  // The folder is renamed aside and a plain file takes its path, so writes into it fail until the
  // folder is put back.
  dir.Write(folder.lexically_relative(dir.path()).string(), "a file where the folder was");
  ed->Insert(240);
  StMacro* m = library.macros.FindMacro(ed->Tree()->Value(ed->CurrentNode()));
  ASSERT_NE(m, nullptr);
  // The failed write leaves the change bits set and the two events in the in-memory list.
  EXPECT_NE(m->flags.get() & kMacroChangeBits, 0u) << "still marked";
  EXPECT_EQ(CountEvents(*m, MacroKind::kMacro), 2) << "the change is in the list";
  // FlushAll reports false while the folder cannot be written.
  EXPECT_FALSE(ed->FlushAll());
  fs::remove(folder);
  fs::rename(moved, folder);
  // The close button writes what is still marked.
  SendUiMessage(ed.get(), msg::kCommand, CKeysDialog::kCloseId, 0);
  EXPECT_EQ(m->flags.get() & kMacroChangeBits, 0u);
  EXPECT_EQ(CountEvents(*ReadFile(folder / "Stubborn.mcf"), MacroKind::kMacro), 2);
}

// Bullet tests reuse the macro fixture's world and users; only the editor differs.
struct BulletEditorTest : MacroEditorTest {
  std::unique_ptr<CBulletDlg> Bullets() {
    return std::make_unique<CBulletDlg>(services, popups, users.get(), nullptr);
  }
};

TEST_F(BulletEditorTest, NewBulletAddShotAndThePanel) {
  auto ed = Bullets();
  NewBulletValues v;
  v.name = "Empty";
  v.count = 0;
  ASSERT_NE(ed->CreateBullet(v), kTreeTop);
  // One AddShot gives four lines: a fire line whose upper 16 bits are 20, a line of value 10, a
  // step line with Y 10, and a line of value 20.
  ed->AddShot();
  auto lines = ed->Lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].kind, BulletLine::kFire);
  EXPECT_EQ(lines[0].value >> 16, 20u);
  EXPECT_EQ(lines[1].value, 10u);
  EXPECT_EQ(lines[2].kind, BulletLine::kStep);
  EXPECT_EQ(BulletStepY(static_cast<std::uint16_t>(lines[2].value)), 10);
  EXPECT_EQ(lines[3].value, 20u);
  // X = 200 puts "0" into the field and stores 0.
  ed->SelectLine(ed->List()->Children(kTreeTop)[2]);
  ed->ValueEdit()->setText("200");
  emit ed->ValueEdit()->textEdited("200");
  EXPECT_EQ(ed->ValueEdit()->text(), "0");
  EXPECT_EQ(BulletStepX(static_cast<std::uint16_t>(ed->Lines()[2].value)), 0);
  const auto file = ReadFile(library.bullet_dir / "Empty.mcb");
  ASSERT_TRUE(file);
  // The saved file holds two events for these four lines.
  EXPECT_EQ(CountEvents(*file, MacroKind::kBullet), 2);
}

TEST_F(BulletEditorTest, ShotsStopAtTheSizeLimit) {
  auto ed = Bullets();
  NewBulletValues v;
  v.name = "Full";
  ed->CreateBullet(v);
  // A hundred shots run past the size limit. The editor answers with tc_bullet16, the file stays
  // under kBulletEstimateFull + 2, and it holds no more than kBulletMaxEventsWalked events.
  for (int i = 0; i < 100; ++i) ed->AddShot();
  EXPECT_EQ(prompts.texts().back(), Text("tc_bullet16"));
  const auto file = ReadFile(library.bullet_dir / "Full.mcb");
  ASSERT_TRUE(file);
  EXPECT_LT(BulletSizeEstimate(*file), kBulletEstimateFull + 2);
  EXPECT_LE(CountEvents(*file, MacroKind::kBullet), kBulletMaxEventsWalked);
  popups.numbers = {10};
  // Inserting a delay into the full bullet is refused with the same message.
  ed->Insert(insert_item::kDelay);
  EXPECT_EQ(prompts.texts().back(), Text("tc_bullet16"));
}

TEST_F(BulletEditorTest, AdjacentDelaysAreSavedAsOne) {
  auto ed = Bullets();
  NewBulletValues v;
  v.name = "Merge";
  ed->CreateBullet(v);
  ed->AddShot();
  // The 20 is inserted after the second line. On save the neighbouring delays merge into one 30,
  // so the list still shows four lines.
  ed->List()->Select(ed->List()->Children(kTreeTop)[1]);
  popups.numbers = {20};
  ed->Insert(insert_item::kDelay);  // 10 ms then 20 ms
  const auto lines = ed->Lines();
  ASSERT_EQ(lines.size(), 4u) << "the saved lines show one delay";
  EXPECT_EQ(lines[1].value, 30u);
  const auto file = ReadFile(library.bullet_dir / "Merge.mcb");
  EXPECT_EQ(file->events[0].delay.get(), 30u);
}

TEST_F(BulletEditorTest, TheNewBulletDialogHoldsItsValues) {
  CNewBulletDlg dlg(services, nullptr);
  auto type = [](QLineEdit* e, const char* t) {
    e->setText(t);
    emit e->textEdited(t);
  };
  // Without fire-once the count is capped at 56, and with it at 85. The step is capped at 127, and
  // the name drops '/' and '*' and shows a tip.
  type(dlg.CountEdit(), "100");
  EXPECT_EQ(dlg.CountEdit()->text(), "56");
  dlg.SetFireOnce(true);
  type(dlg.CountEdit(), "100");
  EXPECT_EQ(dlg.CountEdit()->text(), "85");
  type(dlg.StepEdit(), "200");
  EXPECT_EQ(dlg.StepEdit()->text(), "127") << "a larger step would point upward";
  type(dlg.NameEdit(), "a/b*c");
  EXPECT_EQ(dlg.NameEdit()->text(), "abc");
  EXPECT_TRUE(dlg.TipShown());
  dlg.NameEdit()->setText("");
  dlg.OnOk();
  // With an empty name, OnOk leaves a result other than kOk.
  EXPECT_NE(dlg.ResultCode(), CKeysDialog::kOk);
  dlg.NameEdit()->setText("Gun");
  dlg.HoldEdit()->setText("0");
  dlg.DelayEdit()->setText("-3");
  // A hold of 0 and a delay of -3 are both raised to 10 on OK, and step_y keeps the 127 from the
  // step field.
  dlg.OnOk();
  ASSERT_EQ(dlg.ResultCode(), CKeysDialog::kOk);
  EXPECT_EQ(dlg.Values().hold, 10);
  EXPECT_EQ(dlg.Values().step_delay, 10);
  EXPECT_EQ(dlg.Values().step_y, 127);
  EXPECT_TRUE(dlg.Values().fire_once);
}

}  // namespace
}  // namespace nimbrel
