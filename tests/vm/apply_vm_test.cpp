// Full applies through the hidraw backend: each device served over /dev/uhid,
// its model and driver on the real /dev/hidraw nodes, and the bytes that
// reached the virtual device's memory compared with what the applies on the
// virtual bus leave there (the same set-ups and expectations). The same
// apply also runs on a twin of the device on the virtual bus: every transfer
// through the kernel, each SET and each GET answer, must be the twin's.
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
  // Nothing the firmware refused on the way through the kernel, and nothing
  // changed, added or lost on it.
  static void ExpectTheTwinsTransfers(const VirtualDevice& device, const VirtualDevice& twin) {
    const auto got = device.Transfers();
    const auto want = twin.Transfers();
    EXPECT_FALSE(got.empty()) << device.name();
    ASSERT_EQ(got.size(), want.size()) << device.name();
    for (std::size_t i = 0; i < got.size(); ++i) {
      SCOPED_TRACE(testing::Message() << device.name() << " transfer " << i + 1);
      EXPECT_TRUE(got[i].ok);
      EXPECT_EQ(got[i].kind, want[i].kind);
      EXPECT_EQ(got[i].collection, want[i].collection);
      EXPECT_EQ(got[i].bytes, want[i].bytes);
    }
  }
  VirtualDemoSet twins = MakeVirtualDemoSet(vm::VmDemoIds());
};

TEST_F(ApplyVm, Mouse) {
  test::MouseRig r(1, vm.set.mouse, &vm.access);
  test::ExpectFullResetApply(r);
  test::MouseRig twin(1, twins.mouse, twins.access.get());
  test::ExpectFullResetApply(twin);
  ExpectTheTwinsTransfers(*vm.set.mouse, *twins.mouse);
}

TEST_F(ApplyVm, KeyboardFirstFamily) {
  const auto apply = [](test::KbRig& r) {
    test::SetUpFullApply(r);
    r.macros.AddMacro(test::FullApplyMacro());
    ASSERT_EQ(r.Apply(kFullApplyKeyboard), 1);
    test::ExpectFullApplyState(r.device->State());
    EXPECT_EQ(r.device->State().config_writes, 2);
    EXPECT_EQ(r.pacer.waits(), test::kFullApplyWaits);
  };
  test::KbRig r(vm.set.tarn, &vm.access);
  apply(r);
  test::KbRig twin(twins.tarn, twins.access.get());
  apply(twin);
  ExpectTheTwinsTransfers(*vm.set.tarn, *twins.tarn);
}

TEST_F(ApplyVm, KeyboardSecondFamilySwitchKeys) {
  const auto apply = [](HidAccess& access, VirtualDevice& device) {
    auto& olm = static_cast<VirtualOlmKeyboard&>(device);
    GlobalSettings gVar;
    DeviceDescriptions desc;
    desc.Ms.KeySwVk = test::kOlmSwitchKeys.vk;
    desc.Ms.KeySwVkMatrix = test::kOlmSwitchKeys.matrix;
    test::RecordingPrompts prompts;
    TestPacer pacer;
    auto drv = std::make_unique<CDrvOlm>(access, pacer, UsbId{olm.vendor_id(), olm.product_id()});
    ASSERT_EQ(drv->FindDev(), Discovery::kFound);
    CDevOlm model(ModelServices{gVar, desc, prompts, KeyContext{}}, std::move(drv));
    test::ExpectOlmSwitchKeysMoved([&](bool to_mouse) { return model.UpdateMatrix(to_mouse ? 1 : 0); }, olm,
                                   pacer);
  };
  apply(vm.access, *vm.set.switch_keyboard);
  apply(*twins.access, *twins.switch_keyboard);
  ExpectTheTwinsTransfers(*vm.set.switch_keyboard, *twins.switch_keyboard);
}

TEST_F(ApplyVm, Pad) {
  test::PadRig r(vm.set.pad, &vm.access);
  test::ExpectEffectSentAsGeneralData(r);
  test::PadRig twin(twins.pad, twins.access.get());
  test::ExpectEffectSentAsGeneralData(twin);
  ExpectTheTwinsTransfers(*vm.set.pad, *twins.pad);
}

}  // namespace
}  // namespace nimbrel
