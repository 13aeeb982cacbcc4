// A mouse model with its driver on a virtual 0x3360 mouse: six DPI levels,
// 20 default button keys in matrix order (matrix index = key + 1), a profile
// reset from them, and the apply's own macro and bullet lists.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "devices/descriptions/mouse_sensor_access.h"
#include "devices/descriptions/sensor_tables.h"
#include "devices/hid/drv_vesk.h"
#include "devices/hid/test_pacer.h"
#include "devices/models/dev_vesk.h"
#include "devices/virtual/virtual_hid_access.h"
#include "devices/virtual/virtual_mouse.h"
#include "model/macro_list.h"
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
  VirtualHidAccess access;
  std::shared_ptr<VirtualMouse> mouse = VirtualMouse::Create();
  MouseDeviceState state;
  std::unique_ptr<DescriptionSensorAccess> sensors;
  std::unique_ptr<CDevVesk> model;
  MacroList macros{MacroKind::kMacro};
  MacroList bullets{MacroKind::kBullet};
  std::unique_ptr<ProfileRecord> pro = std::make_unique<ProfileRecord>();

  explicit MouseRig(int ms_fw = 1) {
    gVar.nMsFw = ms_fw;
    BuildSensorDpiTable(desc.sensorTable);
    SensorCfg& s = desc.sensors[0];
    s.Sensor = 0x3360;
    s.nDM = 6;
    s.dpi = {1000, 1600, 2000, 4000, 6000, 8000};
    desc.set_cur_sensor(0x3360, prompts);
    for (int m = 0; m < 3; ++m) {
      for (int k = 0; k < 21; ++k) {
        KeyInfo& ki = desc.g_defMsKey[m][k];
        ki.FunID = MakeFunID(kKindMouseButton, kIdClick + (k % 5));
        ki.nMatrixInx = k < 20 ? k + 1 : 0;
      }
    }
    access.Add(mouse);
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
  int Apply(int flags) { return model->Apply(*pro, nullptr, msg::kApplyProgress, flags); }
};

}  // namespace nimbrel::test
