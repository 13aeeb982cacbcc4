// The family table decides which device objects exist: a family the product
// data configures under a firmware value the program has no device for (a
// keyboard of another family, a pad of another kind) gets no model, and the
// hub then refuses to start with the family's own message instead of running
// without the device.
#include <gtest/gtest.h>

#include "base/pacer.h"
#include "descriptions/device_descriptions.h"
#include "descriptions/global_settings.h"
#include "devices/device_families.h"
#include "devices/device_hub.h"
#include "devices/models/device_models.h"
#include "devices/virtual/configured_ids.h"
#include "devices/virtual/virtual_demo_set.h"
#include "support/test_support.h"

namespace nimbrel {
namespace {

struct FwCase {
  const char* name;
  int ms_fw, kb_fw, pad_fw;
  bool mouse, keyboard, pad;  // a model is made
  const char* refusal;        // the hub's message, or none
};

const FwCase kCases[] = {
    {"nothing configured", 0, 0, 0, false, false, false, nullptr},
    {"the combo", 1, 20, 40, true, true, true, nullptr},
    {"a mouse of another firmware", 513, 0, 0, true, false, false, nullptr},
    {"a keyboard of another family", 0, 21, 0, false, false, false, "No Keyboard Assigned"},
    {"a pad of another kind", 1, 0, 41, true, false, false, "No Mouse Pad Assigned"},
};

GlobalSettings Firmware(const FwCase& c) {
  GlobalSettings g;
  g.nMsFw = c.ms_fw;
  g.nKbFw = c.kb_fw;
  g.nPadFw = c.pad_fw;
  return g;
}

TEST(DeviceFamilies, ModelsFollowTheFirmwareValuesAndTheHubNamesAMissingOne) {
  for (const FwCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const GlobalSettings g = Firmware(c);
    DeviceDescriptions d;
    test::RecordingPrompts prompts;
    const DeviceModels models = MakeDeviceModels(ModelServices{g, d, prompts, {}, nullptr});
    EXPECT_EQ(models.Get(DeviceRole::kMouse) != nullptr, c.mouse);
    EXPECT_EQ(models.Get(DeviceRole::kKeyboard) != nullptr, c.keyboard);
    EXPECT_EQ(models.Get(DeviceRole::kPad) != nullptr, c.pad);

    VirtualDemoIds ids;
    ids.mouse_product_id = 0;
    ids.keyboard = VirtualKeyboardFamily::kNone;
    ids.pad_product_id = 0;
    VirtualDemoSet set = MakeVirtualDemoSet(ids);
    InstantPacer pacer;
    DeviceEventView view;
    DeviceHub hub(*set.access, pacer, pacer, prompts, g, d, BehaviorConfig{}, view);
    const int found = hub.Start();
    if (c.refusal != nullptr) {
      EXPECT_EQ(found, -1);
      EXPECT_EQ(prompts.messages(), (std::vector<test::RecordedMessage>{{"Error", c.refusal}}));
      for (DeviceRole role : kDeviceRoles) EXPECT_EQ(hub.RequestApply(role, kApplyKeys), 0u);  // no apply thread
    } else {
      EXPECT_EQ(found, 0);  // no device is plugged in
      EXPECT_TRUE(prompts.messages().empty());
      EXPECT_EQ(hub.RequestApply(DeviceRole::kPad, kApplyGeneral) != 0, c.pad);
    }
    hub.Shutdown();
  }
}

// The drivers and the simulation's devices follow the same rows: one per
// family that has a device, each of the family's own type, under the ids the
// description gives.
TEST(DeviceFamilies, DriversAndVirtualIdsFollowTheFirmwareValues) {
  for (const FwCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const GlobalSettings g = Firmware(c);
    DeviceDescriptions d;
    d.Ms.VID = d.Kb.VID = d.Pad.VID = 0x258A;
    d.Ms.PID = 0x1007;
    d.Kb.PID = 0x0049;
    d.Pad.PID = 0x0050;
    test::RecordingPrompts prompts;
    VirtualDemoSet set = MakeVirtualDemoSet();
    InstantPacer pacer;
    const DeviceDrivers drivers = MakeDeviceDrivers(*set.access, pacer, prompts, g, d);
    EXPECT_EQ(dynamic_cast<CDrvVesk*>(drivers.Get(DeviceRole::kMouse)) != nullptr, c.mouse);
    EXPECT_EQ(dynamic_cast<CDrvTarn*>(drivers.Get(DeviceRole::kKeyboard)) != nullptr, c.keyboard);
    EXPECT_EQ(dynamic_cast<CDrvPad*>(drivers.Get(DeviceRole::kPad)) != nullptr, c.pad);
    EXPECT_EQ(drivers.mouse_state != nullptr, c.mouse);

    const VirtualDemoIds ids = ConfiguredVirtualIds(g, d);
    EXPECT_EQ(ids.mouse_product_id, c.mouse ? 0x1007 : 0);
    EXPECT_EQ(ids.keyboard_product_id, c.keyboard ? 0x0049 : 0);
    EXPECT_EQ(ids.pad_product_id, c.pad ? 0x0050 : 0);
  }
}

TEST(DeviceFamilies, TheCommandLineNamesEachRoleOnce) {
  for (DeviceRole role : kDeviceRoles) {
    const DeviceFamily* family = FamilyNamed(DeviceName(role));
    ASSERT_NE(family, nullptr);
    EXPECT_EQ(family->role, role);
  }
  for (const char* other : {"all", "Mouse", "", "switch"}) EXPECT_EQ(FamilyNamed(other), nullptr) << other;
}

}  // namespace
}  // namespace nimbrel
