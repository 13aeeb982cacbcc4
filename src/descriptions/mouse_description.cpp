/*
 * Reads the mouse description from cfg.ini: section MS into DeviceDescriptions::Ms, then each
 * SENSOR_n section into its sensor slot, and finally selects the current sensor from MS's Sensor
 * value. The MS reader builds the built-in lighting slots for the firmware's LED variant before
 * LedOpt lines overwrite them, and fills several fields only when the firmware variant allows it.
 * The sensor readers depend on MS being read first, since they use its SnipMenu flag and pass it
 * to the key-line reader. They also rewrite the shared DPI table entry of their sensor in
 * d.sensorTable, so the change applies to every section naming that sensor.
 */
#include "descriptions/mouse_description.h"

#include <algorithm>

#include "base/log.h"
#include "descriptions/description_keys.h"
#include "descriptions/description_values.h"
#include "descriptions/device_descriptions.h"
#include "descriptions/mouse_key_lines.h"
#include "descriptions/firmware_variants.h"

namespace nimbrel {
namespace {

// Operation name carried by every report of the MS and SENSOR readers.
constexpr const char* kOp = "ReadMouseDescription";

// Palette of variants A and B; Slot copies it into words 8 on of a built-in slot.
constexpr std::array<std::uint32_t, 8> kColoursAB = {0x0000FF, 0xFF0000, 0x00FF00, 0xFF0080,
                                                     0x03C6FA, 0x6A03FA, 0xFA00FA, 0xFFFFFF};
// Palette of variants C and D.
constexpr std::array<std::uint32_t, 8> kColoursCD = {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFF00,
                                                     0x00FFFF, 0xFF00FF, 0xFFFFFF, 0x0080FF};

const std::array<std::uint32_t, 8>& VariantColours(LedVariant v) {
  return (v == LedVariant::A || v == LedVariant::B) ? kColoursAB : kColoursCD;
}

// effect, preview, speed, brightness, direction, option, colour count
MouseLedSlot Slot(LedVariant v, int effect, int preview, int speed, int bright, int dir, int option, int colours) {
  MouseLedSlot s;
  s.w = {1, preview, effect, speed, bright, dir, option, colours};
  const auto& c = VariantColours(v);
  for (int i = 0; i < kLedSlotColours; ++i) s.w[8 + i] = static_cast<std::int32_t>(c[i]);
  return s;
}

std::uint32_t Clamp32(std::uint32_t v, std::uint32_t hi) { return v > hi ? hi : v; }

// LedOpt line layout: effect, preview, four settings, colour count, then colour triples. Slots
// without a line keep their built-in values, and word 0 is set to 1 for each slot a line rewrites.
void ReadLedOpt(DescriptionSection& s, MouseDescription& ms) {
  for (int n = 1; n <= kMouseLedSlots; ++n) {
    const auto list = s.List(FormatText("LedOpt%d", n), 10, 29);
    if (!list) continue;
    // Zero-filled, so numbers missing from a short line read as 0.
    std::array<std::uint32_t, 29> b{};
    std::copy(list->begin(), list->end(), b.begin());
    MouseLedSlot& slot = ms.ledSlots[n - 1];
    slot.w[0] = 1;
    slot.w[2] = static_cast<std::int32_t>(b[0] & 0xFF);
    slot.w[1] = static_cast<std::int32_t>(b[1] & 0xFF);
    for (int i = 0; i < 4; ++i) slot.w[3 + i] = static_cast<std::int32_t>(b[2 + i] & 0xFF);
    // The colour mask of the lighting record has one bit per colour, 8 at most.
    slot.w[7] = static_cast<std::int32_t>(Clamp32(b[6] & 0xFF, kLedSlotColours));
    // Colours are replaced only when the line goes past the colour count.
    if (list->size() > 7) {
      for (int i = 0; i < kLedSlotColours - 1; ++i) {
        slot.w[8 + i] = static_cast<std::int32_t>(RgbColour(b[7 + 3 * i], b[8 + 3 * i], b[9 + 3 * i]));
      }
      // 29 numbers reach only the red of the eighth colour.
      const std::uint32_t eighth = VariantColours(ms.ledVariant)[7];
      // b28 supplies only the low byte; the upper bytes come from the variant palette's eighth
      // colour.
      slot.w[15] = static_cast<std::int32_t>((b[28] & 0xFF) | (eighth & 0xFFFF00));
    }
  }
}

// An absent or empty list leaves both out and count untouched. Otherwise out is zeroed before
// copying, so a shorter list clears the rest, and count becomes the number of values read.
void ReadLedParam(DescriptionSection& s, const char* key, std::array<std::uint32_t, kLedParamCount>& out,
                  int& count) {
  const auto list = s.List(key, 16, kLedParamCount);
  if (!list || list->empty()) return;
  out.fill(0);
  std::copy(list->begin(), list->end(), out.begin());
  // The first number names a lighting record of the mode.
  out[0] = Clamp32(out[0], kMaxLedRecordIndex);
  count = static_cast<int>(list->size());
}

// Low bytes of the first three numbers, least significant first: {0x12, 0x34, 0x56} gives
// 0x563412.
std::uint32_t PackBytes(const std::vector<std::uint32_t>& n) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < n.size() && i < 3; ++i) v |= (n[i] & 0xFF) << (8 * i);
  return v;
}

// Each value must be at most 2, but repeats are not checked. On a bad list, out keeps the value it
// already had.
void ReadIndexTriple(DescriptionSection& s, const char* key, const char* message, std::array<std::uint8_t, 3>& out) {
  const auto list = s.List(key, 16, 3);
  if (!list) return;
  bool ok = list->size() == 3;
  for (std::uint32_t v : *list) ok = ok && v <= 2;
  if (!ok) {
    s.Report(kTitleError, message);
    return;
  }
  for (int i = 0; i < 3; ++i) out[i] = static_cast<std::uint8_t>((*list)[i]);
}

std::optional<std::uint32_t> ReadRgb(DescriptionSection& s, const char* key) {
  const auto list = s.List(key, 10, 3);
  if (!list || list->size() != 3) return std::nullopt;
  return RgbColour((*list)[0], (*list)[1], (*list)[2]);
}

// Reads up to N colours as decimal triples; entries past those given keep their values.
template <std::size_t N>
void ReadColourList(DescriptionSection& s, const char* key, std::array<std::uint32_t, N>& out) {
  const auto list = s.List(key, 10, 3 * N);
  if (!list) return;
  const auto colours = ColoursFromTriples(*list);
  std::copy(colours.begin(), colours.end(), out.begin());
}

using MsKey = DescriptionKey<MouseDescription>;
using MD = MouseDescription;
using KK = KeyKind;

// Section MS in reading order.
const MsKey kMsKeys[] = {
    {"VID", KK::kNumber, &MD::VID, 0x258A},
    {"PID", KK::kNumber, &MD::PID, 0},  // 0: by the firmware line
    {"USBString", KK::kText, &MD::USBString, 29},
    {"Pop", KK::kNumber, &MD::Pop, 0},
    {"PopByte1", KK::kNumber, &MD::PopByte1, 0},
    {"LedMask", KK::kNumber, &MD::LedMask, 0},
    {"ShowEffect", KK::kNumber, &MD::ShowEffect, 0},
    {"DpiRGB", KK::kNumber, &MD::DpiRGB, 1},
    {"DpiColorByte", KK::kNumber, &MD::DpiColorByte, 0},
    {"ShowDpiColor", KK::kNumber, &MD::ShowDpiColor, 1},
    {"ShowDpiCheck", KK::kNumber, &MD::ShowDpiCheck, 1},
    {"ShowUsbRate", KK::kNumber, &MD::ShowUsbRate, 1},
    {"AlwaysHideUsbRate", KK::kNumber, &MD::AlwaysHideUsbRate, 0},
    {"ShowXY", KK::kNumber, &MD::ShowXY, 1},
    {"LedOffVal", KK::kNumber, &MD::LedOffVal, 0},
    {"RgbSW", KK::kNumber, &MD::RgbSW, 1},
    {"HideDpiSw", KK::kNumber, &MD::HideDpiSw, 0},
    {"ShowReportSw", KK::kNumber, &MD::ShowReportSw, 0},
    {"MarkUsbRate", KK::kNumber, &MD::MarkUsbRate, 0},
    {"EffectNum", KK::kNumber, &MD::EffectNum, 0},  // held to the slots
    {"ShowReaction", KK::kNumber, &MD::ShowReaction, 0},
    {"ShowOneStream", KK::kNumber, &MD::ShowOneStream, 0},
    {"ShowPUBGMenu", KK::kNumber, &MD::ShowPUBGMenu, 1},
    {"ShowPUBGMode1", KK::kNumber, &MD::ShowPUBGMode1, 0},
    {"ShowLED", KK::kNumber, &MD::ShowLED, 255},
    {"ShowSYS", KK::kNumber, &MD::ShowSYS, 1},
    {"AutoSw", KK::kNumber, &MD::bAutoSwitch, 0},
    {"ShowOnlyModeString", KK::kNumber, &MD::ShowOnlyModeString, 0},
    {"ApplyMode", KK::kNumber, &MD::ApplyMode, -1},
    {"ApplyAllLed", KK::kNumber, &MD::ApplyAllLed, 0},
    {"SyncModeAfterApply", KK::kNumber, &MD::SyncModeAfterApply, 0},
    {"DpiJump", KK::kNumber, &MD::DpiJump, 0},
    {"ShowKeySnip", KK::kNumber, &MD::ShowKeySnip, 0},
    {"ShowMv", KK::kNumber, &MD::ShowMv, 0},
    {"ShowDpiMin", KK::kNumber, &MD::ShowDpiMin, 0},
    {"MsMoveSpeed", KK::kNumber, &MD::MsMoveSpeed, 0},
    {"EnhancePrecision", KK::kNumber, &MD::EnhancePrecision, -1},
    {"LOD", KK::kNumber, &MD::LOD, 0},  // levels and default level, held to 8 levels
    {"LODVal", KK::kNumber, &MD::LODVal, 0xECA86420},
    {"LODShowVal", KK::kNumber, &MD::LODShowVal, 0xECA86420},
    {"LODType", KK::kNumber, &MD::LODType, 0},
    {"ShootSpeed", KK::kNumber, &MD::ShootSpeed, 1},
    {"ShootFudu", KK::kNumber, &MD::ShootFudu, 1},
    {"Shoot3Fire", KK::kNumber, &MD::Shoot3Fire, 1},
    {"KbIC", KK::kNumber, &MD::KbIC, 2561},
    {"ShowEx", KK::kNumber, &MD::ShowEx, 0x010101},
    {"Sensor", KK::kNumber, &MD::Sensor, 0x3050},
    // Read by the section's own code below.
    {"RGBIndex", KK::kHexNumbers},
    {"DPIRGBIndex", KK::kHexNumbers},
    {"DebounceUi", KK::kNumbers},
    {"DebounceHw", KK::kNumbers},
    {"DefDebounce", KK::kNumber, {}, 3},  // only with DebounceUi
    {"clrEffectTail", KK::kNumbers},
    {"KeySwVk", KK::kHexNumbers},
    {"KeySwVkMatrix", KK::kNumbers},
    {"clrChijiBkg", KK::kNumbers},
    {"clrDpiMark", KK::kNumbers},
    {"ExKey%d", KK::kNumber, {}, 0, 6},
    {"ScrollKey", KK::kNumber, {}, 0},  // 0: none
    {"LedOpt%d", KK::kNumbers, {}, 0, kMouseLedSlots},
    {"LedParam", KK::kHexNumbers},
    {"LedParam2", KK::kHexNumbers},
    {"DpiSW", KK::kHexNumbers},
    {"DpiSW2", KK::kHexNumbers},
    {"SnipMenu", KK::kNumbers},
    {"PickColor", KK::kNumbers},
    {"GunColor", KK::kNumbers},
    {"GunValue", KK::kNumbers},
    {"ShowUsbRateForPUBG", KK::kHexNumbers},
};

// The firmware variant sets the default PID, the LED table and whether DPI switch bytes and gun
// settings are read.
void ReadMsSection(const IniFile& cfg, const GlobalSettings& gVar, UserPrompts& prompts, MouseDescription& ms) {
  DescriptionSection s(cfg, "MS", prompts, kOp);
  const MouseVariant variant = MsFwVariant(gVar);
  ReadPlainKeys(s, MsSectionKeys(), ms);
  if (ms.PID == 0) ms.PID = variant.slow_commands ? 0x1007 : 0x0028;
  // Keeps EffectNum within the slot count, 0..kMouseLedSlots.
  ms.EffectNum = std::clamp(ms.EffectNum, 0, kMouseLedSlots);
  {
    // Lift-off levels live in one byte of eight nibbles' worth of values:
    // at most 8 levels, and the default level must be one of them.
    const std::uint32_t lod = ms.LOD;
    // Low byte is the level count and byte 1 the default level; the upper 16 bits are kept. LOD
    // 0x0A05 gives 5 levels with default 10, pulled to 4, so 0x0405; with 0 levels the default is
    // 0.
    const std::uint32_t levels = Clamp32(lod & 0xFF, kMaxLodLevels);
    std::uint32_t def = (lod >> 8) & 0xFF;
    if (levels == 0 || def >= levels) def = levels == 0 ? 0 : std::min(def, levels - 1);
    ms.LOD = (lod & ~0xFFFFu) | (def << 8) | levels;
  }
  ReadIndexTriple(s, "RGBIndex", "Wrong RGBIndex value", ms.RGBIndex);
  ReadIndexTriple(s, "DPIRGBIndex", "Wrong DPIRGBIndex value", ms.DPIRGBIndex);
  // DebounceHw and DefDebounce are read only when DebounceUi is present.
  if (const auto ui = s.List("DebounceUi", 10, 12)) {
    ms.DebounceUi.assign(ui->begin(), ui->end());
    if (const auto hw = s.List("DebounceHw", 10, 12)) ms.DebounceHw.assign(hw->begin(), hw->end());
    ms.DefDebounce = s.Int("DefDebounce", 3);
  }
  // Tail colours are read only when ShowEffect is non-zero.
  if (ms.ShowEffect) ReadColourList(s, "clrEffectTail", ms.clrEffectTail);
  // Only the positions given are overwritten.
  if (const auto vk = s.List("KeySwVk", 16, 3)) {
    for (std::size_t i = 0; i < vk->size(); ++i) ms.KeySwVk[i] = static_cast<std::uint8_t>((*vk)[i]);
  }
  if (const auto mx = s.List("KeySwVkMatrix", 10, 3)) {
    for (std::size_t i = 0; i < mx->size(); ++i) ms.KeySwVkMatrix[i] = static_cast<std::uint8_t>((*mx)[i]);
  }
  if (auto c = ReadRgb(s, "clrChijiBkg")) ms.clrChijiBkg = *c;
  if (auto c = ReadRgb(s, "clrDpiMark")) ms.clrDpiMark = *c;
  for (int i = 0; i < 6; ++i) ms.ExKey[i] = static_cast<std::uint32_t>(s.Int(FormatText("ExKey%d", i + 1), 0));
  {
    const int scroll = s.Int("ScrollKey", 0);
    // A ScrollKey of 0 is stored as 0xFFFFFFFF.
    ms.ScrollKey = scroll == 0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(scroll);
  }

  // This must come after ReadPlainKeys, which supplies ShowReaction and ShowOneStream, and before
  // ReadLedOpt, which takes the eighth colour from ledVariant.
  ms.ledVariant = variant.led_table;
  ms.ledSlots = BuiltInMouseLedSlots(ms.ledVariant, ms.ShowReaction, ms.ShowOneStream);
  ReadLedOpt(s, ms);

  ReadLedParam(s, "LedParam", ms.LedParam, ms.nLedParam);
  // LedParam2 starts as a copy of LedParam, so it mirrors LedParam when no LedParam2 line is
  // given.
  ms.LedParam2 = ms.LedParam;
  ms.nLedParam2 = ms.nLedParam;
  ReadLedParam(s, "LedParam2", ms.LedParam2, ms.nLedParam2);

  if (variant.dpi_switch_bytes) {
    if (const auto sw = s.List("DpiSW", 16, 3); sw && !sw->empty()) ms.DpiSW = PackBytes(*sw);
    // DpiSW2 defaults to DpiSW in the same way.
    ms.DpiSW2 = ms.DpiSW;
    if (const auto sw = s.List("DpiSW2", 16, 3); sw && !sw->empty()) ms.DpiSW2 = PackBytes(*sw);
  }

  // Layout: enable flag, item count, then the items. The count is capped at kMaxSnipMenu and then
  // at the items present: "1,20" followed by 8 items is reported and yields 8.
  if (const auto snip = s.List("SnipMenu", 10, 28); snip && !snip->empty()) {
    ms.bSnipMenu = ((*snip)[0] & 0xFF) != 0;
    if (snip->size() > 1) {
      std::size_t count = (*snip)[1] & 0xFF;
      if (count > kMaxSnipMenu) {
        s.Report(kTitleError, "Dpi lock menus > 15");
        count = kMaxSnipMenu;
      }
      count = std::min(count, snip->size() - 2);
      for (std::size_t i = 0; i < count; ++i) ms.SnipMenu.push_back(static_cast<std::uint8_t>((*snip)[2 + i]));
    }
  }

  // Seven default entries of colour and id; a file list of at least one full group of four
  // replaces all of them, and a trailing partial group is ignored.
  ms.PickColor = {{0x0000FF, 1}, {0x00FF00, 2}, {0xFF0000, 3}, {0xFFFF00, 4},
                  {0x00FFFF, 5}, {0xFF00FF, 6}, {0xFFFFFF, 7}};
  if (const auto pick = s.List("PickColor", 10, 4 * kMaxPickColours); pick && pick->size() >= 4) {
    ms.PickColor.clear();
    for (std::size_t i = 0; i + 3 < pick->size(); i += 4) {
      ms.PickColor.push_back({RgbColour((*pick)[i], (*pick)[i + 1], (*pick)[i + 2]),
                              static_cast<std::uint8_t>((*pick)[i + 3])});
    }
  }

  if (variant.gun_capable) {
    ReadColourList(s, "GunColor", ms.GunColor);
    if (const auto gv = s.List("GunValue", 10, 22)) {
      // The count must match GunValue exactly, or nothing is copied.
      if (gv->size() != ms.GunValue.size()) {
        s.Report(kTitleError, "GunValue number!=21");
      } else {
        for (std::size_t i = 0; i < gv->size(); ++i) ms.GunValue[i] = static_cast<std::uint8_t>((*gv)[i]);
      }
    }
  }
  if (const auto rates = s.List("ShowUsbRateForPUBG", 16, 4)) ms.ShowUsbRateForPUBG = *rates;

  // Key-switch mice also need the keyboard's VID and PID; a separate section object makes those
  // reports name KB.
  if (ms.HasKeySwitch()) {
    DescriptionSection kb(cfg, "KB", prompts, kOp);
    ms.KbVID = kb.Int("VID", 0);
    ms.KbPID = kb.Int("PID", 0);
    if (ms.KbPID == 0) kb.Report(kTitleError, "KB PID is Null");
  }
}

using SensorKey = DescriptionKey<SensorCfg>;

// Section SENSOR_n: the plain values first, then what the reader checks.
const SensorKey kSensorKeys[] = {
    {"DM", KK::kNumber, &SensorCfg::nDM, 6},  // held to 1..10
    {"DPIH", KK::kNumber, &SensorCfg::nDPIH, 10},
    {"DEFLEVEL", KK::kNumber, &SensorCfg::nDefLevel, -1},  // -1 when not a level
    {"KEYH", KK::kNumber, &SensorCfg::nKeyH, 6},
    {"MOUSEX", KK::kNumber, &SensorCfg::nMouseX, 360},
    {"MOUSEY", KK::kNumber, &SensorCfg::nMouseY, 50},
    {"KeyMask", KK::kNumber, &SensorCfg::KeyMask, 0},
    {"Sensor", KK::kNumber, {}, 0},  // 0: the slot is empty
    {"RATE%d", KK::kNumber, {}, 0, 4},
    {"DR", KK::kNumber, {}, 0x500},
    {"DR_2", KK::kNumber, {}, 0x500},  // DR when absent
    {"DR_3", KK::kNumber, {}, 0x500},  // DR when absent
    {"DPIRANGE", KK::kNumbers},
    {"DPISET", KK::kNumbers},
    {"DPIHW", KK::kNumbers},
    {"DPILK", KK::kNumbers},
    {"DPI", KK::kNumbers},
    {"DC", KK::kNumbers},
    {"MDNUM", KK::kNumber, {}, 9},
    {"KEYY", KK::kNumber, {}, 35},  // 10 with one mode
    {"KM", KK::kNumber, {}, 14},
    {"K%d_%d", KK::kKeyLine, {}, 0, kMaxMouseKeys},
    {"Mark%d", KK::kNumbers, {}, 0, kMaxMarks},
};

// Reads one SENSOR_n section into its slot. False when the slot is not used
// or was rejected.
bool ReadSensorSection(const IniFile& cfg, int n, UserPrompts& prompts, DeviceDescriptions& d) {
  // The slot is reset first, so an unused slot stays at its defaults. A Sensor of 0 returns false
  // with no report; a sensor missing from the DPI table is reported and also returns false.
  SensorCfg& sc = d.sensors[n - 1];
  sc = SensorCfg{};
  DescriptionSection s(cfg, FormatText("SENSOR_%d", n), prompts, kOp);
  const int sensor = s.Int("Sensor", 0);
  if (sensor == 0) return false;
  SensorDpiEntry* entry = FindSensorDpiEntry(d.sensorTable, sensor);
  if (!entry) {
    s.Report(kTitleError, FormatText("Error, Sensor vaulue of %s section is 0x%x", s.name().c_str(), sensor));
    return false;
  }
  sc.Sensor = sensor;
  ReadPlainKeys(s, SensorSectionKeys(), sc);

  // Each rate defaults to the value the slot already holds.
  for (int i = 0; i < 4; ++i) sc.RATE[i] = s.Int(FormatText("RATE%d", i + 1), sc.RATE[i]);
  sc.DR[0] = s.Int("DR", 0x500);
  // DR_2 and DR_3 default to DR.
  sc.DR[1] = s.Int("DR_2", sc.DR[0]);
  sc.DR[2] = s.Int("DR_3", sc.DR[0]);
  // The tables behind the levels hold 10 entries.
  sc.nDM = std::clamp(sc.nDM, 1, kMaxDpiLevels);
  // Done after the clamp, so the default level is checked against the final level count.
  if (sc.nDefLevel < 0 || sc.nDefLevel >= sc.nDM) sc.nDefLevel = -1;

  // The sensor's DPI list, hw and lk codes.
  if (const auto range = s.List("DPIRANGE", 10, 4)) {
    const auto& r = *range;
    const bool valid = r.size() == 4 && r[2] > 0 && r[2] < 0x80000000u && r[0] <= r[1];
    if (!valid) {
      s.Report(kTitleWarning, "Wrong DPIRANGE");
    } else {
      SensorDpiEntry& e = *entry;
      e.nCount = 0;
      for (std::uint64_t v = r[0]; v <= r[1] && e.nCount < kMaxSensorDpi; v += r[2]) {
        const auto i = static_cast<std::size_t>(e.nCount++);
        e.dpi[i] = static_cast<std::int32_t>(v);
        e.hw[i] = e.lk[i] = static_cast<std::uint8_t>(r[3] + i);
      }
    }
  } else {
    SensorDpiEntry& e = *entry;
    const auto set = s.List("DPISET", 10, kMaxSensorDpi);
    const bool has_set = set && !set->empty();
    if (has_set) {
      e.dpi.fill(0);
      e.nCount = static_cast<std::int32_t>(set->size());
      for (std::size_t i = 0; i < set->size(); ++i) e.dpi[i] = static_cast<std::int32_t>((*set)[i]);
    }
    if (const auto hw = s.List("DPIHW", 10, kMaxSensorDpi)) {
      e.hw.fill(0);
      for (std::size_t i = 0; i < hw->size(); ++i) e.hw[i] = static_cast<std::uint8_t>((*hw)[i]);
      if (static_cast<int>(hw->size()) != e.nCount) {
        s.Report(kTitleWarning, FormatText("DPISET Num != DPIHW Num, sensor=0x%x", sensor));
      }
    } else if (has_set) {
      for (int i = 0; i < kMaxSensorDpi; ++i) e.hw[i] = static_cast<std::uint8_t>(i < e.nCount ? i + 1 : 0);
    }
    // Lock codes are touched only when the DPI lock menu is enabled in MS.
    if (d.Ms.bSnipMenu) {
      if (const auto lk = s.List("DPILK", 10, kMaxSensorDpi)) {
        e.lk.fill(0);
        for (std::size_t i = 0; i < lk->size(); ++i) e.lk[i] = static_cast<std::uint8_t>((*lk)[i]);
        if (static_cast<int>(lk->size()) != e.nCount) {
          s.Report(kTitleWarning, FormatText("DPISET Num != DPILK Num, sensor=0x%x", sensor));
        }
      } else if (has_set) {
        e.lk = e.hw;
      }
    }
  }

  // Default DPI of each level.
  {
    const auto dpi = s.List("DPI", 10, kMaxDpiLevels);
    const std::size_t given = dpi ? dpi->size() : 0;
    // Exactly DM values are taken as given. Otherwise the sensor's built-in levels are used, and
    // only when there are none is a partial list copied, leaving the rest at their defaults.
    if (given == static_cast<std::size_t>(sc.nDM)) {
      for (std::size_t i = 0; i < given; ++i) sc.dpi[i] = static_cast<std::int32_t>((*dpi)[i]);
    } else {
      if (given > 0) s.Report(kTitleWarning, FormatText("DPI != DM., sensor=0x%x", sensor));
      const auto builtin = DefaultDpiLevels(sensor);
      if (!builtin.empty()) {
        for (std::size_t i = 0; i < builtin.size() && i < sc.dpi.size(); ++i) sc.dpi[i] = builtin[i];
      } else {
        for (std::size_t i = 0; i < given; ++i) sc.dpi[i] = static_cast<std::int32_t>((*dpi)[i]);
      }
    }
    // Each default level is checked against the sensor's DPI list as it stands now, after any
    // DPIRANGE or DPISET change.
    const auto values = entry->Values();
    for (int i = 0; i < sc.nDM; ++i) {
      if (std::find(values.begin(), values.end(), sc.dpi[i]) == values.end()) {
        s.Report(kTitleWarning, FormatText("Wrong default dpi value: %d", sc.dpi[i]));
      }
    }
  }
  // Level colours are replaced only when there are exactly three numbers per level.
  if (const auto dc = s.List("DC", 10, 3 * kMaxDpiLevels + 1); dc && dc->size() == 3u * sc.nDM) {
    for (int i = 0; i < sc.nDM; ++i) sc.dc[i] = RgbColour((*dc)[3 * i], (*dc)[3 * i + 1], (*dc)[3 * i + 2]);
  }

  const int mdnum = s.Int("MDNUM", 9);
  // Only 3, 6 and 9 give 1, 2 or 3 modes. Any other value is only logged, and the slot is marked
  // rejected.
  if (mdnum != 3 && mdnum != 6 && mdnum != 9) {
    g_pfnLog("%s [%s]: MDNUM=%d, the section's keys are not read", kOp, s.name().c_str(), mdnum);
    sc.bRejected = true;
    return false;
  }
  sc.nModeNum = mdnum / 3;
  sc.nKeyY = s.Int("KEYY", sc.nModeNum > 1 ? 35 : 10);
  const int km = s.Int("KM", 14);
  // KM counts two per key: 14 gives 7 keys, and it must be even with 1..kMaxMouseKeys keys.
  if (km % 2 != 0 || km / 2 < 1 || km / 2 > kMaxMouseKeys) {
    g_pfnLog("%s [%s]: KM=%d, the section's keys are not read", kOp, s.name().c_str(), km);
    sc.bRejected = true;
    return false;
  }
  sc.nKeyNum = km / 2;

  ReadMouseKeyLines(s, d.Ms, sc.nKeyNum, sc.keys);

  // Marks stop at the first missing line. nMarkNum also counts a malformed mark, whose rectangle
  // stays at its default; x, y, width, height become edges.
  for (int i = 0; i < kMaxMarks; ++i) {
    const auto mark = s.List(FormatText("Mark%d", i + 1), 10, 5);
    if (!mark) break;
    sc.nMarkNum = i + 1;
    if (mark->size() != 4) {
      s.Report(kTitleError, "Mark value error");
      continue;
    }
    const auto x = static_cast<int>((*mark)[0]);
    const auto y = static_cast<int>((*mark)[1]);
    sc.marks[i] = Rect{x, y, x + static_cast<int>((*mark)[2]), y + static_cast<int>((*mark)[3])};
  }
  return true;
}

}  // namespace

std::span<const DescriptionKey<MouseDescription>> MsSectionKeys() { return kMsKeys; }
std::span<const DescriptionKey<SensorCfg>> SensorSectionKeys() { return kSensorKeys; }

LedVariant MouseLedVariant(int nMsFw) { return DecodeMouseVariant(nMsFw).led_table; }

// A and B share their first nine slots, apart from slot 7's preview. The reaction slot is added on
// A only when ShowReaction is 1, and on B when it is non-zero, where 2 gives option 1 and 7
// colours. Only B adds the one-stream slot. The slot after the last added one has effect 0, e.g. B
// with ShowReaction 2 and ShowOneStream 1 fills slots 9, 10 and then 11. C fills five slots and D
// four; every other slot stays zero.
std::array<MouseLedSlot, kMouseLedSlots> BuiltInMouseLedSlots(LedVariant v, int ShowReaction, int ShowOneStream) {
  std::array<MouseLedSlot, kMouseLedSlots> s{};
  switch (v) {
    case LedVariant::A:
    case LedVariant::B: {
      const bool b = v == LedVariant::B;
      s[0] = Slot(v, 1, 5, 1, 0, 1, 0, 0);
      s[1] = Slot(v, 2, 1, 0, 1, 0, 0, 1);
      s[2] = Slot(v, 3, 3, 1, 0, 0, 0, 7);
      s[3] = Slot(v, 4, 6, 1, 0, 0, 0, 0);
      s[4] = Slot(v, 5, 2, 1, 0, 0, 0, 0);
      s[5] = Slot(v, 6, 0, 0, 0, 0, 0, 8);
      s[6] = Slot(v, 7, 4, 0, 0, 0, 0, 2);
      s[7] = Slot(v, 8, b ? 8 : 0, 1, 0, 0, 0, 0);
      s[8] = Slot(v, 9, 9, 1, 0, 0, 0, 0);
      int next = 9;
      if ((!b && ShowReaction == 1) || (b && ShowReaction != 0)) {
        const bool v3 = b && ShowReaction == 2;
        s[next++] = Slot(v, 10, 0, 1, 0, 0, v3 ? 1 : 0, v3 ? 7 : 0);
      }
      if (b && ShowOneStream) s[next++] = Slot(v, 11, 0, 1, 0, 0, 0, 0);
      s[next] = Slot(v, 0, 0, 0, 0, 0, 0, 0);
      break;
    }
    case LedVariant::C:
      s[0] = Slot(v, 0, 0, 0, 1, 0, 1, 1);
      s[1] = Slot(v, 1, 0, 1, 0, 0, 0, 7);
      s[2] = Slot(v, 2, 0, 1, 0, 0, 0, 0);
      s[3] = Slot(v, 3, 0, 1, 0, 0, 0, 0);
      s[4] = Slot(v, 4, 0, 0, 0, 0, 0, 0);
      break;
    case LedVariant::D:
      s[0] = Slot(v, 0, 0, 0, 1, 0, 0, 1);
      s[1] = Slot(v, 1, 0, 1, 0, 0, 0, 1);
      s[2] = Slot(v, 2, 0, 1, 0, 0, 0, 0);
      s[3] = Slot(v, 3, 0, 0, 0, 0, 0, 0);
      break;
  }
  return s;
}

// Resets Ms and reads MS, then every sensor slot whatever each returns, then selects the current
// sensor from Ms.Sensor. When no sensor configuration results, it logs and warns. It sets
// bMouseRead and always returns 1.
int ReadMouseDescription(const IniFile& cfg, const GlobalSettings& gVar, UserPrompts& prompts,
                         DeviceDescriptions& d) {
  d.Ms = MouseDescription{};
  ReadMsSection(cfg, gVar, prompts, d.Ms);
  for (int n = 1; n <= kSensorSlots; ++n) ReadSensorSection(cfg, n, prompts, d);
  d.set_cur_sensor(d.Ms.Sensor, prompts);
  if (!d.pSensorCfg()) {
    g_pfnLog("%s: pSensorCfg is null", kOp);
    prompts.MessageBox(kTitleWarning, "pSensorCfg is null");
  }
  d.bMouseRead = true;
  return 1;
}

}  // namespace nimbrel
