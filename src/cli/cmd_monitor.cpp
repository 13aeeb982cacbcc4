// nimbrelctl monitor: runs the device hub on the current profile and prints
// what the on-screen notification would show for every notification of the
// mouse, every plug event of a configured device and every key-set switch
// of the combo keyboard, until Ctrl+C or --seconds N. It shares the stores
// as the window does: it holds the store lock only to load and to save,
// takes in what other commands write while it runs, and at the end saves
// what it changed itself merged with theirs. With --simulate,
// --script FILE replays events on the virtual devices, one per line:
//   press dpi | press mode | press rate | rate N | mode N | dpi N
//   unplug mouse|keyboard|pad | plug mouse|keyboard|pad
//   switch key N (the keyboard's switch key 1..3) | wait MS   (# starts a comment)
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>

#include "base/log.h"
#include "cli/bounded_input.h"
#include "cli/cli.h"
#include "cli/device_backend.h"
#include "cli/profile_session.h"
#include "descriptions/device_descriptions.h"
#include "devices/device_hub.h"
#include "devices/virtual/virtual_mouse.h"
#include "devices/virtual/virtual_olm_keyboard.h"
#include "devices/virtual/virtual_pad.h"
#include "devices/virtual/virtual_tarn_keyboard.h"
#include "model/store_sync.h"
#include "platform/desktop_pointer_settings.h"
#include "platform/device_monitor.h"
#include "platform/hidraw_access.h"
#include "platform/resume_watch.h"

namespace nimbrel::cli {
namespace {

using Clock = std::chrono::steady_clock;
// How long a scripted event may take to come back through the device's
// thread to the main thread.
constexpr auto kEventWait = std::chrono::seconds(10);
// The longest wait a script line or --seconds asks for: about 68 years, far
// inside what the clock's end times can hold.
constexpr long long kLongestWaitMs = 2147483647LL * 1000;

// SIGINT and SIGTERM write one byte here; the main loop polls the read end.
int g_signal_pipe[2] = {-1, -1};

void OnSignal(int) {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] ssize_t n = write(g_signal_pipe[1], &byte, 1);
  errno = saved;
}

class SignalPipe {
 public:
  SignalPipe() {
    if (pipe2(g_signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &old_int_);
    sigaction(SIGTERM, &action, &old_term_);
    installed_ = true;
  }
  ~SignalPipe() {
    if (installed_) {
      sigaction(SIGINT, &old_int_, nullptr);
      sigaction(SIGTERM, &old_term_, nullptr);
    }
    for (int& fd : g_signal_pipe) {
      if (fd >= 0) close(fd);
      fd = -1;
    }
  }
  int Fd() const { return g_signal_pipe[0]; }

 private:
  bool installed_ = false;
  struct sigaction old_int_ {};
  struct sigaction old_term_ {};
};

// The printing side of the main window.
class PrintingView final : public DeviceEventView {
 public:
  explicit PrintingView(std::ostream& out) : out_(out) {}
  bool HasNotificationWindow() const override { return true; }
  void ShowNotification(const NotificationTexts& t) override {
    out_ << "notification: " << t.dpi;
    for (const std::string* line : {&t.value, &t.y, &t.mode}) {
      if (!line->empty()) out_ << " | " << *line;
    }
    out_ << "\n" << std::flush;
  }
  void ModeChanged(int m) override { out_ << "mode: " << m + 1 << "\n" << std::flush; }
  bool HasRatePage() const override { return true; }
  void ShowRate(int code) override { out_ << "report rate: " << std::hex << code << std::dec << " Hz\n" << std::flush; }
  void PlugEvent(std::string_view device, bool arrived) override {
    out_ << (arrived ? "plugged in: " : "unplugged: ") << device << "\n" << std::flush;
  }
  void DeviceStatus(bool connected) override {
    out_ << "mouse: " << (connected ? "connected" : "not connected") << "\n" << std::flush;
  }
  void ExitProgram() override {
    out_ << "the last device is gone: exit\n" << std::flush;
    exit_ = true;
  }
  void HideMainWindow() override { out_ << "the last device is gone: hide\n" << std::flush; }
  void SensorChanged(int sensor) override {
    out_ << "sensor: 0x" << std::hex << sensor << std::dec << "\n" << std::flush;
  }
  // The key set the combo keyboard chose for the mouse's second mode (the
  // number the key command takes).
  void ShowKeyTable(int table) override {
    out_ << "key set: " << table << " (mode 2)\n" << std::flush;
    ++key_tables_;
  }
  bool exit_requested() const { return exit_; }
  int key_tables() const { return key_tables_; }

 private:
  std::ostream& out_;
  bool exit_ = false;
  int key_tables_ = 0;
};

class Monitor {
 public:
  Monitor(DeviceHub& hub, PrintingView& view, int signal_fd, StoreSync& sync)
      : hub_(hub), view_(view), signal_fd_(signal_fd), sync_(sync) {}

  // Handles events until the deadline, a signal or the exit request.
  // until_one: return as soon as one event was handled.
  bool Pump(Clock::time_point deadline, bool until_one = false) {
    for (;;) {
      while (auto event = hub_.Queue().Take()) {
        hub_.Dispatch(*event);
        if (view_.exit_requested()) return false;
        if (until_one) return true;
      }
      TakeInOthers();
      const auto now = Clock::now();
      if (now >= deadline) return true;
      // Woken at least this often to look whether another process wrote
      // the stores.
      int timeout = kStoreLook;
      if (deadline != Clock::time_point::max()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() + 1;
        timeout = static_cast<int>(std::min<long long>(left, kStoreLook));
      }
      pollfd fds[2] = {{hub_.Queue().Fd(), POLLIN, 0}, {signal_fd_, POLLIN, 0}};
      const int rc = poll(fds, signal_fd_ >= 0 ? 2 : 1, timeout);
      if (rc < 0 && errno != EINTR) return false;
      if (signal_fd_ >= 0 && (fds[1].revents & POLLIN)) {
        stopped_ = true;
        return false;
      }
    }
  }
  bool stopped() const { return stopped_; }
  DeviceHub& hub() { return hub_; }
  // What another process wrote into the stores reaches the profiles the
  // hub applies from (the changes of this process that are not saved yet
  // stay).
  void TakeInOthers() {
    if (!sync_.ChangedOnDisk()) return;
    const SyncResult r = sync_.Refresh();
    if (!r.ok) g_pfnLog("monitor: %s", r.message.c_str());
  }
  PrintingView& view() { return view_; }

 private:
  DeviceHub& hub_;
  PrintingView& view_;
  int signal_fd_;
  StoreSync& sync_;
  bool stopped_ = false;
  static constexpr int kStoreLook = 500;  // milliseconds
};

std::shared_ptr<VirtualDevice> DeviceByName(const VirtualDemoSet& set, const std::string& name) {
  if (name == "mouse") return set.mouse;
  if (name == "keyboard") {
    if (set.tarn) return set.tarn;
    return set.olm;
  }
  if (name == "pad") return set.pad;
  return nullptr;
}

// One script line; false ends the replay (stop or exit). Lines that cannot
// be replayed are reported and skipped, and set line_failed (the command
// then ends with 2).
bool RunScriptLine(const std::string& line, int number, VirtualDemoSet& set, Monitor& monitor,
                   const std::array<std::uint8_t, 3>& switch_keys, std::ostream& out, std::ostream& err,
                   bool& line_failed) {
  std::istringstream words(line);
  std::string verb, what;
  words >> verb;
  if (verb.empty() || verb[0] == '#') return true;
  words >> what;
  auto fail = [&](const std::string& why) {
    line_failed = true;
    err << "nimbrelctl monitor: script line " << number << ": " << why << ": " << line << "\n";
    return true;
  };
  // A button on the mouse: its report reaches the main thread through the
  // service thread; wait for it. The wait ends with the first event; its
  // bound is generous so that a busy machine does not lose the event.
  auto press = [&](bool queued) {
    if (!queued) return fail("the mouse did not take it (unplugged or out of range)");
    return monitor.Pump(Clock::now() + kEventWait, true);
  };
  auto number_of = [](const std::string& text) -> std::optional<long long> { return ParseNumber(text); };
  if (verb == "press") {
    if (!set.mouse) return fail("no mouse");
    if (what == "dpi") return press(set.mouse->PressDpiButton());
    if (what == "mode") return press(set.mouse->PressModeButton());
    if (what == "rate") return press(set.mouse->PressRateButton());
    return fail("unknown button");
  }
  if (verb == "rate" || verb == "mode" || verb == "dpi") {
    if (!set.mouse) return fail("no mouse");
    const auto value = number_of(what);
    if (!value) return fail("number expected");
    const int v = static_cast<int>(*value);
    return press(verb == "rate" ? set.mouse->NotifyRate(v) : verb == "mode" ? set.mouse->NotifyMode(v)
                                                                              : set.mouse->NotifyDpi(v));
  }
  if (verb == "unplug" || verb == "plug") {
    auto device = DeviceByName(set, what);
    if (!device) return fail("no such device");
    if (verb == "unplug") device->Unplug(); else device->Plug();
    return monitor.Pump(Clock::now(), false);
  }
  if (verb == "switch") {
    std::string n;
    words >> n;
    const auto k = number_of(n);
    if (what != "key" || !k) return fail("switch key N expected");
    if (!set.switch_keyboard || switch_keys[0] == 0) return fail("no switch keyboard (the mouse names no switch keys)");
    if (*k < 1 || *k > 3 || switch_keys[*k - 1] == 0) return fail("switch key 1, 2 or 3 expected");
    if (!set.switch_keyboard->PressSwitchKey(switch_keys[*k - 1])) return fail("the keyboard did not take it (unplugged)");
    // The key reaches the main thread through the monitor thread; a key set
    // that changed is applied to the mouse at once. Wait for that apply, so
    // that the script goes on from a settled mouse.
    const int shown = monitor.view().key_tables();
    if (!monitor.Pump(Clock::now() + kEventWait, true)) return false;
    ApplyRequest* block = monitor.hub().Block(DeviceRole::kMouse);
    if (block && monitor.view().key_tables() != shown) {
      out << "mouse apply: " << ApplyOutcomeName(block->WaitIdle()) << "\n" << std::flush;
    }
    return true;
  }
  if (verb == "wait") {
    const auto ms = number_of(what);
    if (!ms) return fail("milliseconds expected");
    // Beyond the bound the end time would overflow the clock and the wait
    // end at once.
    if (*ms < 0 || *ms > kLongestWaitMs) return fail("wait takes 0 to " + std::to_string(kLongestWaitMs) + " ms");
    return monitor.Pump(Clock::now() + std::chrono::milliseconds(*ms));
  }
  return fail("unknown event");
}

int RunMonitor(Invocation& inv) {
  const std::optional<std::string> seconds_text = TakeOption(inv.args, "--seconds");
  const std::optional<std::string> script_path = TakeOption(inv.args, "--script");
  if (!inv.args.empty()) {
    *inv.err << "nimbrelctl monitor: unexpected " << inv.args.front() << "\n";
    return 2;
  }
  std::optional<long long> seconds;
  if (seconds_text) {
    seconds = ParseNumber(*seconds_text);
    if (!seconds) {
      *inv.err << "nimbrelctl monitor: --seconds takes a number of seconds\n";
      return 2;
    }
    // A larger number would overflow the clock's end time, and the monitor
    // would end at once instead of running that long.
    if (*seconds < 0 || *seconds > kLongestWaitMs / 1000) {
      *inv.err << "nimbrelctl monitor: --seconds takes 0 to " << kLongestWaitMs / 1000 << "\n";
      return 1;
    }
  }
  if (script_path && !inv.options.simulate) {
    *inv.err << "nimbrelctl monitor: --script replays events on the virtual devices: give --simulate\n";
    return 2;
  }
  std::vector<std::string> script;
  if (script_path) {
    const BoundedText read = ReadBoundedFile(*script_path, InputBounds{1 << 20, 100000, 1024});
    if (!read.text) {
      *inv.err << "nimbrelctl monitor: " << read.error << "\n";
      return 1;
    }
    std::istringstream in(*read.text);
    for (std::string line; std::getline(in, line);) script.push_back(line);
  }
  // The profiles as the window loads them: the notifications and the switch
  // keys change the current one.
  ProfileSession s(inv, {});
  if (!s.ok()) return 1;
  // Loaded under the lock; from here on the stores are shared.
  StoreSync sync(s.store(), nullptr, HolderText("nimbrelctl monitor"), StoreLockWait());
  if (const SyncResult r = sync.AdoptLoaded(); !r.ok) *inv.err << "nimbrelctl monitor: " << r.message << "\n";
  s.ReleaseStoreLock();
  const GlobalSettings& g = s.app().gVar();
  DeviceDescriptions& descriptions = s.app().descriptions();
  RealPacer service_pacer;
  const auto backend = OpenDeviceBackend(inv, g, descriptions);
  if (!backend) return 1;
  if (backend->hidraw && backend->hidraw->Collections().empty())
    *inv.err << "nimbrelctl monitor: no HID device is attached (no hidraw node found); waiting for one to be plugged in "
                "(--simulate runs on the virtual devices)\n";
  HidAccess* access = backend->access;
  Pacer* pacer = backend->pacer;
  VirtualDemoSet& simulated = backend->simulated;

  const TextTable& texts = s.texts();
  PrintingView view(*inv.out);
  // An apply the hub runs sends the mouse mode's pointer settings to the
  // desktop, as the apply command does.
  const auto pointer = MakeDesktopPointerSettings(inv.options.simulate ? PointerSettingsStore::kMemory
                                                                       : PointerSettingsStore::kDesktop);
  DeviceHub hub(*access, *pacer, service_pacer, s.prompts(), g, descriptions,
                MakeBehaviorConfig(g, descriptions, [&texts](std::string_view id) { return texts.Text(id); }), view);
  HubData data;
  data.pointer = pointer.get();
  data.store = &s.store();
  data.macros = &s.macros();
  data.keys = s.keys();
  data.reapply_on_arrival = g.nReapplyOnArrival != 0;
  hub.SetData(std::move(data));
  if (g.nReapplyOnArrival != 0 && !inv.options.simulate) {
    // ReapplyOnArrival also covers the wake-up from sleep; without a system
    // bus that part is off (the watch logs why) and the rest works.
    std::string why;
    if (auto watch = ResumeWatch::Start([&hub] { hub.PostResume(); }, &why)) {
      hub.AttachResumeSource(std::move(watch));
    } else {
      *inv.err << "nimbrelctl monitor: no system bus (" << why << "): no re-apply after resume\n";
    }
  }
  if (simulated.access) {
    // Plugging a virtual device drives the same path as the hot-plug
    // monitor; the hub drops what arrives once it shuts down.
    simulated.access->SetPlugObserver(
        [&hub](const VirtualPlugEvent& e) { hub.PostDeviceChange(e.device_name, e.plugged); });
  } else {
    // Real devices: the hot-plug monitor feeds the hub from its own
    // thread; the hub stops it first at shutdown.
    auto hot_plug = std::make_unique<DeviceMonitor>(
        [&hub](const DeviceChange& change) { hub.PostDeviceChange(change.name, change.arrived); });
    if (hot_plug->Start()) {
      hub.AttachHotPlugSource(std::move(hot_plug));
    } else {
      *inv.err << "nimbrelctl monitor: no hot-plug monitor, plug events are not seen\n";
    }
  }
  hub.Start();
  SignalPipe signals;
  Monitor monitor(hub, view, signals.Fd(), sync);
  bool go_on = true;
  bool script_failed = false;
  for (std::size_t i = 0; i < script.size() && go_on; ++i) {
    go_on = RunScriptLine(script[i], static_cast<int>(i + 1), simulated, monitor, descriptions.Ms.KeySwVk, *inv.out,
                          *inv.err, script_failed);
  }
  if (go_on) {
    if (seconds) {
      monitor.Pump(Clock::now() + std::chrono::seconds(*seconds));
    } else if (script.empty()) {
      monitor.Pump(Clock::time_point::max());
    } else {
      monitor.Pump(Clock::now());  // what the script left
    }
  }
  if (simulated.access) simulated.access->SetPlugObserver(nullptr);
  // As the window's exit: the switch keys leave their key-switch state, the
  // profiles and the current id are saved, then the devices are released.
  hub.SetKbMonitorState(0);
  // What this run changed (the levels, modes and key sets the devices
  // reported) over what others wrote meanwhile.
  int rc = 0;
  if (const SyncResult r = sync.SaveOwn(); !r.ok) {
    *inv.err << "nimbrelctl monitor: " << r.message << "\n";
    rc = 1;
  }
  hub.Shutdown();
  if (monitor.stopped()) *inv.out << "stopped\n";
  // A script line that could not be replayed was reported and skipped; the
  // run still says that its script was not all right.
  if (rc == 0 && script_failed) rc = 2;
  return rc;
}

}  // namespace

NIMBREL_COMMAND("monitor",
                "monitor [--seconds N] [--script FILE]  print the mouse's notifications and plug events "
                "(--script replays virtual events under --simulate)",
                RunMonitor);

}  // namespace nimbrel::cli
