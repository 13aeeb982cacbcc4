// The keyboard and pad editing commands end to end on the bundled product
// data and a fresh per-user folder: what a command stores is read back from
// the bytes of pro.dct, and a refusal leaves pro.dct byte-identical.
#include <gtest/gtest.h>

#include <functional>

#include "cli/cli_test_util.h"
#include "cli/device_backend.h"
#include "model/key_code.h"

namespace nimbrel::cli {
namespace {

using Ctl = BundledCtl;

// Key lines of the bundled keyboard: K1 Esc (matrix 1, no Fn slot), K2 F1
// (Fn slot 0), K18 the digit 1 (matrix 18), K39 Q.
TEST(KeyboardCommands, StoredBytes) {
  // One store is shared by all cases, so each case starts from what the earlier ones saved; the Q
  // cases below rely on this.
  Ctl ctl;
  const struct {
    std::vector<std::string> args;
    std::function<void(const ProfileRecord&)> check;
  } cases[] = {
      {{"kb", "key", "set", "Esc", "keys", "Ctrl+Shift+Z"},
       [](const ProfileRecord& p) {
         // K1 is index 0. The combination is stored as FunID 0x020000A1 with both left modifiers
         // and Z as Key1, while nMatrixInx keeps the value of the default entry.
         const KeyInfo& k = p.Keyboard().keys[0];
         EXPECT_EQ(k.FunID.get(), 0x020000A1u);
         EXPECT_EQ(k.Modifiers, kModLCtrl | kModLShift);
         EXPECT_EQ(k.Key1, 'Z');
         EXPECT_EQ(k.nMatrixInx.get(), 1) << "the default entry's matrix index";
       }},
      {{"kb", "key", "set", "--layer", "fn", "F1", "media", "mute"},
       [](const ProfileRecord& p) {
         // On the Fn layer only the FnKey part of K2 changes; the key's own FunID is still F1's.
         EXPECT_EQ(p.Keyboard().keys[1].FnKey.FunID.get(), 0x04000028u);
         EXPECT_EQ(p.Keyboard().keys[1].FunID.get(), 0x020000A0u) << "F1 itself stays";
       }},
      {{"kb", "key", "set", "matrix:18", "left"},
       [](const ProfileRecord& p) { EXPECT_EQ(p.Keyboard().keys[17].FunID.get(), 0x01000011u); }},
      {{"kb", "key", "set", "k39", "fn"}, [](const ProfileRecord& p) { EXPECT_TRUE(p.Keyboard().keys[38].IsFnKey()); }},
      {{"kb", "key", "set", "Q", "macro", "Good game"},
       [](const ProfileRecord& p) {
         // Q is K39, index 38. This case overwrites the Fn function set by the case before, and
         // the macro name resolves to a nonzero macro id.
         EXPECT_EQ(p.Keyboard().keys[38].kind(), kKindMacro);
         EXPECT_NE(p.Keyboard().keys[38].MacroID.get(), 0u);
       }},
      {{"kb", "key", "set", "1", "default"},
       [](const ProfileRecord& p) { EXPECT_EQ(p.Keyboard().keys[17].Key1, 0x31) << "the digit's own key again"; }},
      {{"kb", "light", "set", "2", "--speed", "3", "--colour", "00FF00"},
       [](const ProfileRecord& p) {
         // Effect 2 becomes the current one, and its speed and first colour go into that effect's
         // own slot. 00FF00 reads the same in either byte order, so this check cannot show which
         // order the keyboard stores.
         EXPECT_EQ(p.Keyboard().nKbLedEffect().get(), 2);
         EXPECT_EQ(p.Keyboard().effect[2].nSpeed.get(), 3);
         EXPECT_EQ(p.Keyboard().effect[2].clr[0].get(), 0x00FF00u);
       }},
      {{"kb", "light", "set", "breathing"},
       [](const ProfileRecord& p) { EXPECT_EQ(p.Keyboard().nKbLedEffect().get(), 2) << "an effect by its text"; }},
      {{"kb", "group", "2"}, [](const ProfileRecord& p) { EXPECT_EQ(p.Keyboard().nCurGameGroup.get(), 1); }},
      {{"pad", "light", "set", "3", "--speed", "2", "--direction", "cw", "--colours", "FF0000,00FF00"},
       [](const ProfileRecord& p) {
         // Pad effect 3: direction cw is stored as 6, the two colours set the low two bits of
         // dwColorMask (0x3), and FF0000 is stored as 0x0000FF.
         const PadEffectRecord& r = p.Pad().effect[3];
         EXPECT_EQ(p.Pad().nPadLedEffect().get(), 3);
         EXPECT_EQ(r.nSpeed.get(), 2);
         EXPECT_EQ(r.nDirection.get(), 6);
         EXPECT_EQ(r.clr[0].get(), 0x0000FFu) << "red in the low byte";
         EXPECT_EQ(r.dwColorMask.get(), 0x3u);
       }},
  };
  for (const auto& c : cases) {
    const auto r = ctl(c.args);
    // c.args[2] is the third word of the command (set, or the group number) and is used only to
    // label the failure.
    ASSERT_EQ(r.rc, 0) << c.args[2] << ": " << r.err;
    // The effect chosen again by its text is the one stored already.
    EXPECT_TRUE(Has(r.out, c.args.back() == "breathing" ? "Unchanged." : "Saved.")) << r.out;
    SCOPED_TRACE(c.args[2] + " " + c.args.back());
    c.check(ctl.FirstProfile());
  }
}

TEST(KeyboardCommands, RefusalsAndNoOpsLeaveTheStoreAlone) {
  Ctl ctl;
  // One accepted change comes first so that the store exists; the first case below repeats this
  // change and must therefore be a no-op.
  ASSERT_EQ(ctl({"kb", "key", "set", "Esc", "keys", "Ctrl+Shift+Z"}).rc, 0);
  const auto before = ctl.Store();
  ASSERT_FALSE(before.empty());
  const struct {
    std::vector<std::string> args;
    std::string message;  // in stderr; empty: accepted without a change
  } cases[] = {
      {{"kb", "key", "set", "Esc", "keys", "Ctrl+Shift+Z"}, ""},
      {{"kb", "key", "set", "nope", "left"}, "K1 to K104, matrix:N, or one of the keys' names: Esc, F1"},
      {{"kb", "key", "set", "matrix:200", "left"}, "no key has the matrix index"},
      {{"kb", "key", "set", "Esc", "warp"}, "the keyboard's functions are: keys COMBINATION"},
      {{"kb", "key", "set", "Esc", "keys", "A+B+C"}, "at most two keys"},
      {{"kb", "key", "set", "Esc", "media", "search"}, "the keyboard offers player, play"},
      {{"kb", "key", "set", "Esc", "macro", "nothing"}, "no macro is named \"nothing\"; there are: Good game"},
      {{"kb", "key", "set", "--layer", "fn", "Esc", "media", "mute"}, "This key has no Fn function"},
      {{"kb", "key", "set", "--layer", "fn", "F1", "macro", "Good game"}, "The Fn layer takes no macros"},
      {{"kb", "key", "set", "--layer", "top", "Esc", "left"}, "--layer fn"},
      {{"kb", "key", "set", "Esc"}, "usage: kb key set"},
      {{"kb", "light", "set", "2", "--speed", "9"}, "The keyboard's speed is 1 to 4"},
      {{"kb", "light", "set", "30"}, "unknown effect; the keyboard offers: 0 Static, 1 Neon, 2 Breathing"},
      {{"kb", "light", "set", "14"}, ", 12 Fade on keypress, 13 Custom"},
      {{"kb", "light", "set", "2", "--colours", "FF0000,00FF00"}, "a keyboard effect takes one colour"},
      {{"kb", "light", "set", "2", "--sub", "1"}, "not --sub"},
      {{"kb", "light", "set", "2", "--colour", "12345G"}, "RRGGBB"},
      {{"kb", "light", "set", "2", "--option", "maybe"}, "use --option on or off"},
      {{"kb", "group", "9"}, "the colour group must be 1 to 3"},
      {{"pad", "light", "set", "11"}, "unknown effect; the pad offers: 0 Static, 1 Breathing"},
      {{"pad", "light", "set", "3", "--option", "on"}, "not --option"},
      {{"pad", "light", "set", "3", "--brightness", "60"}, "20, 50, 70 or 100"},
      {{"pad", "light", "set", "3", "--direction", "left"}, "use --direction cw or ccw"},
      {{"pad", "light", "set", "3", "--colours", "FF0000,FF0000,FF0000,FF0000,FF0000,FF0000,FF0000,FF0000"},
       "Give 1 to 7 colours"},
      {{"light", "set", "2", "--brightness", "5"}, "The brightness of this effect is 1 to 4"},
      {{"light", "set", "2", "--light", "2"}, "the mouse has one light"},
  };
  // Accepted no-ops must print Unchanged, and refusals need a nonzero code plus their message on
  // stderr. Either way the stored bytes must still equal the snapshot.
  for (const auto& c : cases) {
    const auto r = ctl(c.args);
    SCOPED_TRACE(c.args[0] + " " + c.args.back());
    if (c.message.empty()) {
      EXPECT_EQ(r.rc, 0) << r.err;
      EXPECT_TRUE(Has(r.out, "Unchanged.")) << r.out;
    } else {
      EXPECT_NE(r.rc, 0);
      EXPECT_TRUE(Has(r.err, c.message)) << r.err;
    }
    EXPECT_EQ(ctl.Store(), before);
  }
}

TEST(KeyboardCommands, KeyListShowsChangesAndTheFnLayer) {
  Ctl ctl;
  ASSERT_EQ(ctl({"kb", "key", "set", "--layer", "fn", "F1", "keys", "Ctrl+C"}).rc, 0);
  ASSERT_EQ(ctl({"kb", "key", "set", "Esc", "media", "mute"}).rc, 0);
  // Two keys are changed, then the list is checked as text and as JSON.
  auto r = ctl({"kb", "key", "list"});
  ASSERT_EQ(r.rc, 0) << r.err;
  // A star marks a key whose main function differs from its default. K2 has no star although its
  // Fn function changed, and that Fn function is shown after the key's own function.
  EXPECT_TRUE(Has(r.out, "* K1    matrix 1    Esc: ")) << r.out;
  EXPECT_TRUE(Has(r.out, "  K2    matrix 2    F1: F1  (Fn: ")) << r.out;
  r = ctl({"--json", "kb", "key", "list"});
  ASSERT_EQ(r.rc, 0) << r.err;
  // The JSON listing carries the same change flag and each function as a decimal funid.
  EXPECT_TRUE(Has(r.out, "\"changed\": true")) << r.out;
  EXPECT_TRUE(Has(r.out, "\"funid\": 67108904")) << r.out;  // 0x4000028, mute
}

// With --apply the key reaches the virtual keyboard's key matrix: Esc
// (matrix index 1) takes the combination's code, and F1 (matrix index 2, Fn
// slot 0) points at its Fn pair, whose second entry is the Fn function.
TEST(KeyboardCommands, KeysReachTheKeyboardWithApply) {
  BundledCtl ctl;
  // Gives the test access to the simulated devices that the --simulate runs drive; tarn is checked
  // below as the keyboard.
  KeepSimulatedDevices devices;
  auto run = [&](std::vector<std::string> args) {
    args.insert(args.begin(), "--simulate");
    return ctl(args);
  };
  // A plain apply comes first, and the check that tarn exists guards the State() read at the end.
  ASSERT_EQ(run({"apply"}).rc, 0);
  ASSERT_NE(devices.set().tarn, nullptr);
  auto r = run({"kb", "key", "set", "Esc", "keys", "Ctrl+Shift+Z", "--apply"});
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "keyboard: applied")) << r.out;
  r = run({"kb", "key", "set", "--layer", "fn", "F1", "media", "mute", "--apply"});
  ASSERT_EQ(r.rc, 0) << r.err;
  // The two functions are built by hand to compute the codes the keyboard should hold. Each is
  // first checked to convert to a valid code, so the equality checks below cannot pass on
  // kInvalidKeyCode.
  KeyInfo combo;
  combo.FunID = MakeFunID(kKindKey, kIdKeyModified);
  combo.Modifiers = kModLCtrl | kModLShift;
  combo.Key1 = 'Z';
  KeyInfo mute;
  mute.FunID = 0x04000028;
  const KeyContext none;
  ASSERT_NE(keyinfo_to_hardware_code(KeyFamily::Tarn, combo, none), kInvalidKeyCode);
  ASSERT_NE(keyinfo_to_hardware_code(KeyFamily::Tarn, mute, none), kInvalidKeyCode);
  const auto state = devices.set().tarn->State();
  // Matrix 1 holds the code of the combination and matrix 2 holds the fixed value 0x02000000
  // rather than F1's own code. Matrix 180 holds the code of mute, the entry where F1's Fn function
  // lands.
  EXPECT_EQ(static_cast<std::int32_t>(state.MatrixCode(1)), keyinfo_to_hardware_code(KeyFamily::Tarn, combo, none));
  EXPECT_EQ(state.MatrixCode(2), 0x02000000u);
  EXPECT_EQ(static_cast<std::int32_t>(state.MatrixCode(180)), keyinfo_to_hardware_code(KeyFamily::Tarn, mute, none));
}

}  // namespace
}  // namespace nimbrel::cli
