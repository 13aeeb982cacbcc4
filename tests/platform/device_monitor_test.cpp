/*
 * Turns hot-plug uevents into device changes and checks each stage. First, property texts and
 * sysfs paths are parsed into vendor and product ids, each source with its own strict width and
 * field rules. Next, DeviceChangeTracker takes each Uevent and either reports an arrival or
 * removal or reports nothing: it keeps an add's ids for its remove, falls back to the path's ids,
 * and ignores events without ids or outside hidraw and USB devices. A change's name is what
 * MatchDevice compares with the configured mouse and pad. Finally, DeviceMonitor's thread start
 * and stop are run on the real machine. The two Show overloads render results as short strings, so
 * failures print readable diffs.
 */
#include "platform/device_monitor.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/uevent_ids.h"
#include "support/test_support.h"

namespace nimbrel {
namespace {

// Lowercase, four hex digits each, so {0x258A, 0x50} prints "258a:0050"; sixteen bytes hold those
// nine characters and the terminator.
std::string Show(const std::optional<UsbId>& ids) {
  if (!ids) return "none";
  char text[16];
  std::snprintf(text, sizeof text, "%04x:%04x", ids->vid, ids->pid);
  return text;
}

TEST(UeventIds, PropertyTexts) {
  struct Case {
    const char* what;
    std::optional<UsbId> got;
    const char* want;
  };
  // HID_ID is bus:vendor:product in hex with at most eight digits per field, and the value must
  // fit 16 bits. So "0001258A" is refused, and so is the nine-digit "00000258A", though its value
  // would fit. PRODUCT needs exactly three slash fields of at most four digits each, with no blank
  // before them. An ID pair needs four digits on each side. A path folder needs bus:VVVV:PPPP
  // followed by a non-empty instance.
  const Case cases[] = {
      {"HID_ID usb", ParseHidId("0003:0000258A:00000050"), "258a:0050"},
      {"HID_ID bluetooth", ParseHidId("0005:0000046D:0000B023"), "046d:b023"},
      {"HID_ID short fields", ParseHidId("0003:258A:50"), "258a:0050"},
      {"HID_ID vendor above 16 bits", ParseHidId("0003:0001258A:00000050"), "none"},
      {"HID_ID two fields", ParseHidId("0003:0000258A"), "none"},
      {"HID_ID four fields", ParseHidId("0003:0000258A:00000050:1"), "none"},
      {"HID_ID empty product", ParseHidId("0003:0000258A:"), "none"},
      {"HID_ID not hex", ParseHidId("0003:0000258G:00000050"), "none"},
      {"HID_ID sign", ParseHidId("0003:-000258A:00000050"), "none"},
      {"HID_ID bad bus", ParseHidId("xx:0000258A:00000050"), "none"},
      {"HID_ID nine digits", ParseHidId("0003:00000258A:00000050"), "none"},
      {"HID_ID empty", ParseHidId(""), "none"},
      {"PRODUCT", ParseUsbProduct("258a/50/100"), "258a:0050"},
      {"PRODUCT full width", ParseUsbProduct("258A/1007/0105"), "258a:1007"},
      {"PRODUCT no bcd", ParseUsbProduct("258a/50"), "none"},
      {"PRODUCT empty bcd", ParseUsbProduct("258a/50/"), "none"},
      {"PRODUCT five digits", ParseUsbProduct("1258a/50/100"), "none"},
      {"PRODUCT extra field", ParseUsbProduct("258a/50/100/1"), "none"},
      {"PRODUCT blank", ParseUsbProduct(" 258a/50/100"), "none"},
      {"ID pair", ParseUsbIdPair("258a", "0028"), "258a:0028"},
      {"ID pair short", ParseUsbIdPair("258a", "28"), "none"},
      {"ID pair missing", ParseUsbIdPair("", ""), "none"},
      {"ID pair not hex", ParseUsbIdPair("25x8", "0028"), "none"},
      {"path uhid", HidIdsFromDevpath("/sys/devices/virtual/misc/uhid/0003:258A:0050.0001/hidraw/hidraw0"),
       "258a:0050"},
      {"path usb", HidIdsFromDevpath("/sys/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.1/0003:258A:1007.000A/"
                                     "hidraw/hidraw3"),
       "258a:1007"},
      {"path no hid folder", HidIdsFromDevpath("/sys/devices/pci0000:00/0000:00:14.0/usb1/1-2"), "none"},
      {"path no instance", HidIdsFromDevpath("/sys/devices/virtual/misc/uhid/0003:258A:0050./hidraw/hidraw0"),
       "none"},
      {"path short vendor", HidIdsFromDevpath("/sys/devices/virtual/misc/uhid/0003:258:0050.0001/hidraw/hidraw0"),
       "none"},
      {"path empty", HidIdsFromDevpath(""), "none"},
  };
  // Each result is compared as text, so a failure shows both forms and the case's label.
  for (const Case& c : cases) EXPECT_EQ(Show(c.got), c.want) << c.what;
}

TEST(UeventIds, UsbInterfaceInPath) {
  // Only a node below a USB interface folder such as "1-2:1.1" counts. That means a bus number, a
  // dash, a port and then config.interface; a missing port, a letter bus or a missing interface
  // number all fail, as do the uhid node and the USB device folder itself.
  const std::pair<const char*, bool> cases[] = {
      {"/sys/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.1/0003:258A:1007.000A/hidraw/hidraw3", true},
      {"/sys/devices/pci0000:00/0000:00:14.0/usb3/3-1/3-1.4/3-1.4.2/3-1.4.2:1.0/0003:258A:0050.0002/hidraw/hidraw1",
       true},
      {"/sys/devices/virtual/misc/uhid/0003:258A:0050.0001/hidraw/hidraw0", false},
      {"/sys/devices/pci0000:00/0000:00:14.0/usb1/1-2", false},  // the USB device itself
      {"/sys/devices/platform/x/1-:1.0/hidraw/hidraw0", false},
      {"/sys/devices/platform/x/a-2:1.0/hidraw/hidraw0", false},
      {"/sys/devices/platform/x/1-2:1/hidraw/hidraw0", false},
      {"", false},
  };
  for (const auto& [path, want] : cases) EXPECT_EQ(DevpathUnderUsbInterface(path), want) << path;
}

// The folder name of this uhid node carries 258A:0050, which the tracker falls back on when no
// HID_ID is given.
constexpr const char* kUhidPad = "/sys/devices/virtual/misc/uhid/0003:258A:0050.0001/hidraw/hidraw0";
// kUsbMouse is the USB device folder; kUsbMouseNode is a hidraw node below one of its interfaces.
constexpr const char* kUsbMouse = "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-2";
constexpr const char* kUsbMouseNode =
    "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.1/0003:258A:1007.000A/hidraw/hidraw3";
// A hidraw node of a device whose folder name carries no ids.
constexpr const char* kOddNode = "/sys/devices/platform/odd/hidraw/hidraw5";

// An empty hid_id stands for an event whose parent had no HID_ID, as when the parent is already
// gone.
Uevent Hidraw(const char* action, const char* syspath, const char* hid_id = "") {
  Uevent e;
  e.action = action;
  e.subsystem = "hidraw";
  e.syspath = syspath;
  e.parent_hid_id = hid_id;
  return e;
}

// The devtype defaults to usb_device; the interface case passes usb_interface to be ignored.
Uevent Usb(const char* action, const char* syspath, const char* product, const char* devtype = "usb_device") {
  Uevent e;
  e.action = action;
  e.subsystem = "usb";
  e.devtype = devtype;
  e.syspath = syspath;
  e.product = product;
  return e;
}

// "+258a:0050 <syspath>" / "-..." for a change, "." for nothing reported.
std::string Show(const std::optional<DeviceChange>& c) {
  if (!c) return ".";
  // Every reported change is also checked to carry the name DeviceChangeName builds from its own
  // ids and path.
  EXPECT_EQ(c->name, DeviceChangeName(c->id, c->syspath));
  return (c->arrived ? "+" : "-") + Show(std::optional<UsbId>(c->id)) + " " + c->syspath;
}

TEST(DeviceChangeTracker, Sequences) {
  struct Case {
    const char* what;
    std::vector<Uevent> events;
    std::vector<std::string> want;
    const char* log = nullptr;  // a log line expected
  };
  const std::string pad = kUhidPad;
  const std::string mouse = kUsbMouse;
  // PRODUCT is empty here, so the ids can only come from the vendor_id and model_id fields.
  Uevent usb_with_udev_ids = Usb("add", kUsbMouse, "");
  usb_with_udev_ids.vendor_id = "258a";
  usb_with_udev_ids.model_id = "1007";
  // HID_ID beats the path, and a remove reports the ids kept from its add. A remove never seen
  // added uses the path's ids, or is logged and dropped if there are none. Interface events and
  // hidraw nodes under a USB interface report nothing, because the usb_device event stands for the
  // device. In the last case the second remove yields 0050, which is both the first add's ids and
  // the ids in the path.
  const Case cases[] = {
      {"uhid node: HID_ID at add, the kept ids at remove",
       {Hidraw("add", kUhidPad, "0003:0000258A:00000050"), Hidraw("remove", kUhidPad)},
       {"+258a:0050 " + pad, "-258a:0050 " + pad}},
      {"parent gone at add: the ids of the path",
       {Hidraw("add", kUhidPad, ""), Hidraw("remove", kUhidPad)},
       {"+258a:0050 " + pad, "-258a:0050 " + pad}},
      {"HID_ID wins over the path",
       {Hidraw("add", kUhidPad, "0003:0000258A:00001007")},
       {"+258a:1007 " + pad}},
      {"remove never seen added: the path's ids",
       {Hidraw("remove", kUhidPad)},
       {"-258a:0050 " + pad}},
      {"remove never seen added and no ids: ignored",
       {Hidraw("remove", kOddNode)},
       {"."},
       "DeviceMonitor: remove of /sys/devices/platform/odd/hidraw/hidraw5 without vendor and product id, ignored"},
      {"remove of a node whose add had HID_ID but the path none: the kept ids",
       {Hidraw("add", kOddNode, "0003:0000258A:00000016"), Hidraw("remove", kOddNode)},
       {"+258a:0016 " + std::string(kOddNode), "-258a:0016 " + std::string(kOddNode)}},
      {"malformed HID_ID and no ids in the path: ignored",
       {Hidraw("add", kOddNode, "0003:0000258A")},
       {"."},
       "DeviceMonitor: add of /sys/devices/platform/odd/hidraw/hidraw5 without vendor and product id, ignored"},
      {"usb device by PRODUCT, also on remove",
       {Usb("add", kUsbMouse, "258a/1007/100"), Usb("remove", kUsbMouse, "258a/1007/100")},
       {"+258a:1007 " + mouse, "-258a:1007 " + mouse}},
      {"usb device by udev's ids when PRODUCT is malformed",
       {usb_with_udev_ids},
       {"+258a:1007 " + mouse}},
      {"usb remove never seen added, PRODUCT malformed: ignored",
       {Usb("remove", kUsbMouse, "258a/1007")},
       {"."},
       "DeviceMonitor: remove of /sys/devices/pci0000:00/0000:00:14.0/usb1/1-2 without vendor and product id, ignored"},
      {"usb interfaces and a USB device's hidraw nodes are the device's own event",
       {Usb("add", "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.1", "258a/1007/100", "usb_interface"),
        Hidraw("add", kUsbMouseNode, "0003:0000258A:00001007"), Hidraw("remove", kUsbMouseNode)},
       {".", ".", "."}},
      {"other actions and subsystems",
       {Hidraw("change", kUhidPad, "0003:0000258A:00000050"), Hidraw("bind", kUhidPad),
        Usb("unbind", kUsbMouse, "258a/1007/100"), [] {
          // The same hidraw add under the input subsystem must report nothing.
          Uevent e = Hidraw("add", kUhidPad, "0003:0000258A:00000050");
          e.subsystem = "input";
          return e;
        }()},
       {".", ".", ".", "."}},
      {"no path: ignored",
       {Hidraw("add", "", "0003:0000258A:00000050")},
       {"."},
       "DeviceMonitor: add of hidraw without a path, ignored"},
      {"a lost remove: the second add replaces what was kept",
       {Hidraw("add", kUhidPad, "0003:0000258A:00000050"), Hidraw("add", kUhidPad, "0003:0000258A:00000016"),
        Hidraw("remove", kUhidPad), Hidraw("remove", kUhidPad)},
       {"+258a:0050 " + pad, "+258a:0016 " + pad, "-258a:0016 " + pad, "-258a:0050 " + pad}},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh tracker and log capture, so ids kept in one case cannot answer a
    // remove in the next.
    test::LogCapture log;
    DeviceChangeTracker tracker;
    std::vector<std::string> got;
    for (const Uevent& e : c.events) got.push_back(Show(tracker.Take(e)));
    EXPECT_EQ(got, c.want) << c.what;
    if (c.log) {
      EXPECT_TRUE(log.Contains(c.log)) << c.what;
    }
  }
}

TEST(DeviceChangeTracker, KeepsOnlyWhatIsPlugged) {
  DeviceChangeTracker tracker;
  for (int i = 0; i < 1000; ++i) {
    ASSERT_TRUE(tracker.Take(Hidraw("add", kUhidPad, "0003:0000258A:00000050")));
    ASSERT_TRUE(tracker.Take(Hidraw("remove", kUhidPad)));
  }
  // When every add is paired with its remove, nothing stays kept, however many connections there
  // were.
  EXPECT_EQ(tracker.known(), 0u);
}

TEST(DeviceChangeTracker, NameIsWhatTheHandlerMatches) {
  DeviceChangeConfig config;
  config.mouse = {0x258A, 0x0050};
  config.pad = {0x258A, 0x0016};
  // The name is USB#VID_xxxx&PID_xxxx# followed by the path, with lowercase hex.
  EXPECT_EQ(DeviceChangeName({0x258A, 0x0050}, kUhidPad),
            "USB#VID_258a&PID_0050#/sys/devices/virtual/misc/uhid/0003:258A:0050.0001/hidraw/hidraw0");
  EXPECT_EQ(MatchDevice(DeviceChangeName({0x258A, 0x0050}, kUhidPad), config), PlugMatch::kMouse);
  // Product 1007 matches the mouse even though the config names 0050.
  EXPECT_EQ(MatchDevice(DeviceChangeName({0x258A, 0x1007}, kUsbMouse), config), PlugMatch::kMouse);
  EXPECT_EQ(MatchDevice(DeviceChangeName({0x258A, 0x0016}, kUhidPad), config), PlugMatch::kPad);
  // The vendor takes part too: a matching product under another vendor matches nothing.
  EXPECT_EQ(MatchDevice(DeviceChangeName({0x046D, 0x0050}, kUhidPad), config), PlugMatch::kNone);
}

// The thread's life on this machine: the source follows the control file,
// and a stop wakes and joins the thread at once. Where netlink is closed to
// the process the monitor reports that it cannot start.
TEST(DeviceMonitor, SourceFollowsUdevdAndStopJoins) {
  test::TempDir dir;
  // The source is "udev" only when the control file exists; the file is created for the second
  // pass only.
  for (const bool udevd : {false, true}) {
    DeviceMonitorOptions options;
    options.udev_control = (dir / "control").string();
    if (udevd) dir.Write("control", "");
    test::LogCapture log;
    DeviceMonitor monitor([](const DeviceChange&) {}, options);
    if (!monitor.Start()) {
      EXPECT_TRUE(log.Contains("DeviceMonitor: ")) << "a failed start is logged";
      // Skips the whole test, not just this pass, on machines with no uevent netlink socket.
      GTEST_SKIP() << "no uevent netlink socket here";
    }
    EXPECT_EQ(monitor.source(), udevd ? "udev" : "kernel");
    EXPECT_TRUE(log.Contains(std::string("DeviceMonitor: ") + (udevd ? "udev" : "kernel") + " source"));
    // A second Start on a running monitor fails.
    EXPECT_FALSE(monitor.Start()) << "started once only";
    monitor.Stop();
    // A second Stop must return quietly.
    monitor.Stop();
  }
}

}  // namespace
}  // namespace nimbrel
