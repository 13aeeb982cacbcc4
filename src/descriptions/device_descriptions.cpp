/*
 * Implements the sensor lookup and accessors of DeviceDescriptions and the free functions that
 * build the mouse default keys, read the profile templates and load the descriptions the firmware
 * numbers ask for. set_cur_sensor records the sensor id and caches its slot index. Every accessor
 * goes through pSensorCfg and falls back to a default SensorCfg when no slot matched. The DPI and
 * lock-code queries use the table built in the constructor, keyed by nCfgSensor.
 * BuildDefaultMouseKeys should run after the sensor is made current, since it copies that sensor's
 * keys and matrix indexes.
 */
#include "descriptions/device_descriptions.h"

#include <cstdio>

#include "base/log.h"
#include "descriptions/description_keys.h"
#include "descriptions/description_values.h"
#include "descriptions/mouse_key_lines.h"

namespace nimbrel {

DeviceDescriptions::DeviceDescriptions() { BuildSensorDpiTable(sensorTable); }

const SensorCfg* DeviceDescriptions::FindSensorCfg(int id) const {
  // Id 0 returns none before the scan, so a slot whose Sensor is 0 is never found.
  if (id == 0) return nullptr;
  for (const SensorCfg& s : sensors) {
    if (s.Sensor == id) return &s;
  }
  return nullptr;
}

SensorCfg* DeviceDescriptions::FindSensorCfg(int id) {
  // Reuses the const lookup; removing const is valid because this overload is only reached on a
  // non-const object.
  return const_cast<SensorCfg*>(static_cast<const DeviceDescriptions*>(this)->FindSensorCfg(id));
}

void DeviceDescriptions::set_cur_sensor(int id, UserPrompts& prompts) {
  nCfgSensor = id;
  const SensorCfg* found = FindSensorCfg(id);
  // The slot is kept as an index, with -1 for none, and pSensorCfg rebuilds the pointer from it.
  // nCfgSensor keeps the id even when no slot matches.
  cur_slot_ = found ? static_cast<int>(found - sensors.data()) : -1;
  if (!found) {
    char text[64];
    // snprintf truncates the message to fit the 64-byte buffer.
    std::snprintf(text, sizeof text, "set_cur_sensor:  pSensorCfg=null for 0x%04x", static_cast<unsigned>(id));
    g_pfnLog("%s", text);
    prompts.MessageBox(kTitleError, text);
  }
}

int DeviceDescriptions::nUIKeyNum() const {
  const SensorCfg* s = pSensorCfg();
  return s ? s->nKeyNum : SensorCfg{}.nKeyNum;
}

int DeviceDescriptions::DpiLevelCount() const {
  const SensorCfg* s = pSensorCfg();
  return s ? s->nDM : SensorCfg{}.nDM;
}

int DeviceDescriptions::ModeCount() const {
  const SensorCfg* s = pSensorCfg();
  return s ? s->nModeNum : SensorCfg{}.nModeNum;
}

int DeviceDescriptions::DefaultRate(int mode) const {
  // An out-of-range mode is clamped, so mode 5 reads DR[0].
  if (mode < 0 || mode >= kMouseModes) mode = 0;
  const SensorCfg* s = pSensorCfg();
  return s ? s->DR[mode] : SensorCfg{}.DR[mode];
}

std::optional<std::uint8_t> DeviceDescriptions::SnipeLockCode(std::uint32_t param) const {
  // Needs both a current sensor slot and a DPI-table entry for nCfgSensor.
  const SensorDpiEntry* e = pSensorCfg() ? CurrentSensorEntry() : nullptr;
  // param is 1-based: with nCount 4, params 1..4 read lk[0..3], while 0 and 5 give nothing.
  if (!e || param < 1 || param > static_cast<std::uint32_t>(e->nCount)) return std::nullopt;
  return e->lk[param - 1];
}

int DeviceDescriptions::SnipeDpi(std::uint32_t param) const {
  if (!pSensorCfg() || param < 1 || param > static_cast<std::uint32_t>(kMaxSensorDpi)) return 0;
  // param 1 reads level index 0 of the current sensor's row.
  return DpiAt(sensorTable, nCfgSensor, static_cast<int>(param) - 1);
}

namespace {
LeRect LeRectOf(const Rect& r) {
  LeRect out;
  out.set(r);
  return out;
}
}  // namespace

void BuildDefaultMouseKeys(const GlobalSettings& gVar, UserPrompts& prompts, DeviceDescriptions& d,
                           const MouseKeyTables* kyg_keys) {
  const SensorCfg* sc = d.pSensorCfg();
  if (kyg_keys) {
    d.g_defMsKey = *kyg_keys;
  } else if (sc) {
    d.g_defMsKey = sc->keys;
  } else {
    d.g_defMsKey = MouseKeyTables{};
  }
  // Without a sensor the rows follow the section defaults.
  const SensorCfg layout = sc ? *sc : SensorCfg{};
  // A ViewKeyNum below 1 gives every key a row of its own.
  const int view = gVar.nViewKeyNum < 1 ? kMaxMouseKeys : gVar.nViewKeyNum;
  for (int m = 0; m < kMouseModes; ++m) {
    // With ViewKeyNum 7, index 9 copies the rectangle of index 2, which this same loop set
    // earlier, so i must rise.
    for (int i = 0; i < kMaxMouseKeys; ++i) {
      KeyInfo& k = d.g_defMsKey[m][i];
      // Keys of the second group sit over those of the first.
      k.rcKey = i < view ? LeRectOf(layout.KeyRow(i)) : d.g_defMsKey[m][i - view].rcKey;
      // Matrix indexes come from the sensor even when the functions came from kyg_keys.
      if (sc) k.nMatrixInx = sc->keys[m][i].nMatrixInx;
    }
  }
  if (!sc) return;
  for (int i = 0; i < kMaxMouseKeys; ++i) {
    // Only modes 0 and 1 are compared, with one log line and one warning for each differing key.
    if (sc->keys[0][i].nMatrixInx != sc->keys[1][i].nMatrixInx) {
      g_pfnLog("BuildDefaultMouseKeys: key %d: Md1 and Md2 Matrix index diff", i + 1);
      prompts.MessageBox(kTitleWarning, "Md1 and Md2 Matrix index diff");
    }
  }
}

namespace {

const DescriptionKey<DeviceDescriptions> kProKeys[] = {{"K%d_%d", KeyKind::kKeyLine, {}, 0, kMaxMouseKeys}};

}  // namespace

std::span<const DescriptionKey<DeviceDescriptions>> ProSectionKeys() { return kProKeys; }

int ReadProfileTemplates(const IniFile& procfg, UserPrompts& prompts, DeviceDescriptions& d) {
  // Without a current sensor, 0 is passed as the key count.
  const int key_num = d.pSensorCfg() ? d.pSensorCfg()->nKeyNum : 0;
  // The template lines use the description's gun and extra-function tables
  // and leave the description as it is, except that a custom key among them
  // sets the custom-key value as the sensor sections' lines do.
  MouseDescription ms = d.Ms;
  for (int n = 1; n <= kProfileTemplates; ++n) {
    DescriptionSection s(procfg, FormatText("PRO%d", n), prompts, "ReadProfileTemplates");
    // Clearing first means a missing section leaves the template all zero, which HasTemplates
    // reads as absent for template 1.
    d.templates[n - 1] = MouseKeyTables{};
    ReadMouseKeyLines(s, ms, key_num, d.templates[n - 1]);
  }
  // Only the custom-key value is copied back; any other change the reader made to ms is dropped.
  d.Ms.dwCustomKey = ms.dwCustomKey;
  return kProfileTemplates;
}

std::optional<SensorLevels> CurrentSensorLookup::CurrentSensorLevels() const {
  if (!d_.pSensorCfg()) return std::nullopt;
  const SensorDpiEntry* e = d_.CurrentSensorEntry();
  if (!e) return std::nullopt;
  // The spans point into d_'s sensor table and are only valid while that table is unchanged.
  const auto n = static_cast<std::size_t>(e->nCount);
  return SensorLevels{std::span<const std::int32_t>(e->dpi.data(), n), std::span<const std::uint8_t>(e->lk.data(), n)};
}

void LoadDescriptionKeyData(const IniFile& cfg, const GlobalSettings& gVar, UserPrompts& prompts,
                            DeviceDescriptions& d, const MouseKeyTables* kyg_keys) {
  if (gVar.nMsFw != 0) BuildDefaultMouseKeys(gVar, prompts, d, kyg_keys);
  // The keyboard key tables are requested whatever the firmware numbers are.
  LoadKeyboardKeyTables(cfg, gVar, prompts, d.Kb);
}

void LoadDeviceDescriptions(const IniFile& cfg, const GlobalSettings& gVar, UserPrompts& prompts,
                            DeviceDescriptions& d) {
  if (gVar.nMsFw != 0) ReadMouseDescription(cfg, gVar, prompts, d);
  if (gVar.nKbFw != 0) ReadKeyboardDescription(cfg, gVar, prompts, d.Kb);
  if (gVar.nPadFw != 0) {
    ReadPadDescription(cfg, prompts, d.Pad);
    d.bPadRead = true;
  }
  if (gVar.nKbFw != 0) d.bKeyboardRead = true;
}

}  // namespace nimbrel
