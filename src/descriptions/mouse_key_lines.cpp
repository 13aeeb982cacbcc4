/*
 * Turns the four hexadecimal numbers of each default-key line into a KeyInfo and fills the three
 * per-mode key tables. ReadMouseKeyLines walks keys 1..21 of every mode, reads "K<key>_<mode>"
 * from the section and passes each complete line to MouseKeyFromLine. That function reads the
 * MouseDescription's gun tables, ShootSpeed and ExKey, writes dwCustomKey, and reports bad indices
 * through the same section, so the values those fields hold when the lines are read are the ones
 * used.
 */
#include "descriptions/mouse_key_lines.h"

namespace nimbrel {

KeyInfo MouseKeyFromLine(std::uint32_t kind, std::uint32_t code, std::uint32_t param, std::uint32_t matrix,
                         MouseDescription& ms, DescriptionSection& section) {
  KeyInfo k;
  // Only the low byte of kind chooses the case and goes into the top byte of FunID.
  kind &= 0xFF;
  // Default FunID, kept by kinds without a case and by the special kind; the other cases overwrite
  // it.
  k.FunID = (code & 0xFF) | (kind << 24);
  k.nMatrixInx = static_cast<std::int32_t>(matrix & 0xFF);
  switch (kind) {
    case kKindKey:
      k.FunID = 0x020000A1;
      k.Key1 = static_cast<std::uint8_t>(code & 0xFF);
      k.Key2 = static_cast<std::uint8_t>((code >> 8) & 0xFF);
      // Only the low four bits of param are kept.
      k.Modifiers = static_cast<std::uint8_t>(param & 0x0F);  // Ctrl, Shift, Alt, Win
      break;
    case kKindMacro:
    case kKindBullet:
      // Macro and bullet keys keep only the kind in FunID; the code is dropped and param becomes
      // MacroID.
      k.FunID = kind << 24;
      k.MacroID = param;
      break;
    case kKindSpecial: {
      const std::uint32_t id = code & 0xFF;
      // These ids store param unchanged; other special ids, apart from the gun preset, leave Param
      // at its default.
      if (id == kIdFire || id == kIdSnipe || id == kIdCustomKey || id == kIdKeySnipe) {
        k.Param = param;
        if (id == kIdCustomKey) ms.dwCustomKey = param;
      } else if (id == kIdGunPreset) {
        // Gun g, gun mode k and colour c index tables of 7, 3 and 7 entries:
        // a number beyond them counts as the first entry.
        std::uint32_t g = param & 0xF;
        std::uint32_t gm = (param >> 4) & 0xF;
        std::uint32_t c = (param >> 8) & 0xF;
        if (g >= kGunCount) g = 0;
        if (gm >= kGunModes) gm = 0;
        if (c >= kGunCount) c = 0;
        std::uint32_t value = (param >> 16) & 0xFF;
        // Example: param 0x21 gives g 1, gm 2, c 0; value 0 takes GunValue[5] = 10, rate 0 with
        // ShootSpeed 1 takes 25, so Param = 0x190A0021. c is not kept in Param; it only picks
        // clrGun.
        if (value == 0) value = ms.GunValue[3 * g + gm];
        std::uint32_t rate = (param >> 24) & 0xFF;
        // A ShootSpeed of 1 or less falls back to 25; otherwise its low byte is used.
        if (rate == 0) rate = ms.ShootSpeed > 1 ? static_cast<std::uint32_t>(ms.ShootSpeed) & 0xFF : 25;
        k.Param = (rate << 24) | (value << 16) | (gm << 4) | g;
        k.clrGun = ms.GunColor[c];
      }
      break;
    }
    case kKindHardware:
      // An index above 3 is reported, but the line is still turned into a key.
      if (code > 3) section.Report(kTitleError, "Wrong FUN_HW Index");
      k.FunID = (code & 0xFF) | 0x09000000;
      k.Param = param;
      break;
    case kKindExtra:
      k.FunID = (code & 0xFF) | 0x0B000000;
      // ExKey has six entries, so only codes 0..5 select one; an unset entry is reported and gives
      // Param 0.
      if (code > 5) {
        section.Report(kTitleError, "Wrong ExKey Index");
        k.Param = 0;
      } else {
        k.Param = ms.ExKey[code];
        if (ms.ExKey[code] == 0) section.Report(kTitleError, "UnSet ExKey Value");
      }
      break;
    default:
      break;
  }
  return k;
}

void ReadMouseKeyLines(DescriptionSection& section, MouseDescription& ms, int key_num, MouseKeyTables& keys) {
  for (int m = 0; m < kMouseModes; ++m) {
    int count = 0;
    for (int i = 0; i < kMaxMouseKeys; ++i) {
      // A line with fewer than four numbers, or none, is skipped and leaves that slot as it was.
      const auto n = section.List(FormatText("K%d_%d", i + 1, m + 1), 16, 4);
      if (!n || n->size() < 4) continue;
      keys[m][i] = MouseKeyFromLine((*n)[0], (*n)[1], (*n)[2], (*n)[3], ms, section);
      ++count;
    }
    // count counts lines present, not their positions; key_num 0 turns the check off.
    if (count > 0 && key_num > 0 && count < key_num) section.Report(kTitleError, "Key num to small");
    // Mode 1 is read first, so later empty modes copy its finished table.
    if (count == 0 && m > 0) keys[m] = keys[0];
  }
}

}  // namespace nimbrel
