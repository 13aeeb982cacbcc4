// The pages' storing rules through the profile editor: left click, macro
// limits, mode-switch mirroring, snipe/fire/gun Param packing, DPI levels
// and X/Y linking, the keyboard's same-combination no-op, and which quiet
// applies the changes ask for.
#include "model/profile_editor.h"

#include <gtest/gtest.h>

#include "model/key_fixtures.h"
#include "support/test_support.h"

namespace nimbrel {
namespace {

using test::Combo;
using test::Fun;

// Stands in for the apply thread. It records each quiet apply request with its device and flags,
// and reports the pad as busy only when pad_busy is set.
class RecordingApply : public ApplyRequester {
 public:
  void RequestQuietApply(DeviceRole t, ApplyFlags flags) override { requests.push_back({t, flags}); }
  bool IsApplying(DeviceRole t) const override { return t == DeviceRole::kPad && pad_busy; }
  std::vector<std::pair<DeviceRole, ApplyFlags>> requests;
  bool pad_busy = false;
};

constexpr std::uint32_t kLeft = MakeFunID(kKindMouseButton, kIdClick);
constexpr std::uint32_t kRight = MakeFunID(kKindMouseButton, kIdMenu);
constexpr std::uint32_t kModeSw = MakeFunID(kKindSpecial, kIdModeSwitch);

// Holds everything a ProfileEditor refers to, so the tests can read each change straight from pro,
// apply and cur_dpi.
struct Env {
  GlobalSettings gVar;
  DeviceDescriptions desc;
  test::FakeMacros macros;
  RecordingApply apply;
  std::array<int, 3> cur_dpi{};
  ProfileRecord pro;
  test::RecordingPrompts prompts;

  Env() {
    // Stores request an apply unless a test clears this.
    gVar.nApplyNow = 1;
    // The sensor offers four DPI levels, so level 4 and up are out of range.
    desc.sensors[0].Sensor = 0x3360;
    desc.sensors[0].nDM = 4;
    desc.set_cur_sensor(0x3360, prompts);
    // Defaults: left, right, middle, forward, back, DPI up, DPI down; matrix
    // positions 1..21.
    const std::uint32_t defaults[] = {kLeft, kRight, MakeFunID(1, kIdMiddle), MakeFunID(1, kIdForward),
                                      MakeFunID(1, kIdBack), MakeFunID(8, kIdDpiUp), MakeFunID(8, kIdDpiDown)};
    // Every default table gets the seven functions in slots 0..6 and 0 after them. The matrix
    // index is the slot plus one.
    for (auto& table : desc.g_defMsKey)
      for (int s = 0; s < kMaxMouseKeys; ++s) {
        table[s].FunID = s < 7 ? defaults[s] : 0;
        table[s].nMatrixInx = s + 1;
      }
    // The first key set of every mode starts as a copy of default table 0.
    for (auto& mode : pro.Mouse().mode)
      for (auto& set : mode.keys)
        for (int s = 0; s < kMouseSetKeys; ++s) set[s] = desc.g_defMsKey[0][s];
    // The DPI levels are 400, 800 and so on up to 2400 at level 5, for both X and Y.
    for (auto& mode : pro.Mouse().mode)
      for (int i = 0; i < kProfileDpiLevels; ++i) {
        mode.dpi[i].nDpiX = 400 * (i + 1);
        mode.dpi[i].nDpiY = 400 * (i + 1);
      }
  }
  // Each call makes a new editor over the same members, so an edit made through it shows in pro.
  ProfileEditor Editor() { return ProfileEditor(pro, gVar, desc, &macros, &apply, &cur_dpi); }
  // The key in the first set of the given mode.
  KeyInfo& Key(int mode, int slot) { return pro.Mouse().mode[mode].keys[0][slot]; }
};
struct EditorFixture : ::testing::Test, Env {};

// Designated fields of an edit record, the others left empty.
template <class T, class F>
T Edit(F f) {
  T t{};
  f(t);
  return t;
}
DpiLevelEdit Off() { return Edit<DpiLevelEdit>([](auto& e) { e.enabled = false; }); }
DpiLevelEdit Xy(std::optional<int> x, std::optional<int> y = std::nullopt) {
  return Edit<DpiLevelEdit>([&](auto& e) { e.x = x; e.y = y; });
}

TEST_F(EditorFixture, LeftClickRuleKeepsOneLeftClick) {
  auto ed = Editor();
  // Slot 0 holds the only left click, so it may not lose it: the store is refused with tc_ms12 and
  // the key is left as it was.
  EXPECT_EQ(ed.StoreMouseKey(0, Fun(1, kIdMenu)).text_id, "tc_ms12");
  EXPECT_EQ(Key(0, 0).FunID.get(), kLeft);
  EXPECT_TRUE(ed.StoreMouseKey(0, Fun(1, kIdClick)).stored());
  // With a second left click the first may go.
  ASSERT_TRUE(ed.StoreMouseKey(4, Fun(1, kIdClick)).stored());
  // Slot 4 now holds a left click, so slot 0 may take another function.
  EXPECT_TRUE(ed.StoreMouseKey(0, Fun(1, kIdMenu)).stored());
  EXPECT_EQ(Key(0, 0).FunID.get(), kRight);
  EXPECT_EQ(Key(0, 0).nMatrixInx.get(), 1);  // from the mode-0 default entry
}

// Each case gives a firmware value, the macro and bullet ids already on keys, and whether one more
// distinct id is accepted. On firmware 0, 9 macros take a 10th and 10 do not, and bullets are
// counted apart. On firmware 1, 7 macros and 6 bullets take one more and 8 with 6 do not.
TEST_F(EditorFixture, MacroLimitsInBothVariants) {
  struct Case {
    int msfw, macros_in_use, bullets_in_use;
    std::uint32_t kind;
    bool accepted;
  };
  const Case cases[] = {
      {0, 9, 0, kKindMacro, true},   {0, 10, 0, kKindMacro, false}, {0, 10, 9, kKindBullet, true},
      {0, 0, 10, kKindBullet, false}, {1, 7, 6, kKindMacro, true},   {1, 8, 6, kKindMacro, false},
      {3, 0, 8, kKindMacro, false},  {3, 5, 7, kKindBullet, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "MsFw " << c.msfw << " macros " << c.macros_in_use << " bullets "
                                    << c.bullets_in_use);
    // A fresh Env keeps each case's keys from leaking into the next.
    Env f;
    f.gVar.nMsFw = c.msfw;
    f.gVar.nApplyNow = 0;
    int slot = 0;
    // Fills keys in order, 20 to a mode, so the ids spread across modes 0..2.
    auto put = [&](std::uint32_t kind, std::uint32_t id) {
      KeyInfo ki = Fun(kind, 0);
      ki.MacroID = id;
      auto& modes = f.pro.Mouse().mode;
      modes[slot / 20].keys[0][slot % 20] = ki;
      ++slot;
    };
    for (int i = 0; i < c.macros_in_use; ++i) {
      f.macros.macros[100 + i] = {};
      put(kKindMacro, 100 + i);
    }
    for (int i = 0; i < c.bullets_in_use; ++i) {
      f.macros.bullets[200 + i] = {};
      put(kKindBullet, 200 + i);
    }
    f.pro.Mouse().nCurMode = 2;
    f.pro.Mouse().mode[2].keys[0][0].FunID = kLeft;
    f.macros.macros[999] = {};
    f.macros.bullets[999] = {};
    auto ed = f.Editor();
    KeyInfo ki = Fun(c.kind, 0);
    ki.MacroID = 999;
    // Id 999 is held by no key, so it counts as one more distinct id.
    EXPECT_EQ(ed.CheckMacroCount(19, 2, 999, c.kind), c.accepted);
    // A macro or bullet already on another key shares its buffer.
    if (c.kind == kKindMacro && c.macros_in_use > 0) {
      EXPECT_TRUE(ed.CheckMacroCount(19, 2, 100, kKindMacro));
    }
    if (c.kind == kKindBullet && c.bullets_in_use > 0) {
      EXPECT_TRUE(ed.CheckMacroCount(19, 2, 200, kKindBullet));
    }
  }
}

TEST_F(EditorFixture, MacroRefusalThroughStore) {
  for (int i = 0; i < 10; ++i) {
    macros.macros[100 + i] = {};
    pro.Mouse().mode[1].keys[0][i].FunID = MakeFunID(kKindMacro, 0);
    pro.Mouse().mode[1].keys[0][i].MacroID = 100 + i;
  }
  macros.macros[5] = {};
  KeyInfo ki = Fun(kKindMacro, 0);
  ki.MacroID = 5;
  auto ed = Editor();
  test::LogCapture log;
  // Ten distinct macros are in use, so a new id is refused with tc_msg26, and the counts are
  // logged.
  EXPECT_EQ(ed.StoreMouseKey(3, ki).text_id, "tc_msg26");
  EXPECT_TRUE(log.Contains("CheckMacroCount: nMacroNum=10, nBulletNum=0"));
  // Id 104 is already held by a key, so it adds nothing and is stored.
  ki.MacroID = 104;
  EXPECT_TRUE(ed.StoreMouseKey(3, ki).stored());
}

// A profile written elsewhere may hold more distinct macros than the limit:
// every one of them is still seen as shared, on the mouse (60 slots) and on
// the keyboard (132 keys).
TEST_F(EditorFixture, MacroSetsHoldEveryIdTheKeysCarry) {
  gVar.nApplyNow = 0;
  for (int i = 0; i < 60; ++i) {
    macros.macros[100 + i] = {};
    KeyInfo& k = pro.Mouse().mode[i / 20].keys[0][i % 20];
    k = Fun(kKindMacro, 0);
    k.MacroID = 100 + i;
  }
  auto ed = Editor();
  // Id 159 is the last one the loop placed, in mode 2, slot 19.
  EXPECT_TRUE(ed.CheckMacroCount(0, 0, 159, kKindMacro)) << "the 60th id is collected too";
  macros.macros[5] = {};
  // Id 5 is on no key, and 60 distinct ids are in use, so it is refused.
  EXPECT_FALSE(ed.CheckMacroCount(0, 0, 5, kKindMacro));

  gVar.limits.nMaxAssignedMacros = 32;
  auto& keys = pro.Keyboard().keys;
  for (int j = 0; j < 120; ++j) {
    macros.macros[1000 + j] = {};
    keys[j] = Fun(kKindMacro, 0);
    keys[j].MacroID = 1000 + j;
  }
  KeyInfo m = Fun(kKindMacro, 0);
  m.MacroID = 1119;  // held by key 119, beyond the first 50
  // 120 distinct ids far exceed the limit of 32. Id 1119 is still accepted because key 119 already
  // holds it.
  EXPECT_TRUE(ed.StoreKeyboardKey(125, m).stored());
}

TEST_F(EditorFixture, ModeSwitchMirroringAndUndo) {
  pro.Mouse().nCurMode = 2;
  auto ed = Editor();
  // From mode 2, a mode switch goes to slot 3 of modes 0 and 1, while mode 2 keeps its forward
  // default.
  ASSERT_TRUE(ed.StoreMouseKey(3, Fun(8, kIdModeSwitch)).stored());
  EXPECT_EQ(Key(0, 3).FunID.get(), kModeSw);
  EXPECT_EQ(Key(1, 3).FunID.get(), kModeSw);
  EXPECT_EQ(Key(2, 3).FunID.get(), MakeFunID(1, kIdForward));
  // Replacing it from mode 1 restores the defaults of modes 0 and 1 first.
  pro.Mouse().nCurMode = 1;
  Key(0, 3).Param = 7;
  // The Param of 7 set on mode 0 is cleared when that mode is put back to its default.
  ASSERT_TRUE(ed.StoreMouseKey(3, Fun(8, kIdDpiLoop)).stored());
  EXPECT_EQ(Key(0, 3).FunID.get(), MakeFunID(1, kIdForward));
  EXPECT_EQ(Key(0, 3).Param.get(), 0u);
  EXPECT_EQ(Key(1, 3).FunID.get(), MakeFunID(8, kIdDpiLoop));
}

TEST_F(EditorFixture, FunctionParams) {
  auto ed = Editor();
  EditResult why;
  // For this function id, Param is the byte in bits 8..15 plus one: 0 gives 1, and 3 gives 4.
  EXPECT_EQ(ed.FunctionToKeyInfo(2, 0x80000a6, &why)->Param.get(), 1u);
  EXPECT_EQ(ed.FunctionToKeyInfo(2, 0x80000a6 | (3 << 8), &why)->Param.get(), 4u);
  // An extra key is refused while its ExKey entry is 0, and then takes that entry as its Param.
  // Index 6 is refused in both cases.
  EXPECT_FALSE(ed.FunctionToKeyInfo(2, MakeFunID(kKindExtra, 1), &why));
  EXPECT_EQ(why.literal, "Wrong Ex Key Index");
  desc.Ms.ExKey[1] = 0x55;
  EXPECT_EQ(ed.FunctionToKeyInfo(2, MakeFunID(kKindExtra, 1), &why)->Param.get(), 0x55u);
  EXPECT_FALSE(ed.FunctionToKeyInfo(2, MakeFunID(kKindExtra, 6), &why));
  Key(0, 5).FunID = MakeFunID(8, kIdKeySnipe);
  // Slot 5 already holds the snipe key, so slot 2 may not take it, but slot 5 may keep it.
  EXPECT_FALSE(ed.FunctionToKeyInfo(2, MakeFunID(8, kIdKeySnipe), &why));
  EXPECT_EQ(why.text_id, "tc_keysnipe2");
  EXPECT_TRUE(ed.FunctionToKeyInfo(5, MakeFunID(8, kIdKeySnipe), &why));
}

TEST_F(EditorFixture, FireParam) {
  struct Case {
    FireChoice in;
    std::optional<std::uint32_t> param;
  };
  // Param packs code << 16, the middle value << 8, and the last value. Code 240 raises a middle
  // value of 3 to 5. Code 0 is refused, and so is any value of 256 or more.
  const Case cases[] = {
      {{242, 10, 2}, 0xF20A02u}, {{240, 3, 1}, 0xF00501u}, {{65, 255, 0}, 0x41FF00u},
      {{0, 10, 2}, std::nullopt}, {{240, 256, 0}, std::nullopt}, {{240, 10, 256}, std::nullopt},
  };
  for (const Case& c : cases) {
    EditResult why;
    auto ki = ProfileEditor::FireKeyInfo(c.in, &why);
    ASSERT_EQ(ki.has_value(), c.param.has_value());
    if (ki) {
      EXPECT_EQ(ki->Param.get(), *c.param);
      EXPECT_EQ(ki->FunID.get(), 0x80000a4u);
    }
  }
  EditResult why;
  ProfileEditor::FireKeyInfo({0, 10, 2}, &why);
  EXPECT_EQ(why.literal, "The value of key is invalid");
}

TEST_F(EditorFixture, GunPresetAndGunKeyLimit) {
  auto ed = Editor();
  EditResult why;
  auto ki = ed.GunKeyInfo(2, GunChoice{1, 1, 40, 30, std::nullopt, 0}, &why);
  ASSERT_TRUE(ki);
  // The upper bytes pack the two numbers of the choice as 30 << 24 and 40 << 16. The low bits hold
  // 0x10 and 1.
  EXPECT_EQ(ki->Param.get(), (30u << 24) | (40u << 16) | 0x10u | 1u);
  EXPECT_EQ(ki->FunID.get(), 0x80000c0u);
  EXPECT_EQ(ki->clrGun.get(), 0xFF0000u);
  // A nonzero last field makes a bullet key that carries that id as its MacroID.
  auto bullet = ed.GunKeyInfo(2, GunChoice{0, 0, 10, 10, std::nullopt, 0x1234}, &why);
  EXPECT_EQ(bullet->FunID.get(), 0xc000000u);
  EXPECT_EQ(bullet->MacroID.get(), 0x1234u);
  EXPECT_FALSE(ed.GunKeyInfo(2, GunChoice{5, 1, 0, 0, std::nullopt, 0}, &why));  // no 4X for TOMPSON
  // Seven gun keys in mode 1 exceed nUIKeyNum - 1.
  for (int s = 0; s < 7; ++s) Key(1, s).FunID = MakeFunID(8, kIdGunPreset);
  EXPECT_FALSE(ed.GunKeyInfo(8, GunChoice{0, 0, 0, 0, std::nullopt, 0}, &why));
  EXPECT_EQ(why.text_id, "tc_chiji20");
  pro.Mouse().nCurMode = 1;
  // Slot 3 of mode 1 already holds a gun, so changing it adds no gun key and is allowed.
  EXPECT_TRUE(ed.GunKeyInfo(3, GunChoice{0, 0, 0, 0, std::nullopt, 0}, &why)) << "a key that holds a gun may change it";
}

TEST_F(EditorFixture, SwitchKeyModeStoresForKeySwitchMiceAndAlwaysApplies) {
  auto ed = Editor();
  gVar.nApplyNow = 0;
  // Firmware 0 has no key modes, so nothing is stored.
  EXPECT_EQ(ed.SwitchKeyMode(2).status, EditStatus::kUnchanged);
  EXPECT_EQ(pro.Mouse().mode[0].nKeyMode.get(), 0);
  gVar.nMsFw = 274;
  Key(1, 2).FunID = MakeFunID(kKindBullet, 0);
  EXPECT_TRUE(ed.SwitchKeyMode(2).stored());
  EXPECT_EQ(pro.Mouse().mode[0].nKeyMode.get(), 2);
  EXPECT_TRUE(ed.SwitchKeyMode(3).refused());
  // Two requests come out of these three calls even though nApplyNow is 0. The second one also
  // asks for guns.
  ASSERT_EQ(apply.requests.size(), 2u);
  EXPECT_EQ(apply.requests[0].second, kApplyKeys);
  EXPECT_EQ(apply.requests[1].second, kApplyKeysGuns);
}

TEST_F(EditorFixture, DpiValuesLevelsAndLinkedXY) {
  auto ed = Editor();
  ASSERT_FALSE(ed.DpiValues().empty());
  // Only values from DpiValues are accepted. v is the fourth of them.
  const int v = ed.DpiValues()[3];
  auto& mb = pro.Mouse().mode[0];
  EXPECT_TRUE(ed.SetDpiLevel(1, Edit<DpiLevelEdit>([&](auto& e) { e.x = v; e.colour = 0x00FF00; })).stored());
  EXPECT_EQ(mb.dpi[1].nDpiX.get(), v);
  EXPECT_EQ(mb.dpi[1].nDpiY.get(), v) << "linked X and Y move together";
  EXPECT_EQ(mb.dpi[1].clrDpi.get(), 0x00FF00u);
  // v + 1 is not an offered value.
  EXPECT_TRUE(ed.SetDpiLevel(1, Xy(v + 1)).refused());
  EXPECT_TRUE(ed.SetDpiLevel(4, Xy(v)).refused()) << "DM is 4";
  // While X and Y are linked, they may not differ.
  EXPECT_TRUE(ed.SetDpiLevel(1, Xy(v, ed.DpiValues()[0])).refused());
  ASSERT_TRUE(ed.SetSeparateXY(true).stored());
  EXPECT_TRUE(ed.SetDpiLevel(1, Xy(std::nullopt, ed.DpiValues()[0])).stored());
  EXPECT_EQ(mb.dpi[1].nDpiX.get(), v);
  EXPECT_EQ(mb.dpi[1].nDpiY.get(), ed.DpiValues()[0]);
  // Linking again copies X into Y.
  ASSERT_TRUE(ed.SetSeparateXY(false).stored());
  EXPECT_EQ(mb.dpi[1].nDpiY.get(), v);
  EXPECT_EQ(mb.dpi[5].nDpiY.get(), 2400) << "levels beyond DM are left alone";
  // Sensor 0x3050 has no separate X/Y, so the option is refused.
  desc.sensors[0].Sensor = 0x3050;  // no separate X/Y
  EXPECT_TRUE(ed.SetSeparateXY(true).refused());
}

TEST_F(EditorFixture, DpiLevelsSwitchedOff) {
  for (int jump = 0; jump < 2; ++jump) {
    Env f;
    // Switching off the current level moves the current level down to 1 when DpiJump is set, and
    // up to 3 when it is not.
    f.desc.Ms.DpiJump = jump;
    auto ed = f.Editor();
    f.cur_dpi[0] = 2;
    EXPECT_TRUE(ed.SetDpiLevel(2, Off()).stored());
    EXPECT_EQ(f.cur_dpi[0], jump ? 1 : 3);
    EXPECT_TRUE(ed.SetDpiLevel(0, Off()).stored());
    EXPECT_TRUE(ed.SetDpiLevel(3, Off()).stored());
    // Levels 0, 2 and 3 are off, and levels beyond the four are outside the range. Level 1 is the
    // last one enabled, so it may not be switched off, and it stays on.
    EXPECT_EQ(ed.SetDpiLevel(1, Off()).text_id, "tc_ms13");
    EXPECT_EQ(f.pro.Mouse().mode[0].dpi[1].bDisable.get(), 0);
    // A level that is switched off may not become the current one.
    EXPECT_TRUE(ed.SetCurrentDpiLevel(0).refused());
    EXPECT_TRUE(ed.SetCurrentDpiLevel(1).stored());
    EXPECT_EQ(f.cur_dpi[0], 1);
  }
}

TEST_F(EditorFixture, RatePointerLodDebounce) {
  auto ed = Editor();
  // The offered report rates, in the encoding the record stores.
  EXPECT_EQ(ed.OfferedRates(), (std::vector<int>{0x125, 0x250, 0x500, 0x1000}));
  EXPECT_TRUE(ed.SetReportRate(0x1000).stored());
  EXPECT_TRUE(ed.SetReportRate(0x2000).refused());
  EXPECT_EQ(pro.Mouse().mode[0].nReportRate.get(), 0x1000);
  EXPECT_TRUE(ed.SetPointer(Edit<PointerValues>([](auto& p) { p.move_speed = 6; p.scroll_lines = -1; p.dbl_click_ms = 480; p.precision = true; })).stored());
  EXPECT_EQ(pro.Mouse().mode[0].nScrollLines.get(), -1);
  EXPECT_TRUE(ed.SetPointer(Edit<PointerValues>([](auto& p) { p.move_speed = 5; })).refused());
  EXPECT_TRUE(ed.SetPointer(Edit<PointerValues>([](auto& p) { p.dbl_click_ms = 500; })).refused());
  // With LOD at 0 every lift-off level is refused. With LOD at 3, levels 0..2 are taken.
  EXPECT_TRUE(ed.SetLodLevel(0).refused()) << "no lift-off without LOD";
  desc.Ms.LOD = 3;
  EXPECT_TRUE(ed.SetLodLevel(2).stored());
  EXPECT_TRUE(ed.SetLodLevel(3).refused());
  desc.Ms.DebounceUi = {2};
  EXPECT_TRUE(ed.SetDebounce(0).refused()) << "a single value offers no choice";
  // Choices stop at the first 0 entry, so 9 is never offered. The index picks from the choices,
  // and index 3 is past them.
  desc.Ms.DebounceUi = {2, 4, 8, 0, 9};
  EXPECT_EQ(ed.DebounceChoices(), (std::vector<int>{2, 4, 8}));
  EXPECT_TRUE(ed.SetDebounce(2).stored());
  EXPECT_TRUE(ed.SetDebounce(3).refused());
  std::vector<ApplyFlags> flags;
  for (auto& r : apply.requests) flags.push_back(r.second);
  // Each stored change asks for one quiet apply with its own flag. Refused changes ask for none.
  EXPECT_EQ(flags, (std::vector<ApplyFlags>{kApplyGeneral, kApplySystem, kApplyLod, kApplyDebounce}));
}

TEST_F(EditorFixture, MouseLightingStandardPage) {
  // Slot 4 has a 0 first word, which ends the effect list. LedMask bit 1 hides effect 1.
  for (int i = 0; i < 6; ++i) desc.Ms.ledSlots[i].w = {1, 2, i, 1, 1, 1, 1, 3};
  desc.Ms.ledSlots[4].w[0] = 0;
  desc.Ms.LedMask = 0x2;
  auto ed = Editor();
  auto offered = ed.OfferedMouseEffects();
  ASSERT_EQ(offered.size(), 3u);  // 0, 2, 3: slot 1 masked, slot 4 ends the list
  EXPECT_EQ(offered[0].text_id, "tc_ms_led10");
  EXPECT_EQ(offered[1].text_id, "tc_ms_led2");
  EXPECT_TRUE(ed.SetMouseLight(Edit<MouseLightEdit>([](auto& e) { e.effect = 1; })).refused());
  ASSERT_TRUE(ed.SetMouseLight(Edit<MouseLightEdit>([](auto& e) {
    e.effect = 2;
    e.speed = 3;
    e.brightness = 4;
    e.up = true;
    e.option = true;
    e.colours = std::vector<std::uint32_t>{0xFF, 0xFF00};
  }))
                  .stored());
  const auto& mb = pro.Mouse().mode[0];
  EXPECT_EQ(mb.nLedEffect.get(), 2);
  EXPECT_EQ(mb.led[2].nSpeed.get(), 3);
  // Direction 3 is stored for up and 4 for down.
  EXPECT_EQ(mb.led[2].nDirection.get(), 3);
  EXPECT_EQ(mb.led[2].clr[1].get(), 0xFF00u);
  // Two colours given set the low two bits of the colour mask.
  EXPECT_EQ(mb.led[2].dwColorMask.get(), 0x3u);
  EXPECT_TRUE(ed.SetMouseLight(Edit<MouseLightEdit>([](auto& e) { e.effect = 2; e.up = false; })).stored());
  EXPECT_EQ(mb.led[2].nDirection.get(), 4);
  EXPECT_TRUE(ed.SetMouseLight(Edit<MouseLightEdit>([](auto& e) { e.effect = 2; e.speed = 4; })).refused());
  // The page stores every control, shown or not; only the ranges count.
  desc.Ms.ledSlots[3].w[3] = 0;
  EXPECT_EQ(ed.LightControls(3).speed_max, 0);
  EXPECT_TRUE(ed.SetMouseLight(Edit<MouseLightEdit>([](auto& e) { e.effect = 3; e.speed = 1; })).stored());
  EXPECT_EQ(ed.SetMouseLight(Edit<MouseLightEdit>([](auto& e) {
              e.effect = 3;
              e.colours = std::vector<std::uint32_t>(9, 1u);
            })).literal,
            "This effect takes 1 to 8 colours");
  EXPECT_TRUE(ed.SetMouseLight(Edit<MouseLightEdit>([](auto& e) { e.effect = 3; e.light = 1; })).refused());
}

TEST_F(EditorFixture, MouseLightingSingleLightPage) {
  // Firmware 0x101 selects the single-light page, where LedMask bit 0 hides effect 0.
  gVar.nMsFw = 0x101;  // the first one-light line
  desc.Ms.LedMask = 0x1;
  auto ed = Editor();
  ASSERT_EQ(ed.LightPage(), MouseLightPage::kSingleLight);
  const auto offered = ed.OfferedMouseEffects();
  ASSERT_EQ(offered.size(), 4u);
  EXPECT_EQ(offered[0].index, 1);
  EXPECT_EQ(offered[0].text_id, "tc_ms2_led1");
  EXPECT_EQ(offered[2].text_id, "tc_ms2_led10");
  auto& mb = pro.Mouse().mode[0];
  auto light = [&](auto f) { return ed.SetMouseLight(Edit<MouseLightEdit>(f)); };
  struct Refusal {
    const char* what;
    EditResult r;
    const char* literal;
  } refusals[] = {
      {"masked effect", light([](auto& e) { e.effect = 0; }), "The mouse does not offer this effect"},
      {"steady light has no speed", light([](auto& e) { e.effect = 1; e.speed = 2; }), "This effect has no speed"},
      {"timing slider 1..5", light([](auto& e) { e.effect = 2; e.speed = 6; }), "The speed of this effect is 1 to 5"},
      {"no colour on this line", light([](auto& e) { e.effect = 1; e.colours = std::vector<std::uint32_t>{1}; }),
       "This effect takes no colours"},
      {"no direction", light([](auto& e) { e.effect = 2; e.up = true; }), "This effect has no direction"},
      {"list 1 has no sub-option 1", light([](auto& e) { e.effect = 3; e.sub_option = 1; }),
       "The sub-option of this effect is one of: 2, 3"},
      {"value 1 needs sub-option 2 or 3", light([](auto& e) { e.effect = 2; e.sub_option = 1; e.value1 = 5; }),
       "The first value is shown only with sub-option 2 or 3"},
      {"value 2 needs sub-option 3", light([](auto& e) { e.effect = 2; e.sub_option = 2; e.value2 = 5; }),
       "The second value is shown only with sub-option 3"},
      {"values 1..10", light([](auto& e) { e.effect = 2; e.sub_option = 3; e.value2 = 11; }),
       "The second value of this effect is 1 to 10"},
  };
  // A refused change stores nothing and asks for no apply.
  for (const auto& c : refusals) EXPECT_EQ(c.r.literal, c.literal) << c.what;
  EXPECT_TRUE(apply.requests.empty());
  EXPECT_EQ(mb.nLedEffect.get(), 0);

  ASSERT_TRUE(light([](auto& e) { e.effect = 1; e.brightness = 3; }).stored());
  EXPECT_EQ(mb.nLedEffect.get(), 1);
  EXPECT_EQ(mb.led[1].nBrightness.get(), 3);
  ASSERT_TRUE(light([](auto& e) { e.effect = 2; e.speed = 5; e.sub_option = 3; e.value1 = 7; e.value2 = 9; }).stored());
  EXPECT_EQ(mb.led[2].nSpeed.get(), 5);
  EXPECT_EQ(mb.led[2].dwOptions.get(), 0x090703u) << "sub-option | value1 << 8 | value2 << 16";
  // The period slider of effect 4 runs to 6 and lands in its speed word
  // (word 61 of the lighting block); zero option bytes are written as the
  // sliders show them, 4 and 3.
  ASSERT_TRUE(light([](auto& e) { e.effect = 4; e.speed = 6; e.sub_option = 2; }).stored());
  EXPECT_EQ(mb.led[4].nSpeed.get(), 6);
  EXPECT_EQ(mb.led[4].dwOptions.get(), 0x030402u);
  EXPECT_EQ(ed.LightControls(4).value1, true) << "the stored sub-option decides what is shown";
  EXPECT_EQ(apply.requests.size(), 3u);
  EXPECT_EQ(apply.requests.back().second, kApplyGeneral);

  // Without the DPI switch options, no sub-option is offered.
  desc.Ms.HideDpiSw = 1;
  // With HideDpiSw set, any sub-option is refused.
  EXPECT_EQ(light([](auto& e) { e.effect = 2; e.sub_option = 2; }).literal, "This effect has no sub-option");
  // The second line: one colour on effects 1 and 2, no sub-options.
  desc.Ms.HideDpiSw = 0;
  // On firmware 0x201, effects 1 and 2 take exactly one colour and no sub-option.
  gVar.nMsFw = 0x201;
  EXPECT_TRUE(ed.LightControls(2).sub_options.empty());
  ASSERT_TRUE(light([](auto& e) { e.effect = 2; e.colours = std::vector<std::uint32_t>{0x123456}; }).stored());
  EXPECT_EQ(mb.led[2].clr[0].get(), 0x123456u);
  EXPECT_TRUE(light([](auto& e) { e.effect = 2; e.colours = std::vector<std::uint32_t>{1, 2}; }).refused());
}

TEST_F(EditorFixture, MouseLightingTwoLightPage) {
  gVar.nMsFw = 0x301;
  // The two-light page does not use the LedMask.
  desc.Ms.ledSlots[0].w = {1, 0, 0, 0, 1, 0, 1, 1};
  desc.Ms.ledSlots[1].w = {1, 0, 1, 1, 0, 0, 0, 7};
  desc.Ms.ledSlots[3].w = {1, 0, 3, 1, 0, 0, 0, 0};
  desc.Ms.LedMask = 0x1F;  // the mask is the other pages' business
  auto& mb = pro.Mouse().mode[0];
  // Light 1's effect is in the low byte and light 2's is in bits 16..23, so this value means
  // effects 1 and 3.
  mb.nLedEffect = 0x00030001;
  auto ed = Editor();
  ASSERT_EQ(ed.LightPage(), MouseLightPage::kTwoLight);
  ASSERT_EQ(ed.OfferedMouseEffects().size(), 5u);
  EXPECT_EQ(ed.OfferedMouseEffects()[3].text_id, "tc_ms2_led13");
  EXPECT_EQ(ed.StoredLightEffect(0), 1);
  EXPECT_EQ(ed.StoredLightEffect(1), 3);
  auto light = [&](auto f) { return ed.SetMouseLight(Edit<MouseLightEdit>(f)); };

  EXPECT_EQ(light([](auto& e) { e.effect = 1; e.speed = 5; }).literal, "The speed of this effect is 1 to 4");
  EXPECT_EQ(light([](auto& e) { e.effect = 1; e.option = true; }).literal, "This effect has no on/off option")
      << "the page keeps its check box hidden";
  // The light field counts from 0, so 2 names a third light, which the mouse lacks.
  EXPECT_EQ(light([](auto& e) { e.effect = 1; e.light = 2; }).literal, "The mouse has two lights: 1 and 2");
  EXPECT_EQ(light([](auto& e) { e.effect = 3; e.colours = std::vector<std::uint32_t>{1}; }).literal,
            "This effect takes no colours");
  // None of the refusals above changed the stored effects.
  EXPECT_EQ(mb.nLedEffect.get(), 0x00030001);

  // Light 2 changes only bits 16..23 and record 1.
  ASSERT_TRUE(light([](auto& e) { e.light = 1; e.effect = 1; e.speed = 4; e.colours = std::vector<std::uint32_t>{0xAA, 0xBB}; }).stored());
  // light = 1 is the second light, so only its byte becomes 1.
  EXPECT_EQ(mb.nLedEffect.get(), 0x00010001);
  EXPECT_EQ(mb.led[1].nSpeed.get(), 4);
  EXPECT_EQ(mb.led[1].clr[1].get(), 0xBBu);
  EXPECT_EQ(mb.led[1].dwColorMask.get(), 0x83u) << "0xFF with the bits of the unselected swatches 2..6 cleared";
  EXPECT_EQ(mb.led[0].nSpeed.get(), 0);
  // Light 1 on effect 0: its first colour is always selected.
  ASSERT_TRUE(light([](auto& e) { e.effect = 0; e.brightness = 2; }).stored());
  EXPECT_EQ(mb.nLedEffect.get(), 0x00010000);
  EXPECT_EQ(mb.led[0].nBrightness.get(), 2);
  EXPECT_EQ(mb.led[0].dwColorMask.get() & 1u, 1u);
  // An effect byte above 4 reads as 0.
  mb.nLedEffect = 0x00090002;
  EXPECT_EQ(ed.StoredLightEffect(1), 0);
  // Storing for light 1 rewrites the whole word, so the byte that read as 0 is written back as 0.
  ASSERT_TRUE(light([](auto& e) { e.effect = 3; }).stored());
  EXPECT_EQ(mb.nLedEffect.get(), 0x00000003);
  for (const auto& r : apply.requests) EXPECT_EQ(r.second, kApplyGeneral);
}

TEST_F(EditorFixture, KeyboardKeySameCombinationIsANoOp) {
  desc.Kb.nKeyNum = 10;
  desc.Kb.g_defKEY[3] = Combo(0, 'D', 0, 44);
  desc.Kb.g_defKEY[3].nLedInx = 9;
  auto& key = pro.Keyboard().keys[3];
  key = Combo(kModLCtrl, 'A', 0, 44);
  key.Param = 0x77;
  auto ed = Editor();
  test::LogCapture log;
  // The same modifiers and keys as stored count as no change: nothing is logged, and Param keeps
  // 0x77.
  EXPECT_EQ(ed.StoreKeyboardKey(3, Combo(kModLCtrl, 'A')).status, EditStatus::kUnchanged);
  EXPECT_TRUE(log.lines().empty());
  EXPECT_EQ(key.Param.get(), 0x77u) << "nothing stored";
  // A second key added to the combination is a change.
  ASSERT_TRUE(ed.StoreKeyboardKey(3, Combo(kModLCtrl, 'A', 'B')).stored());
  EXPECT_EQ(key.Key2, 'B');
  ASSERT_TRUE(ed.StoreKeyboardKey(3, Combo(kModLShift, 'C')).stored());
  EXPECT_EQ(key.Key1, 'C');
  // A new combination starts from the default entry, which clears Param and brings back nLedInx 9.
  EXPECT_EQ(key.Param.get(), 0u);
  EXPECT_EQ(key.nLedInx.get(), 9u) << "reset to the default entry first";
  EXPECT_TRUE(log.Contains("Key[0][3] set to"));
  EXPECT_TRUE(log.Contains("(funid=0x020000a1)"));
  // The keyboard's macro limit.
  gVar.limits.nMaxAssignedMacros = 1;
  macros.macros[7] = {};
  macros.macros[8] = {};
  pro.Keyboard().keys[0].FunID = MakeFunID(kKindMacro, 0);
  pro.Keyboard().keys[0].MacroID = 7;
  KeyInfo m = Fun(kKindMacro, 0);
  m.MacroID = 8;
  // With a limit of 1, key 0 already holds id 7, so a second id, 8, is refused.
  EXPECT_EQ(ed.StoreKeyboardKey(3, m).text_id, "tc_msg26");
  m.MacroID = 7;
  // Id 7 is already held, so it is stored.
  EXPECT_TRUE(ed.StoreKeyboardKey(3, m).stored());
}

TEST_F(EditorFixture, KeyboardMacroLimitIsBoundByTheKeyboardsSlots) {
  desc.Kb.nKeyNum = 40;
  gVar.limits.nMaxAssignedMacros = 64;  // mouse and keyboard
  for (int i = 0; i < 33; ++i) macros.macros[100 + i] = {};
  auto& keys = pro.Keyboard().keys;
  for (int i = 0; i < 32; ++i) {
    keys[i].FunID = MakeFunID(kKindMacro, 0);
    keys[i].MacroID = 100 + i;
  }
  auto ed = Editor();
  KeyInfo m = Fun(kKindMacro, 0);
  m.MacroID = 132;
  // The limit of 64 covers mouse and keyboard together, but the keyboard holds at most 32 distinct
  // macros. A 33rd new id is refused.
  EXPECT_EQ(ed.StoreKeyboardKey(35, m).text_id, "tc_msg26") << "a 33rd macro has no slot on the keyboard";
  m.MacroID = 131;
  EXPECT_TRUE(ed.StoreKeyboardKey(35, m).stored()) << "one the keys hold already";
}

TEST_F(EditorFixture, KeyboardFnLayer) {
  desc.Kb.nKeyNum = 10;
  desc.Kb.g_defKEY[2] = Combo(0, 'F', 0, 3);
  // nFnInx 1 gives key 2 an Fn function. Key 3, with -1, has none.
  desc.Kb.g_defKEY[2].nFnInx = 1;
  desc.Kb.g_defKEY[2].FnKey = Fun(kKindMedia2, kIdMute).Function();
  desc.Kb.g_defKEY[3] = Combo(0, 'G', 0, 4);
  desc.Kb.g_defKEY[3].nFnInx = -1;
  auto& keys = pro.Keyboard().keys;
  keys[2] = desc.Kb.g_defKEY[2];
  keys[3] = desc.Kb.g_defKEY[3];
  auto ed = Editor();
  test::LogCapture log;
  EXPECT_FALSE(ed.KeyboardKeyMarked(2));
  // Only FnKey changes; the key's own Key1 stays.
  ASSERT_TRUE(ed.StoreKeyboardFnKey(2, Combo(kModLCtrl, 'X')).stored());
  EXPECT_EQ(keys[2].FnKey.Key1, 'X');
  EXPECT_EQ(keys[2].FnKey.Modifiers, kModLCtrl);
  EXPECT_EQ(keys[2].Key1, 'F') << "the key's own function stays";
  EXPECT_FALSE(ed.KeyboardKeyMarked(2)) << "the mark follows the key's own function";
  EXPECT_TRUE(log.Contains("Fn Key[0][2] set to"));
  EXPECT_EQ(ed.StoreKeyboardFnKey(2, Combo(kModLCtrl, 'X')).status, EditStatus::kUnchanged);
  KeyInfo macro = Fun(kKindMacro, 0);
  macro.MacroID = 7;
  macros.macros[7] = {};
  EXPECT_EQ(ed.StoreKeyboardFnKey(2, macro).literal, "The Fn layer takes no macros");
  EXPECT_EQ(ed.StoreKeyboardFnKey(3, Combo(0, 'Y')).literal, "This key has no Fn function");
  // The keyboard has 10 keys, so index 10 is out of range.
  EXPECT_EQ(ed.StoreKeyboardFnKey(10, Combo(0, 'Y')).literal, "No such key");
  // Storing the key's own function starts from the default entry but keeps
  // the Fn-layer function set above.
  ASSERT_TRUE(ed.StoreKeyboardKey(2, Combo(0, 'Q')).stored());
  EXPECT_EQ(keys[2].Key1, 'Q');
  EXPECT_EQ(keys[2].FnKey.Key1, 'X');
  EXPECT_EQ(keys[2].nFnInx.get(), 1);
  // The key is marked once its own function differs from the default entry.
  EXPECT_TRUE(ed.KeyboardKeyMarked(2));
  ASSERT_TRUE(ed.StoreKeyboardKey(2, desc.Kb.g_defKEY[2]).stored());
  EXPECT_FALSE(ed.KeyboardKeyMarked(2));
  std::vector<ApplyFlags> flags;
  for (auto& r : apply.requests) flags.push_back(r.second);
  // One kApplyKeys for each stored change. The unchanged and refused calls ask for nothing.
  EXPECT_EQ(flags, (std::vector<ApplyFlags>{kApplyKeys, kApplyKeys, kApplyKeys}));
}

TEST_F(EditorFixture, KeyboardEffectPickSendsKeyColoursOnlyForEditableGroups) {
  // Colour groups 1 and 2 are the ones the user edits.
  desc.Kb.CustomGp = {1, 2};
  auto ed = Editor();
  ASSERT_TRUE(ed.SelectColourGroup(1).stored());
  apply.requests.clear();
  ASSERT_TRUE(ed.SetKeyboardLight(Edit<KbLightEdit>([](auto& e) { e.effect = 1; })).stored());
  ASSERT_TRUE(ed.SelectColourGroup(0).stored());  // outside the groups the user edits
  ASSERT_TRUE(ed.SetKeyboardLight(Edit<KbLightEdit>([](auto& e) { e.effect = 2; })).stored());
  ASSERT_TRUE(ed.SetKeyboardLight(Edit<KbLightEdit>([](auto& e) { e.effect = 2; e.option = true; })).stored());
  std::vector<ApplyFlags> flags;
  for (auto& r : apply.requests) flags.push_back(r.second);
  // Picking effect 1 in group 1 sends kApplyKbEffect. Choosing group 0 and effect 2 send
  // kApplyGeneral. Effect 2 with the option set sends kApplyKbEffect again.
  EXPECT_EQ(flags, (std::vector<ApplyFlags>{kApplyKbEffect, kApplyGeneral, kApplyGeneral, kApplyKbEffect}));
}

TEST_F(EditorFixture, KeyboardAndPadLighting) {
  desc.Kb.EffectNum = 5;
  // Five effects are offered, and LedMask bit 2 hides effect 2. The custom effect takes index 5,
  // and 6 is out of range.
  desc.Kb.LedMask = 0x4;
  auto ed = Editor();
  EXPECT_TRUE(ed.SetKeyboardLight(Edit<KbLightEdit>([](auto& e) { e.effect = 2; })).refused());
  EXPECT_TRUE(ed.SetKeyboardLight(Edit<KbLightEdit>([](auto& e) { e.effect = 5; })).stored()) << "the custom effect follows the others";
  EXPECT_TRUE(ed.SetKeyboardLight(Edit<KbLightEdit>([](auto& e) { e.effect = 6; })).refused());
  EXPECT_TRUE(ed.SetKeyboardLight(Edit<KbLightEdit>([](auto& e) { e.effect = 1; e.colour = 0x123456; })).stored());
  EXPECT_EQ(pro.Keyboard().nKbLedEffect().get(), 1);
  EXPECT_EQ(pro.Keyboard().effect[1].clr[0].get(), 0x123456u);
  EXPECT_TRUE(ed.SelectColourGroup(2).stored());
  // Only colour groups 0..2 are accepted here, so 5 is refused.
  EXPECT_TRUE(ed.SelectColourGroup(5).refused());
  EXPECT_TRUE(ed.SetGroupKeyColour(2, 10, 0xFF).stored());
  EXPECT_EQ(pro.Keyboard().groupColour[2][10].get(), 0xFFu);
  apply.requests.clear();
  apply.pad_busy = true;
  EXPECT_TRUE(ed.SetPadLight(Edit<PadLightEdit>([](auto& e) { e.effect = 3; e.speed = 2; e.clockwise = true; })).stored());
  // Asked for even while the pad is being written: the apply thread joins it
  // to the running one, so the change reaches the pad afterwards.
  ASSERT_EQ(apply.requests.size(), 1u);
  EXPECT_EQ(apply.requests[0], std::make_pair(DeviceRole::kPad, kApplyGeneral));
  EXPECT_TRUE(ed.SetPadLight(Edit<PadLightEdit>([](auto& e) {
                e.effect = 3;
                e.colours = std::vector<std::uint32_t>(7, 0x112233);
                e.mask = 0x05;
              })).stored());
  EXPECT_EQ(pro.Pad().effect[3].dwColorMask.get(), 0x05u);
  // With seven colours, a mask of 0x05 is stored and 0x80 is refused.
  EXPECT_TRUE(ed.SetPadLight(Edit<PadLightEdit>([](auto& e) {
                e.effect = 3;
                e.colours = std::vector<std::uint32_t>(7, 0x112233);
                e.mask = 0x80;
              })).refused());
  // Clockwise, stored by the first pad change, is direction 6, and the refused change left it as
  // it was.
  EXPECT_EQ(pro.Pad().effect[3].nDirection.get(), 6);
  EXPECT_TRUE(ed.SetPadLight(Edit<PadLightEdit>([](auto& e) { e.effect = 11; })).refused());
  // Pad effect 11 is out of range, and so is a brightness of 0x60.
  EXPECT_TRUE(ed.SetPadLight(Edit<PadLightEdit>([](auto& e) { e.effect = 1; e.brightness = 0x60; })).refused());
}

TEST_F(EditorFixture, NoApplyWithoutApplyNow) {
  gVar.nApplyNow = 0;
  auto ed = Editor();
  // With nApplyNow at 0, the store still happens but asks for no apply.
  EXPECT_TRUE(ed.StoreMouseKey(2, Fun(1, kIdBack)).stored());
  EXPECT_TRUE(apply.requests.empty());
  gVar.nApplyNow = 1;
  // The mouse stores the same function again and reports it as stored, which triggers an apply of
  // the mouse keys.
  EXPECT_TRUE(ed.StoreMouseKey(2, Fun(1, kIdBack)).stored());
  ASSERT_EQ(apply.requests.size(), 1u);
  EXPECT_EQ(apply.requests[0], std::make_pair(DeviceRole::kMouse, kApplyKeys));
}

}  // namespace
}  // namespace nimbrel
