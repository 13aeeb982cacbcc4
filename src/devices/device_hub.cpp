#include "devices/device_hub.h"

#include "app/global_settings.h"
#include "app/log.h"
#include "devices/descriptions/device_descriptions.h"
#include "devices/hid/service_thread.h"

namespace nimbrel {

DeviceChangeConfig MakeDeviceChangeConfig(const GlobalSettings& g, const DeviceDescriptions& d) {
  DeviceChangeConfig c;
  if (g.nMsFw != 0) c.mouse = UsbId{static_cast<std::uint16_t>(d.Ms.VID), static_cast<std::uint16_t>(d.Ms.PID)};
  if (g.nKbFw != 0) c.keyboard = UsbId{static_cast<std::uint16_t>(d.Kb.VID), static_cast<std::uint16_t>(d.Kb.PID)};
  if (g.nPadFw != 0) c.pad = UsbId{static_cast<std::uint16_t>(d.Pad.VID), static_cast<std::uint16_t>(d.Pad.PID)};
  c.auto_switch = d.Ms.bAutoSwitch != 0;
  c.KbFw = g.nKbFw;
  c.ExitOnPlugOut = g.nExitOnPlugOut;
  c.TrayIcon = g.nTrayIcon;
  return c;
}

BehaviorConfig MakeBehaviorConfig(const GlobalSettings& g, DeviceDescriptions& d,
                                  std::function<std::string(std::string_view)> text) {
  BehaviorConfig c;
  c.Pop = d.Ms.Pop;
  c.PopByte1 = d.Ms.PopByte1;
  c.ShowXY = d.Ms.ShowXY;
  c.MarkUsbRate = d.Ms.MarkUsbRate;
  c.nMsFw = g.nMsFw;
  c.sensor = d.nCfgSensor;
  if (const SensorCfg* s = d.pSensorCfg()) c.nDM = s->nDM;
  c.text = std::move(text);
  return c;
}

DeviceHub::DeviceHub(HidAccess& access, Pacer& pacer, Pacer& service_pacer, UserPrompts& prompts, const GlobalSettings& gVar,
                     DeviceDescriptions& descriptions, BehaviorConfig behavior, DeviceEventView& view)
    : access_(access),
      pacer_(pacer),
      service_pacer_(service_pacer),
      prompts_(prompts),
      gVar_(gVar),
      descriptions_(descriptions),
      behavior_(std::move(behavior)),
      change_(MakeDeviceChangeConfig(gVar, descriptions)),
      view_(view) {}

DeviceHub::~DeviceHub() { Shutdown(); }

void DeviceHub::Start() {
  // Drivers first, then discovery, then the thread that reads the mouse.
  drivers_ = MakeDeviceDrivers(access_, pacer_, prompts_, gVar_, descriptions_);
  if (drivers_.mouse) drivers_.mouse->FindDev();
  if (drivers_.keyboard) drivers_.keyboard->FindDev();
  if (drivers_.switch_tarn) drivers_.switch_tarn->FindDev();
  if (drivers_.switch_olm) drivers_.switch_olm->FindDev();
  if (drivers_.pad) drivers_.pad->FindDev();
  if (drivers_.mouse) {
    drivers_.mouse->Start(&queue_);
    service_ = std::make_unique<ServiceThread>(*drivers_.mouse, queue_, service_pacer_);
    service_->Start();
  }
}

bool DeviceHub::ShuttingDown() const {
  std::lock_guard lock(changes_mutex_);
  return shutting_down_;
}

void DeviceHub::Shutdown() {
  {
    std::lock_guard lock(changes_mutex_);
    if (shutting_down_) return;
    shutting_down_ = true;
    changes_.clear();
  }
  // Workers first: told to stop, woken at once, joined. The hot-plug
  // monitor before the rest, so that no plug event comes in meanwhile.
  if (hot_plug_) {
    hot_plug_->Stop();
    hot_plug_.reset();
  }
  if (service_) {
    service_->Stop();
    service_.reset();
  }
  // Nothing posts any more; what still waits is dropped.
  queue_.Close();
  // Then the drivers, which close their handles.
  if (drivers_.pad) drivers_.pad->Stop();
  if (drivers_.keyboard) drivers_.keyboard->Stop();
  if (drivers_.mouse) drivers_.mouse->Stop();
  drivers_.switch_olm.reset();
  drivers_.switch_tarn.reset();
  drivers_.pad.reset();
  drivers_.keyboard.reset();
  drivers_.mouse.reset();
  drivers_.mouse_sensors.reset();
  drivers_.mouse_state.reset();
}

void DeviceHub::PostDeviceChange(std::string device_name, bool arrived) {
  {
    std::lock_guard lock(changes_mutex_);
    if (shutting_down_) return;
    changes_.emplace_back(std::move(device_name), arrived);
  }
  queue_.Post(kDeviceChangeMessage, arrived ? 1 : 0, 0);
}

void DeviceHub::AttachHotPlugSource(std::unique_ptr<HotPlugSource> source) {
  if (!source) return;
  if (ShuttingDown()) {
    source->Stop();
    return;
  }
  hot_plug_ = std::move(source);
}

void DeviceHub::Dispatch(const PostedMessage& m) {
  if (ShuttingDown()) return;
  switch (m.message) {
    case msg::kDeviceBehavior:
      OnDeviceBehavior(m.wParam, drivers_.mouse ? &behavior_ : nullptr, profile_, drivers_.mouse.get(),
                       drivers_.mouse_state.get(), view_);
      break;
    case msg::kMonitorNotify: OnMonitorNotify(m.wParam); break;
    case kDeviceChangeMessage: {
      std::pair<std::string, bool> change;
      {
        std::lock_guard lock(changes_mutex_);
        if (changes_.empty()) return;
        change = std::move(changes_.front());
        changes_.pop_front();
      }
      PlugDrivers drivers;
      drivers.mouse = drivers_.mouse.get();
      drivers.keyboard = drivers_.keyboard.get();
      drivers.switch_keyboard = drivers_.switch_tarn ? static_cast<CHidDrv*>(drivers_.switch_tarn.get())
                                                     : static_cast<CHidDrv*>(drivers_.switch_olm.get());
      drivers.pad = drivers_.pad.get();
      drivers.detected_sensor = [this] { return drivers_.mouse ? drivers_.mouse->DetectedSensor() : 0; };
      OnDeviceChange(change.second, change.first, change_, drivers, pacer_, view_);
      break;
    }
    default: g_pfnLog("DeviceHub: message %u ignored", m.message); break;
  }
}

}  // namespace nimbrel
