#include "devices/device_hub.h"

#include "base/log.h"
#include "descriptions/device_descriptions.h"
#include "descriptions/global_settings.h"
#include "devices/hid/kb_monitor.h"
#include "devices/hid/service_thread.h"
#include "devices/models/dev_olm.h"
#include "model/profile_store.h"

namespace nimbrel {

DeviceChangeConfig MakeDeviceChangeConfig(const GlobalSettings& g, const DeviceDescriptions& d) {
  DeviceChangeConfig c;
  if (g.nMsFw != 0) c.mouse = UsbId{static_cast<std::uint16_t>(d.Ms.VID), static_cast<std::uint16_t>(d.Ms.PID)};
  if (g.nKbFw != 0) {
    c.keyboard = UsbId{static_cast<std::uint16_t>(d.Kb.VID), static_cast<std::uint16_t>(d.Kb.PID)};
  } else if (g.nMsFw != 0 && d.Ms.KeySwVk[0] != 0) {
    // A combo without a keyboard of its own: the switch keyboard is the
    // keyboard whose arrival reopens the key-switch monitor.
    c.keyboard = UsbId{static_cast<std::uint16_t>(d.Ms.KbVID), static_cast<std::uint16_t>(d.Ms.KbPID)};
  }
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
  ReadCurrentSensor(c, d);
  c.text = std::move(text);
  return c;
}

void ReadCurrentSensor(BehaviorConfig& c, DeviceDescriptions& d) {
  c.sensor = d.nCfgSensor;
  const SensorCfg* s = d.pSensorCfg();
  c.nDM = s ? s->nDM : BehaviorConfig{}.nDM;
}

// The window side as the handlers see it: everything goes to the front
// end's view, but a sensor change and the mode sync are the hub's own work
// (the mouse model changes the profile) before the view hears of them.
class DeviceHub::HubView final : public DeviceEventView {
 public:
  HubView(DeviceHub& hub, DeviceEventView& view) : hub_(hub), view_(view) {}
  bool HasNotificationWindow() const override { return view_.HasNotificationWindow(); }
  void ShowNotification(const NotificationTexts& t) override { view_.ShowNotification(t); }
  bool HasDpiPage() const override { return view_.HasDpiPage(); }
  void ShowDpiLevel(int level) override { view_.ShowDpiLevel(level); }
  void ModeChanged(int m) override { view_.ModeChanged(m); }
  bool HasRatePage() const override { return view_.HasRatePage(); }
  void ShowRate(int code) override { view_.ShowRate(code); }
  void DeviceStatus(bool connected) override { view_.DeviceStatus(connected); }
  void PlugEvent(std::string_view device, bool arrived) override { view_.PlugEvent(device, arrived); }
  void SensorChanged(int sensor) override {
    // The mouse model makes the profile's section fit the detected sensor;
    // then the pages are rebuilt.
    if (ProfileRecord* record = hub_.CurrentRecord(); record && hub_.models_.mouse()) {
      std::unique_lock<std::recursive_mutex> lock;
      if (hub_.data_.store) lock = hub_.data_.store->Lock();
      hub_.models_.mouse()->SetSensor(*record, sensor);
    }
    view_.SensorChanged(sensor);
  }
  void SyncMode() override {
    const int reported = hub_.devices_.mouse() ? hub_.devices_.mouse()->Mode() : 0;
    std::unique_lock<std::recursive_mutex> lock;
    if (hub_.data_.store) lock = hub_.data_.store->Lock();
    nimbrel::SyncMode(reported, hub_.CurrentMouse(), view_);
  }
  void ShowKeyTable(int table) override { view_.ShowKeyTable(table); }
  void ExitProgram() override { view_.ExitProgram(); }
  void HideMainWindow() override { view_.HideMainWindow(); }

 private:
  DeviceHub& hub_;
  DeviceEventView& view_;
};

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
      view_(view),
      hub_view_(std::make_unique<HubView>(*this, view)),
      reapply_(MakeReapplyRule(kReapplySettleMs)) {}

std::unique_ptr<ReapplyRule> DeviceHub::MakeReapplyRule(int settle_ms) {
  return std::make_unique<ReapplyRule>(std::chrono::milliseconds(settle_ms),
                                       [this] { queue_.Post(nimbrel::ReapplyDue{}); });
}

DeviceHub::~DeviceHub() { Shutdown(); }

void DeviceHub::SetData(HubData data) {
  data_ = std::move(data);
  reapply_ = MakeReapplyRule(data_.reapply_settle_ms);
  reapply_->SetEnabled(data_.reapply_on_arrival);
}

int DeviceHub::Start() {
  if (started_ || ShuttingDown()) return -1;
  started_ = true;
  g_pfnLog("DeviceHub Start");
  // The device objects: a model and its driver per configured family. The
  // drivers live in their models from here on.
  drivers_ = MakeDeviceDrivers(access_, pacer_, prompts_, gVar_, descriptions_);
  models_ = MakeDeviceModels(ModelServices{gVar_, descriptions_, prompts_, data_.keys, drivers_.mouse_state.get()});
  for (const DeviceFamily& family : DeviceFamilies()) {
    const int i = RoleIndex(family.role);
    devices_.by_role[i] = drivers_.by_role[i].get();
    if (models_.by_role[i] && drivers_.by_role[i]) models_.by_role[i]->SetDriver(std::move(drivers_.by_role[i]));
  }
  if (models_.mouse()) models_.mouse()->SetPointerSettings(data_.pointer);
  if (data_.store) data_.store->SetModels(models_.mouse(), models_.keyboard(), models_.pad());
  if (CDrvVesk* mouse = devices_.mouse()) {
    // The mouse driver's start brings up the thread that reads the mouse.
    mouse->Start(&queue_);
    service_ = std::make_unique<ServiceThread>(*mouse, queue_, service_pacer_);
    service_->Start();
  }

  // Every configured family needs its device object.
  for (const DeviceFamily& family : DeviceFamilies()) {
    if (family.Configured(gVar_) && models_.Get(family.role) == nullptr) {
      g_pfnLog("DeviceHub: %s", family.missing_text);
      prompts_.MessageBox("Error", family.missing_text);
      return -1;
    }
  }

  // The combo's switch keyboard, looked for before the others.
  if (drivers_.switch_tarn) {
    devices_.switch_keyboard = drivers_.switch_tarn.get();
    switch_model_ = std::make_unique<CDevTarn>(
        ModelServices{gVar_, descriptions_, prompts_, data_.keys, drivers_.mouse_state.get()}, std::move(drivers_.switch_tarn));
  } else if (drivers_.switch_olm) {
    devices_.switch_keyboard = drivers_.switch_olm.get();
    switch_model_ = std::make_unique<CDevOlm>(
        ModelServices{gVar_, descriptions_, prompts_, data_.keys, drivers_.mouse_state.get()}, std::move(drivers_.switch_olm));
  }
  if (devices_.switch_keyboard) devices_.switch_keyboard->FindDev();

  // A bit per family in the table's order: the mouse, the keyboard, the pad.
  int found = 0;
  for (std::size_t bit = 0; bit < DeviceFamilies().size(); ++bit) {
    CHidDrv* driver = devices_.Get(DeviceFamilies()[bit].role);
    if (driver && driver->FindDev() == Discovery::kFound) found |= 1 << bit;
  }
  g_pfnLog("DeviceHub: devices found 0x%x", static_cast<unsigned>(found));

  // One apply thread per device object.
  const ApplyEnv env{gVar_, prompts_, pacer_, data_.store, data_.macros, data_.progress};
  for (const DeviceFamily& family : DeviceFamilies())
    if (CHidDev* model = models_.Get(family.role)) StartApplyThread(apply_[RoleIndex(family.role)], *model, family.role, env);

  // The key-switch keys: the profiles, the monitor handle, then the thread
  // that reads it.
  if (models_.mouse() && descriptions_.Ms.KeySwVk[0] != 0) {
    if (data_.store && data_.store->Count() == 0 && data_.load_profiles) data_.load_profiles();
    kb_monitor_ = std::make_unique<KbMonitor>(access_, queue_, service_pacer_, descriptions_.Ms.KeySwVk);
    OpenKbMonitor();
    kb_monitor_->Start();
  }

  hub_view_->SyncMode();
  return found;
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
  g_pfnLog("DeviceHub Shutdown START");
  // Workers first: told to stop, woken at once, joined. The hot-plug
  // monitor before the rest, so that no plug event comes in meanwhile; then
  // the keyboard monitor, the mouse's service thread and the apply threads
  // (a running apply finishes first).
  if (hot_plug_) {
    hot_plug_->Stop();
    hot_plug_.reset();
  }
  if (resume_source_) {
    resume_source_->Stop();
    resume_source_.reset();
  }
  if (reapply_) reapply_->Stop();
  if (kb_monitor_) kb_monitor_->Stop();
  if (service_) {
    service_->Stop();
    service_.reset();
  }
  for (const DeviceFamily& family : DeviceFamilies()) StopApplyThread(apply_[RoleIndex(family.role)]);
  g_pfnLog("DeviceHub: every thread joined");
  // Nothing posts any more; what still waits is dropped.
  queue_.Close();
  kb_monitor_.reset();
  ReleaseDevices();
  g_pfnLog("DeviceHub Shutdown END");
}

void DeviceHub::ReleaseDevices() {
  // The store must not keep models that are about to go.
  if (data_.store) data_.store->SetModels(nullptr, nullptr, nullptr);
  current_view_.reset();
  // Mouse, keyboard, pad, switch keyboard: the driver stops, then the
  // model goes with its driver.
  auto release = [](auto& model, CHidDrv*& driver) {
    if (driver) driver->Stop();
    model.reset();
    driver = nullptr;
  };
  for (const DeviceFamily& family : DeviceFamilies())
    release(models_.by_role[RoleIndex(family.role)], devices_.by_role[RoleIndex(family.role)]);
  release(switch_model_, devices_.switch_keyboard);
  // Drivers that never got a model (none configured for them).
  drivers_.switch_olm.reset();
  drivers_.switch_tarn.reset();
  for (auto& driver : drivers_.by_role) driver.reset();
  drivers_.mouse_sensors.reset();
  drivers_.mouse_state.reset();
}

void DeviceHub::PostDeviceChange(std::string device_name, bool arrived) {
  {
    std::lock_guard lock(changes_mutex_);
    if (shutting_down_) return;
    if (changes_.size() >= kPendingChangeLimit) {
      const std::size_t waiting = changes_.size();
      std::erase_if(changes_, [&](const auto& change) { return change.first == device_name; });
      if (changes_.size() >= kPendingChangeLimit) changes_.pop_front();
      g_pfnLog("DeviceHub: %zu plug events waiting, %zu dropped for %s", waiting, waiting - changes_.size(),
               device_name.c_str());
    }
    changes_.emplace_back(std::move(device_name), arrived);
  }
  queue_.Post(DevicePlugged{arrived});
}

void DeviceHub::PostResume() {
  if (ShuttingDown()) return;
  queue_.Post(SystemResumed{});
}

void DeviceHub::AttachResumeSource(std::unique_ptr<HotPlugSource> source) {
  if (!source) return;
  if (ShuttingDown()) {
    source->Stop();
    return;
  }
  resume_source_ = std::move(source);
}

void DeviceHub::SetReapplyOnArrival(bool on) {
  data_.reapply_on_arrival = on;
  if (reapply_) reapply_->SetEnabled(on);
  g_pfnLog("ReapplyOnArrival=%d", on ? 1 : 0);
}

bool DeviceHub::ReapplyOnArrival() const { return reapply_ && reapply_->Enabled(); }

void DeviceHub::NotePlugForReapply(const std::string& device_name, bool arrived) {
  if (!reapply_) return;
  std::optional<DeviceRole> device;
  switch (MatchDevice(device_name, change_)) {
    case PlugMatch::kMouse: device = DeviceRole::kMouse; break;
    case PlugMatch::kKeyboard: device = DeviceRole::kKeyboard; break;
    case PlugMatch::kPad: device = DeviceRole::kPad; break;
    case PlugMatch::kNone: break;
  }
  // A device without a model of its own (the combo's switch keyboard) has
  // no profile section to send.
  if (!device || !Model(*device)) return;
  if (arrived) {
    reapply_->Arrived(*device);
  } else {
    reapply_->Left(*device);
  }
}

void DeviceHub::ReapplyDue() {
  if (!reapply_) return;
  for (DeviceRole device : reapply_->TakeDue()) {
    const char* name = DeviceName(device);
    ReapplyCount& count = reapply_count_[RoleIndex(device)];
    if (!Connected(device)) {
      g_pfnLog("ReapplyOnArrival: the %s is not connected, nothing sent", name);
      ++count.not_connected;
      continue;
    }
    g_pfnLog("ReapplyOnArrival: apply to the %s, nFlag=0x%x", name, ReapplyFlags(device).Bits());
    ++count.started;
    count.last = ReapplyFlags(device);
    RequestApply(device, count.last);
  }
}

void DeviceHub::AttachHotPlugSource(std::unique_ptr<HotPlugSource> source) {
  if (!source) return;
  if (ShuttingDown()) {
    source->Stop();
    return;
  }
  hot_plug_ = std::move(source);
}

ProfileRecord* DeviceHub::CurrentRecord() const { return data_.store ? data_.store->Current() : nullptr; }

MouseProfileView* DeviceHub::CurrentMouse() {
  if (profile_) return profile_;
  ProfileRecord* record = CurrentRecord();
  if (!record) return nullptr;
  current_view_.emplace(record->Mouse());
  return &*current_view_;
}

CHidDev* DeviceHub::Model(DeviceRole device) const { return models_.Get(device); }

ApplyRequest* DeviceHub::Block(DeviceRole device) {
  if (!Model(device) || !started_) return nullptr;
  return &apply_[RoleIndex(device)];
}

std::uint64_t DeviceHub::RequestApply(DeviceRole device, ApplyFlags nFlag) {
  ApplyRequest* block = Block(device);
  if (!block || ShuttingDown()) return 0;
  return nimbrel::RequestApply(*block, nFlag);
}

bool DeviceHub::Connected(DeviceRole device) const {
  const CHidDev* model = Model(device);
  return model && model->driver() && model->driver()->GetHandle() != 0;
}

std::uint64_t DeviceHub::ResetDevice(DeviceRole device) {
  CHidDev* model = Model(device);
  ProfileRecord* record = CurrentRecord();
  if (!model || !record) return 0;
  {
    std::unique_lock<std::recursive_mutex> lock;
    if (data_.store) lock = data_.store->Lock();
    record->SetSoundPath((data_.store->folders().exe_dir / "DrvSound.wav").string());
    model->ResetProfile(*record);
    model->m_bReset = 1;
    if (device == DeviceRole::kMouse) {
      data_.store->ResetKey2(*record);
      const SensorCfg* cfg = descriptions_.pSensorCfg();
      if (cfg && cfg->nDefLevel >= 0 && drivers_.mouse_state) drivers_.mouse_state->g_nCurDpiLevel.fill(cfg->nDefLevel);
    }
  }
  if (device == DeviceRole::kMouse) view_.ModeChanged(record->Mouse().nCurMode);
  g_pfnLog("DeviceHub: reset of device %d", static_cast<int>(device));
  if (!Connected(device) && gVar_.nApplyNow == 0) return 0;
  return RequestFullApply(device);
}

bool DeviceHub::OpenKbMonitor() {
  if (!kb_monitor_) return false;
  if (!kb_monitor_->Open()) return false;
  SetKbMonitorState(1);
  return true;
}

void DeviceHub::SetKbMonitorState(int on) {
  if (!switch_model_ || !devices_.switch_keyboard || descriptions_.Ms.KeySwVk[0] == 0) return;
  if (!profile_ && !CurrentRecord()) return;
  if (devices_.switch_keyboard->GetHandle() == 0) return;
  if (switch_model_->UpdateMatrix(on) == 0) {
    pacer_.Wait(300);
    switch_model_->UpdateMatrix(on);
  }
}

void DeviceHub::Dispatch(const Event& event) {
  if (ShuttingDown()) return;
  // The handlers change the current profile; an apply thread copies it
  // under the same lock.
  std::unique_lock<std::recursive_mutex> lock;
  std::visit(EventHandlers{
                 [&](const MouseNotification& notification) {
                   if (data_.store) lock = data_.store->Lock();
                   // A discovery since the start (AutoSw, a plug-in) may have made
                   // another sensor current: its id and level count are read now.
                   ReadCurrentSensor(behavior_, descriptions_);
                   OnDeviceBehavior(notification, devices_.mouse() ? &behavior_ : nullptr, CurrentMouse(),
                                    devices_.mouse(), drivers_.mouse_state.get(), *hub_view_);
                 },
                 [](const MonitorNotice& notice) { OnMonitorNotify(notice); },
                 [&](const SwitchKey& key) {
                   if (data_.store) lock = data_.store->Lock();
                   OnSwitchKeyMode(
                       key, CurrentMouse(), devices_.mouse(),
                       [this](ApplyFlags nFlag) { RequestApply(DeviceRole::kMouse, nFlag); }, *hub_view_);
                 },
                 [&](const DevicePlugged&) { HandleWaitingDeviceChanges(); },
                 [&](const SystemResumed&) {
                   g_pfnLog("DeviceHub: the system resumed");
                   if (reapply_) {
                     std::vector<DeviceRole> devices;
                     for (DeviceRole d : kDeviceRoles)
                       if (Model(d)) devices.push_back(d);
                     reapply_->Resumed(devices);
                   }
                 },
                 [&](const nimbrel::ReapplyDue&) { ReapplyDue(); },
                 [&](const auto&) { g_pfnLog("DeviceHub: event %s ignored", EventName(event)); },
             },
             event);
}

void DeviceHub::HandleWaitingDeviceChanges() {
  // Every change waiting is handled, not only the first: an event the full
  // queue dropped must not leave its change behind, or each later event
  // would be handled one late.
  for (;;) {
    std::pair<std::string, bool> change;
    {
      std::lock_guard changes_lock(changes_mutex_);
      if (changes_.empty()) return;
      change = std::move(changes_.front());
      changes_.pop_front();
    }
    HandleDeviceChange(change.first, change.second);
  }
}

void DeviceHub::HandleDeviceChange(const std::string& device_name, bool arrived) {
  PlugDrivers drivers;
  drivers.mouse = devices_.mouse();
  drivers.keyboard = devices_.keyboard();
  drivers.switch_keyboard = devices_.switch_keyboard;
  drivers.pad = devices_.pad();
  drivers.recorded_sensor = [this]() -> std::optional<int> {
    const ProfileRecord* record = CurrentRecord();
    if (!record) return std::nullopt;
    return static_cast<int>(record->Mouse().nSensor);
  };
  drivers.current_sensor = [this] { return descriptions_.nCfgSensor; };
  drivers.detected_sensor = [this] { return devices_.mouse() ? devices_.mouse()->DetectedSensor() : 0; };
  drivers.open_kb_monitor = [this] { return OpenKbMonitor(); };
  // Discovery rewrites the mouse state and may fit the profile to another
  // sensor; an apply thread copies both under this lock.
  std::unique_lock<std::recursive_mutex> lock;
  if (data_.store) lock = data_.store->Lock();
  OnDeviceChange(arrived, device_name, change_, drivers, pacer_, *hub_view_);
  // After the arrival handling: the device has been looked for again.
  NotePlugForReapply(device_name, arrived);
}

}  // namespace nimbrel
