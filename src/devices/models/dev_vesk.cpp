/*
 * Resets a profile's mouse section from the mouse description: default keys per mode, the sensor's
 * DPI levels, report rate, pointer and LOD settings, and per-mode lighting records with their
 * LedParam overrides. Mode 0's lighting block is then copied byte for byte over mode 2's.
 * SetSensor fills every mode's DPI levels from a sensor's description and does nothing for an
 * unknown sensor. GetKeyTable finds a mode's key set, where -1 means the current mode or set.
 */
#include "devices/models/dev_vesk.h"

#include <algorithm>
#include <cstring>

#include "devices/hid/drv_vesk.h"
#include "model/key_code.h"
#include "descriptions/firmware_variants.h"

namespace nimbrel {

namespace {

// These are the defaults for every mode's pointer settings and, when the description gives none,
// for lighting records.
constexpr int kPointerScrollLines = 3;
constexpr int kPointerDblClickTime = 550;
constexpr int kPointerSpeed = 10;
constexpr int kLedSpeed = 2;
constexpr int kLedBrightness = 4;

// The first two firmware lines with one light start their first five
// effects from fixed timings.
constexpr int kSingleLightSpeed[5] = {0, 0, 1, 1, 2};
constexpr std::uint32_t kSingleLightOptions[5] = {1, 1, 0x030403, 0x030403, 0};

std::uint32_t LedParamValue(const std::array<std::uint32_t, kLedParamCount>& values, int i) {
  // Indexes outside 0 to kLedParamCount-1 read as 0.
  return i >= 0 && i < kLedParamCount ? values[i] : 0;
}

void FillDpiLevels(MouseSection& ms, int levels, const std::int32_t* dpi, const std::uint32_t* colours) {
  // Every level of every mode is disabled first. Then the first levels entries, clamped to
  // kProfileDpiLevels, are enabled with equal X and Y values, so dpi and colours must hold that
  // many entries.
  levels = std::clamp(levels, 0, kProfileDpiLevels);
  for (MouseModeBlock& mode : ms.mode) {
    for (MouseDpiLevel& level : mode.dpi) level.bDisable = 1;
    mode.bSeparateXY = 0;
    for (int i = 0; i < levels; ++i) {
      mode.dpi[i].nDpiX = dpi[i];
      mode.dpi[i].nDpiY = dpi[i];
      mode.dpi[i].clrDpi = colours[i];
      mode.dpi[i].bDisable = 0;
    }
  }
}

// The LedParam overrides of one mode's lighting: the effect shown and its
// record (LedParam for mode 0, LedParam2 for mode 1).
void ApplyLedParam(MouseModeBlock& mode, const std::array<std::uint32_t, kLedParamCount>& v, std::uint32_t dpi_sw,
                   bool with_extra) {
  // If the first four values are all 0, there is no override and the mode keeps its defaults.
  if (v[0] == 0 && v[1] == 0 && v[2] == 0 && v[3] == 0) return;
  mode.nLedEffect = static_cast<std::int32_t>(v[0]);
  // The description reader keeps value 0 among the records; a value from
  // elsewhere must not reach past them.
  if (v[0] >= static_cast<std::uint32_t>(kMouseLedRecords)) return;
  MouseLedRecord& r = mode.led[v[0]];
  r.nSpeed = static_cast<std::int32_t>(v[1]);
  r.nBrightness = static_cast<std::int32_t>(v[2]);
  r.nDirection = static_cast<std::int32_t>(v[3]);
  r.bOption = static_cast<std::int32_t>(v[4]);
  r.dwColorMask = v[5];
  // DpiSW replaces the record's options only when bits 8 to 15 are nonzero.
  if (((dpi_sw >> 8) & 0xFF) != 0) r.dwOptions = dpi_sw;
  // Only mode 1, which uses LedParam2, also takes the seventh value as dwExtra.
  if (with_extra) r.dwExtra = v[6];
}

}  // namespace

void CDevVesk::ResetProfile(ProfileRecord& profile) {
  const MouseDescription& Ms = svc_.desc.Ms;
  MouseSection& ms = profile.Mouse();
  // nCurMode is saved before the section is cleared. It is restored only when ShowOnlyModeString
  // is set; otherwise it keeps its default.
  const std::int32_t nCurMode = ms.nCurMode;
  ms = MouseSection{};
  for (int m = 0; m < kProfileMouseModes; ++m) {
    for (MouseKeySet& set : ms.mode[m].keys) set = svc_.desc.g_defMsKey[m];
  }
  if (Ms.ShowOnlyModeString) ms.nCurMode = nCurMode;
  ms.nDebounce = Ms.DefDebounce;

  // SetSensor changes nothing when the sensor has no description, and the fallback below fills the
  // levels instead.
  SetSensor(profile, svc_.desc.nCfgSensor);
  if (svc_.desc.FindSensorCfg(svc_.desc.nCfgSensor) == nullptr) {
    // No description of the current sensor: the chip's built-in levels, as
    // many as a sensor section gives by default, in the default colours.
    const auto levels = DefaultDpiLevels(svc_.desc.nCfgSensor);
    // As many levels as a default SensorCfg declares, capped at the length of the built-in list.
    const int count = std::min<int>(SensorCfg{}.nDM, static_cast<int>(levels.size()));
    FillDpiLevels(ms, count, levels.data(), kDefaultDpiColours.data());
    ms.nSensor = svc_.desc.nCfgSensor;
  }

  const std::uint32_t lod_values = Ms.LODVal;
  for (int m = 0; m < kProfileMouseModes; ++m) {
    MouseModeBlock& mode = ms.mode[m];
    mode.nReportRate = svc_.desc.DefaultRate(m);
    mode.nGunByte = 0;
    mode.nScrollLines = kPointerScrollLines;
    mode.nDblClickTime = kPointerDblClickTime;
    mode.nMoveSpeed = Ms.MsMoveSpeed != 0 ? Ms.MsMoveSpeed : kPointerSpeed;
    // EnhancePrecision values other than 0 and 1 become 1.
    mode.bEnhancePrecision = Ms.EnhancePrecision == 0 || Ms.EnhancePrecision == 1 ? Ms.EnhancePrecision : 1;
    mode.nTrails = 0;
    // LOD holds the count in its low byte and the level in the next byte; 0x0203 gives count 3 and
    // level 2.
    mode.nLodCount = static_cast<std::uint8_t>(Ms.LOD & 0xFF);
    mode.nLodLevel = static_cast<std::uint8_t>((Ms.LOD >> 8) & 0xFF);
    // The shared mouse state, when present, also receives each mode's LOD level.
    if (svc_.mouseState) svc_.mouseState->g_nCurLODLevel[m] = mode.nLodLevel;
    // LODVal holds four bits per value, lowest first; 0x21 gives values 1 and 2.
    for (int i = 0; i < kProfileLodValues; ++i) mode.nLodValue[i] = static_cast<std::uint8_t>((lod_values >> (4 * i)) & 0xF);

    // LedParam's second value, if nonzero, sets the speed of every record in every mode.
    const std::uint32_t speed = LedParamValue(Ms.LedParam, 1);
    for (int e = 0; e < kMouseLedRecords; ++e) {
      const MouseLedSlot& slot = Ms.ledSlots[e];
      MouseLedRecord& r = mode.led[e];
      r.nSpeed = speed != 0 ? static_cast<std::int32_t>(speed) : kLedSpeed;
      r.nBrightness = kLedBrightness;
      r.bOption = 0;
      for (int c = 0; c < kMouseLedColours; ++c) r.clr[c] = slot.colour(c);
      const int count = std::clamp(slot.colourCount(), 0, kMouseLedColours);
      // The mask has one bit per colour the slot uses; 3 colours give 0b111. The clamp keeps the
      // shift in range.
      r.dwColorMask = count == 0 ? 0u : (1u << count) - 1;
    }
    const int line = MsFwVariant(svc_.gVar).lighting_line;
    if (line == 1 || line == 2) {
      for (int e = 0; e < 5; ++e) {
        MouseLedRecord& r = mode.led[e];
        r.nBrightness = 3;
        r.nSpeed = kSingleLightSpeed[e];
        r.clr[0] = 0x0000FF;
        r.dwOptions = kSingleLightOptions[e];
      }
    }
  }
  // These run after the per-mode loop, so the description's overrides replace the defaults set
  // above.
  ApplyLedParam(ms.mode[0], Ms.LedParam, Ms.DpiSW, false);
  ApplyLedParam(ms.mode[1], Ms.LedParam2, Ms.DpiSW2, true);

  // The lighting block at kMouseLedBlockOffset inside mode 0 is copied to the same offset in mode
  // 2. This needs at least three contiguous MouseModeBlocks.
  auto* bytes = reinterpret_cast<std::uint8_t*>(ms.mode.data());
  std::memcpy(bytes + 2 * sizeof(MouseModeBlock) + kMouseLedBlockOffset, bytes + kMouseLedBlockOffset,
              kMouseLedBlockSize);
}

std::int32_t CDevVesk::keyinfo_to_hardware_code(const KeyInfo& ki) const {
  return nimbrel::keyinfo_to_hardware_code(KeyFamily::Vesk, ki, svc_.keys);
}

void CDevVesk::SetSensor(ProfileRecord& profile, int sensor_id) {
  const SensorCfg* cfg = svc_.desc.FindSensorCfg(sensor_id);
  if (cfg == nullptr) return;
  MouseSection& ms = profile.Mouse();
  FillDpiLevels(ms, cfg->nDM, cfg->dpi.data(), cfg->dc.data());
  ms.nSensor = sensor_id;
}

MouseKeySet* CDevVesk::GetKeyTable(ProfileRecord& profile, int mode, int set) {
  MouseSection& ms = profile.Mouse();
  // -1 selects the current mode, and for set the mode's current key set; out-of-range values give
  // nullptr.
  if (mode == -1) mode = ms.nCurMode;
  if (mode < 0 || mode >= kProfileMouseModes) return nullptr;
  MouseModeBlock& block = ms.mode[mode];
  if (set == -1) set = block.nKeyMode;
  if (set < 0 || set >= kMouseKeySets) return nullptr;
  return &block.keys[set];
}

}  // namespace nimbrel
