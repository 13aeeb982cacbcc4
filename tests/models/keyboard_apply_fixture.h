// A first-family keyboard model with its driver on a virtual keyboard (on
// the rig's own virtual bus, or reached through another HidAccess such as
// the hidraw nodes of a keyboard served over uhid): 132 default letter keys
// (matrix and LED position = index), three colour groups, and a profile
// reset from them. Also the full apply with what it must leave in the
// keyboard.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "devices/models/dev_tarn.h"
#include "devices/virtual/virtual_hid_access.h"
#include "devices/virtual/virtual_tarn_keyboard.h"
#include "model/macro_list.h"
#include "support/recording_events.h"
#include "support/test_pacer.h"
#include "support/test_support.h"

namespace nimbrel::test {

inline KeyInfo LetterKey(std::uint8_t vk) {
  KeyInfo k;
  k.FunID = MakeFunID(kKindKey, kIdKeyPlain);
  k.Key1 = vk;
  k.nFnInx = -1;
  return k;
}

inline StMacro MakeMacro(std::uint32_t id, std::initializer_list<MacroEvent> events, std::uint16_t repeat = 1) {
  StMacro m = ZeroMacro();
  m.magic = kMacroMagic;
  m.MacroID = id;
  m.SetName("m" + std::to_string(id));
  m.repeat_count = repeat;
  int i = 0;
  for (const MacroEvent& e : events) m.events[i++] = e;
  return m;
}

inline MacroEvent Ev(std::uint8_t code, int state, std::uint32_t delay) {
  MacroEvent e{};
  e.code = code;
  e.state = static_cast<std::uint16_t>(state);
  e.delay = delay;
  return e;
}

struct KbRig {
  GlobalSettings gVar;
  DeviceDescriptions desc;
  RecordingPrompts prompts;
  VirtualHidAccess own_access;
  HidAccess& access;
  std::shared_ptr<VirtualTarnKeyboard> device;
  TestPacer pacer;
  std::unique_ptr<ProfileRecord> pro = std::make_unique<ProfileRecord>();
  MacroList macros{MacroKind::kMacro};
  std::unique_ptr<CDevTarn> model;
  CDrvTarn* drv = nullptr;
  RecordingEvents sink;

  // Without arguments: a fresh keyboard on the rig's own virtual bus. Else
  // `on`, reached through `through`.
  explicit KbRig(std::shared_ptr<VirtualTarnKeyboard> on = nullptr, HidAccess* through = nullptr)
      : access(through ? *through : own_access), device(on ? std::move(on) : VirtualTarnKeyboard::Create()) {
    if (!through) own_access.Add(device);
    gVar.nKbFw = 20;
    KeyboardDescription& kb = desc.Kb;
    kb.nKeyNum = 132;
    for (int i = 0; i < 132; ++i) {
      KeyInfo k = LetterKey(static_cast<std::uint8_t>(0x41 + i % 26));
      k.nMatrixInx = i;
      k.nLedInx = i;
      kb.g_defKEY[i] = k;
    }
    kb.OurCfg = 0x11;
    kb.DefCfg = 0x22;
    kb.VorirerGroupNum = 3;
    kb.groups.resize(3);
    kb.Direct[0] = {3, 0x3, 0x5};  // hardware effect 3 = effect 2
    for (int g = 0; g < 3; ++g) kb.groups[g].keys = {0x41, 0x42};
    kb.groups[1].colours = {2, 3};
    Remake();
  }
  // A fresh model and driver (after a change of the description).
  void Remake() {
    model = std::make_unique<CDevTarn>(ModelServices{gVar, desc, prompts, Keys()});
    auto d = std::make_unique<CDrvTarn>(access, pacer, UsbId{device->vendor_id(), device->product_id()});
    EXPECT_EQ(d->FindDev(), Discovery::kFound);
    drv = d.get();
    model->SetDriver(std::move(d));
    model->ResetProfile(*pro);
    pro->id = 7;
    device->ClearTransfers();
    pacer.ClearWaits();
  }
  KeyContext Keys() {
    KeyContext keys;
    keys.settings = &gVar;
    return keys;
  }
  KbApplyIo Io(bool with_window = true) {
    KbApplyIo io;
    io.drv = drv;
    io.pacer = &pacer;
    io.progress_sink = with_window ? &sink : nullptr;
    io.macros = &macros;
    return io;
  }
  int Apply(ApplyFlags nFlag, bool with_window = true) { return model->ApplySetting(*pro, Io(with_window), nFlag); }
  KeyboardSection& Kb() { return pro->Keyboard(); }
};

// Effect 2 with its own speed, brightness, direction and colour, an Fn key
// and a macro key.
inline void SetUpFullApply(KbRig& r) {
  r.Kb().nKbLedEffect() = 2;
  KbEffectRecord& e2 = r.Kb().effect[2];
  e2.nSpeed = 3;
  e2.nBrightness = 2;
  e2.nDirection = 2;
  e2.nColorIndex = 5;
  e2.bOption = 0;
  r.Kb().effect[0].bOption = 0;
  r.Kb().effect[4].bOption = 1;
  // Key 5 has Fn slot 3 with Z on the Fn layer; key 10 plays a macro.
  r.Kb().keys[5].nFnInx = 3;
  r.Kb().keys[5].FnKey.FunID = MakeFunID(kKindKey, kIdKeyPlain);
  r.Kb().keys[5].FnKey.Key1 = 'Z';
  r.Kb().keys[10].FunID = MakeFunID(kKindMacro, 0);
  r.Kb().keys[10].MacroID = 0x1234;
}
inline StMacro FullApplyMacro() { return MakeMacro(0x1234, {Ev('A', 1, 10), Ev('A', 0, 300)}, 2); }

// What the full apply of SetUpFullApply leaves in a keyboard that started
// with the default memory (the apply writes the configuration block twice).
inline void ExpectFullApplyState(const VirtualTarnState& s) {
  // Configuration block: byte 0, the lighting mode bytes, the effect pairs,
  // the marker; the rest as the keyboard had it.
  VirtualTarnKeyboard fresh(VirtualTarnConfig{});
  const auto read = fresh.State().config;
  EXPECT_EQ(s.config[0], 0x11);
  EXPECT_EQ(s.config[4], 0);
  EXPECT_EQ(s.config[5], 3);
  EXPECT_EQ(s.config[6], 32);
  EXPECT_EQ(s.config[18 + 4], 0x50 | 5);          // direction 2 of effect 3's triple, colour index 5
  EXPECT_EQ(s.config[18 + 5], (2 << 4) | 1);     // speed 3, brightness 2
  EXPECT_EQ(s.config[18 + 8] & 0xF, 7);          // option flag
  EXPECT_EQ(s.config[18 + 0] >> 4, 3);           // direction 1: the triple's second byte
  EXPECT_EQ(s.config[62], 0x5A);
  EXPECT_EQ(s.config[63], 0xA5);
  EXPECT_EQ(s.config[13], 0);
  for (int i : {1, 2, 3, 60, 100, 135}) EXPECT_EQ(s.config[i], read[i]) << i;

  // Effect colours: 13 effects x 7 colours, blue green red.
  ASSERT_TRUE(s.effect_colours);
  const std::vector<std::uint8_t> first = {0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00};
  EXPECT_TRUE(std::equal(first.begin(), first.end(), s.effect_colours->begin()));
  EXPECT_TRUE(s.led_matrices.empty());

  // Key matrix: letters by position, the Fn slot, the macro's buffer.
  EXPECT_EQ(s.MatrixCode(0), 0x04u);
  EXPECT_EQ(s.MatrixCode(26), 0x04u);
  EXPECT_EQ(s.MatrixCode(5), 0x02000003u);
  EXPECT_EQ(s.MatrixCode(132 + 3), 0x09u);  // F, the key's own code
  EXPECT_EQ(s.MatrixCode(180 + 3), 0x1Du);  // Z
  EXPECT_EQ(s.MatrixCode(10), 0x10000100u);
  EXPECT_EQ(s.MatrixCode(75), s.MatrixCode(80));
  EXPECT_EQ(s.macro_page_writes[0], 1);
  EXPECT_EQ(s.macro_page_writes[1], 0);
  const std::vector<std::uint8_t> hd = {0x00, 0x02, 0x0A, 0x04, 0x80 | 3, 0x04, 0x00, 0x03, 0x00, 0x03};
  EXPECT_TRUE(std::equal(hd.begin(), hd.end(), s.macro_pages[0].begin()));
}

// The full apply's waits: read (20), 10, 20, colours 40, the one macro page
// (no wait after the last), matrix read (20), sync 20, matrix 10, block 10,
// progress 500, end 20.
inline const std::vector<int> kFullApplyWaits = {20, 10, 20, 40, 20, 20, 10, 10, 500, 20};

}  // namespace nimbrel::test
