// What a virtual device keeps of its traffic: the journal the tests read is
// bounded, and with recording off (a simulation that runs for weeks) it
// keeps nothing while the firmware answers as before; unread input reports
// wait in a bounded queue, as in hidraw's buffer.
#include <gtest/gtest.h>

#include "devices/virtual/virtual_hid_access.h"
#include "devices/virtual/virtual_mouse.h"
#include "devices/virtual/virtual_tarn_keyboard.h"
#include "virtual/virtual_test_util.h"

namespace nimbrel {
namespace {

using test::Get;
using test::Report;

class VirtualJournal : public ::testing::Test {
 protected:
  void SetUp() override {
    access.Add(mouse);
    access.Add(keyboard);
    mouse_cmd = test::OpenVendor(access, 0x258A, 0x1007, test::FeatureLength(6));
    keyboard_cmd = test::OpenVendor(access, 0x258A, 0x0016, test::FeatureLength(6));
    ASSERT_TRUE(mouse_cmd && keyboard_cmd);
  }
  // The debounce command with value v, and the mouse's answer to it.
  bool Debounce(std::uint8_t v) { return mouse_cmd->SetFeature(Report(6, {5, 0x1A, v})); }

  VirtualHidAccess access;
  std::shared_ptr<VirtualMouse> mouse = VirtualMouse::Create();
  std::shared_ptr<VirtualTarnKeyboard> keyboard = VirtualTarnKeyboard::Create();
  std::unique_ptr<HidDevice> mouse_cmd, keyboard_cmd;
};

TEST_F(VirtualJournal, KeepsTheNewestEntriesUpToItsLimit) {
  constexpr std::size_t kLimit = VirtualDevice::kJournalLimit;
  for (std::size_t i = 0; i < kLimit + 10; ++i) ASSERT_TRUE(Debounce(static_cast<std::uint8_t>(i)));
  const auto transfers = mouse->Transfers();
  ASSERT_EQ(transfers.size(), kLimit);
  EXPECT_EQ(transfers.front().bytes[2], static_cast<std::uint8_t>(10)) << "the ten oldest went";
  EXPECT_EQ(transfers.back().bytes[2], static_cast<std::uint8_t>(kLimit + 9));
  const auto commands = mouse->State().commands;
  ASSERT_EQ(commands.size(), kLimit);
  EXPECT_EQ(commands.front()[1], static_cast<std::uint8_t>(10));
}

TEST_F(VirtualJournal, RecordingOffKeepsNothingAndTheFirmwareStillAnswers) {
  ASSERT_TRUE(Debounce(2));
  ASSERT_FALSE(mouse->Transfers().empty());
  for (const auto& device : access.Devices()) device->SetRecording(false);
  EXPECT_TRUE(mouse->Transfers().empty()) << "switching off lets go of what was kept";
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(Debounce(4));
  EXPECT_EQ(Get(*mouse_cmd, 6, 5), (std::vector<std::uint8_t>{5, 0x1A, 4, 0, 0, 0}));
  EXPECT_EQ(mouse->State().debounce, 4);
  // The keyboard's command GET echoes the last command whether or not the
  // journal keeps it.
  ASSERT_TRUE(keyboard_cmd->SetFeature(Report(7, {5, 0x84, 0xC8})));
  EXPECT_EQ(Get(*keyboard_cmd, 6, 5), (std::vector<std::uint8_t>{5, 0x84, 0xC8, 0, 0, 0}));
  EXPECT_TRUE(mouse->Transfers().empty());
  EXPECT_TRUE(keyboard->Transfers().empty());
  EXPECT_EQ(mouse->State().commands.size(), 1u);  // the one taken before
  EXPECT_TRUE(keyboard->State().commands.empty());
  EXPECT_EQ(mouse->TransferCount(), 102);  // the faults still count every transfer
}

TEST_F(VirtualJournal, UnreadInputReportsWaitInABoundedQueue) {
  const int notify = mouse->notify_collection();
  for (std::size_t i = 0; i < VirtualDevice::kInputQueueLimit; ++i) ASSERT_TRUE(mouse->NotifyRate(1 + i % 4));
  EXPECT_FALSE(mouse->PressDpiButton()) << "a full queue takes no more";
  EXPECT_EQ(mouse->QueuedInputReports(notify), VirtualDevice::kInputQueueLimit);
  auto reader = test::OpenVendor(access, 0x258A, 0x1007, test::InputLength(8));
  ASSERT_TRUE(reader);
  const auto stop = MakeStopSignal();
  std::uint8_t report[8] = {};
  ASSERT_EQ(reader->ReadInput(report, *stop).status, ReadStatus::kOk);
  EXPECT_EQ(report[5], 1) << "the oldest report is read first";
  EXPECT_TRUE(mouse->NotifyRate(2)) << "room again after a read";
}

}  // namespace
}  // namespace nimbrel
