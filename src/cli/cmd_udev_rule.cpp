// nimbrelctl udev-rule: prints the udev rule for the vendor and product ids
// that a product data folder names (the bundled rule file is this output),
// so that an integrator with other ids gets a rule that matches them.
#include <cstdio>
#include <ostream>

#include "cli/app_session.h"
#include "cli/cli.h"
#include "cli/cli_prompts.h"
#include "cli/json_writer.h"
#include "devices/hid/device_usb_ids.h"
#include "platform/udev_rule.h"

namespace nimbrel::cli {
namespace {

std::string Hex4(std::uint16_t v) {
  char text[8];
  std::snprintf(text, sizeof text, "%04x", v);
  return text;
}

int RunUdevRule(Invocation& inv) {
  if (!inv.args.empty()) {
    *inv.err << "nimbrelctl: udev-rule takes no arguments (the data folder is --data-dir DIR)\n";
    return 2;
  }
  CliPrompts prompts(*inv.err);
  const auto session = AppSession::Open(inv, prompts);
  if (!session) return 1;
  const CNimbrelApp& app = session->app();
  const auto ids = DeviceUsbIds(app.gVar(), app.descriptions());
  if (inv.options.json) {
    JsonWriter w(*inv.out);
    w.BeginObject().Field("dataDir", app.szExeDir().string()).Key("ids").BeginArray();
    for (const auto& id : ids) {
      w.BeginObject()
          .Field("vid", Hex4(id.vid))
          .Field("pid", Hex4(id.pid))
          .Field("role", id.role)
          .Field("configured", id.configured)
          .EndObject();
    }
    w.EndArray().Field("rule", MakeUdevRule(ids)).EndObject();
  } else {
    *inv.out << MakeUdevRule(ids);
  }
  return 0;
}

}  // namespace

NIMBREL_COMMAND("udev-rule", "udev-rule    the udev rule for the device ids of the product data (--data-dir DIR)",
                RunUdevRule);

}  // namespace nimbrel::cli
