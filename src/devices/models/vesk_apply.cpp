// The mouse model's apply: macros and bullets into numbered macro buffers,
// one key matrix per mode, the general data of each mode (DPI, report rate,
// lighting, lift-off), debounce, gun colours and the mode, in a fixed order
// with fixed waits and progress values.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/log.h"
#include "descriptions/sensor_tables.h"
#include "devices/hid/drv_vesk.h"
#include "devices/models/dev_vesk.h"
#include "devices/models/vesk_apply_steps.h"
#include "model/key_catalogue.h"
#include "model/key_code.h"
#include "model/macro_list.h"
#include "model/macro_lookup.h"
#include "model/macro_record.h"
#include "model/virtual_keys.h"
#include "descriptions/firmware_variants.h"

namespace nimbrel {

namespace {

constexpr std::uint32_t kKeyDisabled = CDevVesk::kKeyDisabled;
constexpr int kMatrixKeys = CDevVesk::kMatrixKeys;
constexpr int kMacroEventsMax = 168;  // 2 + 168 x 3 = 506 bytes
constexpr int kBulletEventsWalked = 170;

// Event types of a hardware macro.
constexpr int kTypeButton = 1;
constexpr int kTypeAxis2 = 2;
constexpr int kTypeAxis1 = 3;
constexpr int kTypeWheel = 4;
constexpr int kTypeKey = 5;
constexpr int kTypeModifier = 6;

// Writes one 3-byte event at out[pos]; the delay is 12 bits (longer delays
// are held at the longest the device can wait).
void PutEvent(std::span<std::uint8_t> out, int pos, int type, bool release, std::uint32_t delay, std::uint8_t value,
              bool fix_zero_delay) {
  delay = std::min<std::uint32_t>(delay, 0xFFF);
  std::uint8_t a = static_cast<std::uint8_t>((type << 4) | ((delay >> 8) & 0xF));
  if (release) a |= 0x80;
  std::uint8_t b = static_cast<std::uint8_t>(delay & 0xFF);
  if (b == 0 && fix_zero_delay) b = 1;
  out[pos] = a;
  out[pos + 1] = b;
  out[pos + 2] = value;
}

void PutCount(std::span<std::uint8_t> out, int count) {
  out[0] = static_cast<std::uint8_t>(count >> 8);
  out[1] = static_cast<std::uint8_t>(count & 0xFF);
}

std::uint8_t ButtonBit(std::uint8_t code) {
  return static_cast<std::uint8_t>(1u << (code - macro_code::kLeft));
}

// Modifier bits of the mouse: Ctrl, Shift, Alt, Win; 0 for other codes.
std::uint8_t ModifierBit(std::uint8_t code) {
  switch (code) {
    case 17: case 162: case 163: return 0x01;
    case 16: case 160: case 161: return 0x02;
    case 18: case 164: case 165: return 0x04;
    case 91: case 92: return 0x08;
    default: return 0;
  }
}

bool IsButton(std::uint8_t code) { return code >= 240 && code <= 244; }

void PutRgb(mouse::GeneralPage& data, int at, std::uint32_t clr, const std::array<std::uint8_t, 3>& index) {
  const std::uint8_t rgb[3] = {static_cast<std::uint8_t>(clr & 0xFF), static_cast<std::uint8_t>((clr >> 8) & 0xFF),
                               static_cast<std::uint8_t>((clr >> 16) & 0xFF)};
  for (int i = 0; i < 3; ++i) {
    const int pos = index[i] < 3 ? index[i] : i;
    if (at + pos < static_cast<int>(data.size())) data[at + pos] = rgb[i];
  }
}

// The colours of a lighting record in the order of its mask, at most max.
std::vector<std::uint32_t> MaskedColours(const MouseLedRecord& r, int max) {
  std::vector<std::uint32_t> out;
  const std::uint32_t mask = r.dwColorMask;
  for (int i = 0; i < kMouseLedColours && static_cast<int>(out.size()) < max; ++i) {
    if (mask & (1u << i)) out.push_back(r.clr[i]);
  }
  return out;
}

std::uint32_t FirstColour(const MouseLedRecord& r, int n) {
  const auto c = MaskedColours(r, 2);
  if (n < static_cast<int>(c.size())) return c[n];
  return r.clr[n];
}

std::uint8_t Packed(const MouseLedRecord& r) {
  return static_cast<std::uint8_t>(((r.nBrightness & 0xF) << 4) | (r.nSpeed & 0xF));
}

// Colours packed from byte `at`, at most max; the count taken.
int PutColours(mouse::GeneralPage& data, int at, const MouseLedRecord& r, int max,
               const std::array<std::uint8_t, 3>& index) {
  const auto c = MaskedColours(r, max);
  for (std::size_t i = 0; i < c.size(); ++i) PutRgb(data, at + 3 * static_cast<int>(i), c[i], index);
  return static_cast<int>(c.size());
}

// One lighting record by the standard table, for hardware effect h (V3:
// its own positions).
void WriteLedRecord(mouse::GeneralPage& data, const MouseDescription& Ms, const MouseLedRecord& r, int h, bool v3) {
  const auto& rgb = Ms.RGBIndex;
  const std::uint8_t P = Packed(r);
  const std::uint8_t bright = static_cast<std::uint8_t>((r.nBrightness & 0xF) << 4);
  switch (h) {
    case 0:
      if (!v3) data[122] = static_cast<std::uint8_t>(Ms.LedOffVal);
      break;
    case 1: data[46] = P; data[47] = r.nDirection == 3 ? 1 : 0; break;
    case 2:
      data[48] = static_cast<std::uint8_t>(bright | (data[48] & 0xF));
      PutRgb(data, 49, FirstColour(r, 0), rgb);
      break;
    case 3: data[52] = P; data[53] = static_cast<std::uint8_t>(PutColours(data, 54, r, 7, rgb)); break;
    case 4: data[75] = P; break;
    case 5: data[76] = P; break;
    case 6:
      data[77] = static_cast<std::uint8_t>(bright | (data[77] & 0xF));
      for (int i = 0; i < kMouseLedColours; ++i) PutRgb(data, 78 + 3 * i, r.clr[i], rgb);
      break;
    case 7:
      data[v3 ? 102 : 108] = P;
      PutRgb(data, v3 ? 103 : 109, FirstColour(r, 0), rgb);
      PutRgb(data, v3 ? 106 : 112, FirstColour(r, 1), rgb);
      break;
    case 8: data[v3 ? 109 : 115] = P; break;
    case 9: data[v3 ? 110 : 116] = P; break;
    case 10:
      if (!v3) {
        data[117] = static_cast<std::uint8_t>((data[117] & 0xF0) | (r.nSpeed & 0xF));
      } else {
        data[111] = static_cast<std::uint8_t>((data[111] & 0xF0) | (r.nSpeed & 0xF));
        if (Ms.ShowReaction == 2) {
          // All eight colours of the record fit: bytes 113..136.
          const int k = PutColours(data, 113, r, kMouseLedColours, rgb);
          data[112] = static_cast<std::uint8_t>(k | (r.bOption != 0 ? 0x80 : 0));
        }
      }
      break;
    case 11:
      if (v3) data[112] = static_cast<std::uint8_t>((data[112] & 0xF0) | (r.nSpeed & 0xF));
      break;
    default: break;
  }
}

// The standard layout: the effect shown in byte 45 and its record, or every
// effect's record when the mouse takes them all at once.
void WriteStandardLighting(mouse::GeneralPage& data, const MouseDescription& Ms, const MouseModeBlock& block,
                           bool v3) {
  const std::int32_t effect = block.nLedEffect;
  auto slot_effect = [&](int e) { return Ms.ledSlots[e].effect(); };
  // The effects offered: EffectNum, or the enabled slots from slot 0 up
  // when it is 0 (as the lighting page counts them), one record each.
  int offered = Ms.EffectNum;
  if (offered == 0) {
    while (offered < kMouseLedSlots && Ms.ledSlots[static_cast<std::size_t>(offered)].enabled()) ++offered;
  }
  offered = std::clamp(offered, 0, kMouseLedRecords);
  if (effect < 0 || effect >= offered) {
    g_pfnLog("FillGeneral: nLedEffect=%d out of range", effect);
    return;
  }
  const int h = slot_effect(effect);
  data[45] = static_cast<std::uint8_t>(h);
  if (Ms.ApplyAllLed != 0) {
    // Every effect's parameters in one go. The light-off value belongs to
    // the effect shown only: an off effect among the others must not
    // switch the light off.
    if (!v3) data[122] = 0;
    for (int e = 0; e < offered; ++e) {
      const int he = slot_effect(e);
      if (he != 0) WriteLedRecord(data, Ms, block.led[e], he, v3);
    }
    if (h == 0) WriteLedRecord(data, Ms, block.led[effect], h, v3);
  } else {
    WriteLedRecord(data, Ms, block.led[effect], h, v3);
  }
}

// Where one light of a two-light mouse keeps its effect.
struct LightBytes {
  int number, mode, colour0, brightness;
  int speeds[3];
  int count, colours;
};

// Two lights: light 1 in byte 0 of the effect word, light 2 in byte 2.
void WriteTwoLights(mouse::GeneralPage& data, const MouseDescription& Ms, const MouseModeBlock& block) {
  auto light = [&](int e, const MouseLedRecord& r, const LightBytes& at) {
    if (e < 0 || e > 4) {
      g_pfnLog("FillGeneral: light effect %d out of range", e);
      return;
    }
    const int number = e == 4 ? 0 : e + 1;
    data[at.number] = static_cast<std::uint8_t>((data[at.number] & 0x0F) | (number << 4));
    data[at.mode] = e <= 1 ? 1 : 2;
    if (e == 0) PutRgb(data, at.colour0, r.clr[0], Ms.RGBIndex);
    data[at.brightness] = static_cast<std::uint8_t>(r.nBrightness);
    for (const int speed : at.speeds) data[speed] = static_cast<std::uint8_t>(r.nSpeed);
    data[at.count] = static_cast<std::uint8_t>(PutColours(data, at.colours, r, 7, Ms.RGBIndex));
  };
  const std::uint32_t effect = static_cast<std::uint32_t>(block.nLedEffect.get());
  light(effect & 0xFF, block.led[0], {79, 80, 82, 81, {85, 108, 109}, 86, 87});
  light((effect >> 16) & 0xFF, block.led[1], {45, 46, 49, 48, {52, 75, 76}, 53, 54});
}

// The one light of the S2 line: effect number a (1..3) of effect `effect`.
void WriteS2Light(mouse::GeneralPage& data, const MouseDescription& Ms, const MouseLedRecord& r, int effect, int a) {
  if (a == 1) {
    data[48] = static_cast<std::uint8_t>(r.nBrightness);
    PutRgb(data, 49, r.clr[0], Ms.RGBIndex);
    data[46] = 1;
  } else if (a == 2) {
    data[52] = static_cast<std::uint8_t>(r.nSpeed);
    if (effect == 3) {
      data[46] = 3;
    } else {
      PutRgb(data, 49, r.clr[0], Ms.RGBIndex);
      data[46] = 1;
    }
  } else {
    data[76] = static_cast<std::uint8_t>(r.nSpeed);
  }
  if (Ms.ShowDpiColor == 0) data[45] &= 0xF0;
}

// The one light of the S1 line: effect number a (1..3) of effect `effect`,
// with the sub-effect of the record's options.
void WriteS1Light(mouse::GeneralPage& data, const MouseLedRecord& r, int effect, int a) {
  data[46] = 2;
  if (a == 1) {
    data[48] = static_cast<std::uint8_t>(r.nBrightness);
    data[45] = 0x11;
  } else if (a == 2) {
    data[52] = static_cast<std::uint8_t>(r.nSpeed);
    if (effect == 3) data[46] = 3;
  } else {
    data[76] = static_cast<std::uint8_t>(r.nSpeed);
  }
  if (a >= 2) {
    const std::uint32_t opts = r.dwOptions;
    const int sub = static_cast<int>(opts & 0xFF);
    data[45] = static_cast<std::uint8_t>((data[45] & 0xF0) | (sub & 0xF));
    if (sub == 2 || sub == 3) data[77] = static_cast<std::uint8_t>((opts >> 8) & 0xFF);
    if (sub == 3) data[78] = static_cast<std::uint8_t>((opts >> 16) & 0xFF);
  }
}

// One light (S1, S2): effects 0..4, effect numbers 0 (off) to 3.
void WriteOneLight(mouse::GeneralPage& data, const MouseDescription& Ms, const MouseModeBlock& block, int line) {
  const std::int32_t effect = block.nLedEffect;
  if (effect < 0 || effect > 4) {
    g_pfnLog("FillGeneral: nLedEffect=%d out of range", effect);
    return;
  }
  static constexpr int kNumber[5] = {0, 1, 2, 2, 3};
  const int a = kNumber[effect];
  data[45] = static_cast<std::uint8_t>((data[45] & 0x0F) | (a << 4));
  if (a == 0) {
    data[122] = 1;
    data[45] &= 0xF0;
    return;
  }
  data[122] = 0;
  if (line == 2) {
    WriteS2Light(data, Ms, block.led[effect], effect, a);
  } else {
    WriteS1Light(data, block.led[effect], effect, a);
  }
}

}  // namespace

void CDevVesk::WriteLighting(const MouseModeBlock& block, mouse::GeneralPage& data) const {
  const MouseDescription& Ms = svc_.desc.Ms;
  const MouseVariant variant = MsFwVariant(svc_.gVar);
  if (variant.lighting == LightingLayout::kStandard) {
    WriteStandardLighting(data, Ms, block, variant.v3_general_page);
  } else if (variant.lighting == LightingLayout::kTwoLight) {
    WriteTwoLights(data, Ms, block);
  } else {
    WriteOneLight(data, Ms, block, variant.lighting_line);
  }
}


const char* PointerSettingName(PointerSetting setting) {
  switch (setting) {
    case PointerSetting::kDoubleClickTime: return "double-click time";
    case PointerSetting::kScrollLines: return "wheel scroll lines";
    case PointerSetting::kEnhancePrecision: return "enhance pointer precision";
    case PointerSetting::kSpeed: return "pointer speed";
    case PointerSetting::kTrails: return "pointer trails";
  }
  return "?";
}

std::uint8_t CDevVesk::CurrentLodValue(const MouseModeBlock& block) {
  const int levels = std::min<int>(block.nLodCount, kProfileLodValues);
  int cur = block.nLodLevel;
  if (cur >= levels) {
    g_pfnLog("nLodLevel=%d out of range (%d levels), level 0 is used", cur, levels);
    cur = 0;
  }
  return block.nLodValue[static_cast<std::size_t>(cur)];
}

int CDevVesk::ModeCount() const {
  const SensorCfg* cfg = svc_.desc.pSensorCfg();
  if (MsFwVariant(svc_.gVar).gun_capable || svc_.desc.Ms.PopByte1 == 3) return 2;
  if (cfg == nullptr) return 3;
  return std::clamp(cfg->nModeNum, 1, kProfileMouseModes);
}

int CDevVesk::StMacro_To_HdMacro(const StMacro& macro, std::span<std::uint8_t> out) {
  if (out.size() < static_cast<std::size_t>(kHdMacroMax)) return 0;
  const int nInputMethod = svc_.gVar.nInputMethod;
  int count = 0;
  for (int i = 0; i < kMacroEventsMax; ++i) {
    const MacroEvent& ev = macro.events[i];
    if (ev.code == 0 && ev.delay == 0u) break;
    const std::uint8_t code = ev.code;
    const std::uint8_t amount = ev.amount;
    const std::uint32_t delay = ev.delay;
    const bool up = ev.state == 0;
    int type = kTypeKey;
    std::uint8_t value = 0;
    bool release = false;
    if (IsButton(code)) {
      type = kTypeButton, value = ButtonBit(code), release = up;
    } else if (code == macro_code::kScrollUp || code == macro_code::kScrollDown) {
      type = kTypeWheel, value = static_cast<std::uint8_t>(code == macro_code::kScrollUp ? amount : -amount);
    } else if (code == macro_code::kMoveXNeg || code == macro_code::kMoveXPos) {
      type = kTypeAxis1, value = static_cast<std::uint8_t>(code == macro_code::kMoveXPos ? amount : -amount);
    } else if (code == macro_code::kMoveYNeg || code == macro_code::kMoveYPos) {
      type = kTypeAxis2, value = static_cast<std::uint8_t>(code == macro_code::kMoveYPos ? amount : -amount);
    } else if (ModifierBit(code) != 0) {
      type = kTypeModifier, value = ModifierBit(code), release = up;
    } else {
      type = kTypeKey, value = VkToHid(RemapForInputMethod(code, nInputMethod)), release = up;
    }
    if (value == 0) g_pfnLog("StMacro_To_HdMacro: get wrong hid");
    PutEvent(out, 2 + 3 * count, type, release, delay, value, true);
    ++count;
  }
  if (count == kMacroEventsMax) {
    const MacroEvent& next = macro.events[kMacroEventsMax];
    if (next.code != 0 || next.delay != 0u) {
      g_pfnLog("StMacro_To_HdMacro: %d events fill the buffer, the rest is left out", count);
    }
  }
  PutCount(out, count);
  return 2 + 3 * count;
}

int CDevVesk::StBullet_To_HdMacro(const StMacro& bullet, std::span<std::uint8_t> out) const {
  if (out.size() < static_cast<std::size_t>(kHdMacroMax)) return 0;
  int count = 0;
  bool full = false;
  // One more event, unless it would pass the device's 506 bytes.
  auto put = [&](int type, bool release, std::uint32_t delay, std::uint8_t value) {
    if (full) return;
    if (2 + 3 * (count + 1) > kHdMacroMax) {
      full = true;
      g_pfnLog("StBullet_To_HdMacro: %d events fill the buffer, the rest is left out", count);
      return;
    }
    PutEvent(out, 2 + 3 * count, type, release, delay, value, false);
    ++count;
  };
  for (int i = 0; i < kBulletEventsWalked && !full; ++i) {
    const MacroEvent& ev = bullet.events[i];
    if (ev.code == 0 && ev.delay == 0u) break;
    const std::uint8_t code = ev.code;
    const std::uint16_t state = ev.state;
    const std::uint32_t delay = ev.delay;
    if (code == macro_code::kBulletStep) {
      const auto x = static_cast<std::int8_t>(state & 0xFF);
      const auto y = static_cast<std::int8_t>(state >> 8);
      if (x != 0) put(kTypeAxis2, false, y != 0 ? 0 : delay, static_cast<std::uint8_t>(x));
      if (y != 0) put(kTypeAxis1, false, delay, static_cast<std::uint8_t>(y));
      if (x == 0 && y == 0 && delay != 0) put(kTypeAxis2, false, delay, 0);
      continue;
    }
    if (code == macro_code::kScrollUp || code == macro_code::kScrollDown) {
      if ((state & 0xFF) != 0) put(kTypeWheel, false, delay, static_cast<std::uint8_t>(state & 0xFF));
      continue;
    }
    int type;
    std::uint8_t value;
    if (IsButton(code)) {
      type = kTypeButton, value = ButtonBit(code);
    } else if (ModifierBit(code) != 0) {
      type = kTypeModifier, value = ModifierBit(code);
    } else {
      type = kTypeKey, value = VkToHid(code);
    }
    if (value == 0) {
      g_pfnLog("StMacro_To_HdMacro: get wrong hid");
      continue;
    }
    if (ev.amount != 0) {
      put(type, state == 0, delay, value);
    } else if (state == 0) {
      put(type, false, delay & 0xFF, value);
    } else {
      put(type, false, state, value);
      put(type, true, delay, value);
    }
  }
  if (count > 0 && out[2 + 3 * (count - 1) + 1] == 0) out[2 + 3 * (count - 1) + 1] = 1;
  PutCount(out, count);
  return 2 + 3 * count;
}

CDevVesk::KeyMatrix CDevVesk::BuildKeyMatrix(const MouseKeySet& keys, int mode) {
  KeyMatrix matrix;
  matrix.fill(kKeyDisabled);
  const MouseKeySet& defaults = svc_.desc.g_defMsKey[0];
  // Macro and bullet keys take their playback bits from the apply's own
  // copies of the lists, the ones that get the buffer numbers.
  const MacroList no_macros{MacroKind::kMacro};
  const MacroList no_bullets{MacroKind::kBullet};
  const MacroListLookup lookup(m_pMacros != nullptr ? *m_pMacros : no_macros,
                               m_pBullets != nullptr ? *m_pBullets : no_bullets);
  KeyContext ctx = svc_.keys;
  ctx.macros = &lookup;
  for (int k = 0; k < kMatrixKeys; ++k) {
    const KeyInfo& ki = keys[k];
    if (ki.FunID == 0u) continue;
    const std::int32_t code = nimbrel::keyinfo_to_hardware_code(KeyFamily::Vesk, ki, ctx);
    if (code == -1) {
      char text[300];
      std::snprintf(text, sizeof text, "Invalid key %d: FunID=0x%x, MacroID=0x%x, Name=%s", k, ki.FunID.get(),
                    ki.MacroID.get(), GetKeyName(ki, ctx).c_str());
      g_pfnLog("%s", text);
      ReportKeyLeftOut(mode, k, ki, ctx);
      continue;
    }
    const int i = defaults[k].nMatrixInx;
    if (i >= 1 && i <= kMatrixKeys) matrix[i - 1] = static_cast<std::uint32_t>(code);
  }
  int gun = 0;
  for (std::uint32_t& entry : matrix) {
    if ((entry & 0xFF) != 0x60) continue;
    if (++gun > 15) {
      // The number is a nibble: a sixteenth gun key cannot be told apart.
      g_pfnLog("Gun key %d: no gun number left", gun);
      entry = kKeyDisabled;
      continue;
    }
    entry = (entry & ~0xFu) | static_cast<std::uint32_t>(gun);
  }
  return matrix;
}

CDevVesk::MacroBuffers CDevVesk::AllocMacroBuffers(const MouseSection& ms, int modes, std::span<KeyMatrix> matrices) {
  MacroBuffers out;
  const bool ten_each = MsFwVariant(svc_.gVar).macro_layout == MacroLayout::kTenEach;
  const bool dump = LogLevel() != 0;
  int a = 1;  // the next macro buffer; bullets are numbered once it is known
  // Macros first, then bullets (their buffers follow the macros', or start
  // at 1 when each has its own ten), each in key order with its log lines.
  int next_bullet = 0;
  for (const bool bullets : {false, true}) {
    if (bullets) next_bullet = ten_each ? 1 : a;
    const std::uint32_t wanted = bullets ? kKindBullet : kKindMacro;
    MacroList* list = bullets ? m_pBullets : m_pMacros;
    for (int m = 0; m < modes && m < static_cast<int>(matrices.size()); ++m) {
      const MouseModeBlock& block = ms.mode[m];
      const int set = block.nKeyMode >= 0 && block.nKeyMode < kMouseKeySets ? block.nKeyMode.get() : 0;
      for (int k = 0; k < kMatrixKeys; ++k) {
        const KeyInfo& ki = block.keys[set][k];
        if (ki.kind() != wanted) continue;
        StMacro* mac = list != nullptr ? list->FindMacro(ki.MacroID) : nullptr;
        if (mac == nullptr) {
          g_pfnLog("Key[%d][%d] Set To Macro NULL", m, k);
          continue;
        }
        g_pfnLog("Key[%d][%d] Set To Macro 0x%08x, Macro_Buffer_ID=%d", m, k, mac->MacroID.get(), mac->Buffer_ID);
        g_pfnLog("Macro Name= %s", mac->Name().c_str());
        if (mac->Buffer_ID != 0) continue;
        std::array<std::uint8_t, 512> hd{};
        if (bullets) {
          mac->Buffer_ID = static_cast<std::uint8_t>(std::min(next_bullet++, 0x7F));
          g_pfnLog("New Assign Buffer_ID= %d", mac->Buffer_ID);
          const int len = StBullet_To_HdMacro(*mac, hd);
          out.bullets.push_back(hd);
          if (dump) HexDump(hd.data(), static_cast<std::size_t>(len), 16, "Bullet HdData: ");
        } else {
          mac->Buffer_ID = static_cast<std::uint8_t>(std::min(a, 0xFF));
          g_pfnLog("New Assign Buffer_ID= %d", mac->Buffer_ID);
          const int len = StMacro_To_HdMacro(*mac, hd);
          out.macros.push_back(hd);
          if (dump) HexDump(hd.data(), static_cast<std::size_t>(len), 16, "HdData: ");
          ++a;
        }
      }
    }
  }
  WriteBufferNumbers(ms, modes, matrices);
  return out;
}

// Matrix bytes 1: the buffer numbers. The key's own matrix index must be a
// matrix position; the number goes into the entry that holds the key's
// code, so that it can never land in another key's code.
void CDevVesk::WriteBufferNumbers(const MouseSection& ms, int modes, std::span<KeyMatrix> matrices) {
  const MouseKeySet& defaults = svc_.desc.g_defMsKey[0];
  for (int m = 0; m < modes && m < static_cast<int>(matrices.size()); ++m) {
    const MouseModeBlock& block = ms.mode[m];
    const int set = block.nKeyMode >= 0 && block.nKeyMode < kMouseKeySets ? block.nKeyMode.get() : 0;
    for (int k = 0; k < kMatrixKeys; ++k) {
      const KeyInfo& ki = block.keys[set][k];
      const std::uint32_t kind = ki.kind();
      if (kind != kKindMacro && kind != kKindBullet) continue;
      MacroList* list = kind == kKindBullet ? m_pBullets : m_pMacros;
      const StMacro* mac = list != nullptr ? list->FindMacro(ki.MacroID) : nullptr;
      if (mac == nullptr || mac->Buffer_ID == 0) continue;
      const int own = ki.nMatrixInx - 1;
      if (own < 0 || own >= kMatrixKeys) {
        g_pfnLog("Key[%d][%d]: Matrix inx warning, nMatrixInx=%d", m, k, ki.nMatrixInx.get());
        svc_.prompts.MessageBox("Warning", "Matrix inx warning");
        continue;
      }
      const int pos = defaults[k].nMatrixInx - 1;
      if (pos < 0 || pos >= kMatrixKeys) continue;  // the key has no place in the matrix
      if (pos != own) g_pfnLog("Key[%d][%d]: nMatrixInx=%d, its matrix place is %d", m, k, own + 1, pos + 1);
      const std::uint32_t id = kind == kKindBullet ? (mac->Buffer_ID | 0x80u) : mac->Buffer_ID;
      matrices[m][pos] = (matrices[m][pos] & ~0xFF00u) | (id << 8);
    }
  }
}

void CDevVesk::FillGeneral(const MouseSection& ms, int mode, mouse::GeneralPage& data, bool reset) const {
  const MouseDescription& Ms = svc_.desc.Ms;
  const MouseVariant variant = MsFwVariant(svc_.gVar);
  if (mode < 0 || mode >= kProfileMouseModes) return;
  const MouseModeBlock& block = ms.mode[mode];

  data[0] = 0x64;
  if (reset) {
    if (variant.v3_general_page) data[114] = 0; else data[122] = 0;
  }
  int rate_code = 3;
  switch (block.nReportRate) {
    case 0x125: rate_code = 1; break;
    case 0x250: rate_code = 2; break;
    case 0x1000: rate_code = 4; break;
    default: break;
  }
  const bool sep = block.bSeparateXY != 0;
  data[2] = static_cast<std::uint8_t>((data[2] & 0x70) | rate_code | (sep ? 0x80 : 0));

  WriteDpiLevels(block, mode, data);
  WriteDpiColours(block, data);
  WriteLighting(block, data);
  WriteLiftOff(block, data);

  // An absent ShowUsbRateForPUBG reads as 0 too: the second mode of a
  // gun-capable mouse then always runs at 250 Hz.
  const bool pubg_rate = Ms.ShowUsbRateForPUBG.empty() || Ms.ShowUsbRateForPUBG[0] == 0;
  if (variant.gun_capable && mode == 1 && pubg_rate) {
    data[2] = static_cast<std::uint8_t>((data[2] & 0xF2) | 2);
  }
}

// A value the sensor cannot be set to: a level in use takes the code of the
// nearest value the table offers (code 0 is no DPI of the sensor's), which
// is logged; a level switched off goes as the table gives it.
std::uint8_t CDevVesk::DpiCode(const MouseModeBlock& block, int level, std::int32_t dpi) const {
  const int sensor = svc_.desc.nCfgSensor;
  const SensorDpiEntry* entry = FindSensorDpiEntry(svc_.desc.sensorTable, sensor);
  const std::uint8_t code = DpiToHwCode(svc_.desc.sensorTable, sensor, dpi);
  const bool listed = entry != nullptr && std::ranges::find(entry->Values(), dpi) != entry->Values().end();
  if (listed || block.dpi[level].bDisable != 0) return code;
  if (entry == nullptr || entry->nCount <= 0) {
    g_pfnLog("FillGeneral: DPI %d of level %d is not in the table of sensor 0x%04x", dpi, level,
             static_cast<unsigned>(sensor));
    return code;
  }
  std::size_t nearest = 0;
  for (std::size_t i = 1; i < entry->Values().size(); ++i) {
    if (std::abs(static_cast<long>(entry->dpi[i]) - dpi) < std::abs(static_cast<long>(entry->dpi[nearest]) - dpi)) {
      nearest = i;
    }
  }
  g_pfnLog("FillGeneral: DPI %d of level %d is not in the table of sensor 0x%04x, %d is sent", dpi, level,
           static_cast<unsigned>(sensor), entry->dpi[nearest]);
  return entry->hw[nearest];
}

// Bytes 3..20: the levels in use and the current one, which are switched
// off, and the hardware code of each level (X and Y apart when separate).
void CDevVesk::WriteDpiLevels(const MouseModeBlock& block, int mode, mouse::GeneralPage& data) const {
  const SensorCfg* cfg = svc_.desc.pSensorCfg();
  const int dm = cfg != nullptr ? std::clamp(cfg->nDM, 1, kProfileDpiLevels) : 6;
  const bool sep = block.bSeparateXY != 0;
  std::fill(data.begin() + 5, data.begin() + 21, 0);
  for (int j = 0, at = 5; j < 8; ++j) {
    const MouseDpiLevel& lv = block.dpi[j];
    data[at++] = DpiCode(block, j, lv.nDpiX);
    if (sep) data[at++] = DpiCode(block, j, lv.nDpiY);
  }

  std::uint8_t disabled = 0;
  int enabled = 0;
  for (int j = 0; j < 8; ++j) {
    if (block.dpi[j].bDisable != 0) disabled |= static_cast<std::uint8_t>(1u << j); else ++enabled;
  }
  data[4] = disabled;
  const MouseDeviceState* state = DeviceState();
  int n = state != nullptr ? state->g_nCurDpiLevel[mode] : -1;
  if (n < 0 && cfg != nullptr) n = cfg->nDefLevel;
  int c = enabled;
  if (n >= 0 && n < dm && n < 8 && block.dpi[n].bDisable == 0) {
    c = 0;
    for (int j = 0; j <= n; ++j) c += block.dpi[j].bDisable == 0 ? 1 : 0;
  }
  data[3] = static_cast<std::uint8_t>((enabled & 0xF) | ((c & 0xF) << 4));
}

// From byte 21: each level's colour, as a code of the pick list or as RGB.
void CDevVesk::WriteDpiColours(const MouseModeBlock& block, mouse::GeneralPage& data) const {
  const MouseDescription& Ms = svc_.desc.Ms;
  for (int j = 0; j < 8; ++j) {
    const std::uint32_t clr = block.dpi[j].clrDpi;
    if (Ms.DpiColorByte != 0) {
      std::uint8_t code = 0;
      for (const PickColourEntry& p : Ms.PickColor) {
        if (p.clr == clr) {
          code = p.code;
          break;
        }
      }
      data[21 + j] = code;
    } else {
      PutRgb(data, 21 + 3 * j, j == 0 && clr == 0x010101 ? 0 : clr, Ms.DPIRGBIndex);
    }
  }
}

// Lift-off in the general data: the current level's value (type 0), or the
// levels with their mask (other types but 1, which has its own command).
void CDevVesk::WriteLiftOff(const MouseModeBlock& block, mouse::GeneralPage& data) const {
  const MouseDescription& Ms = svc_.desc.Ms;
  if (Ms.LOD == 0) return;
  const int levels = std::min<int>(block.nLodCount, kProfileLodValues);
  if (Ms.LODType == 0) {
    data[121] = CurrentLodValue(block);
  } else if (Ms.LODType != 1) {
    if (MsFwVariant(svc_.gVar).v3_general_page) {
      data[113] = static_cast<std::uint8_t>((data[113] & 0xF0) | (CurrentLodValue(block) & 0xF));
    } else {
      data[122] = static_cast<std::uint8_t>((data[122] & 0xF0) | (Ms.LOD & 0xF));
      data[123] = block.nLodMask;
      for (int i = 0; i < levels; ++i) data[124 + i] = static_cast<std::uint8_t>(block.nLodValue[i] + 1);
    }
  }
}

std::optional<std::array<std::uint32_t, 21>> CDevVesk::BuildGunData(const MouseSection& ms, int mode,
                                                                     const KeyMatrix& matrix) const {
  std::array<std::uint32_t, 21> gun{};
  if (mode < 0 || mode >= kProfileMouseModes) return std::nullopt;
  const MouseModeBlock& block = ms.mode[mode];
  const int set = block.nKeyMode >= 0 && block.nKeyMode < kMouseKeySets ? block.nKeyMode.get() : 0;
  bool any = false;
  const MouseKeySet& defaults = svc_.desc.g_defMsKey[0];
  if (MsFwVariant(svc_.gVar).gun_capable) {
    for (int k = 0; k < kMouseSetKeys; ++k) {
      const KeyInfo& ki = block.keys[set][k];
      const bool preset = ki.kind() == kKindSpecial && ki.id() == 192;
      if (!preset && ki.kind() != kKindBullet) continue;
      const int i = defaults[k].nMatrixInx;
      if (i < 1 || i > kMatrixKeys) continue;
      // A key switched off when the matrix was built (no code, no gun
      // number left, its buffer not written) has no gun number.
      if ((matrix[i - 1] & 0xF0) != 0x60 || (matrix[i - 1] & 0xF) == 0) continue;
      // Gun number g (1..15) owns entry g - 1: payload bytes 3(g-1)..3(g-1)+2.
      const int n = static_cast<int>(matrix[i - 1] & 0xF);
      gun[static_cast<std::size_t>(n - 1)] = ki.clrGun;
      any = true;
    }
  }
  for (int k = 0; k < kMouseSetKeys; ++k) {
    const KeyInfo& ki = block.keys[set][k];
    if (ki.kind() == kKindSpecial && ki.id() == 175) {
      // Bytes 33..35 of the colour block: entry 11 (where gun number 12
      // would sit).
      gun[11] = ki.Param & 0xFFFFFFu;
      any = true;
    }
  }
  if (!any) return std::nullopt;
  return gun;
}

void CDevVesk::ApplySystem(const MouseModeBlock& block) {
  const std::pair<PointerSetting, int> wanted[] = {
      {PointerSetting::kDoubleClickTime, block.nDblClickTime},
      {PointerSetting::kScrollLines, block.nScrollLines},
      {PointerSetting::kEnhancePrecision, block.bEnhancePrecision != 0 ? 1 : 0},
      {PointerSetting::kSpeed, block.nMoveSpeed},
      {PointerSetting::kTrails, block.nTrails},
  };
  // Only what differs from the desktop's value is set; what the desktop
  // does not have is logged once per setting and left out.
  for (const auto& [setting, value] : wanted) {
    const auto now = m_pPointer != nullptr ? m_pPointer->Get(setting) : std::nullopt;
    if (!now) {
      g_pfnLog("ApplySystem: %s not supported", PointerSettingName(setting));
      continue;
    }
    if (*now == value) continue;
    if (m_pPointer->Set(setting, value)) {
      g_pfnLog("ApplySystem: %s=%d", PointerSettingName(setting), value);
    } else {
      g_pfnLog("ApplySystem: %s=%d failed", PointerSettingName(setting), value);
    }
  }
}

int CDevVesk::Apply(const ProfileRecord& profile, EventSink* progress_sink, ApplyFlags nFlag) {
  return Apply_M_STD_Vesk_1(profile, progress_sink, nFlag);
}

int CDevVesk::Apply_M_STD_Vesk_1(const ProfileRecord& profile, EventSink* progress_sink, ApplyFlags nFlag) {
  g_pfnLog("Apply_M_STD_Vesk_1");
  auto* drv = dynamic_cast<CDrvVesk*>(m_pDrv.get());
  // Buffer numbers live for one apply; the reset mark for the next one.
  struct EndOfApply {
    CDevVesk& self;
    ~EndOfApply() {
      self.m_bReset = 0;
      for (MacroList* list : {self.m_pMacros, self.m_pBullets}) {
        if (list == nullptr) continue;
        for (std::size_t i = 0; i < list->Count(); ++i) list->At(i).Buffer_ID = 0;
      }
    }
  } end_of_apply{*this};
  if (drv == nullptr || profile.id == 0u) return 0;
  if (progress_sink == nullptr) g_pfnLog("hWnd=0");

  MouseApply a(*this, *drv, profile, nFlag);
  const ApplyRunner run(progress_sink, &drv->pacer(), a.go_on, drv);
  StepsEnd end = run.Run(MouseKeySteps(), a);
  if (!a.keys_only) {
    if (end == StepsEnd::kAll) end = run.Run(MouseDebounceSteps(), a);
    // The modes share the half of the progress from 40 to 90.
    const int share = 50 / static_cast<int>(a.modes.size());
    int progress = 40;
    for (const int mode : a.modes) {
      if (end != StepsEnd::kAll) break;
      a.StartMode(mode);
      end = run.Run(MouseModeSteps(), a);
      if (end == StepsEnd::kAll) run.Progress(progress += share);
    }
  }
  if (end == StepsEnd::kAll) end = run.Run(MouseEndSteps(), a);
  if (end == StepsEnd::kFailed) return 0;
  // Success: the progress window shows 100 for half a second.
  run.Finish(500);
  return 1;
}

}  // namespace nimbrel
