/*
 * Holds the fixed table of mouse-button, media and special key functions, with each device
 * family's code for them, and turns a KeyInfo into a display name. GetKeyName names the kinds that
 * carry their own data (key combinations, macros, bullets, hardware and extra functions) directly.
 * It looks every other kind up in the table through FindCatalogueEntry. Special rows then pass
 * through SpecialName, which adds a fire target, a DPI value or a sign, or builds a gun preset
 * name. All text comes from the KeyContext, so without texts most names come out empty.
 */
#include "model/key_catalogue.h"

#include <array>

#include "model/virtual_keys.h"

namespace nimbrel {
namespace {

// Short aliases keep each row on one line: N marks a family that cannot store the function, and R
// a code that the family's rule works out from the KeyInfo instead of the table.
constexpr std::int64_t N = kNoCode;
constexpr std::int64_t R = kRuleCode;

// Media rows: the mouse stores a one-bit mask per consumer usage (class
// 0x22), Tarn the usage under 0x04, Olm the usage bytes swapped above 0x01.
constexpr CatalogueEntry kCatalogue[] = {
    {1, kIdClick, "tc_click", nullptr, 0x00000111, 0x070000F0, 0x0000F010, 0},
    {1, kIdMiddle, "tc_middle", nullptr, 0x00000411, 0x070000F2, 0x0000F210, 0},
    {1, kIdMenu, "tc_menu", nullptr, 0x00000211, 0x070000F1, 0x0000F110, 0},
    {1, kIdForward, "tc_forward", nullptr, 0x00001011, 0x070000F3, 0x0000F410, 0},
    {1, kIdBack, "tc_back", nullptr, 0x00000811, 0x070000F4, 0x0000F310, 0},
    {1, kIdDoubleClick, "tc_dclick", nullptr, 0x02320131, N, N, 0},
    {1, kIdTripleClick, "tc_three", nullptr, 0x03320131, 0x00000130, 0x00000130, 0},
    {1, kIdScrollUp, "tc_scrollup", nullptr, 0x00000112, N, N, 0},
    {1, kIdScrollDown, "tc_scrolldown", nullptr, 0x0000FF12, N, N, 0},
    {1, kIdTiltLeft, "tc_mvl", nullptr, 0x0000FF13, N, N, 0},
    {1, kIdTiltRight, "tc_mvr", nullptr, 0x00000113, N, N, 0},

    {3, kIdMediaPlayer, "tc_kbmedia_msel", nullptr, 0x00010022, 0x04000183, 0x83010001, 0x183},
    {3, kIdPlayPause, "tc_PL", nullptr, 0x00000822, 0x040000CD, 0xCD000001, 0x0CD},
    {3, kIdMediaStop, "tc_stop", nullptr, 0x00000422, 0x040000B7, 0xB7000001, 0x0B7},
    {3, kIdPrevTrack, "tc_pre_media", nullptr, 0x00000222, 0x040000B6, 0xB6000001, 0x0B6},
    {3, kIdNextTrack, "tc_next_media", nullptr, 0x00000122, 0x040000B5, 0xB5000001, 0x0B5},
    {3, kIdVolumeUp, "tc_vol_up", nullptr, 0x00004022, 0x040000E9, 0xE9000001, 0x0E9},
    {3, kIdVolumeDown, "tc_vol_dw", nullptr, 0x00008022, 0x040000EA, 0xEA000001, 0x0EA},
    {3, kIdMute, "tc_mute", nullptr, 0x00001022, 0x040000E2, 0xE2000001, 0x0E2},
    {3, kIdMail, "tc_kbmedia_mail", nullptr, 0x00100022, 0x0400018A, 0x8A010001, 0x18A},
    {3, kIdCalculator, "tc_kbmedia_cal", nullptr, 0x00200022, 0x04000192, 0x92010001, 0x192},
    {3, kIdMyComputer, "tc_kbmedia_explore", nullptr, 0x00020022, 0x04000194, 0x94010001, 0x194},
    {3, kIdBrowserSearch, "tc_kbmedia_search", nullptr, 0x01000022, 0x04000221, 0x21020001, 0x221},
    {3, kIdBrowserHome, "tc_kbmedia_main", nullptr, 0x02000022, 0x04000223, 0x23020001, 0x223},
    {3, kIdBrowserBack, "tc_back", nullptr, 0x04000022, 0x04000224, 0x24020001, 0x224},
    {3, kIdBrowserForward, "tc_forward", nullptr, 0x08000022, 0x04000225, 0x25020001, 0x225},
    {3, kIdBrowserStop, "tc_kbmedia_stop", nullptr, 0x10000022, 0x04000226, 0x26020001, 0x226},
    {3, kIdBrowserRefresh, "tc_kbmedia_refresh", nullptr, 0x20000022, 0x04000227, 0x27020001, 0x227},
    {3, kIdBrowserFavorites, "tc_kbmedia_favor", nullptr, 0x40000022, 0x0400022A, 0x2A020001, 0x22A},

    {8, kIdSpecialTripleClick, nullptr, nullptr, N, 0x00000130, N, 0},
    {8, kIdKeyOff, "tc_key_off", nullptr, 0x00000150, 0x00000000, N, 0},
    {8, kIdShift, nullptr, "Shift", N, N, N, 0},
    {8, kIdFire, "tc_fire", nullptr, R, R, N, 0},
    {8, kIdSnipe, "tc_snipe", nullptr, R, 0x00008140, N, 0},
    {8, kIdLightOnOff, "tc_rgb", nullptr, 0x00000250, 0x00000250, N, 0},
    {8, kIdDpiUp, "tc_dpiadd", nullptr, 0x00000141, 0x00002040, N, 0},
    {8, kIdDpiDown, "tc_dpisub", nullptr, 0x00000241, 0x00004040, N, 0},
    {8, kIdDpiLoop, "tc_dpiloop", nullptr, 0x00000041, 0x00000040, N, 0},
    {8, kIdModeSwitch, "tc_mdsw", nullptr, 0x00000650, 0x00000650, N, 0},
    {8, kIdReportRateSwitch, "tc_reportsw", nullptr, 0x00000450, N, N, 0},
    {8, kIdCustomKey, "tc_customkey", nullptr, R, N, N, 0},
    {8, kIdLightEffectSwitch, "tc_rgbsw", nullptr, 0x00000750, N, N, 0},
    {8, kIdKeySnipe, "tc_keysnipe", nullptr, 0x00000950, N, N, 0},
    {8, kIdMsg16, "tc_msg16", nullptr, N, 0x0B000300, N, 0},
    {8, kIdMsg17, "tc_msg17", nullptr, N, 0x12000300, N, 0},
    {8, kIdSpeedUp, "tc_speed", nullptr, N, 0x0D000100, N, 0},
    {8, kIdSpeedDown, "tc_speed", nullptr, N, 0x0D000200, N, 0},
    {8, kIdSpeedMsg20, "tc_msg20", nullptr, N, 0x0D000300, N, 0},
    {8, kIdBrightnessUp, "tc_brightness", nullptr, N, 0x0C000100, N, 0},
    {8, kIdBrightnessDown, "tc_brightness", nullptr, N, 0x0C000200, N, 0},
    {8, kIdBrightnessMsg20, "tc_msg20", nullptr, N, 0x0C000300, N, 0},
    {8, kIdGunPreset, nullptr, nullptr, R, N, N, 0},
    {8, kIdChiji3, "tc_chiji3", nullptr, 0x00000850, N, N, 0},
    {8, kIdReportRateUp, "tc_reportsw", nullptr, 0x00010450, N, N, 0},
    {8, kIdReportRateDown, "tc_reportsw", nullptr, 0x00020450, N, N, 0},
    {8, kIdDpiUpMin, "tc_dpiaddmin", nullptr, 0x00000143, N, N, 0},
    {8, kIdDpiDownMin, "tc_dpisubmin", nullptr, 0x00000243, N, N, 0},
};

// Fallback gun names, indexed by the 0-based gun number in a preset's low nibble; a language text
// tc_gunname1, tc_gunname2 and so on replaces each one when it is present.
constexpr const char* kGunNames[] = {"M4", "AKM", "M16", "UMP9", "SCAR-L", "TOMPSON", "UZI"};

// "%s - %s"
std::string Dashed(const std::string& a, const std::string& b) { return a + " - " + b; }

// Names the key that a fire function repeats: the five mouse buttons and the two tilts get their
// button texts, and any other virtual key gets its ordinary key name.
std::string FireTargetName(std::uint8_t target, const KeyContext& ctx) {
  switch (target) {
    case kVkLeftButton: return ctx.Text("tc_click");
    case kVkRightButton: return ctx.Text("tc_menu");
    case kVkMiddleButton: return ctx.Text("tc_middle");
    case kVkForwardButton: return ctx.Text("tc_forward");
    case kVkBackButton: return ctx.Text("tc_back");
    case kVkTiltLeft: return ctx.Text("tc_titlt1");
    case kVkTiltRight: return ctx.Text("tc_titlt2");
    default: return VkName(target, ctx);
  }
}

// The DPI of the current sensor at the 1-based level Param; 0 when there is
// no current sensor or the level is not in its list.
int SnipeDpi(std::uint32_t param, const KeyContext& ctx) {
  auto levels = ctx.CurrentSensor();
  // Param counts from 1, so 0 and any value past the list are rejected before indexing; with
  // levels {400, 800, 1600}, Param 2 gives 800 and Param 4 gives 0.
  if (!levels || param == 0 || param > levels->dpi.size()) return 0;
  return levels->dpi[param - 1];
}

// Joins the held modifiers and up to two keys in a fixed order (Ctrl, Alt, Shift, Win, Key1,
// Key2), whichever side of a modifier is set; left and right Ctrl together still add Ctrl once.
std::string CombinationName(const KeyInfo& ki, const KeyContext& ctx) {
  if (ki.IsFnKey()) return "Fn";
  std::string name;
  // The separator goes only between parts, so a single part stands alone, and a KeyInfo with no
  // modifiers and no keys names as empty.
  auto add = [&name](const std::string& part) {
    if (!name.empty()) name += " + ";
    name += part;
  };
  if (ki.Modifiers & (kModLCtrl | kModRCtrl)) {
    // Only Ctrl has a language text; when that text is empty, the English word is used.
    std::string ctrl = ctx.Text("tc_ctrl");
    add(ctrl.empty() ? std::string("Ctrl") : ctrl);
  }
  if (ki.Modifiers & (kModLAlt | kModRAlt)) add("Alt");
  if (ki.Modifiers & (kModLShift | kModRShift)) add("Shift");
  if (ki.Modifiers & (kModLWin | kModRWin)) add("Win");
  if (ki.Key1 != 0) add(VkName(ki.Key1, ctx));
  if (ki.Key2 != 0) add(VkName(ki.Key2, ctx));
  return name;
}

std::string SpecialName(const KeyInfo& ki, const CatalogueEntry& entry, const KeyContext& ctx) {
  // The row's text id wins over its literal; a row with neither starts from an empty string, as
  // the gun preset row does, whose name is built entirely from Param.
  std::string text = entry.text_id ? ctx.Text(entry.text_id) : std::string(entry.literal ? entry.literal : "");
  switch (entry.id) {
    case kIdFire: return Dashed(text, FireTargetName(ki.FireTarget(), ctx));
    case kIdSnipe: return Dashed(text, std::to_string(SnipeDpi(ki.Param, ctx)));
    // The up and down rows share one text per setting, so the appended sign is the only thing that
    // tells them apart.
    case kIdSpeedUp:
    case kIdBrightnessUp:
    case kIdReportRateUp: return text + " +";
    case kIdSpeedDown:
    case kIdBrightnessDown:
    case kIdReportRateDown: return text + " -";
    case kIdGunPreset: return GunPresetName(ki.Param, ctx);
    default: return text;
  }
}

std::string NumberedText(const char* family, std::uint32_t id, std::uint32_t count, const KeyContext& ctx) {
  // The id must be below count; with family tc_hw and count 4, ids 0 to 3 map to tc_hw1 to tc_hw4,
  // and id 4 gives an empty name.
  if (id >= count) return std::string();
  return ctx.Text(std::string(family) + std::to_string(id + 1));
}

}  // namespace

std::span<const CatalogueEntry> KeyCatalogue() { return kCatalogue; }

const CatalogueEntry* FindCatalogueEntry(std::uint32_t kind, std::uint32_t id) {
  // Kind 4 has no rows of its own and shares the kind 3 media rows.
  if (kind == kKindMedia2) kind = kKindMedia;
  // A linear scan over the whole table in which the first row that matches both kind and id wins.
  for (const CatalogueEntry& e : kCatalogue)
    if (e.kind == kind && e.id == id) return &e;
  return nullptr;
}

std::string GunPresetName(std::uint32_t param, const KeyContext& ctx) {
  // Param 0x21 gives gun 1, named by tc_gunname2 or else AKM, and mode 2, which reads tc_chiji15.
  std::uint32_t gun = param & 0x0F;
  std::uint32_t mode = (param >> 4) & 0x0F;
  std::string gun_name;
  // Gun numbers 7 to 15 have no name and leave that part empty, but the rest of the name is still
  // built around it.
  if (gun < std::size(kGunNames)) {
    gun_name = ctx.Text("tc_gunname" + std::to_string(gun + 1));
    if (gun_name.empty()) gun_name = kGunNames[gun];
  }
  // Mode 1 is the fixed text 4X, mode 2 reads tc_chiji15, and every other mode, including 0, reads
  // tc_chiji6.
  std::string trigger = mode == 1 ? std::string("4X") : ctx.Text(mode == 2 ? "tc_chiji15" : "tc_chiji6");
  return ctx.Text("tc_chiji14") + " " + gun_name + " + " + trigger;
}

// Kinds that carry their own data are named in the switch; all the rest are named through the
// catalogue.
std::string GetKeyName(const KeyInfo& ki, const KeyContext& ctx) {
  switch (ki.kind()) {
    case kKindKey: return CombinationName(ki, ctx);
    case kKindMacro: {
      // A macro or bullet id that the lists do not hold names as empty rather than showing the
      // prefix alone.
      auto macro = ctx.FindMacro(ki.MacroID);
      return macro ? Dashed(ctx.Text("tc_mac_def"), macro->name) : std::string();
    }
    case kKindBullet: {
      auto bullet = ctx.FindBullet(ki.MacroID);
      return bullet ? Dashed(ctx.Text("tc_bullet14"), bullet->name) : std::string();
    }
    // Hardware and extra functions are named only by their ordinal: there are four hardware texts
    // and six extra texts.
    case kKindHardware: return NumberedText("tc_hw", ki.id(), 4, ctx);
    case kKindExtra: return NumberedText("tc_ex", ki.id(), 6, ctx);
    default: break;
  }
  const CatalogueEntry* entry = FindCatalogueEntry(ki.kind(), ki.id());
  if (!entry) return std::string();
  // Only special rows use the KeyInfo's own values; a non-special row is named by its text id
  // alone, so one without a text id names as empty.
  if (entry->kind == kKindSpecial) return SpecialName(ki, *entry, ctx);
  return entry->text_id ? ctx.Text(entry->text_id) : std::string();
}

}  // namespace nimbrel
