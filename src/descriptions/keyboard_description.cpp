/*
 * Reads the keyboard's description from cfg.ini into a KeyboardDescription in three passes over
 * one object: section KB (plain values, then colours, rectangles, index checks and colour groups),
 * the 18 lighting slots, and the KBKEY key table. ReadKeyboardDescription must run first, because
 * it resets every key's Fn slot to -1 and reads ShowGest; LoadKeyboardKeyTables then fills the FN
 * layer and, when asked, the GEST table into that same object. The three line tables share
 * ParseLine, which splits a comma line with one number base per column, and SetKbFunction, which
 * turns a kind/code/parameter triple into a key's function fields.
 */
#include "descriptions/keyboard_description.h"

#include <algorithm>

#include "base/log.h"
#include "base/utf.h"
#include "descriptions/description_keys.h"
#include "descriptions/description_values.h"
#include "descriptions/firmware_variants.h"

namespace nimbrel {
namespace {

// Operation name handed to every DescriptionSection of the KB and KBKEY readers, so their reports
// carry it.
constexpr const char* kOp = "ReadKeyboardDescription";

// Built-in slots 0..12: effect number and the flags of words 2..6.
struct BuiltInKbSlot {
  // Written to word 0 of the slot.
  int effect;
  // Written to words 2..6 of the slot, in order.
  int flags[5];
};
// Entry i seeds lighting slot i; there are 13 entries, so slots 13..17 start all zero unless a
// LedOpt line fills them.
constexpr BuiltInKbSlot kBuiltInKbSlots[] = {
    {5, {1, 1, 0, 1, 1}},  {7, {1, 0, 0, 0, 0}},  {17, {1, 1, 0, 1, 1}}, {12, {1, 1, 0, 1, 1}},
    {1, {0, 1, 0, 1, 1}},  {3, {1, 0, 0, 1, 1}},  {2, {1, 0, 0, 0, 0}},  {19, {1, 1, 0, 1, 1}},
    {15, {1, 1, 0, 1, 1}}, {13, {1, 0, 0, 0, 0}}, {20, {1, 1, 0, 1, 1}}, {16, {1, 1, 0, 0, 0}},
    {18, {1, 1, 0, 1, 1}},
};
// Copied into words 7..13 of every built-in slot; a LedOpt line with more than five numbers
// replaces them.
constexpr std::uint32_t kKbSlotColours[kKbLedSlotColours] = {0x0000FF, 0xFF0000, 0x00FF00, 0x00FFFF,
                                                             0xFF00FF, 0xFFFF00, 0xFFFFFF};

// The HID modifier bit of a lone modifier key, 0 for any other key.
std::uint8_t LoneModifierBit(std::uint32_t vk) {
  // The generic codes 16, 17 and 18 map to the same left-side bits as 0xA0, 0xA2 and 0xA4, so
  // either spelling of Shift, Ctrl or Alt gives one bit.
  switch (vk) {
    case 16:
    case 0xA0: return kModLShift;
    case 17:
    case 0xA2: return kModLCtrl;
    case 18:
    case 0xA4: return kModLAlt;
    case 0x5B: return kModLWin;
    case 0x5C: return kModRWin;
    case 0xA1: return kModRShift;
    case 0xA3: return kModRCtrl;
    case 0xA5: return kModRAlt;
    default: return 0;
  }
}

// Numbers of a table line, each piece in its own base; pieces beyond the
// bases are ignored. Nothing when a piece does not parse.
std::optional<std::vector<std::uint32_t>> ParseLine(std::string_view text, std::initializer_list<int> bases) {
  // Bases are consumed only by non-empty pieces, so "10, 20,,30" with bases {10,10,10} gives {10,
  // 20, 30]; the blank piece takes no base.
  std::vector<std::uint32_t> out;
  std::size_t start = 0;
  auto base = bases.begin();
  // The <= lets a trailing empty piece after the last comma be seen and skipped; start then passes
  // the size and ends the loop.
  while (start <= text.size() && base != bases.end()) {
    std::size_t end = text.find(',', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view piece = text.substr(start, end - start);
    start = end + 1;
    if (Trim(piece).empty()) continue;
    // Only the first number of each piece is kept.
    const auto n = ParseNumberList(piece, *base++, 1);
    if (n.empty()) return std::nullopt;
    out.push_back(n[0]);
  }
  return out;
}

// Fills the function fields of a keyboard table entry. A KBKEY line gives
// its parameter to a key combination as its modifiers and, of the other
// kinds, only to a raw hardware function; FN and GEST lines give it to every
// kind but the key combination.
template <typename Fields>
void SetKbFunction(Fields& f, std::uint32_t kind, std::uint32_t code, std::uint32_t param, bool kbkey_line) {
  // Only the low byte names the kind, so kind 0x105 is treated as 5.
  kind &= 0xFF;
  if (kind == kKindKey) {
    f.FunID = 0x020000A0;
    f.Key1 = static_cast<std::uint8_t>(code);
    f.Modifiers = kbkey_line ? static_cast<std::uint8_t>(param) : 0;
    // A lone modifier is stored as a modifier, not a key: code 0xA1 gives Key1 0, Modifiers
    // kModRShift and ModVk 0xA1, and any KBKEY modifier parameter is replaced.
    if (const std::uint8_t bit = LoneModifierBit(code)) {
      f.Key1 = 0;
      f.Modifiers = bit;
      f.ModVk = static_cast<std::uint8_t>(code);
    }
  } else {
    // Kind in the top byte, the code's low 24 bits below: kind 3 with code 0x1234567 gives
    // 0x03234567.
    f.FunID = (kind << 24) | (code & 0xFFFFFF);
    if (!kbkey_line || kind == kKindHardware) f.Param = param;
  }
}

// Nothing unless exactly three decimal numbers are given, so a short or long list leaves the
// target colour as it was.
std::optional<std::uint32_t> ReadRgb(DescriptionSection& s, const char* key) {
  const auto list = s.List(key, 10, 3);
  if (!list || list->size() != 3) return std::nullopt;
  return RgbColour((*list)[0], (*list)[1], (*list)[2]);
}

// Bytes past the numbers read keep their earlier values, so a partial list overwrites only the
// front of the array.
template <std::size_t N>
void ReadBytes(DescriptionSection& s, const std::string& key, int base, std::array<std::uint8_t, N>& out) {
  if (const auto list = s.List(key, base, N)) {
    for (std::size_t i = 0; i < list->size(); ++i) out[i] = static_cast<std::uint8_t>((*list)[i]);
  }
}

using KbKey = DescriptionKey<KeyboardDescription>;
using KD = KeyboardDescription;
using KK = KeyKind;

// Section KB: the plain values first, then what the reader checks or builds.
const KbKey kKbKeys[] = {
    {"VID", KK::kNumber, &KD::VID, 0},
    {"PID", KK::kNumber, &KD::PID, 0},
    {"USBString", KK::kText, &KD::USBString, 29},
    {"LedMask", KK::kNumber, &KD::LedMask, 0},
    {"ShowGest", KK::kNumber, &KD::ShowGest, 0},
    {"ShowEffect", KK::kNumber, &KD::ShowEffect, 0xFFFF},
    {"SpeedNum", KK::kNumber, &KD::SpeedNum, 4},
    {"BriNum", KK::kNumber, &KD::BriNum, 4},
    {"FrameKey", KK::kNumber, &KD::FrameKey, 1},
    {"RespireType", KK::kNumber, &KD::RespireType, 0},
    {"PaomaType", KK::kNumber, &KD::PaomaType, 0},
    {"MinLightEffectOFF", KK::kNumber, &KD::MinLightEffectOFF, 0},
    {"KbLayout", KK::kNumber, &KD::KbLayout, 0},
    {"KbDrawType", KK::kNumber, &KD::KbDrawType, 0},
    {"LedModeSelectOffset", KK::kNumber, &KD::LedModeSelectOffset, 4},
    {"EffectBase", KK::kNumber, &KD::EffectBase, 1},
    {"EffectOffset", KK::kNumber, &KD::EffectOffset, 18},  // kept as read, said when outside 0..60
    {"EffectNum", KK::kNumber, &KD::EffectNum, 13},        // kept as read, said when outside 0..17
    {"DefCfg", KK::kNumber, &KD::DefCfg, 0},
    {"OurCfg", KK::kNumber, &KD::OurCfg, 0},
    {"ColorIndex", KK::kNumber, &KD::ColorIndex, 0},  // kept as read, said when outside 0..6
    {"VorirerIndex", KK::kNumber, &KD::VorirerIndex, 13},
    {"NoColorKey", KK::kNumber, &KD::NoColorKey, -1},  // held to -1..150
    {"StartGp", KK::kNumber, &KD::StartGp, 32},
    {"VorirerAddr", KK::kNumber, &KD::VorirerAddr, 172},
    {"VorirerGroupNum", KK::kNumber, &KD::VorirerGroupNum, 5},  // held to 0..10
    {"SyncKB", KK::kNumber, &KD::SyncKB, 1},
    {"ClrKeyOv", KK::kNumbers},
    {"ClrKeyDn", KK::kNumbers},
    {"ClrKeyHasFunc", KK::kNumbers},
    {"ColorfulEffect", KK::kNumbers},
    {"NeonSpeed", KK::kNumbers},
    {"Direct%d", KK::kNumbers, {}, 0, 3},
    {"EftKeyEx", KK::kHexNumbers},
    {"rcKB", KK::kNumbers},
    {"DefLed", KK::kHexNumbers},
    {"UnRectKey", KK::kNumbers},
    {"RGBIndex", KK::kNumbers},
    {"LEDParam", KK::kHexNumbers},
    {"CustomGp", KK::kNumbers},
    {"clrVorirer", KK::kNumbers},
    {"VorirerKey%d", KK::kHexNumbers, {}, 0, kMaxColourGroups},
    {"VorirerKeyColor%d", KK::kHexNumbers, {}, 0, kMaxColourGroups},
    {"LedOpt%d", KK::kNumbers, {}, 0, kKbLedSlots},
    {"MaxEftKeyIndex", KK::kNumber, {}, 0},  // the key count when absent
};

// The key tables: one line per key (KBKEY, FN) or gesture (GEST).
const KbKey kKbKeyKeys[] = {{"K%d", KK::kKeyLine, {}, 0, kMaxKbKeys}};
// Same key shape as KBKEY: lines K1..K150.
const KbKey kFnKeys[] = {{"K%d", KK::kKeyLine, {}, 0, kMaxKbKeys}};
// GEST lines run only to K10.
const KbKey kGestKeys[] = {{"K%d", KK::kKeyLine, {}, 0, kGestures}};

// ReadPlainKeys comes first because the checks below read EffectOffset, EffectNum, ColorIndex,
// NoColorKey and VorirerGroupNum from it.
void ReadKbSection(DescriptionSection& s, KeyboardDescription& kb) {
  ReadPlainKeys(s, KbSectionKeys(), kb);
  if (auto c = ReadRgb(s, "ClrKeyOv")) kb.ClrKeyOv = *c;
  if (auto c = ReadRgb(s, "ClrKeyDn")) kb.ClrKeyDn = *c;
  if (auto c = ReadRgb(s, "ClrKeyHasFunc")) kb.ClrKeyHasFunc = *c;
  if (const auto l = s.List("ColorfulEffect", 10, 4)) kb.ColorfulEffect.assign(l->begin(), l->end());
  ReadBytes(s, "NeonSpeed", 10, kb.NeonSpeed);
  for (int i = 0; i < 3; ++i) ReadBytes(s, FormatText("Direct%d", i + 1), 10, kb.Direct[i]);
  if (const auto l = s.List("EftKeyEx", 16, 4)) kb.EftKeyEx.assign(l->begin(), l->end());
  // rcKB is written as x, y, width, height and stored as edges: 280,180,674,185 gives
  // {280,180,954,365}. Any count but four is reported and the default stays.
  if (const auto r = s.List("rcKB", 10, 5)) {
    if (r->size() != 4) {
      s.Report(kTitleError, "Wrong rect num");
    } else {
      const int x = static_cast<int>((*r)[0]);
      const int y = static_cast<int>((*r)[1]);
      kb.rcKB = Rect{x, y, x + static_cast<int>((*r)[2]), y + static_cast<int>((*r)[3])};
    }
  }
  if (const auto l = s.List("DefLed", 16, 20)) kb.DefLed = *l;
  // The first number is the key; the rest pair up as points, and an odd trailing number is
  // dropped.
  if (const auto l = s.List("UnRectKey", 10, 1 + 2 * kMaxOutlinePoints); l && !l->empty()) {
    kb.UnRectKey.nKey = static_cast<int>((*l)[0]);
    for (std::size_t i = 1; i + 1 < l->size(); i += 2) {
      kb.UnRectKey.points.push_back(Point{static_cast<int>((*l)[i]), static_cast<int>((*l)[i + 1])});
    }
    const auto& p = kb.UnRectKey.points;
    // The closure check applies only once there are more than three points.
    if (p.size() > 3 && !(p.front() == p.back())) s.Report(kTitleError, "EnterPt[0]!=EnterPt[Last] ");
  }
  if (kb.EffectOffset > kMaxKbEffectOffset || kb.EffectOffset < 0) s.Report(kTitleWarning, "Invalid nEffectOffset");
  if (kb.EffectNum >= kKbLedSlots || kb.EffectNum < 0) s.Report(kTitleWarning, "Invalid nEffectNum");
  // The list must be a permutation of 0, 1, 2: "2,0,1" is kept; "2,2,0" is reported and RGBIndex
  // falls back to {2,1,0}.
  if (const auto l = s.List("RGBIndex", 10, 3)) {
    // Each colour byte must have exactly one place.
    bool seen[3] = {false, false, false};
    bool ok = l->size() == 3;
    for (std::uint32_t v : *l) {
      // Testing v > 2 first keeps the seen[v] lookup inside the array.
      if (v > 2 || seen[v]) {
        ok = false;
        break;
      }
      seen[v] = true;
    }
    if (ok) {
      for (int i = 0; i < 3; ++i) kb.RGBIndex[i] = static_cast<std::uint8_t>((*l)[i]);
    } else {
      s.Report(kTitleError, "R G B Index Error");
      kb.RGBIndex = {2, 1, 0};
    }
  }
  if (const auto l = s.List("LEDParam", 16, kKbLedParamBytes)) {
    for (std::size_t i = 0; i < l->size(); ++i) kb.LEDParam[i] = static_cast<std::uint8_t>((*l)[i]);
    // LEDParam holds one speed/brightness pair per effect, so 20 bytes (10 pairs) with EffectNum
    // 13 gives the warning; the bytes are still kept.
    if (static_cast<int>(l->size() / 2) < kb.EffectNum) s.Report(kTitleWarning, "Invalid LEDParam");
  }
  if (kb.ColorIndex > kMaxColorIndex || kb.ColorIndex < 0) s.Report(kTitleWarning, "Invalid gVar.nColorIndex");
  if (kb.NoColorKey > kMaxKbKeys) kb.NoColorKey = kMaxKbKeys;
  if (kb.NoColorKey < -1) kb.NoColorKey = -1;
  // Clamping first matters because the CustomGp default is derived from the group count: 12
  // becomes 10 and CustomGp starts as {0, 9}.
  kb.VorirerGroupNum = std::clamp(kb.VorirerGroupNum, 0, kMaxColourGroups);
  kb.CustomGp = {0, static_cast<std::uint8_t>(std::max(kb.VorirerGroupNum - 1, 0))};
  // A CustomGp line in the file then overrides that default.
  ReadBytes(s, "CustomGp", 10, kb.CustomGp);
  if (auto c = ReadRgb(s, "clrVorirer")) kb.clrVorirer = *c;
  // Groups stop at the first missing VorirerKey line, so groups can be shorter than
  // VorirerGroupNum; a group without a colour line has no colours.
  for (int n = 1; n <= kb.VorirerGroupNum; ++n) {
    const auto keys = s.List(FormatText("VorirerKey%d", n), 16, kMaxKbKeys);
    if (!keys) break;
    ColourGroup g;
    g.keys.assign(keys->begin(), keys->end());
    if (const auto colours = s.List(FormatText("VorirerKeyColor%d", n), 16, kMaxKbKeys)) {
      // A group key's colour is one of the 8 colours, 0 the default colour.
      for (std::uint32_t c : *colours) g.colours.push_back(c >= 1 && c <= 8 ? static_cast<std::uint8_t>(c) : 0);
    }
    kb.groups.push_back(std::move(g));
  }
}

void ReadKbLedSlots(DescriptionSection& s, KeyboardDescription& kb) {
  // Words not set below, word 1 among them, stay zero.
  kb.ledSlots = {};
  for (std::size_t i = 0; i < std::size(kBuiltInKbSlots); ++i) {
    KbLedSlot& slot = kb.ledSlots[i];
    slot.w[0] = kBuiltInKbSlots[i].effect;
    for (int f = 0; f < 5; ++f) slot.w[2 + f] = kBuiltInKbSlots[i].flags[f];
    for (int c = 0; c < kKbLedSlotColours; ++c) slot.w[7 + c] = static_cast<std::int32_t>(kKbSlotColours[c]);
  }
  for (int n = 1; n <= kKbLedSlots; ++n) {
    const auto l = s.List(FormatText("LedOpt%d", n), 10, 26);
    if (!l) continue;
    // Zero-filled, so a short line gives 0 for every missing number.
    std::array<std::uint32_t, 26> b{};
    std::copy(l->begin(), l->end(), b.begin());
    KbLedSlot& slot = kb.ledSlots[n - 1];
    slot.w[0] = static_cast<std::int32_t>(b[0] & 0xFF);
    for (int f = 0; f < 5; ++f) slot.w[2 + f] = static_cast<std::int32_t>(b[1 + f] & 0xFF);
    // Only a line longer than five numbers replaces the default colours; 26 numbers cover all
    // seven triples, from b5 up to b25.
    if (l->size() > 5) {
      // The colours start at b5, which is also the fifth flag.
      for (int c = 0; c < kKbLedSlotColours; ++c) {
        slot.w[7 + c] = static_cast<std::int32_t>(RgbColour(b[5 + 3 * c], b[6 + 3 * c], b[7 + 3 * c]));
      }
    }
  }
}

// Accepted lines are packed from g_defKEY[0] and counted in nKeyNum, so a skipped line takes no
// slot; reading stops at the first missing Kn.
void ReadKbKeys(const IniFile& cfg, const GlobalSettings& gVar, UserPrompts& prompts, KeyboardDescription& kb) {
  DescriptionSection s(cfg, "KBKEY", prompts, kOp);
  kb.g_defKEY = {};
  kb.nKeyNum = 0;
  for (int n = 1; n <= kMaxKbKeys; ++n) {
    const auto text = s.Text(FormatText("K%d", n));
    if (!text) break;
    // Columns: four rectangle numbers, kind, code and parameter in hex, then matrix and LED index
    // in decimal.
    const auto line = ParseLine(*text, {10, 10, 10, 10, 16, 16, 16, 10, 10});
    if (!line || line->size() < 9) {
      s.Report(kTitleError, "Data parse error!");
      continue;
    }
    // Indexes above 149 would fall outside the 150-key tables; the line is dropped with a warning.
    if ((*line)[7] > 149 || (*line)[8] > 149) {
      s.Report(kTitleWarning, "Wrong matrix index value!");
      continue;
    }
    const auto& v = *line;
    KeyInfo& k = kb.g_defKEY[kb.nKeyNum++];
    k.rcKey.set(Rect{static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]), static_cast<int>(v[3])});
    SetKbFunction(k, v[4], v[5], v[6], true);
    k.nMatrixInx = static_cast<std::int32_t>(v[7]);
    k.nLedInx = v[8];
  }
  // Every key, read or not, starts with no Fn slot; ReadFnTable relies on this for keys it does
  // not touch.
  for (int i = 0; i < kMaxKbKeys; ++i) kb.g_defKEY[i].nFnInx = -1;
  // Only in debug mode, each pair is compared once; the numbers in the message are positions in
  // the packed table, not K numbers.
  if (gVar.nDebug != 0) {
    for (int i = 0; i < kb.nKeyNum; ++i) {
      for (int j = i + 1; j < kb.nKeyNum; ++j) {
        if (kb.g_defKEY[i].nMatrixInx == kb.g_defKEY[j].nMatrixInx) {
          s.Report(kTitleWarning, FormatText("Key%d and Key%d has the same matrix index", i + 1, j + 1));
        }
      }
    }
  }
}

}  // namespace

// Resets kb, then reads KB, the lighting slots from the same section, and KBKEY. MaxEftKeyIndex is
// read last because its default is the key count KBKEY produced. Always returns 1.
int ReadKeyboardDescription(const IniFile& cfg, const GlobalSettings& gVar, UserPrompts& prompts,
                            KeyboardDescription& kb) {
  kb = KeyboardDescription{};
  DescriptionSection s(cfg, "KB", prompts, kOp);
  ReadKbSection(s, kb);
  ReadKbLedSlots(s, kb);
  ReadKbKeys(cfg, gVar, prompts, kb);
  kb.MaxEftKeyIndex = s.Int("MaxEftKeyIndex", kb.nKeyNum);
  return 1;
}

// FN line Kn sets the Fn function of g_defKEY[n-1] and its slot. An explicit slot is capped at
// kFnSlots - 1; 255 or no slot asks for one to be given out afterwards.
void ReadFnTable(const IniFile& cfg, UserPrompts& prompts, KeyboardDescription& kb) {
  DescriptionSection s(cfg, "FN", prompts, "ReadFnTable");
  std::array<bool, kMaxKbKeys> wants_slot{};
  int lines = 0;
  for (int n = 1; n <= kMaxKbKeys; ++n) {
    // After 64 accepted lines, each remaining K number gives the warning, whether or not that line
    // exists.
    if (lines >= kMaxFnLines) {
      s.Report(kTitleWarning, "k>=64");
      continue;
    }
    const auto text = s.Text(FormatText("K%d", n));
    if (!text) continue;
    const auto line = ParseLine(*text, {16, 16, 16, 10});
    if (!line || line->size() < 3) {
      s.Report(kTitleError, "Data parse error!");
      continue;
    }
    ++lines;
    const auto& v = *line;
    KeyInfo& k = kb.g_defKEY[n - 1];
    // A fresh KeyFunction, so fields SetKbFunction does not set keep their defaults; for a key
    // combination, Modifiers is 0 and the parameter is dropped.
    KeyFunction f;
    SetKbFunction(f, v[0], v[1], v[2], false);
    k.FnKey = f;
    if (v.size() > 3 && v[3] != 255) {
      k.nFnInx = static_cast<std::int32_t>(std::min<std::uint32_t>(v[3], kFnSlots - 1));
    } else {
      k.nFnInx = -1;
      wants_slot[n - 1] = true;
    }
  }
  // Slots are handed out in key order, and used is rebuilt for each key so earlier assignments
  // count: with 0 and 1 taken, two waiting keys get 2, then 3.
  for (int i = 0; i < kMaxKbKeys; ++i) {
    if (!wants_slot[i]) continue;
    std::array<bool, kFnSlots> used{};
    for (const KeyInfo& k : kb.g_defKEY) {
      if (k.nFnInx >= 0 && k.nFnInx < kFnSlots) used[k.nFnInx] = true;
    }
    const auto free = std::find(used.begin(), used.end(), false);
    if (free == used.end()) {
      g_pfnLog("ERROR: Get wrong index for g_defKEY[%d]", i);
      kb.g_defKEY[i].nFnInx = -1;
    } else {
      kb.g_defKEY[i].nFnInx = static_cast<std::int32_t>(free - used.begin());
    }
  }
}

// Gesture Kn fills gestures[n-1]; a fourth decimal number, required here, is its matrix index.
void ReadGestTable(const IniFile& cfg, UserPrompts& prompts, KeyboardDescription& kb) {
  DescriptionSection s(cfg, "GEST", prompts, "ReadGestTable");
  kb.gestures = {};
  for (int n = 1; n <= kGestures; ++n) {
    const auto text = s.Text(FormatText("K%d", n));
    if (!text) continue;
    const auto line = ParseLine(*text, {16, 16, 16, 10});
    if (!line || line->size() < 4) {
      s.Report(kTitleError, "Data parse error!");
      continue;
    }
    const auto& v = *line;
    KeyInfo& k = kb.gestures[n - 1];
    SetKbFunction(k, v[0], v[1], v[2], false);
    k.nMatrixInx = static_cast<std::int32_t>(v[3]);
  }
}

std::span<const DescriptionKey<KeyboardDescription>> KbSectionKeys() { return kKbKeys; }
std::span<const DescriptionKey<KeyboardDescription>> KbKeySectionKeys() { return kKbKeyKeys; }
std::span<const DescriptionKey<KeyboardDescription>> FnSectionKeys() { return kFnKeys; }
std::span<const DescriptionKey<KeyboardDescription>> GestSectionKeys() { return kGestKeys; }

// Runs after ReadKeyboardDescription, since it reads ShowGest and the FN reader needs the reset Fn
// slots; nothing is read unless the firmware variant has its own key tables.
void LoadKeyboardKeyTables(const IniFile& cfg, const GlobalSettings& gVar, UserPrompts& prompts,
                           KeyboardDescription& kb) {
  if (!KbFwVariant(gVar).own_key_tables) return;
  ReadFnTable(cfg, prompts, kb);
  if (kb.ShowGest) ReadGestTable(cfg, prompts, kb);
}

}  // namespace nimbrel
