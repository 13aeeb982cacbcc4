#include "model/key_code.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "base/log.h"
#include "model/virtual_keys.h"

namespace nimbrel {
namespace {

std::int32_t Code(std::uint32_t bits) { return static_cast<std::int32_t>(bits); }

std::int32_t TableCode(KeyFamily family, const KeyInfo& ki) {
  const CatalogueEntry* entry = FindCatalogueEntry(ki.kind(), ki.id());
  if (!entry) return kInvalidKeyCode;
  std::int64_t code = entry->CodeFor(family);
  if (code < 0) return kInvalidKeyCode;  // none, or a rule the caller handles
  return Code(static_cast<std::uint32_t>(code));
}

std::optional<MacroSummary> FindMacroLogged(const KeyInfo& ki, const KeyContext& ctx) {
  auto macro = ctx.FindMacro(ki.MacroID);
  if (!macro) g_pfnLog("keyinfo_to_hardware_code can't find macro id 0x%x", static_cast<unsigned>(ki.MacroID));
  return macro;
}

// Mouse macro and bullet codes: class, playback mode bits in byte 2, repeat
// count in byte 3; byte 1 (the buffer number) is filled when the matrix is
// built.
std::int32_t VeskMacroCode(std::uint32_t code_class, const MacroSummary& macro) {
  std::uint32_t mode_bits = 0;
  switch (macro.loop_mode) {
    case 0: mode_bits = 1; break;
    case 1: mode_bits = 2; break;
    case 2: mode_bits = 4; break;
    default: break;
  }
  // The count has one byte here: larger counts would lose their high bits
  // and play a wrong number of times, so they stop at the byte's maximum.
  std::uint32_t count = std::clamp<std::uint32_t>(macro.repeat_count, 1, 0xFF);
  return Code(code_class | (mode_bits << 16) | (count << 24));
}

// Fire on the mouse: class 0x33 with a modifier bit, 0x31 with a button bit,
// else 0x32 with the key's usage.
std::int32_t VeskFireCode(const KeyInfo& ki) {
  std::uint8_t target = ki.FireTarget();
  std::uint32_t code_class = 0x33;
  std::uint32_t d = 0;
  switch (target) {
    case 0x5B: d = 0x08; break;
    case 0x5C: d = 0x80; break;
    case 0xA0: d = 0x02; break;
    case 0xA1: d = 0x20; break;
    case 0xA2: d = 0x01; break;
    case 0xA3: d = 0x10; break;
    case 0xA4: d = 0x04; break;
    case 0xA5: d = 0x40; break;
    default:
      code_class = 0x31;
      switch (target) {
        case kVkLeftButton: d = 0x01; break;
        case kVkRightButton: d = 0x02; break;
        case kVkMiddleButton: d = 0x04; break;
        case kVkForwardButton: d = 0x10; break;
        case kVkBackButton: d = 0x08; break;
        default:
          code_class = 0x32;
          d = VkToHid(target);
      }
  }
  return Code((std::uint32_t{ki.FireCount()} << 24) | (std::uint32_t{ki.FireRate()} << 16) | (d << 8) | code_class);
}

// DPI lock on the mouse: the lock code of level Param (1-based) of the
// current sensor. A level outside the list, or no current sensor, cannot be
// stored.
std::int32_t VeskSnipeCode(const KeyInfo& ki, const KeyContext& ctx) {
  auto levels = ctx.CurrentSensor();
  std::uint32_t level = ki.Param;
  if (!levels || level == 0 || level > levels->dpi.size() || level > levels->lk.size()) return kInvalidKeyCode;
  return Code((std::uint32_t{levels->lk[level - 1]} << 8) | 0x42);
}

// Gun preset: Param holds gun g (bits 0..3, 0-based), trigger mode k (bits
// 4..7), value v (bits 16..23) and rate r (bits 24..31).
std::int32_t VeskGunCode(const KeyInfo& ki) {
  std::uint32_t param = ki.Param;
  std::uint32_t gun = (param & 0x0F) + 1;
  std::uint32_t mode = (param >> 4) & 0x0F;
  if (mode > 2) mode = 0;
  // The gun number shares byte 1 with the mode: 16 would spill into it.
  if (gun > 0x0F) return kInvalidKeyCode;
  std::uint32_t value = (param >> 16) & 0xFF;
  std::uint32_t rate = param >> 24;
  return Code(0x60 | (((mode << 4) | gun) << 8) | (rate << 16) | (value << 24));
}

std::int32_t VeskCode(const KeyInfo& ki, const KeyContext& ctx) {
  switch (ki.kind()) {
    case kKindKey: {
      int method = ctx.InputMethod();
      std::uint32_t key1 = VkToHid(RemapForInputMethod(ki.Key1, method));
      std::uint32_t key2 = VkToHid(RemapForInputMethod(ki.Key2, method));
      return Code((key2 << 24) | (key1 << 16) | (std::uint32_t{ki.Modifiers} << 8) | 0x21);
    }
    case kKindMacro: {
      auto macro = FindMacroLogged(ki, ctx);
      return macro ? VeskMacroCode(0x70, *macro) : kInvalidKeyCode;
    }
    case kKindBullet: {
      auto bullet = ctx.FindBullet(ki.MacroID);
      if (!bullet) {
        g_pfnLog("get_macro_by_id_mcb can't find macro id 0x%x", static_cast<unsigned>(ki.MacroID));
        return kInvalidKeyCode;
      }
      return VeskMacroCode(0x60, *bullet);
    }
    case kKindHardware:
    case kKindExtra:
      g_pfnLog("FUN_HW dwHdCode=0x%x", static_cast<unsigned>(ki.Param));
      return Code(ki.Param);
    case kKindSpecial:
      switch (ki.id()) {
        case kIdFire: return VeskFireCode(ki);
        case kIdSnipe: return VeskSnipeCode(ki, ctx);
        case kIdCustomKey: return Code(ki.Param);
        case kIdGunPreset: return VeskGunCode(ki);
        default: return TableCode(KeyFamily::Vesk, ki);
      }
    default: return TableCode(KeyFamily::Vesk, ki);
  }
}

// Browser and media keys of a keyboard: their consumer usages.
std::uint32_t MediaKeyUsage(std::uint8_t vk) {
  switch (vk) {
    case 0xA6: return 0x224;
    case 0xA7: return 0x225;
    case 0xA8: return 0x227;
    case 0xA9: return 0x226;
    case 0xAA: return 0x221;
    case 0xAB: return 0x22A;
    case 0xAC: return 0x223;
    case 0xAD: return 0x0E2;
    case 0xAE: return 0x0EA;
    case 0xAF: return 0x0E9;
    case 0xB0: return 0x0B5;
    case 0xB1: return 0x0B6;
    case 0xB2: return 0x0B7;
    case 0xB3: return 0x0CD;
    case 0xB4: return 0x18A;
    case 0xB5: return 0x183;
    default: return 0;
  }
}

std::int32_t TarnLoneModifier(std::uint8_t modifiers) {
  switch (modifiers) {
    case kModLCtrl: return 0x060000E0;
    case kModLShift: return 0x060000E1;
    case kModLAlt: return 0x060000E2;
    case kModLWin:
    case kModRWin: return 0x060000E3;
    case kModRCtrl: return 0x060000E4;
    case kModRShift: return 0x060000E5;
    case kModRAlt: return 0x060000E6;
    default: return 0;
  }
}

std::int32_t TarnKeyCode(const KeyInfo& ki, const KeyContext& ctx) {
  if (ki.IsFnKey()) return 0x20000000;
  if (ki.Modifiers != 0 && ki.Key1 == 0) return TarnLoneModifier(ki.Modifiers);
  if (ki.Key1 == 0xB6 || ki.Key1 == 0xB7) return kInvalidKeyCode;  // launch keys: no consumer code
  if (std::uint32_t usage = MediaKeyUsage(ki.Key1)) return Code(0x04000000 | usage);
  std::uint32_t hid = VkToHid(RemapForInputMethod(ki.Key1, ctx.InputMethod()));
  // Enter has two places in the matrix: the main block and the numeric pad.
  if (ki.Key1 == 0x0D) {
    if (ki.nMatrixInx == 81) hid = 0x28;
    else if (ki.nMatrixInx == 130) hid = 0x58;
  }
  return Code((std::uint32_t{ki.Modifiers} << 8) | hid);
}

// Fire on Tarn: modifiers as their usages 0xE0..0xE7, mouse buttons as they
// are, other keys their usages.
std::int32_t TarnFireCode(const KeyInfo& ki) {
  std::uint32_t target = ki.FireTarget();
  if (target < kVkLeftButton || target > kVkTiltRight) target = VkToHid(static_cast<std::uint8_t>(target));
  return Code((std::uint32_t{ki.FireCount()} << 24) + (std::uint32_t{ki.FireRate()} << 16) + (target << 8) + 0x20);
}

std::int32_t TarnCode(const KeyInfo& ki, const KeyContext& ctx) {
  switch (ki.kind()) {
    case kKindKey: return TarnKeyCode(ki, ctx);
    case kKindMacro: {
      auto macro = FindMacroLogged(ki, ctx);
      if (!macro) return kInvalidKeyCode;
      switch (macro->loop_mode) {
        case 0: return 0x10000100;
        case 1: return 0x10000500;
        case 2: return 0x10000400;
        default: return 0x10000000;
      }
    }
    case kKindHardware: return Code(ki.Param);
    case kKindSpecial:
      if (ki.id() == kIdFire) return TarnFireCode(ki);
      return TableCode(KeyFamily::Tarn, ki);
    case kKindMouseButton:
    case kKindMedia:
    case kKindMedia2: return TableCode(KeyFamily::Tarn, ki);
    default: return kInvalidKeyCode;
  }
}

std::int32_t OlmCode(const KeyInfo& ki, const KeyContext& ctx) {
  switch (ki.kind()) {
    case kKindKey: {
      if (ki.IsFnKey()) return 0x00B00000;
      std::uint32_t key1 = VkToHid(ki.Key1);
      std::uint32_t key2 = VkToHid(ki.Key2);
      return Code((key2 << 24) | (key1 << 16) | (std::uint32_t{ki.Modifiers} << 8));
    }
    case kKindMacro: {
      auto macro = FindMacroLogged(ki, ctx);
      if (!macro) return kInvalidKeyCode;
      switch (macro->loop_mode) {
        case 0: return 0x00010002;
        case 1: return 0x00020002;
        case 2: return 0x00040002;
        default: return 0x00000002;
      }
    }
    case kKindMouseButton:
    case kKindMedia:
    case kKindMedia2: return TableCode(KeyFamily::Olm, ki);
    default: return kInvalidKeyCode;
  }
}

}  // namespace

std::int32_t keyinfo_to_hardware_code(KeyFamily family, const KeyInfo& ki, const KeyContext& ctx) {
  switch (family) {
    case KeyFamily::Vesk: return VeskCode(ki, ctx);
    case KeyFamily::Tarn: return TarnCode(ki, ctx);
    case KeyFamily::Olm: return OlmCode(ki, ctx);
  }
  return kInvalidKeyCode;
}

std::optional<KeyFamily> ParseKeyFamily(std::string_view name) {
  std::string lower;
  for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "vesk") return KeyFamily::Vesk;
  if (lower == "tarn") return KeyFamily::Tarn;
  if (lower == "olm") return KeyFamily::Olm;
  return std::nullopt;
}

const char* KeyFamilyName(KeyFamily family) {
  switch (family) {
    case KeyFamily::Vesk: return "vesk";
    case KeyFamily::Tarn: return "tarn";
    case KeyFamily::Olm: return "olm";
  }
  return "";
}

}  // namespace nimbrel
