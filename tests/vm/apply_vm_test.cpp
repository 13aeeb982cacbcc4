// Full applies through the hidraw backend: each device served over /dev/uhid,
// its model and driver on the real /dev/hidraw nodes, and the bytes that
// reached the virtual device's memory compared with what the applies on the
// virtual bus leave there (the same set-ups and expectations).
#include <gtest/gtest.h>


#include "devices/hid/drv_olm.h"
#include "devices/models/dev_olm.h"
#include "hid/olm_switch_keys.h"
#include "models/keyboard_apply_fixture.h"
#include "models/pad_apply_fixture.h"
#include "models/vesk_apply_fixture.h"
#include "vm/vm_fixture.h"

namespace nimbrel {
namespace {

class ApplyVm : public vm::VmTest {
 protected:
  // Nothing the firmware refused on the way through the kernel.
  static void ExpectEveryTransferTaken(const VirtualDevice& device) {
    const auto transfers = device.Transfers();
    EXPECT_FALSE(transfers.empty()) << device.name();
    for (const auto& t : transfers) EXPECT_TRUE(t.ok) << device.name();
  }
};

TEST_F(ApplyVm, Mouse) {
  test::MouseRig r(1, vm.set.mouse, &vm.access);
  test::ExpectFullResetApply(r);
  ExpectEveryTransferTaken(*vm.set.mouse);
}

TEST_F(ApplyVm, KeyboardFirstFamily) {
  test::KbRig r(vm.set.tarn, &vm.access);
  test::SetUpFullApply(r);
  r.macros.AddMacro(test::FullApplyMacro());
  ASSERT_EQ(r.Apply(0x8007), 1);
  test::ExpectFullApplyState(vm.set.tarn->State());
  EXPECT_EQ(vm.set.tarn->State().config_writes, 2);
  EXPECT_EQ(r.pacer.waits(), test::kFullApplyWaits);
  ExpectEveryTransferTaken(*vm.set.tarn);
}

TEST_F(ApplyVm, KeyboardSecondFamilySwitchKeys) {
  auto& olm = static_cast<VirtualOlmKeyboard&>(*vm.set.switch_keyboard);
  GlobalSettings gVar;
  DeviceDescriptions desc;
  desc.Ms.KeySwVk = test::kOlmSwitchKeys.vk;
  desc.Ms.KeySwVkMatrix = test::kOlmSwitchKeys.matrix;
  test::RecordingPrompts prompts;
  TestPacer pacer;
  auto drv = std::make_unique<CDrvOlm>(vm.access, pacer, UsbId{olm.vendor_id(), olm.product_id()});
  ASSERT_EQ(drv->FindDev(), 1);
  CDevOlm model(ModelServices{gVar, desc, prompts, KeyContext{}}, std::move(drv));
  test::ExpectOlmSwitchKeysMoved([&](bool to_mouse) { return model.UpdateMatrix(to_mouse ? 1 : 0); }, olm, pacer);
  ExpectEveryTransferTaken(olm);
}

TEST_F(ApplyVm, Pad) {
  test::PadRig r(vm.set.pad, &vm.access);
  test::ExpectEffectSentAsGeneralData(r);
  ExpectEveryTransferTaken(*vm.set.pad);
}

}  // namespace
}  // namespace nimbrel
