// USB vendor and product ids as the kernel and udev write them in a
// device's properties and paths. Pure text parsing: the hot-plug monitor
// and the hidraw enumeration both read ids this way, and every form is
// checked on its own against malformed input.
#pragma once

#include <optional>
#include <string_view>

#include "devices/hid/hid_drv.h"

namespace nimbrel {

// HID_ID of a HID device: "bbbb:vvvvvvvv:pppppppp" (bus, vendor, product in
// hexadecimal, e.g. "0003:0000258A:00000050"). A vendor or product above
// 0xFFFF, a missing or empty field or any other character is refused.
std::optional<UsbId> ParseHidId(std::string_view text);

// PRODUCT of a USB device: "vvvv/pppp/bcd" in hexadecimal without leading
// zeros (e.g. "258a/50/100").
std::optional<UsbId> ParseUsbProduct(std::string_view text);

// ID_VENDOR_ID and ID_MODEL_ID, which udev adds: four hexadecimal digits each.
std::optional<UsbId> ParseUsbIdPair(std::string_view vendor, std::string_view model);

// The ids in a device path: a HID device's folder is named
// "bbbb:VVVV:PPPP.nnnn" (e.g. "/devices/virtual/misc/uhid/0003:258A:0050.0001/
// hidraw/hidraw0"). The last such folder of the path counts.
std::optional<UsbId> HidIdsFromDevpath(std::string_view devpath);

// True when a folder of the path is a USB interface ("1-1.4:1.0"): a hidraw
// node of a USB device, whose plug events the USB device's own events carry.
bool DevpathUnderUsbInterface(std::string_view devpath);

}  // namespace nimbrel
