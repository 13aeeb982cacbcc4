// The device hub: the drivers of the configured devices, the mouse's service
// thread and the main-thread side of the device events, shared by the GUI
// and the command line. The front end pumps Queue() on its main thread and
// hands each message to Dispatch.
//
// Shutdown order: first every worker is told to stop, woken and joined;
// only then are the queue closed, the drivers deleted and their handles
// closed, so that no thread ever runs on a freed driver and an event that
// arrives during shutdown is dropped.
#pragma once
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "app/message_queue.h"
#include "devices/hid/device_change.h"
#include "devices/hid/device_events.h"
#include "devices/hid/device_drivers.h"

namespace nimbrel {

class HidAccess;
class Pacer;
class ServiceThread;
class UserPrompts;

struct GlobalSettings;
class DeviceDescriptions;

// What the handlers read of the settings and the descriptions.
// text gives the language texts by id.
DeviceChangeConfig MakeDeviceChangeConfig(const GlobalSettings& gVar, const DeviceDescriptions& d);
BehaviorConfig MakeBehaviorConfig(const GlobalSettings& gVar, DeviceDescriptions& d,
                                  std::function<std::string(std::string_view)> text);

// Message number of a hot-plug event posted to the main thread (the
// window system's device-change message).
inline constexpr std::uint32_t kDeviceChangeMessage = 0x219;

class DeviceHub {
 public:
  // Everything passed in must outlive the hub. service_pacer paces the
  // service thread's polling (the simulation's pacer does not wait, so the
  // poll needs a real one).
  DeviceHub(HidAccess& access, Pacer& pacer, Pacer& service_pacer, UserPrompts& prompts, const GlobalSettings& gVar,
            DeviceDescriptions& descriptions, BehaviorConfig behavior, DeviceEventView& view);
  ~DeviceHub();
  DeviceHub(const DeviceHub&) = delete;
  DeviceHub& operator=(const DeviceHub&) = delete;

  // Creates the drivers (mouse, keyboard, pad), finds the devices and
  // starts the mouse's service thread.
  void Start();
  // Stops and joins every worker, then releases the drivers. Idempotent.
  void Shutdown();

  MessageQueue& Queue() { return queue_; }
  // Main thread: handles one message taken from Queue().
  void Dispatch(const PostedMessage& message);
  // Any thread: a device arrived or left (the hot-plug monitor and the
  // virtual devices' plug observer call this). Dropped after Shutdown.
  void PostDeviceChange(std::string device_name, bool arrived);
  // Takes the hot-plug monitor, which calls PostDeviceChange; Shutdown stops
  // and joins it before anything else.
  void AttachHotPlugSource(std::unique_ptr<HotPlugSource> source);

  // The current profile's mouse side; null while there is none.
  void SetProfile(MouseProfileView* profile) { profile_ = profile; }
  const DeviceDrivers& Drivers() const { return drivers_; }
  bool ShuttingDown() const;

 private:
  HidAccess& access_;
  Pacer& pacer_;
  Pacer& service_pacer_;
  UserPrompts& prompts_;
  const GlobalSettings& gVar_;
  DeviceDescriptions& descriptions_;
  BehaviorConfig behavior_;
  DeviceChangeConfig change_;
  DeviceEventView& view_;
  MessageQueue queue_;
  MouseProfileView* profile_ = nullptr;
  DeviceDrivers drivers_;
  std::unique_ptr<HotPlugSource> hot_plug_;
  std::unique_ptr<ServiceThread> service_;
  mutable std::mutex changes_mutex_;
  std::deque<std::pair<std::string, bool>> changes_;
  bool shutting_down_ = false;
};

}  // namespace nimbrel
