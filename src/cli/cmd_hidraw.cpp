// nimbrelctl hidraw: what the hidraw backend sees — every node with its ids,
// product string, whether we may open it, and its top-level collections with
// the report lengths that the drivers select by. The first place to look when
// a device is "not found" or "refused".
#include <cstring>
#include <ostream>

#include "cli/cli.h"
#include "cli/json_writer.h"
#include "platform/hidraw_access.h"

namespace nimbrel::cli {
namespace {

// Formats only the low 16 bits as four lowercase hex digits, zero-padded, so 0x1a2b3c becomes
// "2b3c" and 0x5 becomes "0005"; the 8-byte buffer holds those four digits and the terminator.
std::string Hex4(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04x", value & 0xFFFF);
  return text;
}

// Turns a ProbeAccess result into text: 0 is "ok", and EACCES or EPERM is "refused", the case the
// text output follows with the udev hint. Any other error number gets the C library's message for
// it.
std::string AccessText(int error) {
  if (error == 0) return "ok";
  if (error == EACCES || error == EPERM) return "refused";
  return std::strerror(error);
}

// --sysfs points enumeration at another sysfs tree and turns udev off; --dev only moves the root
// of the device nodes. Both options are taken out of the arguments first, so any word still left
// ends the command with exit code 2.
int RunHidraw(Invocation& inv) {
  HidrawPaths paths;
  if (auto sysfs = TakeOption(inv.args, "--sysfs")) {
    paths.sysfs_root = *sysfs;
    paths.use_udev = false;
  }
  if (auto dev = TakeOption(inv.args, "--dev")) paths.dev_root = *dev;
  if (!inv.args.empty()) {
    *inv.err << "nimbrelctl hidraw: unexpected " << inv.args.front() << "\n";
    return 2;
  }
  const HidrawAccess access(paths);
  const auto nodes = EnumerateHidrawNodes(paths);
  std::ostream& out = *inv.out;

  // In JSON each node is one object. A descriptor that fails to parse gives "descriptor_error" in
  // place of "collections", without the byte offset the text output adds. With no nodes the output
  // is just [], not the text message.
  if (inv.options.json) {
    JsonWriter w(out);
    w.BeginArray();
    for (const auto& node : nodes) {
      ReportDescriptorError error;
      const auto collections = ParseReportDescriptor(node.descriptor, &error);
      w.BeginObject();
      w.Field("node", node.devnode).Field("vid", Hex4(node.vendor_id)).Field("pid", Hex4(node.product_id));
      w.Field("product", node.product).Field("access", AccessText(access.ProbeAccess(node.devnode)));
      if (!collections) {
        w.Field("descriptor_error", error.text);
      } else {
        w.Key("collections").BeginArray();
        for (const auto& c : *collections) {
          w.BeginObject();
          w.Field("usage_page", Hex4(c.usage_page)).Field("usage", Hex4(c.usage));
          w.Field("input", c.InputLength()).Field("output", c.OutputLength()).Field("feature", c.FeatureLength());
          w.EndObject();
        }
        w.EndArray();
      }
      w.EndObject();
    }
    w.EndArray();
    return 0;
  }

  if (nodes.empty()) {
    out << "No hidraw devices found.\n";
    return 0;
  }
  for (const auto& node : nodes) {
    const int access_error = access.ProbeAccess(node.devnode);
    out << node.devnode << "  " << Hex4(node.vendor_id) << ":" << Hex4(node.product_id) << "  \"" << node.product
        << "\"  access " << AccessText(access_error) << "\n";
    // The udev hint is printed only for permission errors; a missing node or another failure shows
    // only its error text.
    if (access_error == EACCES || access_error == EPERM) {
      out << "  install the udev rule 70-nimbrel.rules and plug the device in again\n";
    }
    ReportDescriptorError error;
    const auto collections = ParseReportDescriptor(node.descriptor, &error);
    // A refused descriptor skips the collections of this node only; the remaining nodes are still
    // listed.
    if (!collections) {
      out << "  report descriptor refused: " << error.text << " at byte " << error.offset << "\n";
      continue;
    }
    for (std::size_t i = 0; i < collections->size(); ++i) {
      const auto& c = (*collections)[i];
      out << "  collection " << i << ": page " << Hex4(c.usage_page) << " usage " << Hex4(c.usage) << "  input "
          << c.InputLength() << "  output " << c.OutputLength() << "  feature " << c.FeatureLength() << "\n";
    }
  }
  return 0;
}

}  // namespace

NIMBREL_COMMAND("hidraw", "hidraw [--sysfs DIR] [--dev DIR]   list hidraw nodes, access and HID collections", RunHidraw);

}  // namespace nimbrel::cli
