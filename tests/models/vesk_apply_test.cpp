#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "models/vesk_apply_fixture.h"

namespace nimbrel {
namespace {

using test::Ev;
using test::LogCapture;
using Rig = test::MouseRig;

StMacro Macro(std::uint32_t id, std::initializer_list<MacroEvent> events) { return test::MouseMacro(id, events); }

TEST(VeskApply, HdMacroEncodesEveryEventKind) {
  Rig r;
  const StMacro m = Macro(1, {Ev(240, 0, 1, 256), Ev(240, 0, 0, 5), Ev(245, 3, 1, 1), Ev(249, 4, 1, 1),
                              Ev(248, 2, 1, 1), Ev(160, 0, 1, 0x1234), Ev('A', 0, 0, 7)});
  std::array<std::uint8_t, 512> out{};
  EXPECT_EQ(r.model->StMacro_To_HdMacro(m, out), 2 + 7 * 3);
  const std::uint8_t want[] = {0, 7,
                               0x11, 1, 0x01,          // left press, 256 ms: B 0 -> 1
                               0x90, 5, 0x01,          // left release
                               0x40, 1, 3,             // wheel +3
                               0x20, 1, 0xFC,          // second axis -4
                               0x30, 1, 2,             // first axis +2
                               0x6F, 0xFF, 0x02,       // shift, delay held at 0xFFF
                               0xD0, 7, 0x04};         // key A released
  EXPECT_EQ(std::memcmp(out.data(), want, sizeof want), 0);
}

TEST(VeskApply, BulletStopsBeforePassing506Bytes) {
  Rig r;
  StMacro b = Macro(2, {});
  for (int i = 0; i < 170; ++i) b.events[i] = Ev(252, 0, 0x0101, 10);  // x and y: two events each
  std::array<std::uint8_t, 512> out{};
  LogCapture log;
  const int len = r.model->StBullet_To_HdMacro(b, out);
  EXPECT_EQ(len, 2 + 168 * 3);
  EXPECT_EQ((out[0] << 8) | out[1], 168);
  EXPECT_TRUE(log.Contains("168 events fill the buffer"));
}

TEST(VeskApply, KeyMatrixDefaultsInvalidKeysAndGunNumbers) {
  Rig r;
  MouseKeySet keys{};
  EXPECT_EQ(r.model->BuildKeyMatrix(keys), CDevVesk::KeyMatrix{}.size() ? [] {
    CDevVesk::KeyMatrix m;
    m.fill(0x150);
    return m;
  }() : CDevVesk::KeyMatrix{});
  keys[3].FunID = MakeFunID(kKindSpecial, 9999);  // no hardware code
  r.model->BuildKeyMatrix(keys);
  ASSERT_FALSE(r.prompts.messages().empty());
  EXPECT_EQ(r.prompts.messages()[0].text.rfind("Invalid key K4 of mode 1: FunID=0x", 0), 0u);
}

TEST(VeskApply, FullResetApplyWritesEveryModeInOrder) {
  Rig r;
  test::ExpectFullResetApply(r);
}

TEST(VeskApply, MissingMacrosAndTooManyBullets) {
  Rig r;
  LogCapture log;
  r.Assign(0, 0, kKindMacro, 0x999);
  for (int i = 0; i < 12; ++i) {
    r.bullets.AddBullet(Macro(0x300 + i, {Ev(252, 0, 0x0001, 5)}));
    r.Assign(0, 1 + i, kKindBullet, 0x300 + i);
  }
  ASSERT_EQ(r.Apply(ApplyFlags::kKeys), 1);
  EXPECT_TRUE(log.Contains("Key[0][0] Set To Macro NULL"));
  EXPECT_TRUE(log.Contains("Macro number error!!!, nMacroNum=0, nBulletNum=12"));
  const VirtualMouseState s = r.mouse->State();
  EXPECT_EQ(s.macros.size(), 8u);
  // The keys whose bullets were cut are switched off rather than pointing
  // at buffers never written.
  EXPECT_EQ(s.matrix[0][9], 0x150u);
  EXPECT_EQ((s.matrix[0][8] >> 8) & 0xFF, 0x88u);
}

TEST(VeskApply, SensorUnmatchFailsUnlessGoWithNoDev) {
  for (int go : {0, 1}) {
    Rig r;
    r.gVar.nGoWithNoDev = go;
    r.mouse->SetSensorIndex(15);
    EXPECT_EQ(r.Apply(ApplyFlags::kGeneral), go ? 1 : 0);
    if (!go) {
      ASSERT_EQ(r.prompts.messages().size(), 1u);
      EXPECT_EQ(r.prompts.messages()[0].text, "Sensor unmatch: dev=0x3389, cfg=0x3360");
    }
  }
}

// The mode command is a step of its own after the per-mode writes: a
// keys-only apply on a plain mouse skips the general data but still selects
// the profile's mode; the early ends of debounce, pointer settings and the
// lift-off command do not reach it.
TEST(VeskApply, SetModeEndsEveryApplyButTheEarlyEnds) {
  struct Case {
    const char* name;
    ApplyFlags flags;
    bool set_mode;
  };
  const Case cases[] = {
      {"keys only", ApplyFlags::kKeys, true},
      {"keys only, quiet", ApplyFlags::kProgress | ApplyFlags::kKeys, true},
      {"general data", ApplyFlags::kGeneral, true},
      {"keys and general data", ApplyFlags::kKeys | ApplyFlags::kGeneral, true},
      {"pointer settings alone", ApplyFlags::kPointer, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r;
    r.desc.Ms.ShowSYS = 1;
    r.Ms().nCurMode = 1;
    r.mouse->Edit([](VirtualMouseState& s) { s.commands.clear(); });
    ASSERT_EQ(r.Apply(c.flags), 1);
    const VirtualMouseState s = r.mouse->State();
    EXPECT_EQ(s.mode, c.set_mode ? 2 : 1);
    const std::array<std::uint8_t, 5> select_mode_2 = {0x02, 0x02, 0, 0, 0};
    if (c.set_mode) {
      ASSERT_FALSE(s.commands.empty());
      EXPECT_EQ(s.commands.back(), select_mode_2);
    } else {
      EXPECT_EQ(std::count(s.commands.begin(), s.commands.end(), select_mode_2), 0);
    }
  }
}

// Gun number g (the low nibble the matrix gives the key) owns payload bytes
// 3(g-1)..3(g-1)+2; the key snipe colour sits at bytes 33..35.
TEST(VeskApply, GunColoursSitAtTheirGunNumbers) {
  Rig r(0x11);
  auto gun_key = [&](int key, std::uint32_t gun_param, std::uint32_t colour) {
    KeyInfo& ki = r.Ms().mode[0].keys[0][key];
    ki = KeyInfo{};
    ki.FunID = MakeFunID(kKindSpecial, kIdGunPreset);
    ki.Param = gun_param;
    ki.nMatrixInx = key + 1;
    ki.clrGun = colour;
  };
  gun_key(2, 0, 0x332211);  // first in matrix order: gun number 1
  gun_key(6, 0, 0x665544);  // gun number 2
  KeyInfo& snipe = r.Ms().mode[0].keys[0][9];
  snipe = KeyInfo{};
  snipe.FunID = MakeFunID(kKindSpecial, kIdKeySnipe);
  snipe.Param = 0x00CCBBAA;
  snipe.nMatrixInx = 10;
  ASSERT_EQ(r.Apply(ApplyFlags::kKeys), 1);
  const VirtualMouseState s = r.mouse->State();
  EXPECT_EQ(s.matrix[0][2] & 0xFF, 0x61u);
  EXPECT_EQ(s.matrix[0][6] & 0xFF, 0x62u);
  ASSERT_TRUE(s.gun_data.has_value());
  const auto& g = *s.gun_data;
  std::array<std::uint8_t, kGunDataSize> want{};
  const std::uint8_t gun1[] = {0x11, 0x22, 0x33}, gun2[] = {0x44, 0x55, 0x66}, snipe_rgb[] = {0xAA, 0xBB, 0xCC};
  std::copy_n(gun1, 3, want.begin());
  std::copy_n(gun2, 3, want.begin() + 3);
  std::copy_n(snipe_rgb, 3, want.begin() + 33);
  want[36] = r.Ms().mode[0].nGunByte;  // the red of gun 13 carries the mode's gun byte
  EXPECT_EQ(g, want);
}

// The second mode of a gun-capable mouse goes at 250 Hz unless the first
// ShowUsbRateForPUBG value is non-zero; an absent key reads as 0.
TEST(VeskApply, GunMouseSecondModeRateFollowsShowUsbRateForPUBG) {
  struct Case {
    const char* name;
    std::vector<std::uint32_t> values;
    int want_code;
  };
  const Case cases[] = {
      {"absent", {}, 2},
      {"first value 0", {0, 1}, 2},
      {"first value 1", {1}, 4},  // the profile's own 1000 Hz
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r(0x11);
    r.desc.Ms.ShowUsbRateForPUBG = c.values;
    r.Ms().nCurMode = 1;
    r.Ms().mode[1].nReportRate = 0x1000;
    ASSERT_EQ(r.Apply(ApplyFlags::kGeneral), 1);
    EXPECT_EQ(r.mouse->State().general[1][2] & 0x0F, c.want_code);
  }
}

// Macros are numbered first, then bullets, each in key order with its own
// lines; an apply without a progress window says so.
TEST(VeskApply, BufferNumberingLogsMacrosThenBullets) {
  Rig r;
  r.macros.AddMacro(Macro(0x100, {Ev('A', 0, 1, 10)}));
  r.macros.AddMacro(Macro(0x101, {Ev('B', 0, 1, 10)}));
  r.bullets.AddBullet(Macro(0x200, {Ev(252, 0, 0x0001, 5)}));
  r.Assign(0, 1, kKindBullet, 0x200);
  r.Assign(0, 2, kKindMacro, 0x100);
  r.Assign(0, 3, kKindMacro, 0x101);
  LogCapture log;
  ASSERT_EQ(r.Apply(ApplyFlags::kKeys), 1);
  const std::vector<std::string> want = {
      "hWnd=0",
      "Key[0][2] Set To Macro 0x00000100, Macro_Buffer_ID=0", "Macro Name= m256", "New Assign Buffer_ID= 1",
      "Key[0][3] Set To Macro 0x00000101, Macro_Buffer_ID=0", "Macro Name= m257", "New Assign Buffer_ID= 2",
      "Key[0][1] Set To Macro 0x00000200, Macro_Buffer_ID=0", "Macro Name= m512", "New Assign Buffer_ID= 3",
  };
  std::vector<std::string> got;
  for (const std::string& line : log.lines()) {
    for (const std::string& w : want) {
      if (line.find(w) != std::string::npos) got.push_back(w);
    }
  }
  EXPECT_EQ(got, want);
  EXPECT_EQ((r.mouse->State().matrix[0][1] >> 8) & 0xFF, 0x83u);
}

// "Macro number error!!!" once for each cut, and once for a total of 15 or
// more that is only logged.
TEST(VeskApply, MacroNumberErrorOncePerCut) {
  struct Case {
    int fw, macros, bullets, lines;
  };
  const Case cases[] = {{2, 11, 11, 2}, {2, 11, 0, 1}, {1, 7, 9, 2}, {1, 15, 0, 1}, {1, 0, 9, 1}, {1, 6, 8, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "fw " << c.fw << ", " << c.macros << " macros, " << c.bullets << " bullets");
    Rig r(c.fw);
    int key = 0;
    for (int i = 0; i < c.macros; ++i, ++key) {
      r.macros.AddMacro(Macro(0x100 + i, {Ev('A', 0, 1, 10)}));
      r.Assign(key / 20, key % 20, kKindMacro, 0x100 + i);
    }
    for (int i = 0; i < c.bullets; ++i, ++key) {
      r.bullets.AddBullet(Macro(0x300 + i, {Ev(252, 0, 0x0001, 5)}));
      r.Assign(key / 20, key % 20, kKindBullet, 0x300 + i);
    }
    LogCapture log;
    ASSERT_EQ(r.Apply(ApplyFlags::kKeys), 1);
    const auto lines = log.lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("Macro number error!!!") != std::string::npos; }),
              c.lines);
  }
}

// A mouse that fails at any one transfer position of a full apply ends the
// apply as failed; with GoWithNoDev the sequence goes on to the end.
TEST(VeskApply, FailureAtEveryTransferPosition) {
  int total = 0;
  {
    Rig r;
    r.macros.AddMacro(Macro(0x100, {Ev('A', 0, 1, 10)}));
    r.Assign(0, 2, kKindMacro, 0x100);
    const int start = r.mouse->TransferCount();
    ASSERT_EQ(r.Apply(kFullApplyMouse), 1);
    total = r.mouse->TransferCount() - start;
  }
  ASSERT_GT(total, 5);
  for (int go : {0, 1}) {
    for (int n = 1; n <= total; ++n) {
      SCOPED_TRACE(testing::Message() << "go " << go << " position " << n);
      Rig r;
      r.gVar.nGoWithNoDev = go;
      r.macros.AddMacro(Macro(0x100, {Ev('A', 0, 1, 10)}));
      r.Assign(0, 2, kKindMacro, 0x100);
      LogCapture log;
      r.mouse->FailTransfer(n, FaultRepeat::kFromThenOn);
      EXPECT_EQ(r.Apply(kFullApplyMouse), go ? 1 : 0);
      bool logged = false;
      for (const auto& line : log.lines()) logged = logged || line.find(", err=0x") != std::string::npos;
      EXPECT_TRUE(logged);
    }
  }
}

}  // namespace
}  // namespace nimbrel
