// Bad input on the mouse apply: each case spoils one thing of an otherwise
// sound profile, runs the apply and checks the messages and log lines, what
// reached the mouse, and that the rest of the apply still happened.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "models/vesk_apply_fixture.h"

namespace nimbrel {
namespace {

using test::Ev;
using test::LogCapture;
using test::MouseMacro;
using test::MouseRig;
using test::RecordedMessage;

constexpr std::uint32_t kOff = 0x150;  // key disabled
constexpr ApplyFlags kAll = kFullApplyMouse.Quiet();

// Returns bits 8..15 of a key code, the byte the buffer checks read; for example 0x01010A70 >> 8
// is 0x01010A, and & 0xFF leaves 0x0A, buffer 10.
std::uint32_t BufferOf(std::uint32_t entry) { return (entry >> 8) & 0xFF; }

// The code of default key `key` (function 17 + key % 5) as the catalogue
// gives it: left, middle, right, forward, back.
std::uint32_t Button(int key) {
  // Only key % 5 picks the code, so key 6 gets the same code as key 1 (0x0411) and key 5 the same
  // as key 0.
  static constexpr std::uint32_t kCode[5] = {0x0111, 0x0411, 0x0211, 0x1011, 0x0811};
  return kCode[key % 5];
}

// Macro i gets id 0x100 + i and goes to place (i / 20, i % 20), so 25 macros fill places 0..19 of
// the first index and 0..4 of the second, the places later read as matrix[0][19] and matrix[1][4].
void AddMacros(MouseRig& r, int count) {
  for (int i = 0; i < count; ++i) {
    r.macros.AddMacro(MouseMacro(0x100 + i, {Ev('A', 0, 1, 10), Ev('A', 0, 0, 10)}));
    r.Assign(i / 20, i % 20, kKindMacro, 0x100 + i);
  }
}

// Bullet i gets id 0x300 + i and place (0, i); all bullets share the first index, so more than 20
// would run past place 19.
void AddBullets(MouseRig& r, int count) {
  for (int i = 0; i < count; ++i) {
    r.bullets.AddBullet(MouseMacro(0x300 + i, {Ev(252, 0, 0x0001, 5)}));
    r.Assign(0, i, kKindBullet, 0x300 + i);
  }
}

// A macro of n key events and nothing after them.
StMacro LongMacro(std::uint32_t id, int n) {
  StMacro m = MouseMacro(id, {});
  // The third argument alternates 0, 1, 0, …, so event 167, the last one a 168-event buffer holds,
  // has 1 there.
  for (int i = 0; i < n; ++i) m.events[i] = Ev('A', 0, static_cast<std::uint16_t>(i & 1), 10);
  return m;
}

// One bad-input case: spoil changes the rig before the apply, and the remaining fields state what
// the apply must log, show and leave on the virtual mouse.
struct Case {
  const char* name;
  // Passed to the MouseRig constructor and selects the firmware line; the cases use 2 for the
  // ten-buffer line and 0x11 for the gun-capable mouse.
  int ms_fw = 1;
  ApplyFlags flags = kAll;
  // Runs after the rig is built and before the profile copy and the log capture, so its own edits
  // are neither logged nor counted as changes made by the apply.
  std::function<void(MouseRig&)> spoil;
  std::vector<std::string> logged = {};            // fragments of log lines
  std::vector<RecordedMessage> shown = {};         // exact; the text's start when it ends with "..."
  std::function<void(const VirtualMouseState&)> check;
  // Used as general_page - 1 to index general_writes; 0 skips the page-write check for cases whose
  // flags write no page.
  int general_page = 1;                           // the page the apply writes (0: none)
};

// Titles must match exactly. A wanted text longer than three characters that ends in "..." only
// has to be a prefix of the shown text, so "Matrix inx..." would match "Matrix inx warning"; a
// text of exactly "..." is compared whole.
bool Matches(const RecordedMessage& want, const RecordedMessage& got) {
  if (want.title != got.title) return false;
  const std::string& t = want.text;
  if (t.size() > 3 && t.compare(t.size() - 3, 3, "...") == 0) return got.text.rfind(t.substr(0, t.size() - 3), 0) == 0;
  return got.text == t;
}

std::vector<Case> Cases() {
  std::vector<Case> c;
  // On the default firmware line, all 25 buffers are written in assignment order, so place [0][19]
  // carries buffer 20 and [1][4] buffer 25; the excess is only logged.
  c.push_back({.name = "25 macros: a total of 15 or more is only logged",
               .spoil = [](MouseRig& r) { AddMacros(r, 25); },
               .logged = {"Macro number error!!!, nMacroNum=25, nBulletNum=0"},
               .check = [](const VirtualMouseState& s) {
                 EXPECT_EQ(s.macros.size(), 25u);
                 EXPECT_EQ(BufferOf(s.matrix[0][19]), 20u);
                 EXPECT_EQ(BufferOf(s.matrix[1][4]), 25u);
               }});
  // Only buffers 1..10 are written. The logged code 0x01010b70 carries buffer 0x0B = 11, which is
  // not written, so that place and every later macro place turn off. Place [1][5] had no macro and
  // keeps its button.
  c.push_back({.name = "25 macros on the ten-buffer line: ten are sent, the other keys are off",
               .ms_fw = 2,
               .spoil = [](MouseRig& r) { AddMacros(r, 25); },
               .logged = {"Macro number error!!!, nMacroNum=25, nBulletNum=0",
                          "Matrix[0][10] = 0x01010b70: its buffer is not written, key disabled"},
               .check = [](const VirtualMouseState& s) {
                 EXPECT_EQ(s.macros.size(), 10u);
                 EXPECT_EQ(s.macros.count(11), 0u);
                 EXPECT_EQ(s.matrix[0][9], 0x01010A70u);
                 for (int k = 10; k < 20; ++k) EXPECT_EQ(s.matrix[0][k], kOff) << k;
                 for (int k = 0; k < 5; ++k) EXPECT_EQ(s.matrix[1][k], kOff) << k;
                 EXPECT_EQ(s.matrix[1][5], Button(5));
               }});
  // The first bullet is stored as buffer 11 while its key code carries 0x81 in byte 1; the tenth
  // is stored as buffer 20 and carries 0x8A; bullets 11 and 12 are switched off.
  c.push_back({.name = "12 bullets on the ten-buffer line: buffers 11..20",
               .ms_fw = 2,
               .spoil = [](MouseRig& r) { AddBullets(r, 12); },
               .logged = {"Macro number error!!!, nMacroNum=0, nBulletNum=12"},
               .check = [](const VirtualMouseState& s) {
                 EXPECT_EQ(s.macros.size(), 10u);
                 EXPECT_EQ(s.macros.begin()->first, 11);
                 EXPECT_EQ(s.macros.rbegin()->first, 20);
                 EXPECT_EQ(BufferOf(s.matrix[0][0]), 0x81u);
                 EXPECT_EQ(BufferOf(s.matrix[0][9]), 0x8Au);
                 EXPECT_EQ(s.matrix[0][10], kOff);
                 EXPECT_EQ(s.matrix[0][11], kOff);
               }});
  c.push_back({.name = "9 bullets on a gun-capable mouse: the ninth is off and has no gun colour",
               .ms_fw = 0x11,
               .spoil = [](MouseRig& r) {
                 AddBullets(r, 9);
                 // Bullet k gets colour 0x030201 × (k + 1); for k = 7 that is 0x181008, whose low
                 // byte 8 is the value checked at gun_data[21].
                 for (int k = 0; k < 9; ++k) r.Ms().mode[0].keys[0][k].clrGun = 0x030201 * (k + 1);
               },
               .logged = {"Macro number error!!!, nMacroNum=0, nBulletNum=9"},
               .check = [](const VirtualMouseState& s) {
                 EXPECT_EQ(s.macros.size(), 8u);
                 EXPECT_EQ(s.matrix[0][8], kOff);
                 ASSERT_TRUE(s.gun_data.has_value());
                 // Gun number g at bytes 3(g-1)..: the first bullet's colour first.
                 EXPECT_EQ((*s.gun_data)[0], 1);
                 EXPECT_EQ((*s.gun_data)[1], 2);
                 EXPECT_EQ((*s.gun_data)[2], 3);
                 EXPECT_EQ((*s.gun_data)[3 * 7], 8);  // gun number 8: the eighth bullet's red
                 for (int b = 3 * 8; b < 3 * 9; ++b) EXPECT_EQ((*s.gun_data)[b], 0) << b;  // the ninth: none
               }});
  // The buffer is 510 bytes: a two-byte big-endian count, then three bytes per event, so 168
  // events take bytes 2..505, event 167 sits at 503..505 and bytes 506..509 stay 0.
  c.push_back({.name = "a macro of 171 events: 168 are sent",
               .spoil = [](MouseRig& r) {
                 r.macros.AddMacro(LongMacro(0x100, 171));
                 r.Assign(0, 2, kKindMacro, 0x100);
               },
               .logged = {"StMacro_To_HdMacro: 168 events fill the buffer, the rest is left out"},
               .check = [](const VirtualMouseState& s) {
                 const std::vector<std::uint8_t>& b = s.macros.at(1);
                 ASSERT_EQ(b.size(), 510u);
                 EXPECT_EQ((b[0] << 8) | b[1], 168);
                 EXPECT_EQ(b[503], 0x50);  // the last event sent: key A pressed, 10 ms
                 EXPECT_EQ(b[505], 0x04);
                 for (int i = 506; i < 510; ++i) EXPECT_EQ(b[i], 0) << i;
               }});
  // This is the boundary case. The count reads 168, the key takes buffer 1, and the case lists no
  // log fragment and no message.
  c.push_back({.name = "a macro of exactly 168 events: all sent, nothing logged",
               .spoil = [](MouseRig& r) {
                 r.macros.AddMacro(LongMacro(0x100, 168));
                 r.Assign(0, 2, kKindMacro, 0x100);
               },
               .check = [](const VirtualMouseState& s) {
                 const std::vector<std::uint8_t>& b = s.macros.at(1);
                 EXPECT_EQ((b[0] << 8) | b[1], 168);
                 EXPECT_EQ(BufferOf(s.matrix[0][2]), 1u);
               }});
  // kKindSpecial with id 9999 (0x270F) appears as FunID 0x800270f. The log gives the key index, 3,
  // while the message numbers keys and modes from 1, so the same key shows as K4 of mode 1.
  c.push_back({.name = "a key whose function has no mouse code",
               .spoil = [](MouseRig& r) { r.Ms().mode[0].keys[0][3].FunID = MakeFunID(kKindSpecial, 9999); },
               .logged = {"Invalid key 3: FunID=0x800270f, MacroID=0x0"},
               .shown = {{"", "Invalid key K4 of mode 1: FunID=0x800270f, MacroID=0x0; the key is switched off on the mouse."}},
               .check = [](const VirtualMouseState& s) {
                 EXPECT_EQ(s.matrix[0][3], kOff);
                 EXPECT_EQ(s.matrix[0][2], Button(2));
                 EXPECT_EQ(s.matrix[0][4], Button(4));
               }});
  // The macro cannot be found, so no buffer is written and key 0 turns off, while key 1 keeps its
  // default button; the message prints the id with six hex digits.
  c.push_back({.name = "a missing macro",
               .spoil = [](MouseRig& r) { r.Assign(0, 0, kKindMacro, 0x999); },
               .logged = {"keyinfo_to_hardware_code can't find macro id 0x999", "Key[0][0] Set To Macro NULL"},
               .shown = {{"", "Key K1 of mode 1: macro 0x000999 was not found; the key is switched off on the mouse."}},
               .check = [](const VirtualMouseState& s) {
                 EXPECT_TRUE(s.macros.empty());
                 EXPECT_EQ(s.matrix[0][0], kOff);
                 EXPECT_EQ(s.matrix[0][1], Button(1));
               }});
  // The lookup that fails here is the bullet lookup, whose log line differs from the macro case.
  c.push_back({.name = "a missing bullet",
               .spoil = [](MouseRig& r) { r.Assign(0, 1, kKindBullet, 0x999); },
               .logged = {"get_macro_by_id_mcb can't find macro id 0x999", "Key[0][1] Set To Macro NULL"},
               .shown = {{"", "Key K2 of mode 1: bullet 0x000999 was not found; the key is switched off on the mouse."}},
               .check = [](const VirtualMouseState& s) { EXPECT_EQ(s.matrix[0][1], kOff); }});
  // Key 1 points outside the matrix, so it turns off instead of taking a buffer, while key 0 still
  // gets buffer 1 and key 2 its button.
  c.push_back({.name = "a macro key whose matrix index is out of range",
               .spoil = [](MouseRig& r) {
                 AddMacros(r, 2);
                 r.Ms().mode[0].keys[0][1].nMatrixInx = 25;
               },
               .logged = {"Key[0][1]: Matrix inx warning, nMatrixInx=25"},
               .shown = {{"Warning", "Matrix inx warning"}},
               .check = [](const VirtualMouseState& s) {
                 EXPECT_EQ(BufferOf(s.matrix[0][0]), 1u);
                 EXPECT_EQ(s.matrix[0][1], kOff);  // would run buffer 0
                 EXPECT_EQ(s.matrix[0][2], Button(2));
               }});
  // The stored index 7 is only logged. The code goes to the key's own place [0][0] with buffer 1,
  // and place [0][6] keeps its default button.
  c.push_back({.name = "a macro key whose matrix index is another key's",
               .spoil = [](MouseRig& r) {
                 AddMacros(r, 1);
                 r.Ms().mode[0].keys[0][0].nMatrixInx = 7;
               },
               .logged = {"Key[0][0]: nMatrixInx=7, its matrix place is 1"},
               .check = [](const VirtualMouseState& s) {
                 EXPECT_EQ(s.matrix[0][0], 0x01010170u);
                 EXPECT_EQ(s.matrix[0][6], Button(6));  // untouched
               }});
  // A level in use never goes as code 0, which is no DPI of the sensor's
  // (the mouse refuses it): the nearest value of the table is sent.
  c.push_back({.name = "a DPI value absent from the sensor's table",
               .flags = ApplyFlags::kGeneral,
               .spoil = [](MouseRig& r) {
                 // Level 2 is sent as 1200. Level 7 is disabled, so its value is neither logged
                 // nor changed, and byte 12 stays 0.
                 r.Ms().mode[0].dpi[2].nDpiX = 1234;
                 r.Ms().mode[0].dpi[7].nDpiX = 4321;  // disabled: not logged
               },
               .logged = {"FillGeneral: DPI 1234 of level 2 is not in the table of sensor 0x3360, 1200 is sent"},
               .check = [](const VirtualMouseState& s) {
                 const std::uint8_t want[8] = {3, 5, 4, 12, 15, 17, 0, 0};
                 for (int j = 0; j < 8; ++j) EXPECT_EQ(s.general[0][5 + j], want[j]) << j;
               }});
  c.push_back({.name = "a lighting effect beyond the records",
               .flags = ApplyFlags::kGeneral,
               .spoil = [](MouseRig& r) {
                 // Byte 45 is preset to 0x5A so that a skipped lighting write shows: the byte must
                 // still hold 0x5A after the apply.
                 r.desc.Ms.EffectNum = 15;
                 r.Ms().mode[0].nLedEffect = 14;
                 r.mouse->Edit([](VirtualMouseState& s) { s.general[0][45] = 0x5A; });
               },
               .logged = {"FillGeneral: nLedEffect=14 out of range"},
               .check = [](const VirtualMouseState& s) { EXPECT_EQ(s.general[0][45], 0x5A); }});
  c.push_back({.name = "a lighting effect beyond the enabled slots",
               .flags = ApplyFlags::kGeneral,
               .spoil = [](MouseRig& r) {
                 // Only slots 0..3 are enabled, so effect 5 falls past them even though records
                 // exist for it.
                 for (int e = 0; e < 4; ++e) r.desc.Ms.ledSlots[e].w = {1, 0, e};
                 r.Ms().mode[0].nLedEffect = 5;
                 r.mouse->Edit([](VirtualMouseState& s) { s.general[0][45] = 0x5A; });
               },
               .logged = {"FillGeneral: nLedEffect=5 out of range"},
               .check = [](const VirtualMouseState& s) { EXPECT_EQ(s.general[0][45], 0x5A); }});
  // On the single-light line (0x101), five effects are allowed and 7 is rejected, leaving byte 45
  // as preset.
  c.push_back({.name = "a single-light effect beyond the five",
               .ms_fw = 0x101,
               .flags = ApplyFlags::kGeneral,
               .spoil = [](MouseRig& r) {
                 r.Ms().mode[0].nLedEffect = 7;
                 r.mouse->Edit([](VirtualMouseState& s) { s.general[0][45] = 0x5A; });
               },
               .logged = {"FillGeneral: nLedEffect=7 out of range"},
               .check = [](const VirtualMouseState& s) { EXPECT_EQ(s.general[0][45], 0x5A); }});
  c.push_back({.name = "a two-light effect beyond the five: that light is left",
               .ms_fw = 0x301,
               .flags = ApplyFlags::kGeneral,
               .spoil = [](MouseRig& r) {
                 // Light 1 is in byte 0 (effect 9, rejected) and light 2 in byte 2 (effect 1).
                 // Byte 79 keeps 0x5A, while light 2 is still written, with 2 in the high nibble
                 // of byte 45.
                 r.Ms().mode[0].nLedEffect = 0x00010009;
                 r.mouse->Edit([](VirtualMouseState& s) { s.general[0][79] = 0x5A; });
               },
               .logged = {"FillGeneral: light effect 9 out of range"},
               .check = [](const VirtualMouseState& s) {
                 EXPECT_EQ(s.general[0][79], 0x5A);
                 EXPECT_EQ(s.general[0][45] >> 4, 2);  // light 2, effect 1
               }});
  // Mode 0 is used both for the page and for SetMode, so pages 2 and 3 are not written, and the
  // state then reads mode 1.
  c.push_back({.name = "a current mode beyond the modes: mode 0 is written and selected",
               .spoil = [](MouseRig& r) { r.Ms().nCurMode = 7; },
               .logged = {"nCurMode=7 out of range, mode 0 is used", "SetMode nCurMd=0x0"},
               .check = [](const VirtualMouseState& s) {
                 EXPECT_EQ(s.general_writes[1] + s.general_writes[2], 0);
                 EXPECT_EQ(s.mode, 1);
               }});
  c.push_back({.name = "current mode 2 on a two-mode mouse: the mode written is the mode selected",
               .spoil = [](MouseRig& r) {
                 // Together with the mouse starting in mode 2, this checks that the fallback to
                 // mode 0 is also what gets selected: neither page 3 nor matrix 3 is written, and
                 // the mode ends as 1.
                 r.desc.Ms.PopByte1 = 3;
                 r.mouse->Edit([](VirtualMouseState& s) { s.mode = 2; });
                 r.Ms().nCurMode = 2;
               },
               .logged = {"nCurMode=2 out of range, mode 0 is used"},
               .check = [](const VirtualMouseState& s) {
                 EXPECT_EQ(s.general_writes[2], 0);
                 EXPECT_EQ(s.matrix_writes[2], 0);
                 EXPECT_EQ(s.mode, 1);
               }});
  // No log line is required here; the macro must still land in buffer 1 through key set 0.
  c.push_back({.name = "a key set beyond the five: set 0 is used",
               .spoil = [](MouseRig& r) {
                 AddMacros(r, 1);
                 r.Ms().mode[0].nKeyMode = 9;
               },
               .check = [](const VirtualMouseState& s) {
                 EXPECT_EQ(BufferOf(s.matrix[0][0]), 1u);
                 EXPECT_EQ(s.macros.size(), 1u);
               }});
  c.push_back({.name = "a debounce choice beyond the choices: the default choice",
               .spoil = [](MouseRig& r) {
                 // Choice 40 falls back to DefDebounce 1, and DebounceHw[1] gives the 12 that is
                 // sent.
                 r.desc.Ms.DebounceUi = {2, 4, 8};
                 r.desc.Ms.DebounceHw = {11, 12, 13};
                 r.desc.Ms.DefDebounce = 1;
                 r.Ms().nDebounce = 40;
               },
               .logged = {"nDebounce=40 out of range, DefDebounce=1 is used", "SetDebounce: 12"},
               .check = [](const VirtualMouseState& s) { EXPECT_EQ(s.debounce, std::optional<std::uint8_t>(12)); }});
  c.push_back({.name = "a debounce choice without a hardware value: nothing is sent",
               .spoil = [](MouseRig& r) {
                 // DebounceHw is one entry shorter than DebounceUi, so the choice named in the log
                 // has no hardware value and debounce stays empty.
                 r.desc.Ms.DebounceUi = {2, 4, 8};
                 r.desc.Ms.DebounceHw = {11, 12};
                 r.desc.Ms.DefDebounce = 3;
                 r.Ms().nDebounce = 2;
               },
               .logged = {"SetDebounce: no hardware value for choice 3, not sent"},
               .check = [](const VirtualMouseState& s) { EXPECT_FALSE(s.debounce.has_value()); }});
  c.push_back({.name = "a lift-off level beyond the mode's levels: the first level's value",
               .spoil = [](MouseRig& r) {
                 // With three levels, level 5 falls back to level 0, whose value 7 goes to general
                 // byte 121.
                 r.desc.Ms.LOD = 0x0003;
                 MouseModeBlock& b = r.Ms().mode[0];
                 b.nLodCount = 3;
                 b.nLodLevel = 5;
                 b.nLodValue = {7, 8, 9, 10, 11, 12, 13, 14};
               },
               .logged = {"nLodLevel=5 out of range (3 levels), level 0 is used"},
               .check = [](const VirtualMouseState& s) { EXPECT_EQ(s.general[0][121], 7); }});
  c.push_back({.name = "a lift-off level beyond the mode's levels, separate command",
               .flags = ApplyFlags::kLiftOff,
               .spoil = [](MouseRig& r) {
                 r.desc.Ms.LOD = 0x0003;
                 r.desc.Ms.LODType = 1;
                 MouseModeBlock& b = r.Ms().mode[0];
                 b.nLodCount = 3;
                 b.nLodLevel = 200;
                 b.nLodValue = {7, 8, 9, 10, 11, 12, 13, 14};
               },
               .logged = {"nLodLevel=200 out of range (3 levels), level 0 is used", "SetLOD2: nLod=7, nFixLine=0"},
               .check = [](const VirtualMouseState& s) {
                 EXPECT_EQ(s.lift_off[0], std::optional<std::uint8_t>(7));
               },
               .general_page = 0});
  c.push_back({.name = "a lift-off count beyond the eight values",
               .flags = ApplyFlags::kGeneral,
               .spoil = [](MouseRig& r) {
                 r.desc.Ms.LOD = 0x0008;
                 r.desc.Ms.LODType = 2;
                 MouseModeBlock& b = r.Ms().mode[0];
                 b.nLodCount = 40;
                 b.nLodLevel = 1;
                 b.nLodMask = 0xFE;
                 b.nLodValue = {0, 1, 2, 3, 4, 5, 6, 7};
                 // Byte 122 is preset to 0xA0 and ends as 0xA8, its high nibble kept. Bytes
                 // 124..131 get each value plus one, and byte 132 keeping 0x5A shows that the
                 // count of 40 writes no more than eight values.
                 r.mouse->Edit([](VirtualMouseState& s) { s.general[0][122] = 0xA0; s.general[0][132] = 0x5A; });
               },
               .check = [](const VirtualMouseState& s) {
                 EXPECT_EQ(s.general[0][122], 0xA8);
                 EXPECT_EQ(s.general[0][123], 0xFE);
                 for (int i = 0; i < 8; ++i) EXPECT_EQ(s.general[0][124 + i], i + 1) << i;
                 EXPECT_EQ(s.general[0][132], 0x5A);
               }});
  return c;
}

TEST(VeskBadInput, EachCaseGivesItsMessagesAndTheRestOfTheApply) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    MouseRig r(c.ms_fw);
    c.spoil(r);
    // The profile is copied after spoil, so the memcmp below checks that the apply itself leaves
    // the profile record unchanged byte for byte.
    const auto before = std::make_unique<ProfileRecord>(*r.pro);
    const VirtualMouseState start = r.mouse->State();
    // Capture starts here, so only lines written during the apply are searched.
    LogCapture log;
    // An ASSERT failure returns from the whole test, so the cases after a failing one do not run;
    // bad input must still give a result of 1.
    ASSERT_EQ(r.Apply(c.flags), 1);

    for (const std::string& line : c.logged) EXPECT_TRUE(log.Contains(line)) << line;
    const auto shown = r.prompts.messages();
    // The number of messages must match exactly, so an extra message fails the case even when the
    // expected ones are all present.
    ASSERT_EQ(shown.size(), c.shown.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
      EXPECT_TRUE(Matches(c.shown[i], shown[i])) << shown[i].title << ": " << shown[i].text;
    }

    const VirtualMouseState s = r.mouse->State();
    c.check(s);
    // The rest of the apply: with the keys, every mode's matrix; the page
    // of the current mode; the store untouched and the buffer numbers gone.
    if (c.flags.Has(ApplyFlags::kKeys)) {
      const int modes = r.model->ModeCount();
      // Each of the three matrix slots must be written exactly once for a mode the model has and
      // never for one it lacks.
      for (int m = 0; m < 3; ++m) EXPECT_EQ(s.matrix_writes[m], m < modes ? 1 : 0) << m;
    }
    if (c.general_page != 0 && c.flags.Has(ApplyFlags::kGeneral)) {
      // The count is compared with the one taken before the apply, so writes made through Edit in
      // spoil do not affect the check.
      EXPECT_EQ(s.general_writes[c.general_page - 1], start.general_writes[c.general_page - 1] + 1);
    }
    EXPECT_EQ(std::memcmp(before.get(), r.pro.get(), sizeof(ProfileRecord)), 0);
    // After the apply, every macro and bullet must again carry Buffer_ID 0.
    for (std::size_t i = 0; i < r.macros.Count(); ++i) EXPECT_EQ(r.macros.At(i).Buffer_ID, 0);
    for (std::size_t i = 0; i < r.bullets.Count(); ++i) EXPECT_EQ(r.bullets.At(i).Buffer_ID, 0);
  }
}

// Buttons, keys with modifiers and gun presets carry values in byte 1 of
// their codes that are not buffer numbers: the cut of unwritten buffers
// leaves them alone.
TEST(VeskBadInput, CodesWithoutBuffersKeepTheirSecondByte) {
  MouseRig r;
  // Key 3 becomes A with modifier 0x02. Its code 0x00040221 has 0x02 in byte 1, a value BufferOf
  // would read as buffer 2, and it must reach the mouse unchanged.
  KeyInfo& shift_a = r.Ms().mode[0].keys[0][3];
  shift_a.FunID = MakeFunID(kKindKey, kIdKeyPlain);
  shift_a.Modifiers = 0x02;
  shift_a.Key1 = 'A';
  ASSERT_EQ(r.Apply(ApplyFlags::kKeys), 1);
  const VirtualMouseState s = r.mouse->State();
  // The button codes also have non-zero byte 1 values (0x01 and 0x08) and must stay as the
  // catalogue gives them.
  EXPECT_EQ(s.matrix[0][0], Button(0));
  EXPECT_EQ(s.matrix[0][3], 0x00040221u);
  EXPECT_EQ(s.matrix[0][4], Button(4));
}

}  // namespace
}  // namespace nimbrel
