// A mouse model with its driver on a virtual 0x3360 mouse (on the rig's own
// virtual bus, or reached through another HidAccess such as the hidraw nodes
// of a mouse served over uhid): six DPI levels, 20 default button keys in
// matrix order (matrix index = key + 1), a profile reset from them, and the
// apply's own macro and bullet lists. Also the full reset apply with what it
// must leave in the mouse.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "devices/hid/drv_vesk.h"
#include "devices/hid/mouse_sensor_access.h"
#include "devices/models/dev_vesk.h"
#include "devices/virtual/virtual_hid_access.h"
#include "devices/virtual/virtual_mouse.h"
#include "devices/virtual/virtual_mouse_description.h"
#include "model/macro_list.h"
#include "support/test_pacer.h"
#include "support/test_support.h"

namespace nimbrel::test {

inline StMacro MouseMacro(std::uint32_t id, std::initializer_list<MacroEvent> events) {
  StMacro m = ZeroMacro();
  m.magic = kMacroMagic;
  m.MacroID = id;
  m.SetName("m" + std::to_string(id));
  int i = 0;
  for (const MacroEvent& e : events) m.events[i++] = e;
  return m;
}

inline MacroEvent Ev(std::uint8_t code, std::uint8_t amount, std::uint16_t state, std::uint32_t delay) {
  MacroEvent e{};
  e.code = code;
  e.amount = amount;
  e.state = state;
  e.delay = delay;
  return e;
}

struct MouseRig {
  GlobalSettings gVar;
  DeviceDescriptions desc;
  RecordingPrompts prompts;
  TestPacer pacer;
  VirtualHidAccess own_access;
  HidAccess& access;
  std::shared_ptr<VirtualMouse> mouse;
  MouseDeviceState state;
  std::unique_ptr<DescriptionSensorAccess> sensors;
  std::unique_ptr<CDevVesk> model;
  MacroList macros{MacroKind::kMacro};
  MacroList bullets{MacroKind::kBullet};
  std::unique_ptr<ProfileRecord> pro = std::make_unique<ProfileRecord>();

  // Without a mouse: a fresh one on the rig's own virtual bus. Else `on`,
  // reached through `through`.
  explicit MouseRig(int ms_fw = 1, std::shared_ptr<VirtualMouse> on = nullptr, HidAccess* through = nullptr)
      : access(through ? *through : own_access), mouse(on ? std::move(on) : VirtualMouse::Create()) {
    if (!through) own_access.Add(mouse);
    gVar.nMsFw = ms_fw;
    DescribeVirtualMouse(desc, prompts);
    sensors = std::make_unique<DescriptionSensorAccess>(desc, prompts);
    MouseDrvConfig config;
    config.usb = {mouse->vendor_id(), mouse->product_id()};
    auto drv = std::make_unique<CDrvVesk>(access, pacer, prompts, config, *sensors, state);
    drv->FindDev();
    KeyContext keys;
    keys.settings = &gVar;
    model = std::make_unique<CDevVesk>(ModelServices{gVar, desc, prompts, keys, &state}, std::move(drv));
    model->ResetProfile(*pro);
    pro->magic = kProfileMagic;
    pro->id = 0x1234;
    model->SetApplyLists(&macros, &bullets);
    pacer.ClearWaits();
  }
  MouseSection& Ms() { return pro->Mouse(); }
  // Key `key` of key set 0 of `mode` holds a macro or bullet.
  void Assign(int mode, int key, std::uint32_t kind, std::uint32_t id) {
    KeyInfo& ki = Ms().mode[mode].keys[0][key];
    ki = KeyInfo{};
    ki.FunID = MakeFunID(kind, 0);
    ki.MacroID = id;
    ki.nMatrixInx = key + 1;
  }
  int Apply(ApplyFlags flags) { return model->Apply(*pro, nullptr, flags); }
};

// A full reset apply with two macro keys and a bullet key: every
// mode written in order, with its waits, and the profile only read.
inline void ExpectFullResetApply(MouseRig& r) {
  r.macros.AddMacro(MouseMacro(0x100, {Ev('A', 0, 1, 10), Ev('A', 0, 0, 10)}));
  r.bullets.AddBullet(MouseMacro(0x200, {Ev(252, 0, 0x0203, 30)}));
  r.Assign(0, 2, kKindMacro, 0x100);
  r.Assign(1, 4, kKindMacro, 0x100);
  r.Assign(0, 5, kKindBullet, 0x200);
  r.model->m_bReset = 1;
  const auto before = std::make_unique<ProfileRecord>(*r.pro);
  ASSERT_EQ(r.Apply(kFullApplyMouse), 1);
  const VirtualMouseState s = r.mouse->State();
  ASSERT_EQ(s.macros.count(1), 1u);
  ASSERT_EQ(s.macros.count(2), 1u);
  EXPECT_EQ(s.macros.at(1)[1], 2);  // two events
  EXPECT_EQ((s.matrix[0][2] >> 8) & 0xFF, 1u);
  EXPECT_EQ((s.matrix[1][4] >> 8) & 0xFF, 1u);
  EXPECT_EQ((s.matrix[0][5] >> 8) & 0xFF, 0x82u);
  for (int m = 0; m < 3; ++m) {
    EXPECT_EQ(s.general_writes[m], 1) << m;
    EXPECT_EQ(s.general[m][0], 0x64);
  }
  EXPECT_EQ(s.mode, 1);
  // Waits: macro 20+22, bullet 22, matrices 3 x 22, then per mode 30, the
  // page read's own 20 and 30 before the write.
  EXPECT_EQ(r.pacer.waits(), (std::vector<int>{20, 22, 22, 22, 22, 22, 30, 20, 30, 30, 20, 30, 30, 20, 30}));
  // The profile was only read; the lists' buffer numbers are back to 0.
  EXPECT_EQ(std::memcmp(before.get(), r.pro.get(), sizeof(ProfileRecord)), 0);
  EXPECT_EQ(r.macros.At(0).Buffer_ID, 0);
  EXPECT_EQ(r.model->m_bReset, 0);
}

}  // namespace nimbrel::test
