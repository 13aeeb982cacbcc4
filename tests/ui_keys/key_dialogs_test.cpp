// The fire key page, the gun preset page and the function picker, driven
// through their controls.
#include <gtest/gtest.h>

#include <QKeyEvent>

#include "keys_world.h"
#include "model/macro_files.h"
#include "ui/keys/chiji_dlg.h"
#include "ui/keys/firekey_dlg.h"
#include "ui/keys/key_fun_pick_dlg.h"
#include "ui/keys/pick_macro_dlg.h"

namespace nimbrel {
namespace {

// Fixture that joins gtest with the shared keys world, whose services, popups and prompts the
// dialogs take; the prompts are cleared so each test sees only its own.
struct DialogTest : ::testing::Test, test::KeysWorld {
  KeyContext names;
  DialogTest() {
    names.settings = &gVar();
    names.texts = TextsOf(app->texts());
    prompts.Clear();
  }
  // QLineEdit::setText does not emit textEdited, so the signal is raised by hand to run the
  // dialog's clamping as if the user had typed.
  static void Type(QLineEdit* e, const QString& text) {
    e->setText(text);
    emit e->textEdited(text);
  }
};

TEST_F(DialogTest, FireKeyValuesAndTheirLimits) {
  struct Case {
    const char* rate;
    const char* count;
    int item;
    bool closes;
    FireChoice want;
  };
  // Item n picks target 239 + n in these cases (1 → 240, 7 → 246). A rate of 3 is expected to come
  // out as 5, and 255 is kept. An empty rate or count, or a count of 300, keeps the dialog from
  // closing.
  const std::vector<Case> cases = {
      {"3", "0", 1, true, {240, 5, 0}},     {"255", "0", 2, true, {241, 255, 0}}, {"10", "2", 3, true, {242, 10, 2}},
      {"", "2", 3, false, {}},              {"10", "", 3, false, {}},            {"10", "300", 3, false, {}},
      {"10", "1", 7, true, {246, 10, 1}},
  };
  for (const Case& c : cases) {
    // A new dialog for each case, on an empty key, so no values come from an earlier case.
    CFirekeyDlg dlg(services, popups, names, KeyInfo{}, nullptr);
    dlg.RateEdit()->setText(c.rate);
    dlg.CountEdit()->setText(c.count);
    dlg.ChooseItem(c.item);
    dlg.OnOk();
    EXPECT_EQ(dlg.ResultCode() == CKeysDialog::kOk, c.closes) << c.rate << "/" << c.count;
    if (c.closes) {
      EXPECT_EQ(dlg.Result().target, c.want.target);
      EXPECT_EQ(dlg.Result().rate, c.want.rate);
      EXPECT_EQ(dlg.Result().count, c.want.count);
    }
  }
  CFirekeyDlg none(services, popups, names, KeyInfo{}, nullptr);
  // With nothing chosen, OK shows exactly one prompt with this text.
  none.OnOk();
  EXPECT_EQ(prompts.texts(), std::vector<std::string>{"The value of key is invalid"});
  // Typing 300 into the rate field is clamped to 255 at once, before any OK.
  Type(none.RateEdit(), "300");
  EXPECT_EQ(none.RateEdit()->text(), "255");
}

TEST_F(DialogTest, FireKeyCaptureTakesOneModifiersOwnKey) {
  CFirekeyDlg dlg(services, popups, names, KeyInfo{}, nullptr);
  // Each ChooseItem(8) takes the next queued capture. A plain 'Q' is stored as is. Right Shift
  // (0x20) with 'A' stores the modifier's own code, 161. Two modifiers (0x03) leave the target as
  // it was, and the cancel changes nothing.
  popups.keys = {CapturedKeys{0, 'Q', 0}, CapturedKeys{0x20, 'A', 0}, CapturedKeys{0x03, 'B', 0}, std::nullopt};
  dlg.ChooseItem(8);
  EXPECT_EQ(dlg.Target(), 'Q');
  dlg.ChooseItem(8);
  EXPECT_EQ(dlg.Target(), 161) << "right Shift alone names its key";
  dlg.ChooseItem(8);
  EXPECT_EQ(dlg.Target(), 161) << "several modifiers name no key";
  dlg.ChooseItem(8);
  EXPECT_EQ(dlg.Target(), 161);
  // The popup is asked with a capture prefix followed by the dialog's prompt text.
  EXPECT_EQ(popups.asked.front(), "capture:" + Text("tc_msg10"));
  // A key that holds a fire function opens with its values.
  KeyInfo fire;
  fire.FunID = MakeFunID(kKindSpecial, kIdFire);
  // Param packs target, rate and count a byte each: 0xF20A02 is target 0xF2 (242), rate 0x0A (10)
  // and count 2, and the dialog must open showing them.
  fire.Param = 0xF20A02;
  CFirekeyDlg again(services, popups, names, fire, nullptr);
  EXPECT_EQ(again.Target(), 0xF2);
  EXPECT_EQ(again.RateEdit()->text(), "10");
  EXPECT_EQ(again.CountEdit()->text(), "2");
}

TEST_F(DialogTest, GunPageChoosesAPresetAndLimitsItsValues) {
  // A page opened on an empty key starts on gun 0 with the bullet side hidden.
  ChijiDlg dlg(services, KeyInfo{}, 0, nullptr);
  EXPECT_EQ(dlg.SelectedGun(), 0);
  EXPECT_FALSE(dlg.BulletSide());
  dlg.SelectGun(1);
  dlg.SelectTrigger(1);
  // After gun 1 and trigger 1 are chosen, the strength field shows that preset's value from the
  // description data.
  EXPECT_EQ(dlg.StrengthEdit()->text().toInt(), desc().Ms.GunValue[4]);
  Type(dlg.StrengthEdit(), "40");
  // Speed is clamped to 1–255 as it is typed, and strength to at most 127. Valid values are typed
  // back before OK, so the result holds 40 and 30.
  Type(dlg.SpeedEdit(), "300");
  EXPECT_EQ(dlg.SpeedEdit()->text(), "255");
  Type(dlg.SpeedEdit(), "0");
  EXPECT_EQ(dlg.SpeedEdit()->text(), "1");
  Type(dlg.SpeedEdit(), "30");
  Type(dlg.StrengthEdit(), "200");
  EXPECT_EQ(dlg.StrengthEdit()->text(), "127");
  Type(dlg.StrengthEdit(), "40");
  dlg.SetPageChoice(1);
  dlg.OnOk();
  ASSERT_EQ(dlg.ResultCode(), CKeysDialog::kOk);
  const GunResult r = dlg.Result();
  EXPECT_EQ(r.choice.gun, 1);
  EXPECT_EQ(r.choice.trigger_mode, 1);
  EXPECT_EQ(r.choice.strength, 40);
  EXPECT_EQ(r.choice.speed, 30);
  EXPECT_EQ(r.page_choice, 1);
  EXPECT_FALSE(r.bullet);
  // The fourth-scope trigger is not offered for the last two guns.
  dlg.SelectGun(5);
  EXPECT_FALSE(dlg.TriggerRadio(1)->isVisibleTo(&dlg));
  EXPECT_TRUE(dlg.TriggerRadio(0)->isVisibleTo(&dlg));
}

TEST_F(DialogTest, GunPageShowsTheKeysBulletAndWantsOneSelected) {
  const std::uint32_t id = AddMacro("Spray", MacroKind::kBullet);
  KeyInfo key;
  key.FunID = MakeFunID(kKindBullet, 0);
  key.MacroID = id;
  // Same layout as the stored gun preset: speed in the top byte (0x1E = 30), strength next (0x28 =
  // 40), then 0x11.
  key.Param = 0x1E280011;  // gun 1, trigger 1
  ChijiDlg dlg(services, key, 0, nullptr);
  EXPECT_TRUE(dlg.BulletSide());
  EXPECT_EQ(dlg.SelectedGun(), 1);
  // The tree must select the key's bullet macro, not its top node.
  ASSERT_NE(dlg.BulletTree()->Selected(), kTreeTop);
  EXPECT_EQ(dlg.BulletTree()->Value(dlg.BulletTree()->Selected()), id);
  dlg.OnOk();
  EXPECT_TRUE(dlg.Result().bullet);
  EXPECT_EQ(dlg.Result().choice.bullet_id, id);

  ChijiDlg empty(services, KeyInfo{}, 0, nullptr);
  empty.ShowBulletSide(true);
  // A selection of only the tree's top node counts as no bullet: OK is refused with the
  // tc_bullet15 prompt.
  empty.BulletTree()->Select(kTreeTop);
  empty.OnOk();
  EXPECT_NE(empty.ResultCode(), CKeysDialog::kOk);
  EXPECT_EQ(prompts.texts().back(), Text("tc_bullet15"));
}

TEST_F(DialogTest, MacroPickerWantsAMacro) {
  const std::uint32_t id = AddMacro("Pick me");
  CPickMacroDlg dlg(services, nullptr);
  // OK with no selection shows a "Tips" message; once a macro is selected, OK closes with its id.
  dlg.OnOk();
  EXPECT_EQ(prompts.messages().back(), (test::RecordedMessage{"Tips", Text("tc_macro_msg1")}));
  dlg.Tree()->Select(dlg.Tree()->FindItemByValue(id));
  dlg.OnOk();
  EXPECT_EQ(dlg.ResultCode(), CKeysDialog::kOk);
  EXPECT_EQ(dlg.Picked(), id);
}

// Fixture for the function picker on keyboard slot 5; Current() reads that slot from the profile
// each time Open() builds a new picker.
struct PickerTest : DialogTest {
  int slot = 5;
  KeyInfo Current() { return Pro().Keyboard().keys[slot]; }
  std::unique_ptr<CKeyFunPickDlg> Open() {
    return std::make_unique<CKeyFunPickDlg>(services, popups, slot, Current(), nullptr);
  }
  // Sends a key event straight to the widget, using the virtual key number as the Qt key code.
  static void Press(QWidget* w, int vk, bool down) {
    QKeyEvent e(down ? QEvent::KeyPress : QEvent::KeyRelease, vk, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
  }
};

TEST_F(PickerTest, CaptureTabTakesKeysOnlyWhileActive) {
  gVar().nComboRec = 0;
  auto dlg = Open();
  Press(dlg.get(), 'A', true);
  // Keys reach the capture only once the capture tab (1) is chosen.
  EXPECT_TRUE(dlg->Captured().empty()) << "no tab chosen yet";
  dlg->SelectTab(1);
  Press(dlg.get(), 162, true);
  Press(dlg.get(), 'C', true);
  Press(dlg.get(), 'C', false);
  Press(dlg.get(), 162, false);
  // Left Ctrl held around C gives modifier byte 0x01 and Key1 'C', stored under function
  // 0x2000000.
  EXPECT_EQ(dlg->Captured().modifiers, 0x01);
  EXPECT_EQ(dlg->Captured().key1, 'C');
  EXPECT_FALSE(dlg->CaptureText().isEmpty());
  dlg->OnOk();
  ASSERT_EQ(dlg->ResultCode(), CKeysDialog::kOk);
  EXPECT_EQ(dlg->Result().FunID.get(), 0x2000000u);
  EXPECT_EQ(dlg->Result().Modifiers, 0x01);
}

TEST_F(PickerTest, ComboRecBoxesGiveTheModifiersAndEmptyIsRefused) {
  // With nComboRec set, an empty capture is refused with tc_kb6. Ctrl pressed on the keyboard is
  // ignored and modifiers come only from the boxes, where box 1 gives 0x01.
  gVar().nComboRec = 1;
  auto dlg = Open();
  dlg->SelectTab(1);
  dlg->OnOk();
  EXPECT_EQ(prompts.texts().back(), Text("tc_kb6"));
  dlg->CaptureKey(162, true, 0);  // Ctrl is ignored with the boxes
  dlg->CaptureKey('V', true, 10);
  dlg->SetModifierBox(1, true);  // Ctrl
  dlg->OnOk();
  EXPECT_EQ(dlg->Result().Modifiers, 0x01);
  EXPECT_EQ(dlg->Result().Key1, 'V');
}

TEST_F(PickerTest, MacroMediaAndDefaultTabs) {
  const std::uint32_t id = AddMacro("Kb macro");
  auto dlg = Open();
  dlg->SelectTab(2);
  // The macro is in the tree but not yet selected, so the first OK is refused.
  const TreeNode node = dlg->MacroTree()->FindItemByValue(id);
  ASSERT_NE(node, kTreeTop);
  dlg->OnOk();
  EXPECT_EQ(prompts.texts().back(), Text("tc_kb6")) << "nothing selected";
  dlg->MacroTree()->Select(node);
  dlg->OnOk();
  EXPECT_EQ(dlg->Result().FunID.get(), 0x5000000u);
  EXPECT_EQ(dlg->Result().MacroID.get(), id);

  auto media = Open();
  media->SelectTab(3);
  media->OnOk();
  // The media tab refuses OK until a media function is chosen, then stores that id as FunID.
  EXPECT_NE(media->ResultCode(), CKeysDialog::kOk);
  media->ChooseMedia(0x4000026);
  media->OnOk();
  EXPECT_EQ(media->Result().FunID.get(), 0x4000026u);

  auto def = Open();
  def->SelectTab(4);
  def->OnOk();
  // The default tab stores the description's default key for this slot.
  EXPECT_EQ(def->Result().FunID.get(), desc().Kb.g_defKEY[slot].FunID.get());
}

TEST_F(PickerTest, StoringTheSameCombinationStoresAndLogsNothing) {
  KeyInfo combo;
  combo.FunID = 0x2000000;
  combo.Modifiers = 0x01;
  combo.Key1 = 'J';
  // A new combination is stored, marked and logged as Key[0][5]. Storing the same one again stores
  // and logs nothing. Storing the slot's default stores it without marking it.
  const KeyStoreResult first = StoreKeyboardKeyChoice(services, slot, combo);
  EXPECT_TRUE(first.stored);
  EXPECT_TRUE(first.marked);
  EXPECT_TRUE(log.Contains("Key[0][5] set to"));
  EXPECT_EQ(Pro().Keyboard().keys[slot].Key1, 'J');
  test::LogCapture quiet;
  const KeyStoreResult again = StoreKeyboardKeyChoice(services, slot, combo);
  EXPECT_FALSE(again.stored);
  EXPECT_FALSE(quiet.Contains("set to"));
  const KeyStoreResult back = StoreKeyboardKeyChoice(services, slot, desc().Kb.g_defKEY[slot]);
  EXPECT_TRUE(back.stored);
  EXPECT_FALSE(back.marked);
}

}  // namespace
}  // namespace nimbrel
