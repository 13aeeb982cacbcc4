/*
 * Implements the ProfileEditor that the settings pages and the command line call to change the
 * current profile. Each setter first checks the request against the device descriptions (desc_),
 * the global settings (gVar_) and the profile, so a refused call writes nothing. It then writes
 * the mouse block of CurrentMode(), or the keyboard or pad section, and asks for a quiet apply
 * through ApplyNow with flags that match the change. The mouse key builders (FunctionToKeyInfo,
 * GunKeyInfo, FireKeyInfo) only produce a KeyInfo, which StoreMouseKey then checks again and
 * stores. Every refusal comes back as an EditResult holding a language text id or a fixed text,
 * and RefusalText turns it into the text the user sees.
 */
#include "model/profile_editor.h"

#include <algorithm>
#include <set>

#include "base/log.h"
#include "model/key_catalogue.h"
#include "descriptions/firmware_variants.h"

namespace nimbrel {

namespace {

// Full function codes, compared against the stored FunID values of keys.
constexpr std::uint32_t kFunLeftClick = MakeFunID(kKindMouseButton, kIdClick);
constexpr std::uint32_t kFunModeSwitch = MakeFunID(kKindSpecial, kIdModeSwitch);
constexpr std::uint32_t kFunKeySnipe = MakeFunID(kKindSpecial, kIdKeySnipe);
constexpr std::uint32_t kFunGunPreset = MakeFunID(kKindSpecial, kIdGunPreset);
constexpr int kMacroSlotsChecked = 20;  // CheckMacroCount walks slots 0..19

// The only pointer speeds and double-click times SetPointer accepts, checked by membership rather
// than by range.
constexpr std::array<int, 11> kMoveSpeeds = {1, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20};
constexpr std::array<int, 11> kDblClickTimes = {900, 830, 760, 690, 620, 550, 480, 410, 340, 270, 200};

// Linear search, used for the short lists of offered values.
bool Contains(std::span<const int> v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }

}  // namespace

// Shifting 1u by 32 or more is undefined in C++, so 32 or more colours yield all bits. For
// example, used = 7 gives 0x7F.
std::uint32_t ColourMask(std::size_t used) {
  return used >= 32 ? 0xFFFFFFFFu : ((1u << used) - 1u);
}

ProfileEditor::ProfileEditor(ProfileRecord& pro, const GlobalSettings& gVar, const DeviceDescriptions& desc,
                             const MacroLookup* macros, ApplyRequester* apply, std::array<int, 3>* cur_dpi_level)
    : pro_(pro), gVar_(gVar), desc_(desc), macros_(macros), apply_(apply), cur_dpi_level_(cur_dpi_level) {}

// A stored mode outside 0..kProfileMouseModes-1 reads as mode 0, so every mouse edit lands on a
// valid mode block.
int ProfileEditor::CurrentMode() const {
  const int m = pro_.Mouse().nCurMode.get();
  return m < 0 || m >= kProfileMouseModes ? 0 : m;
}

// Like CurrentMode, an out-of-range key set index reads as set 0.
int ProfileEditor::ActiveKeyMode(int mode) const {
  const int k = pro_.Mouse().mode[static_cast<std::size_t>(mode)].nKeyMode.get();
  return k < 0 || k >= kMouseKeySets ? 0 : k;
}

// Bounds the description's UI key count by the slots a key set has, so loops over UI keys never
// index past the set.
int ProfileEditor::UiKeyCount() const { return std::clamp(desc_.nUIKeyNum(), 0, kMouseSetKeys); }

// The key of a slot in the active key set of the given mode. The mode is not range-checked here;
// callers pass CurrentMode() or the fixed modes 0 and 1.
KeyInfo& ProfileEditor::Slot(int mode, int slot) {
  return pro_.Mouse().mode[static_cast<std::size_t>(mode)]
      .keys[static_cast<std::size_t>(ActiveKeyMode(mode))][static_cast<std::size_t>(slot)];
}
const KeyInfo& ProfileEditor::Slot(int mode, int slot) const {
  return pro_.Mouse().mode[static_cast<std::size_t>(mode)]
      .keys[static_cast<std::size_t>(ActiveKeyMode(mode))][static_cast<std::size_t>(slot)];
}
// The description's default key of a slot. StoreMouseKey uses mode 0's entry for the matrix index
// and when it resets a mode switch.
const KeyInfo& ProfileEditor::DefaultKey(int mode, int slot) const {
  return desc_.g_defMsKey[static_cast<std::size_t>(mode)][static_cast<std::size_t>(slot)];
}

// A key counts as a gun key whether it holds a bullet or a gun preset; CountGunKeys and the gun
// limit rely on both.
bool ProfileEditor::HoldsGun(const KeyInfo& ki) const {
  return ki.kind() == kKindBullet || ki.FunID.get() == kFunGunPreset;
}

// Without ApplyNow in the settings, or without a requester, the change stays in the profile until
// a later full apply.
void ProfileEditor::ApplyNow(DeviceRole t, ApplyFlags flags) {
  if (gVar_.nApplyNow != 0 && apply_) apply_->RequestQuietApply(t, flags);
}

// ---------------------------------------------------------------- mouse keys

std::optional<KeyInfo> ProfileEditor::FunctionToKeyInfo(int slot, std::uint32_t fun_id, EditResult* why) const {
  // Writes the refusal only when the caller asked for one, so callers may pass a null why.
  auto refuse = [why](EditResult r) -> std::optional<KeyInfo> {
    if (why) *why = std::move(r);
    return std::nullopt;
  };
  KeyInfo ki;
  const std::uint32_t kind = FunKind(fun_id);
  const std::uint32_t index = FunIndex(fun_id);
  if (kind == kKindSpecial && index == kIdSnipe) {
    // Bits 8..15 carry the snipe level of the menu item; the key stores it
    // one-based so that 1 means the plain item.
    ki.FunID = MakeFunID(kKindSpecial, kIdSnipe);
    // For example, a menu code whose bits 8..15 hold 2 stores Param 3.
    ki.Param = ((fun_id >> 8) & 0xFF) + 1;
    return ki;
  }
  if (kind == kKindSpecial && index == kIdKeySnipe) {
    const int mode = CurrentMode();
    for (int j = 0; j < kMouseSetKeys; ++j) {
      // Only one key of the current mode's active set may hold key snipe. All kMouseSetKeys slots
      // are scanned, not only the UI keys, and the slot itself is skipped, so picking key snipe
      // again on the same key passes.
      if (j != slot && Slot(mode, j).FunID.get() == kFunKeySnipe) return refuse(EditResult::RefusedText("tc_keysnipe2"));
    }
    ki.FunID = kFunKeySnipe;
    return ki;  // the caller puts the chosen colour into Param
  }
  if (kind == kKindSpecial && index == kIdCustomKey) {
    ki.FunID = MakeFunID(kKindSpecial, kIdCustomKey);
    // The custom key takes the description's value as its Param.
    ki.Param = desc_.Ms.dwCustomKey;
    return ki;
  }
  if (kind == kKindExtra) {
    // The low 24 bits index the description's ExKey table. A zero entry counts as not offered and
    // is refused the same way as an index past the table.
    const std::uint32_t i = fun_id & 0xFFFFFF;
    if (i >= desc_.Ms.ExKey.size() || desc_.Ms.ExKey[i] == 0) return refuse(EditResult::RefusedLiteral("Wrong Ex Key Index"));
    ki.FunID = MakeFunID(kKindExtra, i);
    ki.Param = desc_.Ms.ExKey[i];
    return ki;
  }
  // This menu code is stored as the special Chiji3 function rather than as the code itself.
  if (kind == kKindGunMenu && index == 194) {
    ki.FunID = MakeFunID(kKindSpecial, kIdChiji3);
    return ki;
  }
  // Any other code is stored as given, with Param left at its default.
  ki.FunID = fun_id;
  return ki;
}

// Counts the gun keys of mode 1 among the UI keys, plus mode 0's keys when ShowPUBGMode1 is set.
// With that flag, a slot holding a gun in both modes counts twice.
int ProfileEditor::CountGunKeys() const {
  int n = 0;
  const int keys = UiKeyCount();
  for (int j = 0; j < keys; ++j) {
    if (HoldsGun(Slot(1, j))) ++n;
    if (desc_.Ms.ShowPUBGMode1 != 0 && HoldsGun(Slot(0, j))) ++n;
  }
  return n;
}

std::optional<KeyInfo> ProfileEditor::GunKeyInfo(int slot, const GunChoice& g, EditResult* why) const {
  auto refuse = [why](EditResult r) -> std::optional<KeyInfo> {
    if (why) *why = std::move(r);
    return std::nullopt;
  };
  const int mode = CurrentMode();
  // Checked before Slot is read, so the index is valid for that call.
  if (slot < 0 || slot >= kMouseSetKeys) return refuse(EditResult::RefusedLiteral("No such key"));
  if (!HoldsGun(Slot(mode, slot))) {
    // The limit is checked only when the key holds no gun yet, so replacing a gun key's preset
    // never trips it. With 8 UI keys the limit is 7, and a key is refused once 8 gun keys are
    // counted. Without a UI key count the limit is 6.
    const int limit = UiKeyCount() > 0 ? UiKeyCount() - 1 : 6;
    if (CountGunKeys() > limit) return refuse(EditResult::RefusedText("tc_chiji20"));
  }
  if (g.gun < 0 || g.gun >= kGunCount) return refuse(EditResult::RefusedLiteral("Unknown gun"));
  // Trigger mode 1 is refused for guns 5 and up. Mode 2 is refused unless the description sets
  // Shoot3Fire.
  if (g.trigger_mode < 0 || g.trigger_mode >= kGunModes || (g.trigger_mode == 1 && g.gun >= 5) ||
      (g.trigger_mode == 2 && desc_.Ms.Shoot3Fire == 0))
    return refuse(EditResult::RefusedLiteral("This trigger mode is not offered for the gun"));
  // The page's edits keep strength in 1..127 and speed in 1..255.
  int strength = g.strength != 0 ? g.strength : desc_.Ms.GunValue[static_cast<std::size_t>(g.gun * 3 + g.trigger_mode)];
  strength = std::clamp(strength, 1, 127);
  // A speed of 0 takes ShootSpeed when it is above 1, and 25 otherwise.
  int speed = g.speed != 0 ? g.speed : (desc_.Ms.ShootSpeed > 1 ? desc_.Ms.ShootSpeed : 25);
  speed = std::clamp(speed, 1, 255);
  KeyInfo ki;
  // The layout is speed in bits 24..31, strength in 16..23, trigger mode in 4..7 and gun in 0..3.
  // For example, gun 2, mode 1, strength 40 and speed 25 give 0x19280012.
  ki.Param = (static_cast<std::uint32_t>(speed) << 24) | (static_cast<std::uint32_t>(strength) << 16) |
             ((static_cast<std::uint32_t>(g.trigger_mode) << 4) & 0xF0) | (static_cast<std::uint32_t>(g.gun) & 0x0F);
  ki.clrGun = g.colour.value_or(desc_.Ms.GunColor[static_cast<std::size_t>(g.gun)]);
  ki.MacroID = g.bullet_id;
  // A non-zero bullet id makes the key a bullet that carries the id in MacroID. Otherwise the key
  // is a gun preset.
  ki.FunID = g.bullet_id != 0 ? MakeFunID(kKindBullet, 0) : kFunGunPreset;
  return ki;
}

std::optional<KeyInfo> ProfileEditor::FireKeyInfo(const FireChoice& f, EditResult* why) {
  auto refuse = [why](EditResult r) -> std::optional<KeyInfo> {
    if (why) *why = std::move(r);
    return std::nullopt;
  };
  if (f.target == 0) return refuse(EditResult::RefusedLiteral("The value of key is invalid"));
  // Negative rates and rates of 256 or more are refused. Rates 0..4 pass here and are raised to 5
  // below.
  if (f.rate >= 256 || f.rate < 0) return refuse(EditResult::RefusedLiteral("The rate must be 5 to 255"));
  if (f.count < 0 || f.count > 255) return refuse(EditResult::RefusedLiteral("The count must be 0 to 255"));
  const int rate = f.rate < 5 ? 5 : f.rate;
  KeyInfo ki;
  ki.FunID = MakeFunID(kKindSpecial, kIdFire);
  // For example, target 240, rate 3 and count 10 give Param 0x00F0050A.
  ki.Param = (static_cast<std::uint32_t>(f.target) << 16) | (static_cast<std::uint32_t>(rate) << 8) |
             static_cast<std::uint32_t>(f.count);
  return ki;
}

// Every distinct id the keys hold is collected (up to 3 modes x 20 slots): a
// profile written elsewhere may hold more than the limit, and an id missed
// by a capped set would be refused although its buffer is shared already.
bool ProfileEditor::CheckMacroCount(int slot, int mode, std::uint32_t id, std::uint32_t kind) const {
  // These are sets, so an id held by several keys counts once, as one shared buffer.
  std::set<std::uint32_t> macros;
  std::set<std::uint32_t> bullets;
  for (int m = 0; m < kProfileMouseModes; ++m) {
    for (int j = 0; j < kMacroSlotsChecked; ++j) {
      // The slot being assigned is left out, so its current macro does not hold a buffer it is
      // about to give up.
      if (m == mode && j == slot) continue;
      const KeyInfo& ki = Slot(m, j);
      const std::uint32_t mid = ki.MacroID.get();
      // An id that the lookup does not find, or any id when there is no lookup, is not counted.
      if (ki.kind() == kKindMacro && macros_ && macros_->FindMacro(mid))
        macros.insert(mid);
      else if (ki.kind() == kKindBullet && macros_ && macros_->FindBullet(mid))
        bullets.insert(mid);
    }
  }
  // An id another key already holds shares that key's buffer and is always accepted.
  if (kind == kKindMacro && macros.count(id)) return true;
  if (kind == kKindBullet && bullets.count(id)) return true;
  const int nMacroNum = static_cast<int>(macros.size());
  const int nBulletNum = static_cast<int>(bullets.size());
  g_pfnLog("CheckMacroCount: nMacroNum=%d, nBulletNum=%d", nMacroNum, nBulletNum);
  // In the shared budget, 9 macros and 4 bullets (13 < 14, 4 < 8) accept one more, while 10 macros
  // and 4 bullets refuse it. Otherwise each kind has its own budget and takes a new id while fewer
  // than 10 of that kind are held.
  if (MsFwVariant(gVar_).macro_budget == MacroBudget::kShared) return nMacroNum + nBulletNum < 14 && nBulletNum < 8;
  return kind == kKindMacro ? nMacroNum < 10 : nBulletNum < 10;
}

EditResult ProfileEditor::StoreMouseKey(int slot, KeyInfo ki) {
  const int keys = UiKeyCount();
  // Only the UI keys can be stored, while other checks in this file scan every slot of the set.
  if (slot < 0 || slot >= keys) return EditResult::RefusedLiteral("No such key");
  const int mode = CurrentMode();
  const std::uint32_t fun = ki.FunID.get();
  // At least one key must stay a left click, or the mouse could not click.
  if (fun != kFunLeftClick) {
    bool other = false;
    // Scans the UI keys of the current mode's active set, leaving out the slot being replaced.
    // Storing a left click on any slot always passes.
    for (int j = 0; j < keys && !other; ++j) other = j != slot && Slot(mode, j).FunID.get() == kFunLeftClick;
    if (!other) return EditResult::RefusedText("tc_ms12");
  }
  // Macros and bullets are checked against the buffers over all modes before anything is written.
  if ((ki.kind() == kKindMacro || ki.kind() == kKindBullet) &&
      !CheckMacroCount(slot, mode, ki.MacroID.get(), ki.kind()))
    return EditResult::RefusedText("tc_msg26");
  // The key keeps its hardware position: whatever the caller passed, nMatrixInx comes from mode
  // 0's default key for the slot.
  ki.nMatrixInx = DefaultKey(0, slot).nMatrixInx;
  if (fun == kFunModeSwitch) {
    // The mode switch must be reachable from the modes it leads out of.
    Slot(0, slot) = ki;
    Slot(1, slot) = ki;
  } else {
    // When a slot leaves the mode switch, both mirrored copies go back to mode 0's default first.
    // The new function then lands only in the current mode. For example, if slot 3 held the switch
    // and mode 1 stores a DPI key there, mode 0 keeps the default.
    if (Slot(0, slot).FunID.get() == kFunModeSwitch || Slot(1, slot).FunID.get() == kFunModeSwitch) {
      Slot(0, slot) = DefaultKey(0, slot);
      Slot(1, slot) = DefaultKey(0, slot);
    }
    Slot(mode, slot) = ki;
  }
  ApplyNow(DeviceRole::kMouse, kApplyKeys);
  return EditResult::Stored();
}

EditResult ProfileEditor::SwitchKeyMode(int k) {
  // Checked against the literal 2, the same as the kMouseKeySets bound ActiveKeyMode uses.
  if (k < 0 || k > 2) return EditResult::RefusedLiteral("The key set must be 0, 1 or 2");
  EditResult r = EditResult::Unchanged();
  // Firmware that cannot switch key sets leaves nKeyMode alone and reports Unchanged, but the
  // apply below is still requested.
  if (MsFwVariant(gVar_).key_sets_switchable) {
    Mode().nKeyMode = k;
    r = EditResult::Stored();
  }
  g_pfnLog("SwitchKeyMode to 0x%x", k);
  // Calls the requester directly, bypassing ApplyNow, so the apply does not depend on the ApplyNow
  // setting. The gun tables are sent as well whenever any gun key exists.
  if (apply_) apply_->RequestQuietApply(DeviceRole::kMouse, CountGunKeys() > 0 ? kApplyKeysGuns : kApplyKeys);
  return r;
}

// ---------------------------------------------------------------------- DPI

std::span<const std::int32_t> ProfileEditor::DpiValues() const {
  // Without a sensor entry the span is empty, and SetDpiLevel then refuses every X or Y value.
  const SensorDpiEntry* e = desc_.CurrentSensorEntry();
  return e ? e->Values() : std::span<const std::int32_t>();
}

// The description's level count, bounded by the levels a mode block stores.
int ProfileEditor::DpiLevelCount() const { return std::clamp(desc_.DpiLevelCount(), 0, kProfileDpiLevels); }

bool ProfileEditor::XYCapable() const {
  const SensorCfg* s = desc_.pSensorCfg();
  if (!s || desc_.Ms.ShowXY == 0) return false;
  // Separate X and Y need both the description's ShowXY and one of the three sensor codes listed
  // here.
  return s->Sensor == 0x3360 || s->Sensor == 0x3389 || s->Sensor == 0x9800;
}

EditResult ProfileEditor::SetDpiLevel(int level, const DpiLevelEdit& e) {
  const int dm = DpiLevelCount();
  if (level < 0 || level >= dm) return EditResult::RefusedLiteral("No such DPI level");
  auto values = DpiValues();
  auto offered = [&](int v) { return std::find(values.begin(), values.end(), v) != values.end(); };
  if ((e.x && !offered(*e.x)) || (e.y && !offered(*e.y)))
    return EditResult::RefusedLiteral("The sensor does not offer this DPI value");
  MouseModeBlock& mb = Mode();
  const bool separate = mb.bSeparateXY.get() != 0;
  // While X and Y are linked, Y may only come with an equal X. For example, x = y = 800 is
  // accepted, but y alone is refused.
  if (e.y && !separate && (!e.x || *e.x != *e.y))
    return EditResult::RefusedLiteral("X and Y are linked; separate them first");
  // Refuses to switch off the last level in use. With 4 levels of which 3 are already off, cleared
  // is 3 ≥ 3 and the call is refused.
  if (e.enabled && !*e.enabled && mb.dpi[static_cast<std::size_t>(level)].bDisable.get() == 0) {
    int cleared = 0;
    for (int i = 0; i < dm; ++i) cleared += mb.dpi[static_cast<std::size_t>(i)].bDisable.get() != 0;
    if (cleared >= dm - 1) return EditResult::RefusedText("tc_ms13");
  }
  MouseDpiLevel& lv = mb.dpi[static_cast<std::size_t>(level)];
  if (e.x) {
    lv.nDpiX = *e.x;
    // While linked, Y follows every X written.
    if (!separate) lv.nDpiY = *e.x;
  }
  if (e.y) lv.nDpiY = *e.y;
  // Colours are stored in 24 bits, and the top byte is dropped.
  if (e.colour) lv.clrDpi = *e.colour & 0xFFFFFF;
  if (e.enabled) {
    const bool was_on = lv.bDisable.get() == 0;
    lv.bDisable = *e.enabled ? 0 : 1;
    const int mode = CurrentMode();
    // This runs only when the level was on, is turned off now, and is the mode's current level as
    // reported. If no other level is on, the current level is left as it was.
    if (was_on && !*e.enabled && cur_dpi_level_ && (*cur_dpi_level_)[static_cast<std::size_t>(mode)] == level) {
      // The current level was switched off: the mouse moves to the nearest
      // level in use, searching in the direction DpiJump prefers first.
      auto on = [&](int i) { return mb.dpi[static_cast<std::size_t>(i)].bDisable.get() == 0; };
      int found = -1;
      auto down = [&] { for (int i = level - 1; i >= 0 && found < 0; --i) if (on(i)) found = i; };
      auto up = [&] { for (int i = level + 1; i < dm && found < 0; ++i) if (on(i)) found = i; };
      // With level 2 turned off and levels 1 and 3 on, a non-zero DpiJump moves to 1; otherwise it
      // moves to 3.
      if (desc_.Ms.DpiJump != 0) { down(); up(); } else { up(); down(); }
      if (found >= 0) (*cur_dpi_level_)[static_cast<std::size_t>(mode)] = found;
    }
  }
  ApplyNow(DeviceRole::kMouse, kApplyGeneral);
  return EditResult::Stored();
}

EditResult ProfileEditor::SetSeparateXY(bool separate) {
  // Linking is always allowed; only separating needs a capable sensor.
  if (separate && !XYCapable()) return EditResult::RefusedLiteral("The sensor has no separate X and Y values");
  MouseModeBlock& mb = Mode();
  mb.bSeparateXY = separate ? 1 : 0;
  // Linking copies each level's X into Y, so the stored values match what the linked page shows.
  if (!separate) {
    for (int i = 0; i < DpiLevelCount(); ++i) {
      MouseDpiLevel& lv = mb.dpi[static_cast<std::size_t>(i)];
      if (lv.nDpiY.get() != lv.nDpiX.get()) lv.nDpiY = lv.nDpiX;
    }
  }
  ApplyNow(DeviceRole::kMouse, kApplyGeneral);
  return EditResult::Stored();
}

EditResult ProfileEditor::SetCurrentDpiLevel(int level) {
  if (level < 0 || level >= DpiLevelCount()) return EditResult::RefusedLiteral("No such DPI level");
  if (Mode().dpi[static_cast<std::size_t>(level)].bDisable.get() != 0)
    return EditResult::RefusedLiteral("This DPI level is switched off");
  // The level has been validated, but with no reported levels to update there is nothing to store.
  if (!cur_dpi_level_) return EditResult::Unchanged();
  (*cur_dpi_level_)[static_cast<std::size_t>(CurrentMode())] = level;
  ApplyNow(DeviceRole::kMouse, kApplyGeneral);
  return EditResult::Stored();
}

// ------------------------------------------------- rate, pointer, lift-off

std::vector<int> ProfileEditor::OfferedRates() const {
  std::vector<int> out;
  // Mode 1 on gun-capable firmware uses the description's own rate list when it has one. Otherwise
  // the sensor's list is used, or the list of a default SensorCfg when there is no sensor. Zero
  // entries are skipped.
  if (CurrentMode() == 1 && MsFwVariant(gVar_).gun_capable && !desc_.Ms.ShowUsbRateForPUBG.empty()) {
    for (auto c : desc_.Ms.ShowUsbRateForPUBG)
      if (c != 0) out.push_back(static_cast<int>(c));
    return out;
  }
  const SensorCfg* s = desc_.pSensorCfg();
  const SensorCfg fallback;
  for (int c : (s ? s : &fallback)->RATE)
    if (c != 0) out.push_back(c);
  return out;
}

EditResult ProfileEditor::SetReportRate(int code) {
  const auto rates = OfferedRates();
  // Only a code from the active list is stored, so a rate valid in another mode may be refused
  // here.
  if (!Contains(rates, code)) return EditResult::RefusedLiteral("The mouse does not offer this report rate");
  Mode().nReportRate = code;
  ApplyNow(DeviceRole::kMouse, kApplyGeneral);
  return EditResult::Stored();
}

EditResult ProfileEditor::SetPointer(const PointerValues& v) {
  // A scroll value of -1 stands for one screen and is accepted next to 1..10.
  if (v.move_speed && !Contains(kMoveSpeeds, *v.move_speed))
    return EditResult::RefusedLiteral("The pointer speed must be one of 1, 2, 4, 6, ..., 20");
  if (v.scroll_lines && *v.scroll_lines != -1 && (*v.scroll_lines < 1 || *v.scroll_lines > 10))
    return EditResult::RefusedLiteral("Scroll lines must be 1 to 10, or one screen");
  if (v.dbl_click_ms && !Contains(kDblClickTimes, *v.dbl_click_ms))
    return EditResult::RefusedLiteral("The double-click time must be one of 900, 830, ..., 200");
  if (v.precision && desc_.Ms.EnhancePrecision == 3)
    return EditResult::RefusedLiteral("The mouse does not offer the precision setting");
  if (v.trails && (*v.trails < 0 || *v.trails > 255)) return EditResult::RefusedLiteral("Trails must be 0 to 255");
  // Every field was checked above, so a refusal leaves all the pointer values as they were.
  MouseModeBlock& mb = Mode();
  if (v.move_speed) mb.nMoveSpeed = *v.move_speed;
  if (v.scroll_lines) mb.nScrollLines = *v.scroll_lines;
  if (v.dbl_click_ms) mb.nDblClickTime = *v.dbl_click_ms;
  if (v.precision) mb.bEnhancePrecision = *v.precision ? 1 : 0;
  if (v.trails) mb.nTrails = *v.trails;
  ApplyNow(DeviceRole::kMouse, kApplySystem);
  return EditResult::Stored();
}

EditResult ProfileEditor::SetLodLevel(int level) {
  const int n = desc_.Ms.LodLevels();
  if (n == 0) return EditResult::RefusedLiteral("The mouse has no lift-off setting");
  if (level < 0 || level >= n) return EditResult::RefusedLiteral("No such lift-off level");
  // The level was checked against the description's level count before this narrowing cast.
  Mode().nLodLevel = static_cast<std::uint8_t>(level);
  ApplyNow(DeviceRole::kMouse, kApplyLod);
  return EditResult::Stored();
}

std::vector<int> ProfileEditor::DebounceChoices() const {
  std::vector<int> out;
  for (auto v : desc_.Ms.DebounceUi) {
    // The list ends at its first zero entry.
    if (v == 0) break;
    out.push_back(v);
  }
  if (out.size() < 2) out.clear();  // a single value gives no choice
  return out;
}

EditResult ProfileEditor::SetDebounce(int index) {
  const auto choices = DebounceChoices();
  if (choices.empty()) return EditResult::RefusedLiteral("The mouse has no debounce setting");
  if (index < 0 || index >= static_cast<int>(choices.size())) return EditResult::RefusedLiteral("No such debounce time");
  // The index into DebounceChoices is stored, not the time. It sits in the mouse section, not in a
  // mode block, so it holds for all modes.
  pro_.Mouse().nDebounce = index;
  ApplyNow(DeviceRole::kMouse, kApplyDebounce);
  return EditResult::Stored();
}

// ----------------------------------------------------------------- keyboard

int ProfileEditor::KeyboardKeyCount() const {
  // A key count of zero or less means the full table of kProfileKbKeys keys, and larger counts are
  // capped to it.
  return std::min(desc_.Kb.nKeyNum > 0 ? desc_.Kb.nKeyNum : kProfileKbKeys, kProfileKbKeys);
}

bool ProfileEditor::KeyboardKeyMarked(int slot) const {
  if (slot < 0 || slot >= kProfileKbKeys) return false;
  const KeyInfo& cur = pro_.Keyboard().keys[static_cast<std::size_t>(slot)];
  const KeyInfo& def = desc_.Kb.g_defKEY[static_cast<std::size_t>(slot)];
  // Only the function, the modifiers and the two keys are compared, so a key differing only in
  // Param or MacroID is not marked.
  return cur.FunID.get() != def.FunID.get() || cur.Modifiers != def.Modifiers || cur.Key1 != def.Key1 ||
         cur.Key2 != def.Key2;
}

// The keyboard's macro limit: the distinct macros and bullets that the keys
// of key table 0 hold may not grow beyond nMaxAssignedMacros; a macro some
// key already holds is always accepted, so every key's id is collected (132
// keys), not only the first 50.
// The combo's limit (64) lies above both the 50 collected and the
// keyboard's 32 macro slots, so it would never refuse and the apply would
// leave the keys beyond the 32nd macro without theirs: the keyboard's slots
// bound it as well.
EditResult ProfileEditor::CheckKeyboardMacro(const KeyInfo& result) const {
  // Only a macro result is limited, though bullets held by keys still count toward the ids
  // collected.
  if (result.kind() != kKindMacro) return EditResult::Stored();
  const KeyboardSection& kb = pro_.Keyboard();
  std::set<std::uint32_t> ids;
  for (int j = 0; j < kProfileKbKeys; ++j) {
    const KeyInfo& k = kb.keys[static_cast<std::size_t>(j)];
    if ((k.kind() == kKindMacro && macros_ && macros_->FindMacro(k.MacroID.get())) ||
        (k.kind() == kKindBullet && macros_ && macros_->FindBullet(k.MacroID.get())))
      ids.insert(k.MacroID.get());
  }
  // For example, with a limit of 32 and 32 distinct ids held, a new id is refused, while an id
  // some key holds already is accepted.
  const int limit = std::min(gVar_.limits.nMaxAssignedMacros, kKbMacroBuffers);
  if (!ids.count(result.MacroID.get()) && static_cast<int>(ids.size()) >= limit)
    return EditResult::RefusedText("tc_msg26");
  return EditResult::Stored();
}

EditResult ProfileEditor::StoreKeyboardKey(int slot, const KeyInfo& result, const KeyContext* names) {
  if (slot < 0 || slot >= KeyboardKeyCount()) return EditResult::RefusedLiteral("No such key");
  KeyboardSection& kb = pro_.Keyboard();
  // The macro limit is checked before the same-combination test below.
  if (EditResult r = CheckKeyboardMacro(result); r.refused()) return r;
  KeyInfo& cur = kb.keys[static_cast<std::size_t>(slot)];
  // The same combination stores nothing. The second key counts too: Ctrl+A
  // changed to Ctrl+A+B is a change the user asked for.
  if (cur.kind() == kKindKey && result.kind() == kKindKey && cur.Modifiers == result.Modifiers &&
      cur.Key1 == result.Key1 && cur.Key2 == result.Key2)
    return EditResult::Unchanged();
  // The key starts again from its default entry (its rectangle, matrix and
  // LED positions and Fn slot) and takes the function from the result. The
  // Fn-layer function the key had is kept: resetting it would drop an Fn
  // assignment made on its own.
  const KeyFunction fn = cur.FnKey;
  const KeyInfo& def = desc_.Kb.g_defKEY[static_cast<std::size_t>(slot)];
  cur = def;
  // A default entry without an Fn slot (nFnInx < 0) keeps its default FnKey.
  if (def.nFnInx.get() >= 0) cur.FnKey = fn;
  cur.FunID = result.FunID;
  cur.MacroID = result.MacroID;
  cur.Param = result.Param;
  cur.Modifiers = result.Modifiers;
  cur.Key1 = result.Key1;
  cur.Key2 = result.Key2;
  cur.ModVk = result.ModVk;
  // The name is only for the log line, and it is empty without a KeyContext.
  const std::string name = names ? GetKeyName(cur, *names) : std::string();
  g_pfnLog("Key[%d][%d] set to %s (funid=0x%08x)", kb.nKeyTable.get(), slot, name.c_str(), cur.FunID.get());
  ApplyNow(DeviceRole::kKeyboard, kApplyKeys);
  return EditResult::Stored();
}

EditResult ProfileEditor::StoreKeyboardFnKey(int slot, const KeyInfo& result, const KeyContext* names) {
  if (slot < 0 || slot >= KeyboardKeyCount()) return EditResult::RefusedLiteral("No such key");
  KeyboardSection& kb = pro_.Keyboard();
  KeyInfo& cur = kb.keys[static_cast<std::size_t>(slot)];
  const int f = cur.nFnInx.get();
  // Only keys whose default gives them an Fn slot in 0..kFnSlots-1 take an Fn function.
  if (f < 0 || f >= kFnSlots) return EditResult::RefusedLiteral("This key has no Fn function");
  // The device keeps macros only for a key's own function: the Fn layer
  // holds key codes.
  if (result.kind() == kKindMacro || result.kind() == kKindBullet)
    return EditResult::RefusedLiteral("The Fn layer takes no macros");
  KeyFunction& fn = cur.FnKey;
  if (fn.kind() == kKindKey && result.kind() == kKindKey && fn.Modifiers == result.Modifiers && fn.Key1 == result.Key1 &&
      fn.Key2 == result.Key2)
    return EditResult::Unchanged();
  fn.FunID = result.FunID;
  // The Fn layer never keeps a macro id, whatever the result carried.
  fn.MacroID = 0;
  fn.Param = result.Param;
  fn.Modifiers = result.Modifiers;
  fn.Key1 = result.Key1;
  fn.Key2 = result.Key2;
  fn.ModVk = result.ModVk;
  // ToKeyInfo turns the Fn function into a KeyInfo so GetKeyName can name it; the name is only
  // logged.
  const std::string name = names ? GetKeyName(ToKeyInfo(fn), *names) : std::string();
  g_pfnLog("Fn Key[%d][%d] set to %s (funid=0x%08x)", kb.nKeyTable.get(), slot, name.c_str(), fn.FunID.get());
  ApplyNow(DeviceRole::kKeyboard, kApplyKeys);
  return EditResult::Stored();
}

std::vector<OfferedEffect> ProfileEditor::OfferedKeyboardEffects() const {
  const auto& kbd = desc_.Kb;
  const int effect_num = kbd.UsableEffectNum();
  std::vector<OfferedEffect> out;
  // Effect texts stop at the 17th; the custom item is the last one.
  for (int i = 0; i < effect_num && i < kProfileKbEffects && i < 17; ++i)
    if (!(kbd.LedMask & (1u << i))) out.push_back({i, "tc_kb_led" + std::to_string(i + 1)});
  // The custom item takes the index just past the usable effects. For example, with 10 usable
  // effects and LedMask 0x4, the list is 0, 1 and 3..9 plus the custom item 10.
  if (effect_num < kProfileKbEffects) out.push_back({effect_num, "tc_kb_led17"});
  return out;
}

EditResult ProfileEditor::SetKeyboardLight(const KbLightEdit& e) {
  const auto& kbd = desc_.Kb;
  KeyboardSection& kb = pro_.Keyboard();
  const int effect_num = kbd.UsableEffectNum();
  // An edit without an effect changes the values of the stored effect.
  int effect = e.effect.value_or(kb.nKbLedEffect().get());
  const bool custom = effect == effect_num;
  const auto offered = OfferedKeyboardEffects();
  // The effect is checked against the same list the page shows, so effects hidden by LedMask are
  // refused.
  if (std::none_of(offered.begin(), offered.end(), [&](const OfferedEffect& o) { return o.index == effect; }))
    return EditResult::RefusedLiteral("The keyboard does not offer this effect");
  // The page's sliders run from 1 to the description's step counts.
  if (e.speed && (*e.speed < 1 || *e.speed > kbd.SpeedNum))
    return EditResult::RefusedLiteral("The keyboard's speed is 1 to " + std::to_string(kbd.SpeedNum));
  if (e.brightness && (*e.brightness < 1 || *e.brightness > kbd.BriNum))
    return EditResult::RefusedLiteral("The keyboard's brightness is 1 to " + std::to_string(kbd.BriNum));
  if (e.direction && *e.direction != 1 && *e.direction != 2) return EditResult::RefusedLiteral("Direction must be 1 or 2");
  kb.nKbLedEffect() = effect;
  KbEffectRecord& r = kb.effect[static_cast<std::size_t>(effect)];
  if (e.speed) r.nSpeed = *e.speed;
  if (e.brightness) r.nBrightness = *e.brightness;
  if (e.direction) r.nDirection = *e.direction;
  if (e.option) r.bOption = *e.option ? 1 : 0;
  if (e.colour && !custom) {
    // An out-of-range colour index is clamped so the write stays inside the effect's colour table.
    const int idx = std::clamp(r.nColorIndex.get(), 0, kKbEffectColours - 1);
    r.clr[static_cast<std::size_t>(idx)] = *e.colour & 0xFFFFFF;
    r.bOption = 0;  // a chosen colour ends the colour cycling of the option
  }
  if (e.effect) {
    const std::size_t g = kb.nCurGameGroup.get();
    // Picking an effect marks the current colour group as used, when the group index lies inside
    // groupUsed.
    if (g < kb.groupUsed.size()) kb.groupUsed[g] = 1;
  }
  const bool only_sliders = !e.effect && !e.direction && !e.option && !e.colour;
  // Speed and brightness changes alone send only the general configuration. Any effect, direction,
  // option or colour change sends the effect as well.
  ApplyFlags flags = only_sliders ? kApplyGeneral : kApplyKbEffect;
  // A pick alone, with a colour group the user may not edit, sends the
  // configuration only: the group's key colours stay as the keyboard has them.
  const int g = kb.nCurGameGroup.get();
  // Example: the groups CustomGp[0]..CustomGp[1] are the editable ones. Picking only an effect
  // while group 0 is current sends the general configuration when 0 lies outside that range.
  if (e.effect && !e.speed && !e.brightness && !e.direction && !e.option && !e.colour &&
      (g < kbd.CustomGp[0] || g > kbd.CustomGp[1]))
    flags = kApplyGeneral;
  ApplyNow(DeviceRole::kKeyboard, flags);
  return EditResult::Stored();
}

EditResult ProfileEditor::SelectColourGroup(int group) {
  // The description's group count is bounded by the groups the profile stores.
  const int groups = std::clamp(desc_.Kb.VorirerGroupNum, 0, kProfileColourGroups);
  if (group < 0 || group >= groups) return EditResult::RefusedLiteral("No such colour group");
  pro_.Keyboard().nCurGameGroup = static_cast<std::uint16_t>(group);
  // Only a custom group sends the key colours, since only those groups have per-key colours stored
  // in the profile.
  const bool inside = group >= desc_.Kb.CustomGp[0] && group <= desc_.Kb.CustomGp[1];
  ApplyNow(DeviceRole::kKeyboard, inside ? kApplyKbKeyColours : kApplyGeneral);
  return EditResult::Stored();
}

EditResult ProfileEditor::SetGroupKeyColour(int group, int matrix_index, std::uint32_t colour) {
  if (group < desc_.Kb.CustomGp[0] || group > desc_.Kb.CustomGp[1] || group >= kProfileColourGroups)
    return EditResult::RefusedLiteral("Only the custom colour groups take key colours");
  // A negative NoColorKey lets all colour slots take colours. Otherwise only the first NoColorKey
  // do, capped at kColourGroupSlots.
  const int limit = desc_.Kb.NoColorKey < 0 ? kColourGroupSlots : std::min(desc_.Kb.NoColorKey, kColourGroupSlots);
  if (matrix_index < 0 || matrix_index >= limit) return EditResult::RefusedLiteral("This key takes no colour");
  // Only the 24 colour bits are stored.
  pro_.Keyboard().groupColour[static_cast<std::size_t>(group)][static_cast<std::size_t>(matrix_index)] = colour & 0xFFFFFF;
  ApplyNow(DeviceRole::kKeyboard, kApplyKbKeyColours);
  return EditResult::Stored();
}

// ---------------------------------------------------------------------- pad

std::vector<OfferedEffect> ProfileEditor::OfferedPadEffects() const {
  std::vector<OfferedEffect> out;
  for (int i = 0; i < kPadEffects; ++i)
    if (!(desc_.Pad.LedMask & (1u << i))) out.push_back({i, "tc_pad_led" + std::to_string(i + 1)});
  return out;
}

EditResult ProfileEditor::SetPadLight(const PadLightEdit& e) {
  const auto offered = OfferedPadEffects();
  if (std::none_of(offered.begin(), offered.end(), [&](const OfferedEffect& o) { return o.index == e.effect; }))
    return EditResult::RefusedLiteral("The pad does not offer this effect");
  if (e.speed && (*e.speed < 1 || *e.speed > 3)) return EditResult::RefusedLiteral("The speed must be 1 to 3");
  // Brightness is accepted only as one of these four codes.
  if (e.brightness && *e.brightness != 0x20 && *e.brightness != 0x50 && *e.brightness != 0x70 && *e.brightness != 0x100)
    return EditResult::RefusedLiteral("The brightness must be 20, 50, 70 or 100 %");
  if (e.colours && (e.colours->empty() || e.colours->size() > kPadEffectColours))
    return EditResult::RefusedLiteral("Give 1 to 7 colours");
  // The page keeps at least one colour selected.
  if (e.mask && (*e.mask & ColourMask(kPadEffectColours)) == 0)
    return EditResult::RefusedLiteral("Select at least one colour");
  PadSection& pad = pro_.Pad();
  pad.nPadLedEffect() = e.effect;
  PadEffectRecord& r = pad.effect[static_cast<std::size_t>(e.effect)];
  if (e.speed) r.nSpeed = *e.speed;
  if (e.brightness) r.nBrightness = *e.brightness;
  // Stores 6 for clockwise and 5 otherwise.
  if (e.clockwise) r.nDirection = *e.clockwise ? 6 : 5;
  if (e.option) r.bOption = *e.option ? 1 : 0;
  if (e.colours) {
    for (std::size_t i = 0; i < e.colours->size(); ++i) r.clr[i] = (*e.colours)[i] & 0xFFFFFF;
    // Without a mask the first n colours are selected, so 3 colours give 0x7. A given mask is cut
    // to the colours the pad has.
    r.dwColorMask = e.mask ? *e.mask & ColourMask(kPadEffectColours) : ColourMask(e.colours->size());
  }
  // Asked for even while the pad is being written: the apply thread joins
  // the requests and writes this change after the running apply, so the pad
  // never keeps an older state than the one the page shows as sent.
  ApplyNow(DeviceRole::kPad, kApplyGeneral);
  return EditResult::Stored();
}

EditResult ProfileEditor::SetCurrentMode(int mode) {
  // A description without modes still allows mode 0.
  const int modes = std::clamp(desc_.ModeCount(), 1, kProfileMouseModes);
  if (mode < 0 || mode >= modes) return EditResult::RefusedLiteral("No such mode");
  // Compares the raw stored mode, so an out-of-range stored value is always replaced. Changing the
  // mode requests no apply.
  if (pro_.Mouse().nCurMode.get() == mode) return EditResult::Unchanged();
  pro_.Mouse().nCurMode = mode;
  return EditResult::Stored();
}

std::string RefusalText(const EditResult& r, const TextLookup& texts) {
  // A fixed text wins. Otherwise the language text is used, and the text id itself is returned
  // when there is no lookup or the lookup gives an empty text.
  if (!r.literal.empty()) return r.literal;
  std::string t = texts ? texts(r.text_id) : std::string();
  return t.empty() ? r.text_id : t;
}

}  // namespace nimbrel
