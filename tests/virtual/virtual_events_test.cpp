// Notifications, faults and plugging of the virtual devices, and how the
// virtual HID access matches collections.
#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

#include "base/ini_file.h"
#include "descriptions/sensor_tables.h"
#include "devices/virtual/virtual_demo_set.h"
#include "support/test_support.h"
#include "virtual/virtual_test_util.h"

namespace nimbrel {
namespace {

using test::Get;
using test::Report;

using Bytes = std::vector<std::uint8_t>;

// Each test starts with a two-mode virtual mouse in mode 1 and two open handles: the collection
// with 8-byte input reports and the one with 6-byte feature reports.
class VirtualEventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VirtualMouseConfig config;
    config.mode = 1;
    config.mode_count = 2;
    mouse = VirtualMouse::Create(config);
    access.Add(mouse);
    notify = test::OpenVendor(access, 0x258A, 0x1007, test::InputLength(8));
    cmd = test::OpenVendor(access, 0x258A, 0x1007, test::FeatureLength(6));
    ASSERT_TRUE(notify && cmd);
  }
  // Every read waits on the fixture's single stop signal as well as on a report.
  ReadResult Read(HidDevice& device, Bytes& buffer) { return device.ReadInput(buffer, *stop); }
  // One report is expected, and the buffer is cut to the length the read returned.
  Bytes ReadReport() {
    Bytes buffer(8, 0);
    const ReadResult result = Read(*notify, buffer);
    EXPECT_EQ(result.status, ReadStatus::kOk);
    buffer.resize(result.length);
    return buffer;
  }
  // The bool tells whether the SET was taken, not whether the device answers.
  bool ModeQuery() { return cmd->SetFeature(Report(6, {5, 0x02})); }

  VirtualHidAccess access;
  std::shared_ptr<VirtualMouse> mouse;
  std::unique_ptr<HidDevice> notify, cmd;
  std::unique_ptr<StopSignal> stop = MakeStopSignal();
};

TEST_F(VirtualEventsTest, ButtonsQueueNotificationReports) {
  // Default levels: six enabled, the second current.
  ASSERT_TRUE(mouse->PressDpiButton());
  // The third byte carries the new 1-based level: from the second level, one press gives 3.
  EXPECT_EQ(ReadReport(), (Bytes{7, 1, 3, 0, 0, 0, 0, 0}));
  // Notifying level 6 queues its report and makes it current, so the next press wraps to 1. Both
  // reports are then read in the order queued.
  ASSERT_TRUE(mouse->NotifyDpi(6));
  ASSERT_TRUE(mouse->PressDpiButton());  // wraps to the first
  EXPECT_EQ(ReadReport(), (Bytes{7, 1, 6, 0, 0, 0, 0, 0}));
  EXPECT_EQ(ReadReport(), (Bytes{7, 1, 1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(mouse->State().DpiPosition(1), 1);

  ASSERT_TRUE(mouse->PressModeButton());
  EXPECT_EQ(ReadReport(), (Bytes{7, 2, 2, 0, 0, 0, 0, 0}));
  ASSERT_TRUE(mouse->PressModeButton());  // two modes: back to 1
  EXPECT_EQ(ReadReport()[1], 1);
  EXPECT_EQ(mouse->State().mode, 1);

  ASSERT_TRUE(mouse->NotifyRate(3));
  // NotifyRate(3) queues a report with 3 in its sixth byte and sets the low nibble of
  // general[0][2].
  EXPECT_EQ(ReadReport(), (Bytes{7, 1, 1, 0, 0, 3, 0, 0}));
  EXPECT_EQ(mouse->State().general[0][2] & 0x0F, 3);

  EXPECT_FALSE(mouse->NotifyDpi(7));  // only six levels in use
  // Mode 4 is refused because the mouse has two modes, and rate 0 is refused as well.
  EXPECT_FALSE(mouse->NotifyMode(4));
  EXPECT_FALSE(mouse->NotifyRate(0));
  ASSERT_TRUE(mouse->QueueNotification({7, 9, 0, 0, 0, 0, 0, 0}));  // odd reports pass as they are
  EXPECT_EQ(ReadReport(), (Bytes{7, 9, 0, 0, 0, 0, 0, 0}));
}

// The first read starts before any report exists, so only the queued report can wake it. The
// second read can wake only on the stop signal and ends as kStopped.
TEST_F(VirtualEventsTest, BlockedReadWakesForAReportAndForTheStop) {
  Bytes buffer(10, 0);
  ReadResult result;
  std::thread reader([&] { result = Read(*notify, buffer); });
  ASSERT_TRUE(mouse->NotifyMode(2));
  reader.join();
  EXPECT_EQ(result.status, ReadStatus::kOk);
  // The buffer holds 10 bytes, but the length returned is the report's 8.
  EXPECT_EQ(result.length, 8);
  EXPECT_EQ(buffer[1], 2);

  std::thread waiting([&] { result = Read(*notify, buffer); });
  stop->Signal();
  waiting.join();
  EXPECT_EQ(result.status, ReadStatus::kStopped);
}

TEST_F(VirtualEventsTest, ReaderAndWriterThreadsShareTheDevice) {
  // The service thread reads notifications while the apply thread writes
  // and the buttons are pressed: every report arrives once, in order.
  constexpr int kReports = 200;
  // Only the reader thread touches modes until it is joined.
  std::vector<int> modes;
  std::thread reader([&] {
    Bytes buffer(8, 0);
    // No stop is signalled, so the reader ends only after 200 reports or a failed read. A lost
    // report would leave it blocked.
    while (static_cast<int>(modes.size()) < kReports && Read(*notify, buffer).status == ReadStatus::kOk) {
      modes.push_back(buffer[1]);
    }
  });
  std::thread writer([&] {
    // Each SET carries its index i as the third byte.
    for (int i = 0; i < kReports; ++i) EXPECT_TRUE(cmd->SetFeature(Report(6, {5, 0x1A, static_cast<std::uint8_t>(i)})));
  });
  // Notifications are queued from the test thread while the writer runs, cycling through modes 1,
  // 2 and 3.
  for (int i = 0; i < kReports; ++i) ASSERT_TRUE(mouse->NotifyMode(1 + i % 3));
  writer.join();
  reader.join();
  ASSERT_EQ(modes.size(), static_cast<std::size_t>(kReports));
  for (int i = 0; i < kReports; ++i) EXPECT_EQ(modes[i], 1 + i % 3);
  // The final debounce is 199, the value of the last SET.
  EXPECT_EQ(mouse->State().debounce, kReports - 1);
}

// While the mouse is silent, SETs are taken and GETs time out. A queued notification is held
// rather than delivered, so the read ends only by the stop. After ResumeAnswering a GET succeeds
// again.
TEST_F(VirtualEventsTest, ADeviceThatStopsAnsweringFailsGetsAndHoldsItsReports) {
  mouse->StopAnswering();
  EXPECT_TRUE(ModeQuery());  // SETs are still taken
  bool ok = true;
  // ok starts true, so the check shows that Get cleared it.
  Get(*cmd, 6, 5, &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(cmd->LastError(), ETIMEDOUT);

  ASSERT_TRUE(mouse->NotifyMode(2));
  Bytes buffer(8, 0);
  ReadResult result;
  std::thread reader([&] { result = Read(*notify, buffer); });
  stop->Signal();
  reader.join();
  EXPECT_EQ(result.status, ReadStatus::kStopped);
  // The held report stays queued on the notify collection.
  EXPECT_EQ(mouse->QueuedInputReports(mouse->notify_collection()), 1u);

  mouse->ResumeAnswering();
  Get(*cmd, 6, 5, &ok);
  EXPECT_TRUE(ok);
}

// FailTransfer counts from the moment it is set: the nth transfer fails once, or every transfer
// fails from the nth on. Even steps are SETs and odd steps are GETs.
TEST_F(VirtualEventsTest, FailTheNthTransferOnceOrFromThenOn) {
  struct Case {
    int n;
    FaultRepeat repeat;
    std::vector<bool> results;  // of the next five transfers
  };
  for (const Case& c : {Case{1, FaultRepeat::kOnce, {false, true, true, true, true}},
                        Case{3, FaultRepeat::kOnce, {true, true, false, true, true}},
                        Case{2, FaultRepeat::kFromThenOn, {true, false, false, false, false}}}) {
    SCOPED_TRACE(c.n);
    mouse->ClearFaults();
    mouse->FailTransfer(c.n, c.repeat);
    std::vector<bool> results;
    // A GET's result is whether it left LastError at 0. A SET's result is its own return value.
    for (int i = 0; i < 5; ++i) results.push_back(i % 2 ? (Get(*cmd, 6, 5), cmd->LastError() == 0) : ModeQuery());
    EXPECT_EQ(results, c.results);
  }
  // The last case ended on a failing transfer, so the handle's last error is EIO.
  EXPECT_EQ(cmd->LastError(), EIO);
  mouse->ClearFaults();
  EXPECT_TRUE(ModeQuery());
  // Failed transfers are recorded as tried.
  const auto transfers = mouse->Transfers();
  // The failures are 1 + 1 + 4 = 6. The total is three cases of five transfers plus the final SET,
  // which makes 16.
  EXPECT_EQ(std::count_if(transfers.begin(), transfers.end(), [](const VirtualTransfer& t) { return !t.ok; }), 6);
  EXPECT_EQ(mouse->TransferCount(), 16);
}

// With the sensor index at 15, the answer to the 0x31 query, read through a 520-byte feature
// handle, carries 15 at offset 9.
TEST_F(VirtualEventsTest, AnotherSensorAndTamperedAnswers) {
  mouse->SetSensorIndex(15);
  auto data = test::OpenVendor(access, 0x258A, 0x1007, test::FeatureLength(520));
  ASSERT_TRUE(cmd->SetFeature(Report(6, {5, 0x31})));
  EXPECT_EQ(Get(*data, 520, 4)[9], 15);

  // The hook rewrites each answer before it is returned. Setting it to nullptr restores plain
  // answers.
  mouse->SetAnswerHook([](int, std::span<std::uint8_t> report) { report[0] = 0x99; });
  EXPECT_EQ(Get(*data, 520, 4)[0], 0x99);
  mouse->SetAnswerHook(nullptr);

  // Edit changes the device state directly. After filling general[2] with 0xFF, offset 8 + 499 of
  // the answer reads 0xFF.
  mouse->Edit([](VirtualMouseState& s) { s.general[2].fill(0xFF); });
  EXPECT_EQ(Get(*data, 520, 4)[8 + 499], 0xFF);
}

// The observer records each plug change by device name. Unplug ends a blocked read with ENODEV,
// kills both handles and blocks opens and presence. Plug allows only new opens.
TEST_F(VirtualEventsTest, UnplugKillsHandlesAndPlugOpensAgain) {
  std::vector<std::pair<std::string, bool>> events;
  access.SetPlugObserver([&](const VirtualPlugEvent& e) { events.emplace_back(e.device_name, e.plugged); });
  // The two handles opened in SetUp are counted.
  EXPECT_EQ(mouse->OpenHandleCount(), 2);

  Bytes buffer(8, 0);
  ReadResult result;
  std::thread reader([&] { result = Read(*notify, buffer); });
  mouse->Unplug();
  reader.join();
  EXPECT_EQ(result.status, ReadStatus::kError);
  EXPECT_EQ(result.error, ENODEV);

  EXPECT_FALSE(ModeQuery());
  EXPECT_EQ(cmd->LastError(), ENODEV);
  // A dead handle returns an empty product string.
  EXPECT_EQ(cmd->ProductString(), "");
  EXPECT_FALSE(test::OpenVendor(access, 0x258A, 0x1007, test::FeatureLength(6)));
  EXPECT_FALSE(access.IsPresent(0xFF00, 1, "VID_258a&PID_1007", test::FeatureLength(520)));
  EXPECT_FALSE(mouse->PressDpiButton());
  EXPECT_EQ(mouse->OpenHandleCount(), 0);

  mouse->Plug();
  EXPECT_FALSE(ModeQuery());  // a handle from before the unplug stays dead
  auto again = test::OpenVendor(access, 0x258A, 0x1007, test::FeatureLength(6));
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->SetFeature(Report(6, {5, 0x02})));
  EXPECT_EQ(mouse->OpenHandleCount(), 1);
  EXPECT_EQ(events, (std::vector<std::pair<std::string, bool>>{{"USB#VID_258A&PID_1007#virtual:mouse", false},
                                                               {"USB#VID_258A&PID_1007#virtual:mouse", true}}));
  mouse->Plug();  // no change, no event
  EXPECT_EQ(events.size(), 2u);
  // Releasing the only new handle brings the count back to 0.
  again.reset();
  EXPECT_EQ(mouse->OpenHandleCount(), 0);
}

// The mouse is added before the Tarn, which has the same ids. Open returns the first collection
// that the filter, usage and report length accept, in that order.
TEST(VirtualHidAccessMatch, TextFilterAndOrder) {
  VirtualHidAccess access;
  auto mouse = VirtualMouse::Create();
  VirtualTarnConfig tarn_config;
  tarn_config.product_id = 0x1007;  // same ids as the mouse, added later
  auto tarn = VirtualTarnKeyboard::Create(tarn_config);
  access.Add(mouse);
  access.Add(tarn);

  // Upper- and lower-case hex both match.
  for (const char* text : {"VID_258a&PID_1007", "vid_258A&pid_1007"}) {
    EXPECT_TRUE(access.IsPresent(0xFF00, 1, text, test::FeatureLength(6))) << text;
  }
  // A different product id, a vendor alone, an extra prefix or an empty filter each match nothing.
  for (const char* text : {"VID_258a&PID_1008", "VID_258a", "USB#VID_258a&PID_1007", ""}) {
    EXPECT_FALSE(access.IsPresent(0xFF00, 1, text, nullptr)) << text;
  }
  // The first accepted collection: the mouse's command collection comes
  // before the keyboard's; a filter only the keyboard passes reaches it.
  auto first = access.Open(0xFF00, 1, "VID_258a&PID_1007", test::FeatureLength(6), "cmd");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->Info().node, "virtual:mouse");
  // Only the keyboard offers a 1032-byte feature collection, so the same filter reaches it.
  auto keyboard = access.Open(0xFF00, 1, "VID_258a&PID_1007", test::FeatureLength(1032), "data");
  ASSERT_TRUE(keyboard);
  EXPECT_EQ(keyboard->Info().node, "virtual:tarn");
  // Usage 2 on page 0xFF00 matches no collection here.
  EXPECT_FALSE(access.Open(0xFF00, 2, "VID_258a&PID_1007", nullptr, "cmd"));
  // A device the system refuses is present but does not open; the next
  // device with the same ids still can.
  mouse->SetOpenRefused(true);
  EXPECT_TRUE(access.IsPresent(0xFF00, 1, "VID_258a&PID_1007", test::FeatureLength(6)));
  auto past_refused = access.Open(0xFF00, 1, "VID_258a&PID_1007", test::FeatureLength(6), "cmd");
  ASSERT_TRUE(past_refused);
  EXPECT_EQ(past_refused->Info().node, "virtual:tarn");
  // Refused stays false when Open got past the refused mouse to the keyboard. It becomes true when
  // no other device offered the notify collection, and false again after a successful open.
  EXPECT_FALSE(access.Refused("VID_258a&PID_1007"));
  EXPECT_FALSE(access.Open(0xFF00, 1, "VID_258a&PID_1007", test::InputLength(8), "notify"));
  EXPECT_TRUE(access.Refused("VID_258a&PID_1007"));
  mouse->SetOpenRefused(false);
  EXPECT_TRUE(access.Open(0xFF00, 1, "VID_258a&PID_1007", test::InputLength(8), "notify"));
  EXPECT_FALSE(access.Refused("VID_258a&PID_1007"));

  // The ordinary pointer collection is there, on its own usage page.
  auto pointer = access.Open(0x01, 0x02, "VID_258a&PID_1007", nullptr, "x");
  ASSERT_TRUE(pointer);
  // The pointer collection takes no such feature report, so SetFeature fails with EINVAL.
  EXPECT_FALSE(pointer->SetFeature(Report(6, {5, 2})));
  EXPECT_EQ(pointer->LastError(), EINVAL);
}

// The default ids must equal the MS, KB and PAD entries of the bundled cfg.ini. The mouse's Sensor
// entry must be the sensor found at the default sensor index.
TEST(VirtualDemoSet, DefaultsAreTheBundledDevices) {
  const IniFile cfg = IniFile::Load(test::SourceDir() / "data" / "cfg.ini");
  ASSERT_FALSE(cfg.Empty());
  const VirtualDemoIds ids;
  EXPECT_EQ(cfg.GetInt("MS", "VID", 0), ids.mouse_vendor_id);
  EXPECT_EQ(cfg.GetInt("MS", "PID", 0), ids.mouse_product_id);
  EXPECT_EQ(cfg.GetString("MS", "USBString", ""), ids.mouse_product_string);
  EXPECT_EQ(cfg.GetInt("MS", "Sensor", 0), GetSenosr(ids.sensor_index));
  EXPECT_EQ(cfg.GetInt("KB", "VID", 0), ids.keyboard_vendor_id);
  EXPECT_EQ(cfg.GetInt("KB", "PID", 0), ids.keyboard_product_id);
  EXPECT_EQ(cfg.GetString("KB", "USBString", ""), ids.keyboard_product_string);
  EXPECT_EQ(cfg.GetInt("PAD", "VID", 0), ids.pad_vendor_id);
  EXPECT_EQ(cfg.GetInt("PAD", "PID", 0), ids.pad_product_id);
  EXPECT_EQ(cfg.GetInt("OPT", "KbFw", 0), 20);  // the first keyboard family
}

// An Olm keyboard that is its own switch keyboard, with pad product id 0, gives a set with only
// the mouse and the Olm on the access. The switch keyboard is the same Olm object.
TEST(VirtualDemoSet, BuildsFromIdsWithACombo) {
  VirtualDemoIds ids;
  ids.mouse_product_id = 0x0028;
  ids.sensor_index = 15;
  ids.keyboard = VirtualKeyboardFamily::kOlm;
  ids.keyboard_product_id = 0x002A;
  ids.switch_keyboard = VirtualKeyboardFamily::kOlm;
  ids.switch_product_id = 0x002A;
  ids.pad_product_id = 0;
  const VirtualDemoSet set = MakeVirtualDemoSet(ids);
  ASSERT_TRUE(set.mouse && set.olm);
  EXPECT_FALSE(set.tarn);
  EXPECT_FALSE(set.pad);
  EXPECT_EQ(set.switch_keyboard, set.olm);
  // SensorIndex(3) reflects the configured index 15.
  EXPECT_EQ(set.mouse->State().SensorIndex(3), 15);
  EXPECT_EQ(set.access->Devices().size(), 2u);

  // The switch keyboard as the key-switch monitor opens it.
  auto monitor = set.access->Open(0x0C, 0x01, "VID_258a&PID_002a", test::InputLength(3), "monitor");
  ASSERT_TRUE(monitor);
  ASSERT_TRUE(set.switch_keyboard->PressSwitchKey(0x71));
  auto stop = MakeStopSignal();
  Bytes buffer(3, 0);
  const ReadResult result = monitor->ReadInput(buffer, *stop);
  EXPECT_EQ(result.status, ReadStatus::kOk);
  EXPECT_EQ(buffer, (Bytes{2, 0x71, 0x30}));

  // A combo whose switch keyboard is a device of its own.
  ids.keyboard = VirtualKeyboardFamily::kTarn;
  ids.keyboard_product_id = 0x0049;
  ids.switch_keyboard = VirtualKeyboardFamily::kTarn;
  ids.switch_product_id = 0x0016;
  const VirtualDemoSet separate = MakeVirtualDemoSet(ids);
  ASSERT_TRUE(separate.tarn && separate.switch_keyboard);
  EXPECT_NE(std::static_pointer_cast<VirtualDevice>(separate.tarn),
            std::static_pointer_cast<VirtualDevice>(separate.switch_keyboard));
  EXPECT_EQ(separate.tarn->switch_collection(), -1);
  EXPECT_FALSE(separate.tarn->PressSwitchKey(0x71));
  EXPECT_TRUE(separate.switch_keyboard->PressSwitchKey(0x71));
}

}  // namespace
}  // namespace nimbrel
