// The key assignment page on the bundled data: the function menu's items and
// placement, what each choice opens and stores, the refusals, the key sets
// and captions, all driven through the page and checked in the profile.
#include "ui/keys/key_ms_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <QGuiApplication>
#include <QKeyEvent>
#include <cstring>
#include <QScreen>

#include "keys_world.h"
#include "model/key_catalogue.h"
#include "ui/controls/skin_menu.h"
#include "ui/keys/function_menu.h"

namespace nimbrel {
namespace {

// Menu ids of left and right click, as the menu order and the left-click test use them.
constexpr std::uint32_t kLeft = 0x1000011;
constexpr std::uint32_t kRight = 0x1000013;

struct KeyPageTest : ::testing::Test, test::KeysWorld {
  std::unique_ptr<CKeyMsDlg> page;
  // Each test starts with a page at a fixed geometry, both mouse flags on and keys loaded; prompts
  // raised while building the page are cleared.
  KeyPageTest() {
    page = std::make_unique<CKeyMsDlg>(services, popups, nullptr);
    page->setGeometry(30, 40, 600, 560);
    page->SetMouseState(true, true);
    page->RefreshKeys();
    prompts.Clear();
  }
  // Returns a reference into the profile for the slot in the current mode and that mode's key set,
  // so tests can both read and change it.
  KeyInfo& Active(int slot) {
    const int m = Pro().Mouse().nCurMode.get();
    return MouseKey(m, Pro().Mouse().mode[m].nKeyMode.get(), slot);
  }
  FunctionMenuInput MenuInput(int slot) {
    FunctionMenuInput in;
    in.gVar = &gVar();
    in.desc = &desc();
    in.texts = TextsOf(app->texts());
    in.mouse_connected = true;
    in.cur_mode = Pro().Mouse().nCurMode.get();
    in.slot = slot;
    return in;
  }
  // Collects the ids of items whose parent equals the given value; submenus are found by passing
  // the parent item's position in the list, as the DPI and snipe checks do.
  std::vector<std::int32_t> Ids(const std::vector<MenuItem>& items, std::int32_t parent = kMenuTopLevel) {
    std::vector<std::int32_t> out;
    for (const MenuItem& m : items)
      if (m.parent == parent) out.push_back(m.id);
    return out;
  }
  std::string Caption(int slot) { return page->KeyButton(slot)->Caption().toStdString(); }
};

// Menu ids are held as signed values, hence the cast.
bool Has(const std::vector<std::int32_t>& v, std::uint32_t id) {
  return std::find(v.begin(), v.end(), static_cast<std::int32_t>(id)) != v.end();
}

TEST_F(KeyPageTest, MenuFollowsItsConditionsAndKeepsItsOrder) {
  auto items = BuildFunctionMenu(MenuInput(3));
  auto top = Ids(items);
  ASSERT_GE(top.size(), 8u);
  // The first five top items must be left, right, middle and the next two, in this order, and the
  // list must end with DPI, media and snipe.
  EXPECT_EQ(std::vector<std::int32_t>(top.begin(), top.begin() + 5),
            (std::vector<std::int32_t>{0x1000011, 0x1000013, 0x1000012, 0x1000014, 0x1000015}));
  EXPECT_EQ(top[top.size() - 3], 0x8000000);  // DPI, media, snipe close the list
  EXPECT_EQ(top[top.size() - 2], 0x4000000);
  EXPECT_EQ(top.back(), 0x80000a6);
  EXPECT_FALSE(Has(top, 0x100001a)) << "tilt items need ShowMv";
  EXPECT_TRUE(Has(top, 0x80000ab)) << "the defaults hold a mode switch";
  // The DPI submenu with the minimum-step items (ShowDpiMin=1).
  const auto dpi_parent = static_cast<std::int32_t>(std::find(top.begin(), top.end(), 0x8000000) - top.begin());
  (void)dpi_parent;
  // Finds the positions of the DPI item and of the top-level snipe item, since submenu entries
  // point at their parent by position.
  int dpi_index = -1, snipe_index = -1;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].id == 0x8000000) dpi_index = static_cast<int>(i);
    if (items[i].id == 0x80000a6 && items[i].parent == kMenuTopLevel) snipe_index = static_cast<int>(i);
  }
  EXPECT_EQ(Ids(items, dpi_index), (std::vector<std::int32_t>{0x80000a8, 0x80000a9, 0x80000aa, 0x80000d2, 0x80000d3}));
  // Snipe levels 1, 2, 3 of SnipMenu, labelled with their DPI values.
  const auto snipes = Ids(items, snipe_index);
  // The snipe level sits in bits 8–15 of the id: levels 1, 2 and 3 give 0x80001a6, 0x80002a6 and
  // 0x80003a6.
  EXPECT_EQ(snipes, (std::vector<std::int32_t>{0x80001a6, 0x80002a6, 0x80003a6}));
  for (const MenuItem& m : items)
    if (m.id == 0x80001a6) {
      // The level-1 item's text is the description's snipe DPI at index 2.
      EXPECT_EQ(m.text.toStdString(), std::to_string(desc().SnipeDpi(2)));
    }

  // Conditions, one at a time.
  desc().Ms.ShowMv = 1;
  desc().Ms.ScrollKey = 0x0403;  // slots 3 and 4 are the wheel
  // With tc_ex3 empty, only the first two extra functions (0xb000000 and 0xb000001) may appear.
  app->texts().Set("tc_ex3", "");
  top = Ids(BuildFunctionMenu(MenuInput(3)));
  EXPECT_TRUE(Has(top, 0x100001a));
  EXPECT_TRUE(Has(top, 0x100001b));
  // On a wheel slot the macro, mode-switch and snipe items are left out; slot 5 is not a wheel
  // slot and keeps the macro item.
  for (std::uint32_t gone : {0x5000000u, 0x80000abu, 0x80000a6u}) EXPECT_FALSE(Has(top, gone)) << std::hex << gone;
  EXPECT_TRUE(Has(top, 0xb000001));
  EXPECT_FALSE(Has(top, 0xb000002)) << "extra functions stop at the first empty text";
  EXPECT_FALSE(Has(top, 0xb000003));
  EXPECT_TRUE(Has(Ids(BuildFunctionMenu(MenuInput(5))), 0x5000000));
}

TEST_F(KeyPageTest, MenuHasNoItemCap) {
  // With every condition on at once, at least 50 items must be built, all kept, and the top-level
  // count must match.
  desc().Ms.ShowMv = 1;
  desc().Ms.ShowPUBGMenu = 1;
  desc().Ms.ShowPUBGMode1 = 1;
  gVar().nMsFw = 0x11;
  desc().Ms.dwCustomKey = 7;
  desc().Ms.SnipMenu = {0, 1, 2, 3, 4, 5};
  for (int i = 1; i <= 6; ++i) app->texts().Set("tc_ex" + std::to_string(i), "Extra " + std::to_string(i));
  const auto items = BuildFunctionMenu(MenuInput(5));
  EXPECT_GE(items.size(), 50u);
  EXPECT_EQ(TopLevelItems(items), static_cast<int>(Ids(items).size()));
  EXPECT_TRUE(Has(Ids(items), 0xb000005));
  EXPECT_TRUE(Has(Ids(items), 0xa0000c0));
}

TEST_F(KeyPageTest, MenuOpensUpwardNearTheScreenBottom) {
  const QRect high(100, 100, 150, 30);
  // A rectangle high on a 1080-pixel screen anchors the menu at its bottom-left corner, (100,
  // 130); a rectangle low on the screen opens upward to y = 900 − 30·22 = 240.
  EXPECT_EQ(FunctionMenuAnchor(high, 30, 1080), QPoint(100, 130));
  const QRect low(100, 900, 150, 30);
  EXPECT_EQ(FunctionMenuAnchor(low, 30, 1080), QPoint(100, 900 - 30 * 22));
}

TEST_F(KeyPageTest, ClickingAKeyOpensTheMenuAndAChoiceIsStored) {
  page->show();
  // A full press and release is sent; the release carries no button.
  test::SendMouse(page->KeyButton(1), QEvent::MouseButtonPress, QPoint(5, 5));
  test::SendMouse(page->KeyButton(1), QEvent::MouseButtonRelease, QPoint(5, 5), Qt::NoButton);
  test::Pump();
  CSkinMenu* menu = OpenSkinMenu();
  ASSERT_NE(menu, nullptr);
  // Pick "middle" (third item).
  menu->Activate(2);
  test::Pump();
  EXPECT_EQ(Active(1).FunID.get(), 0x1000012u);
  EXPECT_EQ(Caption(1), Text("tc_middle"));
  // The matrix index must stay the slot's default when a function is chosen.
  EXPECT_EQ(Active(1).nMatrixInx.get(), desc().g_defMsKey[0][1].nMatrixInx.get());
  // The store on disk holds it too.
  CProList again(gVar(), store->folders(), ids, &desc());
  again.LoadProStore();
  EXPECT_EQ(again.FindProfileById(Pro().id.get())->Mouse().mode[0].keys[0][1].FunID.get(), 0x1000012u);
}

TEST_F(KeyPageTest, KeysPressedWhileTheMenuIsOpenChangeNothing) {
  page->show();
  page->OpenFunctionMenu(2);
  ASSERT_NE(OpenSkinMenu(), nullptr);
  const KeyInfo before = Active(2);
  // Down, A, Escape and Return are sent to the page while the menu is open; after the menu is
  // destroyed, the key must be byte for byte as it was.
  for (int k : {Qt::Key_Down, Qt::Key_A, Qt::Key_Escape, Qt::Key_Return}) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
    QCoreApplication::sendEvent(page.get(), &press);
  }
  test::Pump();
  DestroyMenuEx();
  test::Pump();
  EXPECT_EQ(std::memcmp(&before, &Active(2), sizeof before), 0);
}

TEST_F(KeyPageTest, TheOnlyLeftClickStays) {
  // Slot 0 holds the only left click, so giving it right click is refused with tc_ms12 and the key
  // stays left click.
  page->OnMenuChoice(kRight, 0);
  EXPECT_EQ(Active(0).FunID.get(), kLeft);
  EXPECT_EQ(prompts.texts(), std::vector<std::string>{Text("tc_ms12")});
  page->OnMenuChoice(kLeft, 0);  // left click again is always taken
  EXPECT_EQ(Active(0).FunID.get(), kLeft);
}

TEST_F(KeyPageTest, ComboKeyCaptureIsStored) {
  // Three captures are queued for three choices: Ctrl+C, plain Q, then a cancel.
  popups.keys.push_back(CapturedKeys{kModLCtrl, 'C', 0});
  popups.keys.push_back(CapturedKeys{0, 'Q', 0});
  popups.keys.push_back(std::nullopt);
  page->OnMenuChoice(0x20000a1, 2);
  EXPECT_EQ(Active(2).FunID.get(), 0x20000a1u);
  EXPECT_EQ(Active(2).Modifiers, kModLCtrl);
  EXPECT_EQ(Active(2).Key1, 'C');
  EXPECT_EQ(popups.asked.back(), "capture:" + Text("tc_msg2") + ":combo");
  page->OnMenuChoice(0x20000a1, 2);
  // A capture with no modifier is stored as 0x20000a0 instead of the chosen 0x20000a1.
  EXPECT_EQ(Active(2).FunID.get(), 0x20000a0u) << "no modifier";
  page->OnMenuChoice(0x20000a1, 2);  // cancelled
  // The cancelled capture leaves the previous Q in place.
  EXPECT_EQ(Active(2).Key1, 'Q');
}

TEST_F(KeyPageTest, MacroChoiceNeedsAMacroAndThePicker) {
  library.macros.Clear();
  // With no macros the page prompts tc_msg9 and does not open the picker.
  page->OnMenuChoice(0x5000000, 3);
  EXPECT_EQ(prompts.texts(), std::vector<std::string>{Text("tc_msg9")});
  EXPECT_TRUE(popups.asked.empty());
  const std::uint32_t id = AddMacro("Burst");
  popups.macros.push_back(id);
  page->OnMenuChoice(0x5000000, 3);
  EXPECT_EQ(Active(3).FunID.get(), 0x5000000u);
  EXPECT_EQ(Active(3).MacroID.get(), id);
  EXPECT_NE(Caption(3).find("Burst"), std::string::npos);
  // The picker must be closed again once the choice is stored.
  EXPECT_FALSE(page->ModalOpen());
}

TEST_F(KeyPageTest, FireSnipeKeySnipeAndExtraFunctions) {
  popups.fires.push_back(FireChoice{242, 10, 2});
  page->OnMenuChoice(0x80000a4, 2);
  // FireChoice{242, 10, 2} is packed a byte each: 0xF20A02 = 242·65536 + 10·256 + 2.
  EXPECT_EQ(Active(2).Param.get(), 0xF20A02u);
  EXPECT_EQ(Active(2).FunID.get(), 0x80000a4u);

  // The snipe level in bits 8–15 is stored as Param level + 1: level 2 gives 3, and the plain id
  // (level 0) gives 1.
  page->OnMenuChoice(0x80000a6 | (2u << 8), 3);
  EXPECT_EQ(Active(3).Param.get(), 3u);
  page->OnMenuChoice(0x80000a6, 4);
  EXPECT_EQ(Active(4).Param.get(), 1u);

  popups.colours.push_back(0x00FF00);
  // The colour from the colour popup is stored as Param. A second such choice, on slot 6, is
  // refused with tc_keysnipe2, and that key keeps its function.
  page->OnMenuChoice(0x80000af, 5);
  EXPECT_EQ(Active(5).FunID.get(), 0x80000afu);
  EXPECT_EQ(Active(5).Param.get(), 0x00FF00u);
  page->OnMenuChoice(0x80000af, 6);
  EXPECT_EQ(prompts.texts().back(), Text("tc_keysnipe2"));
  EXPECT_NE(Active(6).FunID.get(), 0x80000afu);

  page->OnMenuChoice(0xb000000, 6);
  EXPECT_EQ(Active(6).Param.get(), 2384u);
  page->OnMenuChoice(0xb000002, 7);  // ExKey3 is not set
  // The refusal for an unset extra key is this literal text, not a looked-up one.
  EXPECT_EQ(prompts.texts().back(), "Wrong Ex Key Index");
}

TEST_F(KeyPageTest, ModeSwitchIsMirroredAndUndone) {
  // In mode 2 the mode-switch choice is also written into modes 0 and 1. Replacing it afterwards
  // puts mode 0's default back, while the active key takes the new function.
  Pro().Mouse().nCurMode = 2;
  page->RefreshKeys();
  page->OnMenuChoice(0x80000ab, 6);
  EXPECT_EQ(MouseKey(0, Pro().Mouse().mode[0].nKeyMode.get(), 6).FunID.get(), 0x80000abu);
  EXPECT_EQ(MouseKey(1, Pro().Mouse().mode[1].nKeyMode.get(), 6).FunID.get(), 0x80000abu);
  page->OnMenuChoice(0x1000014, 6);
  EXPECT_EQ(MouseKey(0, Pro().Mouse().mode[0].nKeyMode.get(), 6).FunID.get(), desc().g_defMsKey[0][6].FunID.get());
  EXPECT_EQ(Active(6).FunID.get(), 0x1000014u);
}

TEST_F(KeyPageTest, AnUnnamedFunctionKeepsItsPlaceAndAnEmptySlotTakesItsDefault) {
  Active(2).FunID = 0x080000FEu;  // no name in this build
  Active(3).FunID = 0;
  page->RefreshKeys();
  EXPECT_EQ(Active(2).FunID.get(), 0x080000FEu);
  // An unknown function id stays stored, and its caption is the id as eight hex digits; a zero id
  // is replaced by the slot's default on refresh.
  EXPECT_EQ(Caption(2), "0x080000FE");
  EXPECT_EQ(Active(3).FunID.get(), desc().g_defMsKey[0][3].FunID.get());
  EXPECT_FALSE(Caption(3).empty());
}

TEST_F(KeyPageTest, NothingHappensWithoutAConnectedMouse) {
  // The second flag off means no connected mouse: both a menu choice and a direct StoreKeyInfo
  // store nothing and make no edit.
  page->SetMouseState(true, false);
  page->OnMenuChoice(0x1000014, 2);
  KeyInfo ki;
  ki.FunID = 0x1000014;
  EXPECT_FALSE(page->StoreKeyInfo(2, ki));
  EXPECT_NE(Active(2).FunID.get(), 0x1000014u);
  EXPECT_TRUE(edits.empty());
}

TEST_F(KeyPageTest, KeyGroupsAndTheirWarning) {
  const int keys = desc().nUIKeyNum();
  // A view count above the key count gives a Warning message.
  gVar().nViewKeyNum = keys + 1;
  page->ShowKeyGroup(false);
  EXPECT_EQ(prompts.messages().back(), (test::RecordedMessage{"Warning", "nViewKeyNum>nUIKeyNum"}));
  // With four keys in a group, the second group starts at slot 4, and a refresh keeps whichever
  // group is shown.
  gVar().nViewKeyNum = 4;
  page->ShowKeyGroup(true);
  EXPECT_FALSE(page->KeyButton(3)->isVisibleTo(page.get()));
  EXPECT_TRUE(page->KeyButton(4)->isVisibleTo(page.get()));
  page->RefreshKeys();
  EXPECT_FALSE(page->KeyButton(3)->isVisibleTo(page.get())) << "a refresh keeps the chosen group";
  EXPECT_TRUE(page->KeyButton(4)->isVisibleTo(page.get()));
  page->ShowKeyGroup(false);
  EXPECT_TRUE(page->KeyButton(3)->isVisibleTo(page.get()));
  EXPECT_FALSE(page->KeyButton(4)->isVisibleTo(page.get()));
}

TEST_F(KeyPageTest, ButtonsSitOnTheirRectanglesAndHoverHighlightsTheMouse) {
  const int keys = desc().nUIKeyNum();
  // The bundled data shows its keys in groups of ViewKeyNum: the first group
  // at first, the rest after the second group's button.
  const int view = gVar().nViewKeyNum > 0 && keys >= gVar().nViewKeyNum ? gVar().nViewKeyNum : keys;
  for (int i = 0; i < CKeyMsDlg::kKeys; ++i) {
    EXPECT_EQ(page->KeyButton(i)->isVisibleTo(page.get()), i < view) << i;
    const Rect r = desc().g_defMsKey[0][i].rcKey.get();
    if (i < keys) {
      // Each button sits at the top-left corner of its default rectangle.
      EXPECT_EQ(page->KeyButton(i)->pos(), QPoint(r.left, r.top)) << i;
    }
  }
  if (view < keys) {
    page->ShowKeyGroup(true);
    for (int i = 0; i < CKeyMsDlg::kKeys; ++i)
      EXPECT_EQ(page->KeyButton(i)->isVisibleTo(page.get()), i >= view && i < keys) << i;
    page->ShowKeyGroup(false);
  }
  std::vector<int> lit;
  // The hook receives the highlighted key, or -1 for none; a refresh reports -1 once.
  page->SetHighlightHook([&](int k) { lit.push_back(k); });
  page->RefreshKeys();
  EXPECT_EQ(lit, std::vector<int>{-1});
  page->show();
  const QPoint inside = page->KeyButton(2)->mapToGlobal(QPoint(3, 3));
  // KeyAt maps a global point to the key button under it.
  EXPECT_EQ(page->KeyAt(inside), 2);
  // The pointer entering and leaving a key moves the highlight, only while
  // the window is active.
  QApplication::setActiveWindow(page.get());
  ASSERT_TRUE(page->isActiveWindow());
  lit.clear();
  QEvent enter(QEvent::Enter), leave(QEvent::Leave);
  QApplication::sendEvent(page->KeyButton(2), &enter);
  QApplication::sendEvent(page->KeyButton(2), &leave);
  // Entering key 2 lights it, and leaving it lights none.
  EXPECT_EQ(lit, (std::vector<int>{2, -1}));
}

TEST_F(KeyPageTest, GunPresetIsCountedAndStored) {
  // Firmware 0x11 and ShowPUBGMenu are set as in the no-cap test, where the 0xa0000c0 item
  // appears; mode 1 is active.
  gVar().nMsFw = 0x11;
  desc().Ms.ShowPUBGMenu = 1;
  Pro().Mouse().nCurMode = 1;
  page->RefreshKeys();
  GunResult gun;
  gun.choice.gun = 1;
  gun.choice.trigger_mode = 1;
  gun.choice.strength = 40;
  gun.choice.speed = 30;
  gun.page_choice = 1;
  popups.guns.push_back(gun);
  // Menu id 0xa0000c0 is stored as 0x80000c0, with Param (30<<24)|(40<<16)|0x10|1 = 0x1E280011
  // built from speed, strength, trigger and gun; mode 1's gun count becomes 1.
  page->OnMenuChoice(0xa0000c0, 3);
  EXPECT_EQ(Active(3).FunID.get(), 0x80000c0u);
  EXPECT_EQ(Active(3).Param.get(), (30u << 24) | (40u << 16) | 0x10u | 1u);
  EXPECT_EQ(Pro().Mouse().mode[1].nGunByte, 1);
  // With mode 0's keys counted too, more gun keys than keys less one: the
  // next one is refused before the page opens.
  desc().Ms.ShowPUBGMode1 = 1;
  // Slots 4–13 get gun keys in both modes, which are counted together once ShowPUBGMode1 is set.
  // The next choice is then refused with tc_chiji20 before the gun page is asked.
  for (int s = 4; s < 14; ++s) {
    Active(s).FunID = 0x80000c0;
    MouseKey(0, Pro().Mouse().mode[0].nKeyMode.get(), s).FunID = 0x80000c0;
  }
  popups.asked.clear();
  page->OnMenuChoice(0xa0000c0, 2);
  ASSERT_FALSE(prompts.texts().empty());
  EXPECT_EQ(prompts.texts().back(), Text("tc_chiji20"));
  EXPECT_TRUE(popups.asked.empty());
}

TEST_F(KeyPageTest, SwitchKeyModeAppliesAtOnce) {
  // Firmware 18 with three key-switch codes makes radio 2 visible in mode 1.
  gVar().nMsFw = 18;
  desc().Ms.KeySwVk = {0x70, 0x71, 0x72};
  Pro().Mouse().nCurMode = 1;
  page->RefreshKeys();
  EXPECT_TRUE(page->Radio(2)->isVisibleTo(page.get()));
  apply.requests.clear();
  // Switching stores the key set in the current mode, shows it, checks its radio, makes one key
  // apply and logs the change.
  page->SwitchKeyMode(2);
  EXPECT_EQ(Pro().Mouse().mode[1].nKeyMode.get(), 2);
  EXPECT_EQ(page->ShownKeyMode(), 2);
  ASSERT_EQ(apply.requests.size(), 1u);
  EXPECT_EQ(apply.requests[0].second, kApplyKeys);
  EXPECT_TRUE(log.Contains("SwitchKeyMode to 0x2"));
  EXPECT_TRUE(page->Radio(2)->IsChecked());
  EXPECT_FALSE(page->Radio(0)->IsChecked());
}

}  // namespace
}  // namespace nimbrel
