// nimbrelctl apply: sends the current profile to the devices as the Apply
// button does, on each device's apply thread, and waits for the result.
// --simulate applies to the virtual devices, --trace FILE records every
// transfer and wait.
#include <iostream>
#include <memory>
#include <string>

#include "cli/cli.h"
#include "cli/device_backend.h"
#include "cli/profile_session.h"
#include "devices/hid/device_drivers.h"
#include "devices/models/apply_thread.h"

namespace nimbrel::cli {
namespace {

// The progress window of the command line: a bar on standard error.
class ProgressBar final : public MessageSink, public ProgressWindows {
 public:
  explicit ProgressBar(std::ostream& err) : err_(err) {}
  MessageSink* FindProgressWindow() override { return this; }
  void Post(std::uint32_t message, std::uintptr_t wParam, std::intptr_t) override {
    std::lock_guard lock(mutex_);
    if (message == kProgressCloseMessage) {
      if (open_) err_ << "\n";
      open_ = false;
      return;
    }
    if (message != msg::kApplyProgress) return;
    open_ = true;
    const int pct = static_cast<int>(std::min<std::uintptr_t>(wParam, 100));
    err_ << "\r[" << std::string(pct / 5, '#') << std::string(20 - pct / 5, '.') << "] " << pct << "%" << std::flush;
  }

 private:
  std::ostream& err_;
  std::mutex mutex_;
  bool open_ = false;
};

int RunApply(Invocation& inv) {
  std::string device = "all";
  if (auto d = TakeOption(inv.args, "--device")) device = *d;
  const bool reset = TakeFlag(inv.args, "--reset");
  std::optional<int> flags;
  if (auto f = TakeOption(inv.args, "--flags")) {
    const auto n = ParseNumber(*f);
    if (!n || *n <= 0 || *n > 0xFFFF) {
      *inv.err << "nimbrelctl apply: bad --flags " << *f << "\n";
      return 2;
    }
    flags = static_cast<int>(*n);
  }
  if (!inv.args.empty()) {
    *inv.err << "nimbrelctl apply: unexpected " << inv.args.front() << "\n";
    return 2;
  }
  if (device != "all" && device != "mouse" && device != "keyboard" && device != "pad") {
    *inv.err << "nimbrelctl apply: --device takes mouse, keyboard, pad or all\n";
    return 2;
  }
  ProfileSession s(inv, {});
  if (!s.ok()) return 1;
  const GlobalSettings& g = s.app().gVar();
  DeviceDescriptions& descriptions = s.app().descriptions();

  const auto backend = OpenDeviceBackend(inv, g, descriptions);
  if (!backend) return 1;
  HidAccess* access = backend->access;
  Pacer* pacer = backend->pacer;

  DeviceDrivers drivers = MakeDeviceDrivers(*access, *pacer, s.prompts(), g, descriptions);
  ProgressBar bar(*inv.err);
  ApplyEnv env{g, s.prompts(), *pacer, &s.store(), &s.macros(), &bar};
  int failures = 0;
  auto run = [&](const char* name, CHidDev* model, std::unique_ptr<CHidDrv> drv, ApplyDevice kind) {
    if (model == nullptr || !drv) {
      if (device != "all") {
        *inv.err << "nimbrelctl apply: no " << name << " is configured\n";
        ++failures;
      }
      return;
    }
    drv->FindDev();
    model->SetDriver(std::move(drv));
    if (reset) model->m_bReset = 1;
    ApplyRequest block;
    StartApplyThread(block, *model, kind, env);
    const ApplyOutcome outcome = block.WaitFor(RequestApply(block, flags.value_or(FullApplyFlags(kind))));
    StopApplyThread(block);
    *inv.out << name << ": " << ApplyOutcomeName(outcome) << "\n";
    if (outcome != ApplyOutcome::kApplied) ++failures;
  };
  if (device == "all" || device == "mouse") {
    run("mouse", s.models().mouse.get(), std::move(drivers.mouse), ApplyDevice::kMouse);
  }
  if (device == "all" || device == "keyboard") {
    run("keyboard", s.models().keyboard.get(), std::move(drivers.keyboard), ApplyDevice::kKeyboard);
  }
  if (device == "all" || device == "pad") {
    run("pad", s.models().pad.get(), std::move(drivers.pad), ApplyDevice::kPad);
  }
  return failures == 0 ? 0 : 1;
}

}  // namespace

NIMBREL_COMMAND("apply", "apply [--device mouse|keyboard|pad|all] [--reset] [--flags 0xNNNN]  send the current profile",
                RunApply);

}  // namespace nimbrel::cli
