// A notification of the mouse through the kernel: the input report the
// virtual mouse sends over uhid is read from the hidraw node by the service
// thread, posted as a MouseNotification and handled by OnDeviceBehavior, which
// brings the profile and the on-screen notification in line with the mouse
// (the same record and expectations as the handler's own test).
#include <gtest/gtest.h>
#include <poll.h>

#include <optional>

#include "app/event_queue.h"
#include "devices/hid/profile_mouse_view.h"
#include "devices/hid/service_thread.h"
#include "hid/events_fixtures.h"
#include "virtual/demo_mouse_driver.h"
#include "vm/vm_fixture.h"

namespace nimbrel {
namespace {

// The next event of the queue, waiting at most `timeout_ms`.
std::optional<Event> TakeWithin(EventQueue& queue, int timeout_ms) {
  pollfd fd{queue.Fd(), POLLIN, 0};
  if (::poll(&fd, 1, timeout_ms) <= 0) return std::nullopt;
  return queue.Take();
}

class NotificationVm : public vm::VmTest, protected test::DemoMouseParts {
 protected:
  // The service thread polls between reads; as in the device hub, that
  // pacer really waits.
  RealPacer service_pacer;
};

TEST_F(NotificationVm, ServiceThreadReadsItAndOnDeviceBehaviorFollowsTheMouse) {
  auto mouse = MakeMouse(vm.access, vm.pacer, *vm.set.mouse);
  ASSERT_EQ(mouse->FindDev(), Discovery::kFound);
  EventQueue queue;
  mouse->Start(&queue);
  ServiceThread thread(*mouse, queue, service_pacer);
  thread.Start();

  ASSERT_TRUE(vm.set.mouse->QueueNotification(test::kMode3Level2Rate4));
  const auto posted = TakeWithin(queue, 5000);
  ASSERT_TRUE(posted) << "no event from the service thread";
  ASSERT_EQ(*posted, Event{MouseNotificationOf(test::kMode3Level2Rate4)});

  auto record = test::BehaviorRecord();
  ProfileMouseView profile(record->Mouse());
  const BehaviorConfig config = test::BehaviorRecordConfig();
  test::RecordingView view;
  const auto texts = OnDeviceBehavior(std::get<MouseNotification>(*posted), &config, &profile, mouse.get(), &state, view);
  test::ExpectMode3Level2Rate4(texts, record->Mouse(), state, view);

  // The mouse's own DPI button: the next level of the mode it is in.
  ASSERT_TRUE(vm.set.mouse->PressDpiButton());
  const auto pressed = TakeWithin(queue, 5000);
  ASSERT_TRUE(pressed);
  ASSERT_TRUE(std::holds_alternative<MouseNotification>(*pressed));
  EXPECT_EQ(std::get<MouseNotification>(*pressed).w0, vm.set.mouse->State().mode);

  thread.Stop();
  EXPECT_FALSE(thread.Running());
  EXPECT_FALSE(TakeWithin(queue, 0));  // nothing else was posted
}

}  // namespace
}  // namespace nimbrel
