// Everything the product data says about the devices: the mouse, keyboard
// and pad descriptions of cfg.ini, the sensor DPI tables with the sensor
// slots and the current sensor, the mouse default key table and the
// profile templates of ProCfg.ini. One object, built at start-up and passed
// by reference to whoever needs it.
#pragma once

#include <array>
#include <optional>

#include "base/ini_file.h"
#include "base/user_prompts.h"
#include "descriptions/global_settings.h"
#include "descriptions/keyboard_description.h"
#include "descriptions/mouse_description.h"
#include "descriptions/pad_description.h"
#include "descriptions/sensor_lookup.h"
#include "descriptions/sensor_tables.h"

namespace nimbrel {

inline constexpr int kProfileTemplates = 4;

class DeviceDescriptions {
 public:
  // Builds the sensor tables; the descriptions stay at their defaults.
  DeviceDescriptions();

  MouseDescription Ms;
  KeyboardDescription Kb;
  PadDescription Pad;
  SensorDpiTable sensorTable;
  std::array<SensorCfg, kSensorSlots> sensors{};
  int nCfgSensor = 0;  // id of the current sensor

  // Mouse default keys per mode (g_defMsKey), built by BuildDefaultMouseKeys.
  MouseKeyTables g_defMsKey{};
  // Profile templates of ProCfg.ini: 4 entries of 3 modes x 21 keys.
  std::array<MouseKeyTables, kProfileTemplates> templates{};

  bool bMouseRead = false;
  bool bKeyboardRead = false;
  bool bPadRead = false;

  // The first slot whose Sensor equals id, or none (id 0 finds none).
  SensorCfg* FindSensorCfg(int id);
  const SensorCfg* FindSensorCfg(int id) const;

  // Makes id the current sensor; "set_cur_sensor:  pSensorCfg=null for
  // 0x%04x" (title "Error") when no slot has it.
  void set_cur_sensor(int id, UserPrompts& prompts);

  // The current sensor's description, or none. Users fall back to the
  // table defaults when there is none.
  const SensorCfg* pSensorCfg() const { return cur_slot_ < 0 ? nullptr : &sensors[cur_slot_]; }
  SensorCfg* pSensorCfg() { return cur_slot_ < 0 ? nullptr : &sensors[cur_slot_]; }

  // The user keys of the mouse: KM / 2 of the current sensor; without one
  // the section default (KM 14 gives 7).
  int nUIKeyNum() const;
  // DPI levels of the current sensor (DM), 6 without one.
  int DpiLevelCount() const;
  // Mode count of the current sensor, 3 without one.
  int ModeCount() const;
  // Default report rate of mode m (0..2), 0x500 without a sensor.
  int DefaultRate(int mode) const;

  // The current sensor's DPI list and lock codes (for the DPI-lock keys).
  const SensorDpiEntry* CurrentSensorEntry() const { return FindSensorDpiEntry(sensorTable, nCfgSensor); }
  // The lock code of 1-based level `param` of the current sensor's list;
  // nothing when there is no current sensor or param - 1 is outside it.
  std::optional<std::uint8_t> SnipeLockCode(std::uint32_t param) const;
  // The DPI value for that level; 0 under the same conditions.
  int SnipeDpi(std::uint32_t param) const;

  // Whether template 1 exists (its first FunID is not zero).
  bool HasTemplates() const { return templates[0][0][0].FunID != 0; }

 private:
  int cur_slot_ = -1;
};

// The current sensor's DPI list and lock codes for the key catalogue
// (snipe codes and names). No current sensor (no SensorCfg for nCfgSensor)
// gives none.
class CurrentSensorLookup : public SensorLookup {
 public:
  explicit CurrentSensorLookup(const DeviceDescriptions& d) : d_(d) {}
  std::optional<SensorLevels> CurrentSensorLevels() const override;

 private:
  const DeviceDescriptions& d_;
};

// Reads section MS and the SENSOR_1..SENSOR_9 sections, then makes the
// description's sensor current. Returns 1.
int ReadMouseDescription(const IniFile& cfg, const GlobalSettings& gVar, UserPrompts& prompts,
                         DeviceDescriptions& d);

// The mouse default key table (when MsFw is not 0): the key functions from
// the key-configuration file's three tables when it was read and is valid
// (kyg_keys), else from the current sensor's keys; the key rectangles by
// ViewKeyNum; the matrix indexes always from the current sensor. Shows
// "Md1 and Md2 Matrix index diff" once per key whose matrix index differs
// between mode 1 and mode 2.
void BuildDefaultMouseKeys(const GlobalSettings& gVar, UserPrompts& prompts, DeviceDescriptions& d,
                           const MouseKeyTables* kyg_keys);

// Reads ProCfg.ini (the four PRO%d sections). Returns the number of
// sections tried (4).
int ReadProfileTemplates(const IniFile& procfg, UserPrompts& prompts, DeviceDescriptions& d);

// The key data of start-up: the mouse default key table when MsFw is not 0
// (from the key-configuration file's tables when given), the keyboard key
// tables when KbFw is 20.
void LoadDescriptionKeyData(const IniFile& cfg, const GlobalSettings& gVar, UserPrompts& prompts,
                            DeviceDescriptions& d, const MouseKeyTables* kyg_keys);

// Loads the descriptions that the settings name: the mouse when MsFw is not
// 0, the keyboard when KbFw is not 0, the pad when PadFw is not 0.
void LoadDeviceDescriptions(const IniFile& cfg, const GlobalSettings& gVar, UserPrompts& prompts,
                            DeviceDescriptions& d);

}  // namespace nimbrel
