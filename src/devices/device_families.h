// The device families, one row each: what the program knows of a mouse, a
// keyboard and a pad besides their own driver, model and virtual device
// files, and how to make those. Whoever has to go through the families (the
// hub, the drivers and models of a combination, the command line's --device
// and lists, the apply threads, the simulation's ids, the window's device
// list) goes through this table instead of naming them one by one.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "descriptions/global_settings.h"
#include "devices/hid/hid_drv.h"
#include "model/apply_flags.h"
#include "model/device_role.h"

namespace nimbrel {

class CHidDev;
class CHidDrv;
class DeviceDescriptions;
struct DriverServices;
struct ModelServices;
struct VirtualDemoIds;

struct DeviceFamily {
  DeviceRole role;
  // The name as the command line spells it (--device mouse) and as the
  // log and the command line's output name the device.
  const char* name;
  // Shown when the family is configured but its device object could not be
  // made.
  const char* missing_text;
  // The product data's firmware value of the family and its cfg.ini key
  // (MsFw, KbFw, PadFw); not 0 configures the family.
  int GlobalSettings::*firmware;
  const char* firmware_key;
  bool Configured(const GlobalSettings& gVar) const { return gVar.*firmware != 0; }
  // The USB ids the description gives the family's device.
  UsbId (*usb)(const DeviceDescriptions& d);
  // Whether the program has a device object for the configured family
  // (a keyboard of another family than the first has none).
  bool (*has_device)(const GlobalSettings& gVar);
  // The family's driver and model, made when it has a device; the model's
  // kind word is then the family's firmware value.
  std::unique_ptr<CHidDrv> (*make_driver)(const DriverServices& services);
  std::unique_ptr<CHidDev> (*make_model)(const ModelServices& services);
  // The virtual device that stands for it under --simulate: its ids (and
  // what else the description fixes) into the demo set's ids.
  void (*virtual_ids)(const DeviceDescriptions& d, VirtualDemoIds& ids);
  // The Apply button's request.
  ApplyFlags full_apply;
  // A full apply asked for while one runs is dropped, and the progress
  // window opened for it closed at once (the pad's progress behaviour);
  // otherwise it waits and runs after the running one.
  bool drops_full_apply_while_busy;
  // The window's device list: the skin's picture and the text id of the
  // family's entry.
  const char* list_picture;
  const char* list_text;
};

// Every family, in the order the command line goes through them.
std::span<const DeviceFamily> DeviceFamilies();
const DeviceFamily& FamilyOf(DeviceRole role);
// The family the command line names ("mouse", "keyboard", "pad"); none for
// anything else.
const DeviceFamily* FamilyNamed(std::string_view name);

inline const char* DeviceName(DeviceRole role) { return FamilyOf(role).name; }
// The Apply button's request for the device.
inline ApplyFlags FullApplyFlags(DeviceRole role) { return FamilyOf(role).full_apply; }

}  // namespace nimbrel
