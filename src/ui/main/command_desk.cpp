#include "ui/main/command_desk.h"

#include <unistd.h>

#include <QMetaObject>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "app/chunked_output.h"
#include "app/nimbrel_app.h"
#include "base/log.h"
#include "cli/printable_output.h"
#include "devices/device_families.h"
#include "cli/cli.h"
#include "cli/profile_session.h"
#include "ui/main/nimbrel_dlg.h"
#include "ui/main/window_core.h"

namespace nimbrel {

namespace {

std::string Canonical(const std::filesystem::path& p) {
  std::error_code ec;
  const auto c = std::filesystem::weakly_canonical(p, ec);
  return (ec ? p : c).string();
}

std::string UsbText(int vid, int pid) {
  char text[16];
  std::snprintf(text, sizeof text, "%04x:%04x", static_cast<unsigned>(vid) & 0xFFFF, static_cast<unsigned>(pid) & 0xFFFF);
  return text;
}

InstanceMessage Reply(InstanceKind kind, std::string reason) { return InstanceMessage{kind, {std::move(reason)}}; }

}  // namespace

CommandDesk::CommandDesk(CNimbrelDlg& dlg, WindowCore& core, CNimbrelApp& app) : dlg_(dlg), core_(core), app_(app) {}

CommandDesk::~CommandDesk() { Close(); }

void CommandDesk::Close() {
  closing_ = true;
  std::unique_lock lock(state_mutex_);
  idle_.wait(lock, [this] { return active_ == 0; });
}

bool CommandDesk::OnGui(const std::function<void()>& fn) {
  struct Call {
    std::mutex mutex;
    std::condition_variable cv;
    bool abandoned = false;
    bool done = false;
  };
  if (closing_) return false;
  auto call = std::make_shared<Call>();
  // fn is the caller's, alive while it waits; a call given up is never run.
  QMetaObject::invokeMethod(
      &dlg_,
      [call, &fn] {
        std::lock_guard lock(call->mutex);
        if (call->abandoned) return;
        fn();
        call->done = true;
        call->cv.notify_all();
      },
      Qt::QueuedConnection);
  std::unique_lock lock(call->mutex);
  while (!call->done) {
    if (closing_) {
      call->abandoned = true;
      return false;
    }
    call->cv.wait_for(lock, std::chrono::milliseconds(50));
  }
  return true;
}

InstanceMessage CommandDesk::Handle(const InstanceMessage& request, const InstanceLock::ReplySink& send) {
  {
    std::lock_guard lock(state_mutex_);
    if (closing_) return Reply(InstanceKind::kBusy, "the window is closing");
    ++active_;
  }
  struct Leave {
    CommandDesk& desk;
    ~Leave() {
      std::lock_guard lock(desk.state_mutex_);
      --desk.active_;
      desk.idle_.notify_all();
    }
  } leave{*this};
  switch (request.kind) {
    case InstanceKind::kStatus: return Status();
    case InstanceKind::kRun: return Run(request, send);
    default: return Reply(InstanceKind::kRefused, "not a request of this window");
  }
}

InstanceMessage CommandDesk::Status() {
  cli::WindowStatus s;
  s.pid = static_cast<long>(::getpid());
  s.simulate = core_.options().simulate;
  s.product_dir = Canonical(app_.szExeDir());
  s.data_dir = Canonical(app_.szDataDir());
  const bool ok = OnGui([&] {
    s.shown = dlg_.isVisible();
    s.reapply = app_.gVar().nReapplyOnArrival != 0;
    if (core_.ProfilesLoaded()) {
      auto lock = core_.store().Lock();
      if (const ProfileRecord* cur = core_.store().Current()) {
        s.profile = cur->Name();
        s.profile_id = cli::ProfileIdText(cur->id);
      }
    }
    s.devices = DevicesNow();
  });
  if (!ok) return Reply(InstanceKind::kBusy, "the window is closing");
  return InstanceMessage{InstanceKind::kOk, cli::WindowStatusFields(s)};
}

InstanceMessage CommandDesk::Run(const InstanceMessage& request, const InstanceLock::ReplySink& send) {
  const auto run = DecodeRunRequest(request);
  if (!run) return Reply(InstanceKind::kRefused, "the command request is malformed");
  // The window carries a command out on its own product data, profiles and
  // devices: another folder or the other kind of devices would be another
  // program's.
  const std::string product_dir = Canonical(app_.szExeDir());
  const std::string data_dir = Canonical(app_.szDataDir());
  if (run->product_dir != product_dir)
    return Reply(InstanceKind::kRefused, "the running window uses the product data folder " + product_dir + ", not " +
                                             run->product_dir + " (give --data-dir " + product_dir +
                                             ", or close the window)");
  if (run->data_dir != data_dir)
    return Reply(InstanceKind::kRefused, "the running window keeps its profiles in " + data_dir + ", not " +
                                             run->data_dir + " (XDG_DATA_HOME differs)");
  const bool simulate = core_.options().simulate;
  if (run->simulate != simulate)
    return Reply(InstanceKind::kRefused, simulate ? "the running window works on the virtual devices: give --simulate"
                                                  : "the running window works on the attached devices: leave out "
                                                    "--simulate, or close the window");

  std::unique_lock one_at_a_time(run_mutex_);
  const auto give_up = std::chrono::steady_clock::now() + kModalWait;
  for (;;) {
    bool ready = false;
    if (!OnGui([&] { ready = dlg_.ReadyForCommand(); })) return Reply(InstanceKind::kBusy, "the window is closing");
    if (ready) break;
    if (std::chrono::steady_clock::now() >= give_up)
      return Reply(InstanceKind::kBusy, "a pop-up or dialog is open in the window; close it and send the command again");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  g_pfnLog("Command of nimbrelctl: %s", run->argv.front().c_str());
  // The output goes to nimbrelctl while the command runs; if nimbrelctl
  // went away meanwhile, the command still runs to its end.
  ChunkedOutput output(send);
  cli::Invocation inv;
  inv.options.data_dir = app_.szExeDir();
  inv.options.simulate = simulate;
  inv.options.json = run->json;
  inv.command = run->argv.front();
  inv.args.assign(run->argv.begin() + 1, run->argv.end());
  inv.terminal_out = &output.out();
  inv.terminal_err = &output.err();
  inv.host = this;
  int code = 1;
  {
    // Filtered here, as nimbrelctl filters what it prints itself; it
    // passes the chunks on as they come. (Gone before the last flush: a
    // filter may hold back the first byte of a character.)
    cli::PrintableStream out(output.out());
    cli::PrintableStream err(output.err());
    inv.out = &out;
    inv.err = &err;
    code = cli::RunCommand(inv);
  }
  output.Flush();
  OnGui([this] { dlg_.AfterCommand(); });
  return EncodeRunReply(RunReply{code, {}, {}});
}

std::optional<MouseDeviceState> CommandDesk::MouseState() {
  // Read here, not on the GUI thread: the command holds the store lock now,
  // which an edit of the window may be waiting for on the GUI thread. The
  // levels are plain numbers the device threads write, read as the window's
  // pages read them; the hub lives until Close has waited for this command.
  DeviceHub* hub = core_.hub();
  if (hub == nullptr || hub->MouseState() == nullptr) return std::nullopt;
  return *hub->MouseState();
}

std::optional<ApplyOutcome> CommandDesk::Apply(DeviceRole device, ApplyFlags flags, bool reset,
                                               const std::array<int, mouse::kModeCount>* dpi_levels,
                                               ProgressWindows* progress) {
  ApplyRequest* block = nullptr;
  std::uint64_t ticket = 0;
  // The user is at the terminal, not at the window: the apply's progress
  // goes to the command's progress bar, never to a pop-up of the window.
  EventSink* bar = progress != nullptr ? progress->FindProgressWindow() : nullptr;
  const bool ok = OnGui([&] {
    DeviceHub* hub = core_.hub();
    if (hub == nullptr || (block = hub->Block(device)) == nullptr) return;
    // What the command saved comes in before the apply copies the profile.
    core_.EnsureProfiles();
    dlg_.TakeInStore();
    if (dpi_levels && device == DeviceRole::kMouse && hub->MouseState())
      hub->MouseState()->g_nCurDpiLevel = *dpi_levels;
    CHidDev* model = hub->Models().Get(device);
    if (reset && model) model->m_bReset = 1;
    dlg_.SetCommandProgress(bar);
    ticket = hub->RequestApply(device, bar != nullptr ? flags : flags.Quiet());
    if (ticket == 0) dlg_.SetCommandProgress(nullptr);
  });
  if (!ok) return ApplyOutcome::kStopped;
  if (block == nullptr) return std::nullopt;
  if (ticket == 0) return ApplyOutcome::kStopped;
  // The block lives as long as the hub, which the window stops only after
  // Close has waited for this command.
  const ApplyOutcome outcome = block->WaitFor(ticket);
  // The bar is the command's: no later apply finds it.
  if (bar != nullptr) dlg_.SetCommandProgress(nullptr);
  return outcome;
}

bool CommandDesk::SendMode(int m) {
  bool sent = false;
  OnGui([&] {
    DeviceHub* hub = core_.hub();
    CHidDrv* drv = hub && hub->Drivers().mouse() ? hub->Drivers().mouse() : nullptr;
    if (drv == nullptr) return;
    core_.EnsureProfiles();
    dlg_.TakeInStore();
    sent = drv->SetMode(m, 0, 0) != 0;
    if (!sent) g_pfnLog("SetMode err=0x%x", static_cast<unsigned>(drv->LastError()));
  });
  return sent;
}

void CommandDesk::ReapplyChanged(bool on) {
  OnGui([&] { dlg_.ReapplyChanged(on); });
}

std::vector<cli::WindowDevice> CommandDesk::Devices() {
  std::vector<cli::WindowDevice> devices;
  OnGui([&] { devices = DevicesNow(); });
  return devices;
}

std::vector<cli::WindowDevice> CommandDesk::DevicesNow() const {
  const GlobalSettings& g = app_.gVar();
  const DeviceDescriptions& d = app_.descriptions();
  DeviceHub* hub = core_.hub();
  std::vector<cli::WindowDevice> out;
  for (const DeviceFamily& family : DeviceFamilies()) {
    if (!family.Configured(g)) continue;
    const UsbId usb = family.usb(d);
    out.push_back({family.name, UsbText(usb.vid, usb.pid), hub != nullptr && hub->Connected(family.role)});
  }
  return out;
}

}  // namespace nimbrel
