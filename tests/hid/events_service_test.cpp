// The service thread over the virtual mouse: notification reports become
// message 2027, odd ones are refused, stopping wakes a blocked read.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>

#include "app/message_queue.h"
#include "devices/hid/device_events.h"
#include "devices/hid/drv_vesk.h"
#include "devices/hid/service_thread.h"
#include "devices/virtual/virtual_demo_set.h"
#include "hid/events_fixtures.h"
#include "support/test_pacer.h"
#include "support/test_support.h"

namespace nimbrel {
namespace {

class Sensors final : public MouseSensorAccess {
 public:
  int GetSenosr(int index) override { return index == 6 ? 0x3360 : 0; }
  std::optional<SensorModes> FindSensorCfg(int id) override {
    if (id == 0x3360) return SensorModes{0x3360, 6, 3};
    return std::nullopt;
  }
  void set_cur_sensor(int) override {}
  int nCfgSensor() override { return 0x3360; }
  std::optional<SensorModes> pSensorCfg() override { return FindSensorCfg(0x3360); }
};

using test::WaitingSink;

class ServiceThreadTest : public ::testing::Test {
 protected:
  ServiceThreadTest() : set(MakeVirtualDemoSet()) {
    MouseDrvConfig config;
    config.usb = {set.mouse->vendor_id(), set.mouse->product_id()};
    drv = std::make_unique<CDrvVesk>(*set.access, pacer, prompts, config, sensors, state);
  }
  VirtualDemoSet set;
  TestPacer pacer;
  test::RecordingPrompts prompts;
  Sensors sensors;
  MouseDeviceState state;
  std::unique_ptr<CDrvVesk> drv;
  test::LogCapture log;
};

TEST_F(ServiceThreadTest, ReportsBecomeMessagesAndOddOnesAreRefused) {
  ASSERT_EQ(drv->FindDev(), Discovery::kFound);
  WaitingSink sink;
  ServiceThread thread(*drv, sink, pacer);
  drv->Start(&sink);
  thread.Start();
  ASSERT_TRUE(set.mouse->QueueNotification({7, 2, 0x13, 0xEE, 0x44, 3, 9, 9}));
  // Wrong report id, then a good one: only the good one is posted.
  ASSERT_TRUE(set.mouse->QueueNotification({8, 1, 1, 0, 0, 0, 0, 0}));
  ASSERT_TRUE(set.mouse->NotifyMode(3));
  auto posts = sink.WaitFor(2);
  thread.Stop();
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_EQ(posts[0].first, msg::kDeviceBehavior);
  EXPECT_EQ(posts[0].second, 0x03441302u);
  EXPECT_EQ(UnpackBehavior(posts[1].second).w0, 3);
  EXPECT_TRUE(log.Contains("ServiceThread Start"));
  EXPECT_TRUE(log.Contains("report id 8 of 8 bytes ignored"));
  EXPECT_TRUE(log.Contains("Thread exit!"));
  EXPECT_FALSE(thread.Running());
}

TEST_F(ServiceThreadTest, StopWakesABlockedReadAndUnplugDoesNotEndTheThread) {
  ASSERT_EQ(drv->FindDev(), Discovery::kFound);
  WaitingSink sink;
  ServiceThread thread(*drv, sink, pacer);
  thread.Start();
  set.mouse->Unplug();  // the read fails; the thread keeps polling
  drv->ClearHandle();
  set.mouse->Plug();
  ASSERT_EQ(drv->FindDev(), Discovery::kFound);
  ASSERT_TRUE(set.mouse->PressDpiButton());
  EXPECT_EQ(sink.WaitFor(1).size(), 1u);
  thread.Stop();  // must return although a read is in flight
  thread.Stop();
  EXPECT_FALSE(thread.Running());
}

TEST(MessageQueueTest, FloodIsBoundedClosedQueueDropsPosts) {
  test::LogCapture log;
  MessageQueue queue(100);
  for (int i = 0; i < 10000; ++i) queue.Post(msg::kDeviceBehavior, static_cast<std::uintptr_t>(i), 0);
  EXPECT_EQ(queue.Dropped(), 9900u);
  EXPECT_TRUE(log.Contains("queue full"));
  int taken = 0;
  while (auto m = queue.Take()) {
    EXPECT_EQ(m->wParam, static_cast<std::uintptr_t>(taken));
    ++taken;
  }
  EXPECT_EQ(taken, 100);
  queue.Post(1, 2, 3);
  queue.Close();
  queue.Post(1, 2, 3);
  EXPECT_FALSE(queue.Take());
}

}  // namespace
}  // namespace nimbrel
