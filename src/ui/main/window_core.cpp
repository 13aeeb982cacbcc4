#include "ui/main/window_core.h"

#include "app/nimbrel_app.h"
#include "base/log.h"
#include "base/pacer.h"
#include "devices/virtual/configured_ids.h"
#include "model/macro_lookup.h"
#include "platform/desktop_pointer_settings.h"
#include "platform/device_monitor.h"
#include "platform/hidraw_access.h"
#include "platform/resume_watch.h"
#include "platform/xkb_keyboard_layout.h"

namespace nimbrel {

WindowCore::WindowCore(CNimbrelApp& app, UserPrompts& prompts, const WindowOptions& options)
    : app_(app), prompts_(prompts), options_(options) {
  layout_ = XkbKeyboardLayout::ForUserCompiledAside();
  sensor_ = std::make_unique<CurrentSensorLookup>(app.descriptions());
  keys_.settings = &app.gVar();
  keys_.texts = TextsOf(app.texts());
  keys_.layout = layout_.get();
  keys_.sensor = sensor_.get();
  macro_lookup_ = std::make_unique<MacroListLookup>(library_.macros, library_.bullets);
  keys_.macros = macro_lookup_.get();
  store_ = std::make_unique<CProList>(app.gVar(), ProfileFolders{app.szExeDir(), app.szDataDir()}, ids_,
                                      &app.descriptions());
  // A damaged store or a file that is not a plain one is shown as a pop-up.
  store_->SetPrompts(&prompts_);
  // The macro lists are read again only when a command of the command line
  // may have changed them (the pages hold on to their entries).
  sync_ = std::make_unique<StoreSync>(*store_, nullptr, HolderText("nimbrel"));
}

WindowCore::~WindowCore() { StopDevices(); }

bool WindowCore::Open() {
  const GlobalSettings& g = app_.gVar();
  if (options_.simulate) {
    simulated_ = MakeVirtualDemoSet(ConfiguredVirtualIds(g, app_.descriptions()));
    access_ = simulated_.access.get();
    base_pacer_ = std::make_unique<InstantPacer>();  // the virtual devices need no real waits
  } else {
    hidraw_ = std::make_unique<HidrawAccess>();
    access_ = hidraw_.get();
    base_pacer_ = std::make_unique<RealPacer>();
  }
  pacer_ = base_pacer_.get();
  if (options_.trace) {
    auto trace = TransferTrace::Create(*options_.trace);
    if (!trace) {
      g_pfnLog("Open trace file failed: %s", options_.trace->string().c_str());
      return false;
    }
    traced_access_ = std::make_unique<TracingHidAccess>(*access_, trace);
    traced_pacer_ = std::make_unique<TracingPacer>(*pacer_, trace);
    access_ = traced_access_.get();
    pacer_ = traced_pacer_.get();
  }
  pointer_ = MakeDesktopPointerSettings(options_.simulate ? PointerSettingsStore::kMemory
                                                          : PointerSettingsStore::kDesktop);
  // Macros the product ships for its default keys come first, then the
  // lists from the chosen macro folder.
  LoadMacroLibrary(library_, g, app_.szDataDir(), app_.szExeDir());
  return true;
}

int WindowCore::StartDevices(DeviceEventView& view, ProgressWindows* progress) {
  const GlobalSettings& g = app_.gVar();
  DeviceDescriptions& d = app_.descriptions();
  const TextTable& texts = app_.texts();
  hub_ = std::make_unique<DeviceHub>(*access_, *pacer_, service_pacer_, prompts_, g, d,
                                     MakeBehaviorConfig(g, d, [&texts](std::string_view id) { return texts.Text(id); }),
                                     view);
  HubData data;
  data.store = store_.get();
  data.macros = &library_;
  data.progress = progress;
  data.keys = keys_;
  data.pointer = pointer_.get();
  data.load_profiles = [this] { EnsureProfiles(); };
  data.reapply_on_arrival = g.nReapplyOnArrival != 0;
  hub_->SetData(std::move(data));
  if (g.nReapplyOnArrival != 0) EnsureResumeWatch();
  if (simulated_.access) {
    simulated_.access->SetPlugObserver(
        [hub = hub_.get()](const VirtualPlugEvent& e) { hub->PostDeviceChange(e.device_name, e.plugged); });
  } else {
    auto hot_plug = std::make_unique<DeviceMonitor>(
        [hub = hub_.get()](const DeviceChange& change) { hub->PostDeviceChange(change.name, change.arrived); });
    if (hot_plug->Start()) {
      hub_->AttachHotPlugSource(std::move(hot_plug));
    } else {
      g_pfnLog("No hot-plug monitor: plug events are not seen");
    }
  }
  return hub_->Start();
}

void WindowCore::EnsureResumeWatch() {
  // The virtual devices never sleep; a watch is made once, when the option
  // is first on (a connection to the system bus and a thread, idle).
  if (simulated_.access || resume_watch_tried_ || !hub_) return;
  resume_watch_tried_ = true;
  std::string why;
  if (auto watch = ResumeWatch::Start([hub = hub_.get()] { hub->PostResume(); }, &why)) {
    hub_->AttachResumeSource(std::move(watch));
  } else {
    // Re-apply after resume is off; on plug-in it works.
    g_pfnLog("No resume watch: %s", why.c_str());
  }
}

void WindowCore::StopDevices() {
  if (simulated_.access) simulated_.access->SetPlugObserver(nullptr);
  if (hub_) hub_->Shutdown();
}

void WindowCore::EnsureProfiles() {
  if (loaded_ || store_->Count() != 0) return;
  loaded_ = true;
  const std::string& proname = app_.texts().Text("tc_proname");
  const SyncResult r = sync_->Load(proname);
  if (!r.ok) {
    // The lock stayed held elsewhere: the window still needs its profiles;
    // its next change takes the lock again and merges.
    g_pfnLog("Load profiles: %s", r.message.c_str());
    if (store_->Count() == 0) store_->LoadProfiles(proname);
  }
}

void WindowCore::EnsureProfilesIfSwitchKeys() {
  if (app_.gVar().nMsFw != 0 && app_.descriptions().Ms.KeySwVk[0] != 0) EnsureProfiles();
}

bool WindowCore::SaveProfiles(std::string* why) {
  if (!loaded_ && store_->Count() == 0) return true;  // nothing loaded, nothing to save
  // Written whatever the difference (Apply and exit save as they always
  // did, and a store removed meanwhile is written again).
  const SyncResult r = sync_->Change([] { return true; });
  if (!r.ok) {
    g_pfnLog("SaveProfiles: %s", r.message.c_str());
    if (why) *why = r.message;
  }
  return r.ok;
}

void WindowCore::RequestQuietApply(DeviceRole target, ApplyFlags flags) {
  if (hub_) hub_->RequestApply(target, flags.Quiet());
}

bool WindowCore::IsApplying(DeviceRole target) const {
  if (!hub_) return false;
  ApplyRequest* block = hub_->Block(target);
  return block != nullptr && block->Busy();
}

}  // namespace nimbrel
