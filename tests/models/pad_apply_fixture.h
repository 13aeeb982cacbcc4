// A pad model with its driver on a virtual pad (on the rig's own virtual
// bus, or reached through another HidAccess such as the hidraw nodes of a
// pad served over uhid), and the apply of one effect with what it must
// leave in the pad.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "devices/models/dev_pad.h"
#include "devices/virtual/virtual_hid_access.h"
#include "devices/virtual/virtual_pad.h"
#include "models/keyboard_apply_fixture.h"
#include "support/test_pacer.h"
#include "support/test_support.h"

namespace nimbrel::test {

using General = std::array<std::uint8_t, kPadGeneralSize>;

struct PadRig {
  GlobalSettings gVar;
  DeviceDescriptions desc;
  RecordingPrompts prompts;
  VirtualHidAccess own_access;
  HidAccess& access;
  std::shared_ptr<VirtualPad> device;
  TestPacer pacer;
  std::unique_ptr<ProfileRecord> pro = std::make_unique<ProfileRecord>();
  std::unique_ptr<CDevPad> model;
  CDrvPad* drv = nullptr;
  RecordingEvents sink;

  // Without arguments: a fresh pad on the rig's own virtual bus. Else `on`,
  // reached through `through`.
  explicit PadRig(std::shared_ptr<VirtualPad> on = nullptr, HidAccess* through = nullptr)
      : access(through ? *through : own_access), device(on ? std::move(on) : VirtualPad::Create()) {
    if (!through) own_access.Add(device);
    gVar.nPadFw = 40;
    model = std::make_unique<CDevPad>(ModelServices{gVar, desc, prompts, KeyContext{}});
    auto d = std::make_unique<CDrvPad>(access, pacer, UsbId{device->vendor_id(), device->product_id()});
    EXPECT_EQ(d->FindDev(), Discovery::kFound);
    drv = d.get();
    model->SetDriver(std::move(d));
    model->ResetProfile(*pro);
    pro->id = 3;
    device->ClearTransfers();
    pacer.ClearWaits();
  }
  int Apply(bool window = true) {
    return model->Apply_PAD_STD(*pro, drv, &pacer, window ? &sink : nullptr);
  }
  PadSection& Pad() { return pro->Pad(); }
};

// Effect 2 (hardware effect 3) with its speed, brightness, direction and
// three of its colours.
inline void SetUpEffect(PadRig& r) {
  r.Pad().nPadLedEffect() = 2;
  PadEffectRecord& e = r.Pad().effect[2];
  e.nSpeed = 0x13;  // only the low nibble is sent
  e.nBrightness = 0x50;
  e.nDirection = 6;
  e.dwColorMask = 0b1000101;
}
// Colours 0, 2 and 6 as R, G, B.
inline const General kEffectGeneral = {0x01, 0x02, 3, 0x23, 0x80, 0xFF, 0x00, 0x00,
                                       0x00, 0xFF, 0x00, 0xFF, 0xFF, 0xFF};

inline void ExpectEffectSentAsGeneralData(PadRig& r) {
  SetUpEffect(r);
  const auto before = std::make_unique<ProfileRecord>(*r.pro);
  ASSERT_EQ(r.Apply(), 1);
  EXPECT_EQ(r.device->State().general, kEffectGeneral);
  EXPECT_EQ(r.pacer.waits(), (std::vector<int>{20, 500}));
  EXPECT_EQ(r.sink.Progress(), (std::vector<int>{20, 80, 100}));
  EXPECT_EQ(std::memcmp(before.get(), r.pro.get(), sizeof(ProfileRecord)), 0);
}

}  // namespace nimbrel::test
