/*
 * Connects a command-line run to the devices, either through a running window's host or through a
 * backend it opens itself. With a host, the constructor only copies the window's mouse state, and
 * Run and SendMode go through the host. Otherwise it makes the drivers and finds each listed
 * device; Open hands each driver to its model. Run then starts an apply thread for one request,
 * waits for it and stops it. The session's mouse state is the shared record that discovery fills
 * and the mouse model reads, and the destructor takes every driver and the pointer settings back
 * from the models.
 */
#include "cli/device_apply.h"

#include <algorithm>
#include <ostream>
#include <string>

#include "base/log.h"
#include "platform/desktop_pointer_settings.h"

namespace nimbrel::cli {

void ProgressBar::Post(Event event) {
  // The mutex serializes posts, so two bars are never written into each other on the stream.
  std::lock_guard lock(mutex_);
  if (std::holds_alternative<ApplyDone>(event)) {
    // open_ tells whether a bar was drawn since the last end, so ApplyDone breaks the line only
    // when a bar is on it; a done with no progress before it prints nothing.
    if (open_) err_ << "\n";
    open_ = false;
    return;
  }
  const auto* progress = std::get_if<ApplyProgress>(&event);
  // Every event other than progress and done is dropped.
  if (progress == nullptr) return;
  open_ = true;
  // The bar has 20 cells of 5 percent each: 47 gives 9 '#' and 11 '.', as "[#########...........]
  // 47%". The clamp keeps both counts in 0..20 so neither string length goes negative, and '\r'
  // makes each post overwrite the previous bar.
  const int pct = std::clamp(progress->percent, 0, 100);
  err_ << "\r[" << std::string(pct / 5, '#') << std::string(20 - pct / 5, '.') << "] " << pct << "%" << std::flush;
}

DeviceApply::DeviceApply(const Invocation& inv, ProfileSession& session, std::initializer_list<DeviceRole> devices)
    : session_(session), host_(inv.host) {
  if (host_ != nullptr) {
    // The window's mouse has been found already; its levels are what an
    // edit of the current level starts from.
    if (const auto state = host_->MouseState()) {
      session.mouse_state() = *state;
      mouse_found_ = true;
    }
    return;
  }
  // Without a host, the devices are reached through a backend opened here.
  const GlobalSettings& g = session.app().gVar();
  DeviceDescriptions& descriptions = session.app().descriptions();
  backend_ = OpenDeviceBackend(inv, g, descriptions);
  // When the backend cannot be opened, nothing else is set up: ok() stays false and Open returns
  // at once.
  if (!backend_) return;
  // Making the drivers sends nothing; only looking for a device does.
  drivers_ = MakeDeviceDrivers(*backend_->access, *backend_->pacer, session.prompts(), g, descriptions);
  if (session.models().mouse()) {
    pointer_ = MakeDesktopPointerSettings(inv.options.simulate ? PointerSettingsStore::kMemory
                                                               : PointerSettingsStore::kDesktop);
    session.models().mouse()->SetPointerSettings(pointer_.get());
  }
  // Only the roles listed are looked for here; Run opens any other one when it is first applied
  // to.
  for (DeviceRole device : devices) Open(device);
}

void DeviceApply::Open(DeviceRole device) {
  // Open does nothing beside a window or without a backend.
  if (!ok() || host_ != nullptr) return;
  CHidDev* model = session_.models().Get(device);
  std::unique_ptr<CHidDrv>& driver = drivers_.by_role[RoleIndex(device)];
  // After the first call the driver has been moved into its model, so its slot is empty and later
  // calls return here.
  if (!model || !driver) return;
  // mouse_found_ follows every discovery, including a failed one.
  const bool found = driver->FindDev() == Discovery::kFound;
  if (device == DeviceRole::kMouse) {
    mouse_found_ = found;
    // The program keeps one record of the mouse state, which discovery
    // fills and the model reads; here the driver has its own, so the
    // session's takes what discovery read.
    if (mouse_found_) session_.mouse_state() = *drivers_.mouse_state;
  }
  // The model gets the driver whether or not discovery found the device.
  model->SetDriver(std::move(driver));
}

DeviceApply::~DeviceApply() {
  const DeviceModels& models = session_.models();
  for (DeviceRole role : kDeviceRoles)
    if (CHidDev* model = models.Get(role)) model->SetDriver(nullptr);
  if (models.mouse()) models.mouse()->SetPointerSettings(nullptr);
}

CHidDev* DeviceApply::Model(DeviceRole device) const { return session_.models().Get(device); }

std::optional<ApplyOutcome> DeviceApply::Run(DeviceRole device, ApplyFlags flags, bool reset,
                                             ProgressWindows* progress) {
  if (host_ != nullptr) {
    // Beside a window, a device without a model gives none, as without one.
    if (Model(device) == nullptr) return std::nullopt;
    // What the command changed is saved by now.
    session_.ReleaseStoreLock();
    // Only the mouse passes a pointer to the session's current DPI level; the other devices pass
    // null.
    return host_->Apply(device, flags, reset,
                        device == DeviceRole::kMouse ? &session_.mouse_state().g_nCurDpiLevel : nullptr, progress);
  }
  // Opening first lets Run apply to a device that the constructor's list left out.
  Open(device);
  CHidDev* model = Model(device);
  // None without a backend, without a model, or when the model holds no driver.
  if (!ok() || model == nullptr || model->driver() == nullptr) return std::nullopt;
  // The reset mark is set on the model before its apply thread starts.
  if (reset) model->m_bReset = 1;
  ApplyEnv env{session_.app().gVar(), session_.prompts(), *backend_->pacer, &session_.store(), &session_.macros(),
               progress};
  ApplyRequest block;
  // Each call starts its own apply thread, waits on the outcome of the one request it sends, then
  // stops the thread before returning.
  StartApplyThread(block, *model, device, env);
  const ApplyOutcome outcome = block.WaitFor(RequestApply(block, flags));
  StopApplyThread(block);
  return outcome;
}

int DeviceApply::SendMode(int m) {
  if (host_ != nullptr) {
    session_.ReleaseStoreLock();
    // The host's result is turned into the same 1/0 as the direct path.
    return host_->SendMode(m) ? 1 : 0;
  }
  Open(DeviceRole::kMouse);
  CHidDev* model = Model(DeviceRole::kMouse);
  CHidDrv* drv = model != nullptr ? model->driver() : nullptr;
  if (drv == nullptr) return 0;
  // A mode the mouse refuses is logged with the driver's last error and reported as 0.
  if (!drv->SetMode(m, 0, 0)) {
    g_pfnLog("SetMode err=0x%x", static_cast<unsigned>(drv->LastError()));
    return 0;
  }
  return 1;
}

}  // namespace nimbrel::cli
