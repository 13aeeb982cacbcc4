// The service thread over the virtual mouse: notification reports become
// a MouseNotification event, odd ones are refused, stopping wakes a blocked read.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>

#include "app/event_queue.h"
#include "devices/hid/device_events.h"
#include "devices/hid/drv_vesk.h"
#include "devices/hid/service_thread.h"
#include "devices/virtual/virtual_demo_set.h"
#include "hid/events_fixtures.h"
#include "support/test_pacer.h"
#include "support/test_support.h"

namespace nimbrel {
namespace {

// Sensor source for the driver: only index 6 reports a sensor, and 0x3360 is the only id with a
// configuration.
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

using test::RecordingEvents;

class ServiceThreadTest : public ::testing::Test {
 protected:
  // The driver gets the virtual mouse's own vendor and product ids, so FindDev opens that mouse.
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

// The driver is started with the sink before the thread runs. The report with id 8 is logged and
// dropped. The two posts are therefore the first report, whose fields come from bytes 1, 2, 4 and
// 5, and the report NotifyMode(3) sends, whose w0 is 3.
TEST_F(ServiceThreadTest, ReportsBecomeMessagesAndOddOnesAreRefused) {
  ASSERT_EQ(drv->FindDev(), Discovery::kFound);
  RecordingEvents sink;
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
  EXPECT_EQ(posts[0], Event{(MouseNotification{2, 0x13, 0x44, 3})});
  ASSERT_TRUE(std::holds_alternative<MouseNotification>(posts[1]));
  EXPECT_EQ(std::get<MouseNotification>(posts[1]).w0, 3);
  EXPECT_TRUE(log.Contains("ServiceThread Start"));
  EXPECT_TRUE(log.Contains("report id 8 of 8 bytes ignored"));
  EXPECT_TRUE(log.Contains("Thread exit!"));
  EXPECT_FALSE(thread.Running());
}

// After an unplug the thread keeps running. Clearing the handle and finding the device again lets
// a DPI button press reach the sink. Stop must return while a read blocks, and it must be callable
// twice.
TEST_F(ServiceThreadTest, StopWakesABlockedReadAndUnplugDoesNotEndTheThread) {
  ASSERT_EQ(drv->FindDev(), Discovery::kFound);
  RecordingEvents sink;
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

// A queue of capacity 100 keeps the first 100 posts and drops the other 9900, logging the failure.
// Take returns the kept posts oldest first and nothing once the queue is empty. After Close, posts
// are dropped and Take gives nothing, not even the event posted just before Close.
TEST(EventQueueTest, FloodIsBoundedClosedQueueDropsPosts) {
  test::LogCapture log;
  EventQueue queue(100);
  for (int i = 0; i < 10000; ++i) queue.Post(ApplyProgress{i});
  EXPECT_EQ(queue.Dropped(), 9900u);
  EXPECT_TRUE(log.Contains("PostMessage ApplyProgress failed: queue full"));
  int taken = 0;
  while (auto event = queue.Take()) {
    EXPECT_EQ(*event, Event{ApplyProgress{taken}});
    ++taken;
  }
  EXPECT_EQ(taken, 100);
  queue.Post(ApplyDone{});
  queue.Close();
  queue.Post(ApplyDone{});
  EXPECT_FALSE(queue.Take());
}

}  // namespace
}  // namespace nimbrel
