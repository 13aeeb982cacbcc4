/*
 * Runs CDevTarn's keyboard apply against a virtual keyboard through the KbRig fixture, which owns
 * the settings, description, profile, macro list, pacer and driver. Each test edits the profile or
 * the description, calls Apply with some ApplyFlags, and then reads the virtual device's state,
 * the pacer's recorded waits, the progress sink, the log and the prompts. The tests cover what
 * each flag sends, how bad profile values are logged and skipped, how macros are packed into 32
 * hardware buffers, and how a failing transfer ends the apply unless nGoWithNoDev is set.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "models/keyboard_apply_fixture.h"

namespace nimbrel {
namespace {

using test::Ev;
using test::KbRig;
using test::LogCapture;
using test::MakeMacro;

constexpr ApplyFlags kFull = kFullApplyKeyboard;

TEST(KeyboardApply, FullApplyWritesBlockColoursMacrosAndMatrix) {
  KbRig r;
  test::SetUpFullApply(r);
  r.macros.AddMacro(test::FullApplyMacro());
  // Heap copy of the profile taken before the apply, so it can be compared byte for byte
  // afterwards.
  const auto before = std::make_unique<ProfileRecord>(*r.pro);

  ASSERT_EQ(r.Apply(kFull), 1);
  test::ExpectFullApplyState(r.device->State());
  EXPECT_EQ(r.device->State().config_writes, 2);
  EXPECT_EQ(r.pacer.waits(), test::kFullApplyWaits);
  EXPECT_EQ(r.sink.Progress(), (std::vector<int>{20, 40, 100}));
  // The profile and the macro list keep their bytes.
  EXPECT_EQ(std::memcmp(before.get(), r.pro.get(), sizeof(ProfileRecord)), 0);
  // The macro's Buffer_ID is 0 again afterwards, so buffer numbers handed out during the apply do
  // not stay in the list.
  EXPECT_EQ(r.macros.FindMacro(0x1234)->Buffer_ID, 0);
}

TEST(KeyboardApply, ResetAndNoWindow) {
  KbRig r;
  // m_bReset makes the apply write the description's DefCfg (0x22) to config byte 0 instead of
  // OurCfg, and the apply clears the flag afterwards.
  r.model->m_bReset = 1;
  LogCapture log;
  ASSERT_EQ(r.Apply(ApplyFlags::kGeneral, false), 1);
  EXPECT_EQ(r.device->State().config[0], 0x22);
  EXPECT_EQ(r.model->m_bReset, 0);
  EXPECT_TRUE(log.Contains("ApplySetting: hWnd=0"));
  EXPECT_TRUE(r.sink.Events().empty());
  // A general apply writes no key matrix, so its waits are shorter than the full apply's.
  EXPECT_EQ(r.pacer.waits(), (std::vector<int>{20, 10, 20, 40, 10, 20}));
  EXPECT_EQ(r.device->State().matrix_writes, 0);
}

TEST(KeyboardApply, ProfileWithoutIdSendsNothing) {
  KbRig r;
  // A profile id of 0 makes Apply return 0 before any transfer.
  r.pro->id = 0;
  EXPECT_EQ(r.Apply(kFull), 0);
  EXPECT_TRUE(r.device->Transfers().empty());
}

// With SyncKB as the rig leaves it, a key with FunID 0 keeps the code the keyboard already holds
// (4 + 7 for key 7). With SyncKB 0 the apply writes 0 for that key.
TEST(KeyboardApply, SyncKeepsTheKeyboardsCodesWhereTheProfileHasNone) {
  KbRig r;
  r.Kb().keys[7].FunID = 0;
  ASSERT_EQ(r.Apply(ApplyFlags::kKeys), 1);
  EXPECT_EQ(r.device->State().MatrixCode(7), 4u + 7);
  r.desc.Kb.SyncKB = 0;
  // Remake rebuilds the model and driver and resets the profile, so the key edit has to be made
  // again.
  r.Remake();
  r.Kb().keys[7].FunID = 0;
  ASSERT_EQ(r.Apply(ApplyFlags::kKeys), 1);
  EXPECT_EQ(r.device->State().MatrixCode(7), 0u);
}

// Effect 13 with group 2 sends only that group's LED-matrix pair, keyed 172 + 4 = 176. Each colour
// group takes three planes of 132 bytes, in blue, green and red order.
TEST(KeyboardApply, PerKeyGroupSendsOnlyTheCurrentPair) {
  KbRig r;
  r.Kb().nKbLedEffect() = 13;
  r.Kb().nCurGameGroup = 2;
  r.Kb().groupColour[2][1] = 0x00332211;
  r.Kb().groupColour[2][57] = 0x00FFEEDD;
  // Key 1's colour lands at LED 40, because the plane index is the key's nLedInx, not its slot.
  r.Kb().keys[1].nLedInx = 40;  // swapped with key 40
  r.Kb().keys[40].nLedInx = 1;
  ASSERT_EQ(r.Apply(ApplyFlags::kGeneral | ApplyFlags::kKbLedGroup), 1);
  const VirtualTarnState s = r.device->State();
  ASSERT_EQ(s.led_matrices.size(), 1u);
  ASSERT_TRUE(s.led_matrices.count(172 + 4));
  const auto& planes = s.led_matrices.at(176);
  EXPECT_EQ(planes[40], 0x33);        // blue
  EXPECT_EQ(planes[132 + 40], 0x22);  // green
  EXPECT_EQ(planes[264 + 40], 0x11);  // red
  for (int led : {35, 57, 100}) EXPECT_EQ(planes[led], 0xFF) << led;
  for (int i = 396; i < 792; ++i) ASSERT_EQ(planes[i], 0) << i;  // group 3 does not exist
  EXPECT_EQ(s.config[4], 1);
  EXPECT_EQ(s.config[6], 34);
  EXPECT_FALSE(s.effect_colours);
  EXPECT_EQ(s.matrix_writes, 0);
}

// A full apply with effect 13 sends both pairs, 172 and 176, with exactly one 25 ms wait between
// them.
TEST(KeyboardApply, FullPerKeyApplySendsEveryPair) {
  KbRig r;
  r.Kb().nKbLedEffect() = 13;
  ASSERT_EQ(r.Apply(kFull), 1);
  const VirtualTarnState s = r.device->State();
  EXPECT_EQ(s.led_matrices.size(), 2u);
  EXPECT_TRUE(s.led_matrices.count(172) && s.led_matrices.count(176));
  // Group 1 colours key B (slot 1) with palette colour 3.
  EXPECT_EQ(s.led_matrices.at(172)[396 + 264 + 1], 0x00);
  EXPECT_EQ(s.led_matrices.at(172)[396 + 1], 0xFF);
  // 25 ms between the two pairs, none after the last.
  const auto waits = r.pacer.waits();
  EXPECT_EQ(std::count(waits.begin(), waits.end(), 25), 1);
}

TEST(KeyboardApply, BadProfileValuesAreCheckedWhereUsed) {
  KbRig r;
  LogCapture log;
  r.desc.Kb.g_defKEY[3].nMatrixInx = 140;           // would land in the Fn area
  r.desc.Kb.g_defKEY[4].nMatrixInx = 2;             // duplicate of key 2
  r.Kb().keys[6].FunID = MakeFunID(kKindKey, 0);    // a launch key: no code
  r.Kb().keys[6].Key1 = 0xB6;
  r.Kb().keys[8].nFnInx = 60;                       // no such Fn slot
  r.Kb().keys[9].nLedInx = 200;
  r.Kb().nKbLedEffect() = 99;                       // taken as effect 0
  r.Kb().nCurGameGroup = 20;                        // taken as group 0
  r.Kb().effect[0].nColorIndex = 9;                 // taken as 0
  r.Kb().effect[0].bOption = 0;
  // Every bad value is logged or prompted where the apply uses it, and the apply still returns 1.
  ASSERT_EQ(r.Apply(kFull), 1);
  const VirtualTarnState s = r.device->State();
  EXPECT_TRUE(log.Contains("Error: nMatrixInx=140"));
  EXPECT_TRUE(log.Contains("Error: Matrix[ 2 ]=0x6"));
  EXPECT_TRUE(log.Contains("Error: nFnInx=60"));
  EXPECT_TRUE(log.Contains("Get Invaild keycode, key index=6, MatrixInx=6"));
  // Key 6 appears in the prompt as K7, numbered from 1. It is the one key counted by KeysLeftOut.
  EXPECT_EQ(r.prompts.texts(), (std::vector<std::string>{
                                   "Invalid key K7: FunID=0x2000000, MacroID=0x0; the key keeps the keyboard's own function."}));
  EXPECT_EQ(r.model->KeysLeftOut(), 1);
  EXPECT_EQ(s.MatrixCode(2), 0x06u);
  EXPECT_EQ(s.MatrixCode(8), 4u + 8);  // left out: the keyboard's own code stays
  // In the Fn area, matrix slots 132 to 255, slots below 100 keep the keyboard's own 4 + i, and
  // slots from 100 up read 0.
  for (int i = 132; i < 256; ++i) ASSERT_EQ(s.MatrixCode(i), i < 100 ? 4u + i : 0u) << i;
  EXPECT_EQ(s.config[5], 1);
  EXPECT_EQ(s.config[6], 32);
  EXPECT_EQ(s.config[18] & 0xF, 0);

  r.Kb().nKbLedEffect() = 13;
  ASSERT_EQ(r.Apply(ApplyFlags::kKbLedMatrix), 1);
  // The LED-matrix apply with the same bad values logs a failed key lookup.
  EXPECT_TRUE(log.Contains("ERROR: GET Key(Func="));
}

// Thirty-four macro keys: keys 0 to 31 get buffers 0 to 31, written as 0x10000100 | buffer. Key 32
// logs that no buffer is free and key 33 is not logged, and both end with buffer 0's code. The 32
// buffers fill four pages of eight 128-byte slots.
TEST(KeyboardApply, ThirtyThreeMacrosFillThirtyTwoBuffers) {
  KbRig r;
  LogCapture log;
  for (int i = 0; i < 34; ++i) {
    r.Kb().keys[i].FunID = MakeFunID(kKindMacro, 0);
    r.Kb().keys[i].MacroID = 0x100 + i;
    r.macros.AddMacro(MakeMacro(0x100 + i, {Ev('A' + i % 26, 1, 5)}, static_cast<std::uint16_t>(i + 1)));
  }
  ASSERT_EQ(r.Apply(ApplyFlags::kKeys), 1);
  const VirtualTarnState s = r.device->State();
  for (int i = 0; i < 32; ++i) EXPECT_EQ(s.MatrixCode(i), 0x10000100u | i) << i;
  EXPECT_EQ(s.MatrixCode(32), 0x10000100u);
  EXPECT_EQ(s.MatrixCode(33), 0x10000100u);
  EXPECT_TRUE(log.Contains("No free macro buffer for Key[0][32]"));
  EXPECT_FALSE(log.Contains("Key[0][33]"));
  EXPECT_EQ(s.macro_page_writes, (std::array<int, 4>{1, 1, 1, 1}));
  // Key 31's macro was made with repeat count i + 1 = 32.
  EXPECT_EQ(s.macro_pages[3][7 * 128 + 1], 32);  // the last slot: repeat count 32
  // 25 ms between the four pages, none after the last.
  const auto waits = r.pacer.waits();
  EXPECT_EQ(std::count(waits.begin(), waits.end(), 25), 3);
  // Every macro's Buffer_ID is back to 0 after the apply.
  r.macros.ForEach([](const StMacro& m) { EXPECT_EQ(m.Buffer_ID, 0); });
}

// Key 12 has both a macro and Fn slot 4. Its matrix code is 0x02000004, the macro code moves to Fn
// slot 132 + 4, and Q goes to 180 + 4. Macro 0x78 is not in the list, so the apply prompts about
// it, and key 14's matrix index 150 brings a warning.
TEST(KeyboardApply, MacroOnAFnKeyAndMissingMacro) {
  KbRig r;
  LogCapture log;
  r.Kb().keys[12].FunID = MakeFunID(kKindMacro, 0);
  r.Kb().keys[12].MacroID = 0x77;
  r.Kb().keys[12].nFnInx = 4;
  r.Kb().keys[12].FnKey.FunID = MakeFunID(kKindKey, kIdKeyPlain);
  r.Kb().keys[12].FnKey.Key1 = 'Q';
  r.Kb().keys[13].FunID = MakeFunID(kKindMacro, 0);
  r.Kb().keys[13].MacroID = 0x78;  // not in the list
  r.Kb().keys[14].FunID = MakeFunID(kKindMacro, 0);
  r.Kb().keys[14].MacroID = 0x77;
  r.Kb().keys[14].nMatrixInx = 150;
  // A macro with a stale buffer number from an earlier apply.
  StMacro m = MakeMacro(0x77, {Ev('B', 1, 4)});
  m.Buffer_ID = 5;
  r.macros.AddMacro(m);
  ASSERT_EQ(r.Apply(ApplyFlags::kKeys), 1);
  const VirtualTarnState s = r.device->State();
  EXPECT_EQ(s.MatrixCode(12), 0x02000004u);
  EXPECT_EQ(s.MatrixCode(132 + 4), 0x10000100u);
  EXPECT_EQ(s.MatrixCode(180 + 4), 0x14u);
  EXPECT_TRUE(log.Contains("Key[0][13] Set To Macro NULL"));
  EXPECT_TRUE(log.Contains("New Assign Buffer_ID= 1"));
  EXPECT_EQ(r.prompts.messages(), (std::vector<test::RecordedMessage>{
                                      {"", "Key K14: macro 0x000078 was not found; the key keeps the keyboard's own function."},
                                      {"Warning", "Matrix inx warning"}}));
  EXPECT_EQ(s.macro_pages[0][2], 4);
}

// The expected bytes cover zero, short and long delays, a code the encoder logs as a wrong HID,
// and an all-zero event. The return value is the number of bytes written.
TEST(KeyboardApply, HardwareMacroEncoding) {
  KbRig r;
  LogCapture log;
  std::array<std::uint8_t, 128> out{};
  const StMacro m = MakeMacro(1, {Ev(0x10, 1, 0), Ev(240, 0, 127), Ev(247, 1, 5), Ev(0x5C, 0, 12345),
                                  Ev('C', 1, 128), Ev(0, 0, 0), Ev('D', 1, 5)}, 0);
  const int n = r.model->StMacro_To_HdMacro(m, out);
  const std::vector<std::uint8_t> want = {0x00, 0x01, 0x03, 0xE1, 0x80 | 127, 240, 0x80 | 45, 0xE3, 0, 3, 0, 123,
                                          28, 0x06, 0, 3, 0, 1};
  ASSERT_EQ(n, static_cast<int>(want.size()));
  EXPECT_TRUE(std::equal(want.begin(), want.end(), out.begin()));
  EXPECT_TRUE(log.Contains("StMacro_To_HdMacro: get wrong hid"));

  // 171 long events: the encoding stops before byte 126.
  StMacro big = MakeMacro(2, {});
  for (auto& e : big.events) e = Ev('E', 1, 1000);
  out.fill(0xEE);
  // Every event has a 1000 ms delay, so 20 events of 6 bytes follow a 2-byte header, 122 bytes in
  // all. Bytes 126 and 127 read 0 rather than the 0xEE fill.
  EXPECT_EQ(r.model->StMacro_To_HdMacro(big, out), 2 + 20 * 6);
  EXPECT_EQ(out[126], 0);
  EXPECT_EQ(out[127], 0);
}

// The transfers of a clean full apply, then that apply against a keyboard
// that fails from each one on: the step's line and a failed apply; with
// GoWithNoDev the sequence goes on.
TEST(KeyboardApply, DeviceFailingAtEveryTransfer) {
  // Both a plain effect (2) and the per-key effect (13) are run, because only the per-key effect
  // sends LED matrices.
  for (int effect : {2, 13}) {
    KbRig clean;
    clean.Kb().nKbLedEffect() = effect;
    clean.Kb().keys[1].FunID = MakeFunID(kKindMacro, 0);
    clean.Kb().keys[1].MacroID = 9;
    clean.macros.AddMacro(MakeMacro(9, {Ev('A', 1, 5)}));
    ASSERT_EQ(clean.Apply(kFull), 1);
    const std::vector<VirtualTransfer> transfers = clean.device->Transfers();
    ASSERT_GT(transfers.size(), 6u);
    // For each transfer of the clean run, the expected log line is chosen from the command byte at
    // index 1. The keyboard then fails that transfer and every later one.
    for (std::size_t n = 1; n <= transfers.size(); ++n) {
      SCOPED_TRACE(testing::Message() << "effect " << effect << " transfer " << n);
      const auto& t = transfers[n - 1];
      const std::uint8_t what = t.bytes.size() > 1 ? t.bytes[1] : 0;
      const char* line = "SetProfile error";
      if (what == 0x83) line = "GetProfile error";
      if (what == 0x84 || what == 0x04) line = "SetKeyMatrix error";
      if (what == 0x05) line = "SetMacroData(cc) error";
      if (what == 0x09) line = "SetLedMatrix(0x";
      for (int go_on : {0, 1}) {
        KbRig r;
        r.gVar.nGoWithNoDev = go_on;
        r.Kb().nKbLedEffect() = effect;
        r.Kb().keys[1] = clean.Kb().keys[1];
        r.macros.AddMacro(MakeMacro(9, {Ev('A', 1, 5)}));
        r.device->FailTransfer(static_cast<int>(n), FaultRepeat::kFromThenOn);
        LogCapture log;
        // Apply returns the nGoWithNoDev value: 0 ends in failure, while 1 goes on and reports
        // success. m_bReset stays 0 either way.
        EXPECT_EQ(r.Apply(kFull), go_on);
        EXPECT_TRUE(log.Contains(line)) << line;
        EXPECT_EQ(r.model->m_bReset, 0);
      }
    }
  }
}

// Apply with no window uses the driver given by SetDriver and the list given by SetApplyLists, so
// the macro key gets buffer 0 and page 0 is written once.
TEST(KeyboardApply, ApplySlotUsesTheModelsDriverAndLists) {
  KbRig r;
  r.Kb().keys[0].FunID = MakeFunID(kKindMacro, 0);
  r.Kb().keys[0].MacroID = 3;
  r.macros.AddMacro(MakeMacro(3, {Ev('A', 1, 5)}));
  MacroList bullets{MacroKind::kBullet};
  r.model->SetApplyLists(&r.macros, &bullets);
  ASSERT_EQ(r.model->Apply(*r.pro, nullptr, kFull), 1);
  EXPECT_EQ(r.device->State().MatrixCode(0), 0x10000100u);
  EXPECT_EQ(r.device->State().macro_page_writes[0], 1);
}

}  // namespace
}  // namespace nimbrel
