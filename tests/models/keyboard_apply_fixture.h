// A first-family keyboard model with its driver on a virtual keyboard: 132
// default letter keys (matrix and LED position = index), three colour
// groups, and a profile reset from them.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "devices/hid/test_pacer.h"
#include "devices/models/dev_tarn.h"
#include "devices/virtual/virtual_hid_access.h"
#include "devices/virtual/virtual_tarn_keyboard.h"
#include "model/macro_list.h"
#include "support/test_support.h"

namespace nimbrel::test {

struct RecordingSink : MessageSink {
  std::vector<std::uintptr_t> values;
  void Post(std::uint32_t message, std::uintptr_t wParam, std::intptr_t) override {
    if (message == msg::kApplyProgress) values.push_back(wParam);
  }
};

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
  VirtualHidAccess access;
  std::shared_ptr<VirtualTarnKeyboard> device = VirtualTarnKeyboard::Create();
  TestPacer pacer;
  std::unique_ptr<ProfileRecord> pro = std::make_unique<ProfileRecord>();
  MacroList macros{MacroKind::kMacro};
  std::unique_ptr<CDevTarn> model;
  CDrvTarn* drv = nullptr;
  RecordingSink sink;

  KbRig() {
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
    access.Add(device);
    Remake();
  }
  // A fresh model and driver (after a change of the description).
  void Remake() {
    model = std::make_unique<CDevTarn>(ModelServices{gVar, desc, prompts, Keys()});
    auto d = std::make_unique<CDrvTarn>(access, pacer, UsbId{device->vendor_id(), device->product_id()});
    EXPECT_EQ(d->FindDev(), 1);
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
    io.hWnd = with_window ? &sink : nullptr;
    io.macros = &macros;
    return io;
  }
  int Apply(int nFlag, bool with_window = true) { return model->ApplySetting(*pro, Io(with_window), nFlag); }
  KeyboardSection& Kb() { return pro->Keyboard(); }
};

}  // namespace nimbrel::test
