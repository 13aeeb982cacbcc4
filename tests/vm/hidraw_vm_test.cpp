// The hidraw backend and the drivers against real kernel devices: the demo
// devices served over /dev/uhid, reached through /dev/hidraw nodes found by
// libudev. Inside the VM a missing uhid or hidraw node is a failure; run
// elsewhere (a machine without uhid, no permission) the tests skip.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <thread>

#include "devices/hid/drv_olm.h"
#include "devices/hid/drv_pad.h"
#include "devices/hid/drv_tarn.h"
#include "devices/hid/drv_vesk.h"
#include "support/test_support.h"
#include "virtual/demo_mouse_driver.h"
#include "vm/vm_fixture.h"

namespace nimbrel {
namespace {

const HidFilter kAny = [](const HidCollectionInfo&) { return true; };

// Formats the ids as four lowercase hex digits each, e.g. vendor 0x1234 and product 0xabcd give
// "VID_1234&PID_abcd": 17 characters plus the terminator, well inside the 32-byte buffer. The
// backend's Open uses this text to pick the device.
std::string MatchText(const VirtualDevice& device) {
  char text[32];
  std::snprintf(text, sizeof text, "VID_%04x&PID_%04x", device.vendor_id(), device.product_id());
  return text;
}

// Drivers and raw collections opened on the VM's hidraw access, each aimed at one served demo
// device by its ids.
class HidrawVm : public vm::VmTest, protected test::DemoMouseParts {
 protected:
  // Each call builds a new driver, so a test can get a fresh one after a replug instead of reusing
  // one bound to the old node.
  std::unique_ptr<CDrvVesk> Mouse() { return MakeMouse(vm.access, vm.pacer, *vm.set.mouse); }
  // The cast holds only while the demo set's switch keyboard is a VirtualOlmKeyboard.
  VirtualOlmKeyboard& Olm() { return static_cast<VirtualOlmKeyboard&>(*vm.set.switch_keyboard); }
  UsbId IdsOf(const VirtualDevice& d) { return {d.vendor_id(), d.product_id()}; }
};

TEST_F(HidrawVm, EveryFamilyIsFoundThroughItsNodes) {
  // What the backend read from the kernel's report descriptors.
  const auto collections = vm.access.Collections();
  // Every collection a device declares must turn up among the enumerated ones with the same ids,
  // usage page, usage and all three lengths, on a /dev/hidraw node. any_of is used, so the order
  // of enumeration is not compared.
  for (const auto& device : vm.set.access->Devices()) {
    SCOPED_TRACE(device->name());
    for (const auto& declared : device->Collections()) {
      const bool seen = std::any_of(collections.begin(), collections.end(), [&](const HidCollectionInfo& c) {
        return c.vendor_id == device->vendor_id() && c.product_id == device->product_id() &&
               c.usage_page == declared.usage_page && c.usage == declared.usage &&
               c.input_length == declared.input_length && c.output_length == declared.output_length &&
               c.feature_length == declared.feature_length && c.node.rfind("/dev/hidraw", 0) == 0;
      });
      EXPECT_TRUE(seen) << "collection " << declared.usage_page << ":" << declared.usage;
    }
  }

  // FindDev on the mouse also reads its mode and the per-mode levels into `state`, checked just
  // below.
  auto mouse = Mouse();
  ASSERT_EQ(mouse->FindDev(), Discovery::kFound);
  EXPECT_EQ(state.nCurMode, 1);
  EXPECT_EQ(state.g_nCurDpiLevel, (std::array<int, 3>{1, 0, 3}));
  EXPECT_EQ(state.g_nCurLODLevel, (std::array<int, 3>{0, 1, 0}));

  CDrvTarn tarn(vm.access, vm.pacer, IdsOf(*vm.set.tarn));
  EXPECT_EQ(tarn.FindDev(), Discovery::kFound);
  CDrvOlm olm(vm.access, vm.pacer, IdsOf(Olm()));
  EXPECT_EQ(olm.FindDev(), Discovery::kFound);
  CDrvPad pad(vm.access, vm.pacer, IdsOf(*vm.set.pad));
  EXPECT_EQ(pad.FindDev(), Discovery::kFound);
}

TEST_F(HidrawVm, MouseWithAnotherSensorIsRefused) {
  // With this sensor index set on the served mouse, discovery finds the device but answers
  // kRefused instead of kFound.
  vm.set.mouse->SetSensorIndex(15);
  auto mouse = Mouse();
  EXPECT_EQ(mouse->FindDev(), Discovery::kRefused);
}

TEST_F(HidrawVm, FeatureReportsReachTheDeviceState) {
  auto mouse = Mouse();
  ASSERT_EQ(mouse->FindDev(), Discovery::kFound);
  // Pages are counted from 1 here: general page 2 is compared with the device's general[1].
  auto page = mouse->ReadGeneral(2);
  ASSERT_TRUE(page);
  EXPECT_TRUE(std::equal(page->begin(), page->end(), vm.set.mouse->State().general[1].begin()));
  (*page)[2] = 0x02;  // 250 Hz
  // Only the first 140 bytes of the page are written; a result of 1 means success, and byte 2 must
  // then land in general[1][2].
  EXPECT_EQ(mouse->WriteGeneral(2, std::span(page->data(), 140)), 1);
  EXPECT_EQ(vm.set.mouse->State().general[1][2], 0x02);
  EXPECT_EQ(mouse->SetDebounce(8), 1);
  EXPECT_EQ(vm.set.mouse->State().debounce, 8);

  CDrvTarn tarn(vm.access, vm.pacer, IdsOf(*vm.set.tarn));
  ASSERT_EQ(tarn.FindDev(), Discovery::kFound);
  auto config = tarn.ReadConfig();
  ASSERT_TRUE(config);
  EXPECT_EQ((*config)[62], 0x5A);
  (*config)[0] = 0x07;
  EXPECT_EQ(tarn.WriteConfig(*config), 1);
  EXPECT_EQ(vm.set.tarn->State().config[0], 0x07);
  // Checking index 1002, the last of the 1003 bytes, shows that the whole block reached the
  // device.
  EXPECT_EQ(tarn.SetEffectColors(std::vector<std::uint8_t>(1003, 0x22)), 1);
  ASSERT_TRUE(vm.set.tarn->State().effect_colours);
  EXPECT_EQ(vm.set.tarn->State().effect_colours->at(1002), 0x22);

  CDrvOlm olm(vm.access, vm.pacer, IdsOf(Olm()));
  ASSERT_EQ(olm.FindDev(), Discovery::kFound);
  keyboard::SwitchKeys keys;
  keys.vk = {0x70, 0, 0};
  keys.matrix = {2, 0, 0};
  // keys.matrix[0] is 2, so the update lands in matrix word 2; the lookup answers 0x3A for every
  // key.
  EXPECT_EQ(olm.UpdateMatrix(true, keys, [](std::uint8_t) -> std::uint8_t { return 0x3A; }), 1);
  EXPECT_EQ(Olm().State().matrix[2], 0x70300001u);

  CDrvPad pad(vm.access, vm.pacer, IdsOf(*vm.set.pad));
  ASSERT_EQ(pad.FindDev(), Discovery::kFound);
  auto general = pad.PadGetData();
  ASSERT_TRUE(general);
  EXPECT_EQ(*general, vm.set.pad->State().general);
  (*general)[2] = 5;
  EXPECT_EQ(pad.PadSendData(*general), 1);
  EXPECT_EQ(vm.set.pad->State().general[2], 5);

  // Nothing the firmware refused on the way through the kernel.
  for (const auto& device : vm.set.access->Devices()) {
    // The virtual devices record every transfer, and each one in this test must have been
    // accepted.
    for (const auto& t : device->Transfers()) EXPECT_TRUE(t.ok) << device->name();
  }
}

TEST_F(HidrawVm, InputReportReadWithAStopSignal) {
  const auto notify_len = [](const HidCollectionInfo& c) { return c.input_length == VirtualMouse::kNotifyLength; };
  auto notify = vm.access.Open(0xFF00, 1, MatchText(*vm.set.mouse), notify_len, "notify");
  ASSERT_TRUE(notify);
  auto stop = MakeStopSignal();

  // The button press makes the virtual mouse send its notify input report, which is what the read
  // below picks up.
  ASSERT_TRUE(vm.set.mouse->PressDpiButton());
  std::vector<std::uint8_t> report(VirtualMouse::kNotifyLength);
  const ReadResult r = notify->ReadInput(report, *stop);
  ASSERT_EQ(r.status, ReadStatus::kOk);
  EXPECT_EQ(r.length, VirtualMouse::kNotifyLength);  // report 7 with its id: 8 bytes
  // The same bytes the virtual device sent.
  std::vector<std::uint8_t> sent;
  // The last accepted input transfer is the report just sent by the button press.
  for (const auto& t : vm.set.mouse->Transfers()) {
    if (t.kind == VirtualTransferKind::kInput && t.ok) sent = t.bytes;
  }
  EXPECT_EQ(report, sent);
  EXPECT_EQ(report[0], VirtualMouse::kNotifyReportId);

  // Nothing queued: the read blocks until the stop signal.
  ReadResult stopped;
  // Signal may run before the reader starts its read, so the test relies on the stop staying set
  // and not only waking a read that is already waiting.
  std::thread reader([&] { stopped = notify->ReadInput(report, *stop); });
  stop->Signal();
  reader.join();
  EXPECT_EQ(stopped.status, ReadStatus::kStopped);
}

TEST_F(HidrawVm, ProductStringIsTheHidName) {
  // A uhid device has no USB parent: the HID name stands in.
  const auto feature6 = [](const HidCollectionInfo& c) { return c.feature_length == 6; };
  // The mouse collection with a 6-byte feature report is opened here; the pad's is picked below by
  // its general-report length.
  auto cmd = vm.access.Open(0xFF00, 1, MatchText(*vm.set.mouse), feature6, "cmd");
  ASSERT_TRUE(cmd);
  EXPECT_EQ(cmd->ProductString(), vm.set.mouse->product_string());
  const auto general = [](const HidCollectionInfo& c) { return c.feature_length == VirtualPad::kGeneralLength; };
  auto pad = vm.access.Open(0xFF00, 1, MatchText(*vm.set.pad), general, "general");
  ASSERT_TRUE(pad);
  EXPECT_EQ(pad->ProductString(), vm.set.pad->product_string());
}

TEST_F(HidrawVm, UnplugWhileOpenFailsCleanlyThenPlugFindsItAgain) {
  CDrvPad pad(vm.access, vm.pacer, IdsOf(*vm.set.pad));
  ASSERT_EQ(pad.FindDev(), Discovery::kFound);
  const auto notify_len = [](const HidCollectionInfo& c) { return c.input_length == VirtualMouse::kNotifyLength; };
  auto notify = vm.access.Open(0xFF00, 1, MatchText(*vm.set.mouse), notify_len, "notify");
  ASSERT_TRUE(notify);
  auto stop = MakeStopSignal();
  ReadResult read;
  std::vector<std::uint8_t> report(VirtualMouse::kNotifyLength);
  // Nothing is queued, so this read blocks until something ends it.
  std::thread reader([&] { read = notify->ReadInput(report, *stop); });

  ASSERT_TRUE(vm.Unplug(*vm.set.mouse));
  reader.join();  // woken by the unplug, not by the stop signal
  // An unplug ends the read with kError, which tells it apart from the kStopped of a stop signal.
  EXPECT_EQ(read.status, ReadStatus::kError);

  // The pad driver still holds the handle to the removed node: the read gives nothing and the send
  // returns 0.
  ASSERT_TRUE(vm.Unplug(*vm.set.pad));
  EXPECT_FALSE(pad.PadGetData());
  pad::General general{};
  EXPECT_EQ(pad.PadSendData(general), 0);

  ASSERT_TRUE(vm.Plug(*vm.set.pad));
  ASSERT_TRUE(vm.Plug(*vm.set.mouse));
  // The handle to the removed node is dropped before discovery looks for the replugged pad.
  pad.ClearHandle();
  ASSERT_EQ(pad.FindDev(), Discovery::kFound);
  const auto again = pad.PadGetData();
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, vm.set.pad->State().general);
  auto mouse = Mouse();
  EXPECT_EQ(mouse->FindDev(), Discovery::kFound);
}

}  // namespace
}  // namespace nimbrel
