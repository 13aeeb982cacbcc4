// nimbrelctl apply: sends the current profile to the devices as the Apply
// button does, on each device's apply thread, and waits for the result.
// --simulate applies to the virtual devices, --trace FILE records every
// transfer and wait.
#include <iostream>
#include <memory>
#include <string>

#include "cli/cli.h"
#include "cli/device_apply.h"
#include "cli/profile_session.h"

namespace nimbrel::cli {
namespace {

int RunApply(Invocation& inv) {
  std::string device = "all";
  if (auto d = TakeOption(inv.args, "--device")) device = *d;
  const bool reset = TakeFlag(inv.args, "--reset");
  std::optional<ApplyFlags> flags;
  if (auto f = TakeOption(inv.args, "--flags")) {
    const auto n = ParseNumber(*f);
    if (!n || *n <= 0 || *n > 0xFFFF) {
      *inv.err << "nimbrelctl apply: --flags takes a number 0x0001 to 0xFFFF, not " << *f << "\n";
      return 2;
    }
    flags = ApplyFlags::FromBits(static_cast<std::uint32_t>(*n));
  }
  if (!inv.args.empty()) {
    // An option given last without its value stays behind.
    const std::string& a = inv.args.front();
    *inv.err << "nimbrelctl apply: "
             << (a == "--device" || a == "--flags" ? a + " needs a value" : "unexpected " + a +
                 "; apply takes [--device mouse|keyboard|pad|all] [--reset] [--flags 0xNNNN]")
             << "\n";
    return 2;
  }
  if (device != "all" && FamilyNamed(device) == nullptr) {
    *inv.err << "nimbrelctl apply: --device takes mouse, keyboard, pad or all\n";
    return 2;
  }
  ProfileSession s(inv, {});
  if (!s.ok()) return 1;
  // Only the devices applied to are looked for: --device pad leaves the
  // mouse and the keyboard alone.
  DeviceApply devices(inv, s, {});
  if (!devices.ok()) return 1;
  for (const DeviceFamily& family : DeviceFamilies())
    if (device == "all" || device == family.name) devices.Open(family.role);
  ProgressBar bar(inv.terminal_err ? *inv.terminal_err : *inv.err);
  int failures = 0;
  for (const DeviceFamily& family : DeviceFamilies()) {
    const char* name = family.name;
    if (device != "all" && device != name) continue;
    const auto outcome = devices.Run(family.role, flags.value_or(family.full_apply), reset, &bar);
    if (!outcome) {
      if (device != "all") {
        *inv.err << "nimbrelctl apply: no " << name << " is configured\n";
        ++failures;
      }
      continue;
    }
    *inv.out << name << ": " << ApplyOutcomeName(*outcome) << "\n";
    if (*outcome != ApplyOutcome::kApplied) ++failures;
  }
  return failures == 0 ? 0 : 1;
}

}  // namespace

NIMBREL_COMMAND("apply", "apply [--device mouse|keyboard|pad|all] [--reset] [--flags 0xNNNN]  send the current profile",
                RunApply);

}  // namespace nimbrel::cli
