// The keyboard apply of the first family: the configuration block, the
// effect colour table, the LED matrices of the colour groups, the key matrix
// with its Fn layer, gestures and macro pages.
#include <algorithm>
#include <cstdio>
#include <string>

#include "base/log.h"
#include "devices/models/dev_tarn.h"
#include "devices/models/tarn_apply_steps.h"
#include "model/key_catalogue.h"
#include "model/key_code.h"
#include "model/macro_list.h"
#include "model/macro_lookup.h"
#include "model/virtual_keys.h"

namespace nimbrel {

namespace {

// The three lights that show one colour together (a wide key lit by three LEDs).
constexpr std::array<int, 3> kLinkedLeds = {35, 57, 100};
// Matrix entries that always carry the same code.
constexpr int kMirrorA = 75;
constexpr int kMirrorB = 80;
constexpr int kPlaneBytes = kKbLedPositions;         // one colour plane of one group
constexpr int kGroupBytes = 3 * kPlaneBytes;         // blue, green, red
constexpr std::uint8_t kConfigMarker0 = 0x5A;        // bytes 62 and 63 mark a valid block
constexpr std::uint8_t kConfigMarker1 = 0xA5;

std::string Format(const char* format, int a, int b) {
  char text[128];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

// The usage a keyboard macro sends for an event code: the modifiers (either
// side) as the left-hand usages, the first three mouse buttons as they are,
// other keys their usage after the layout remap; 0 when there is none.
std::uint8_t MacroKeyUsage(std::uint8_t code, int input_method) {
  switch (code) {
    case 16: case 160: case 161: return 0xE1;  // Shift
    case 17: case 162: case 163: return 0xE0;  // Ctrl
    case 18: case 164: case 165: return 0xE2;  // Alt
    case 91: case 92: return 0xE3;             // Win
    case kVkLeftButton: case kVkRightButton: case kVkMiddleButton: return code;
    default: return VkToHid(RemapForInputMethod(code, input_method));
  }
}

}  // namespace

int CDevTarn::CurrentEffect(const ProfileRecord& profile) const {
  const std::int32_t e = profile.Keyboard().nKbLedEffect();
  return e >= 0 && e < kProfileKbEffects ? e : 0;
}

int CDevTarn::GroupCount() const {
  return std::clamp(svc_.desc.Kb.VorirerGroupNum, 0, kProfileColourGroups);
}

std::int32_t CDevTarn::CodeOf(const KeyInfo& ki, const KeyContext& ctx) const {
  return nimbrel::keyinfo_to_hardware_code(KeyFamily::Tarn, ki, ctx);
}

int CDevTarn::StMacro_To_HdMacro(const StMacro& macro, std::span<std::uint8_t> out) {
  if (out.size() < static_cast<std::size_t>(kKbHdMacroSize)) return 0;
  std::fill_n(out.begin(), kKbHdMacroSize, 0);
  const std::uint16_t repeat = macro.repeat_count.get() == 0 ? 1 : macro.repeat_count.get();
  out[0] = static_cast<std::uint8_t>(repeat >> 8);
  out[1] = static_cast<std::uint8_t>(repeat);
  // Events end by byte 125: the last two bytes of the slot stay 0.
  constexpr int kEnd = kKbHdMacroSize - 2;
  int pos = 2;
  for (int i = 0; i < kMacroMaxEventsWalked; ++i) {
    const MacroEvent& ev = macro.events[i];
    if (ev.code == 0) break;
    const std::uint8_t usage = MacroKeyUsage(ev.code, svc_.gVar.nInputMethod);
    if (usage == 0) {
      g_pfnLog("StMacro_To_HdMacro: get wrong hid");
      continue;
    }
    const std::uint8_t release = ev.state.get() == 0 ? 0x80 : 0;
    const std::uint32_t delay = ev.delay.get();
    if (delay < 128) {
      if (pos + 2 > kEnd) break;
      out[pos++] = release | static_cast<std::uint8_t>(std::max<std::uint32_t>(delay, 3));
      out[pos++] = usage;
    } else {
      // Long delays: the remainder below 100 ms in byte A, then the delay in
      // units of 100 ms as two bytes.
      if (pos + 6 > kEnd) break;
      out[pos++] = release | static_cast<std::uint8_t>(std::max<std::uint32_t>(delay % 100, 3));
      out[pos++] = usage;
      out[pos++] = 0;
      out[pos++] = 3;
      out[pos++] = static_cast<std::uint8_t>(delay / 25600);
      out[pos++] = static_cast<std::uint8_t>(delay / 100);
    }
  }
  return pos;
}

KbMatrixBuild CDevTarn::FillMatrix(const ProfileRecord& profile, MacroList* macros) {
  const KeyboardSection& s = profile.Keyboard();
  MacroList no_macros{MacroKind::kMacro};
  MacroList no_bullets{MacroKind::kBullet};
  MacroList& list = macros ? *macros : no_macros;
  // The key codes look macros up in the apply's own copies.
  MacroListLookup lookup(list, no_bullets);
  KeyContext ctx = svc_.keys;
  ctx.macros = &lookup;
  // Buffer numbers belong to this apply alone: start from none.
  for (std::size_t i = 0; i < list.Count(); ++i) list.At(i).Buffer_ID = 0;

  KbMatrixBuild out;
  auto& matrix = out.matrix;
  g_pfnLog("FillMatrix 0x%08X---------------------------------------", profile.id.get());
  PlaceKeyCodes(s, ctx, matrix);

  if (matrix[kMirrorB] != 0) matrix[kMirrorA] = matrix[kMirrorB];
  else matrix[kMirrorB] = matrix[kMirrorA];

  for (const KeyInfo& g : s.gestures) {
    if (g.FunID.get() == 0) continue;
    const int m = g.nMatrixInx.get();
    if (m < 0 || m >= kKbMatrixKeys) continue;
    const std::int32_t code = CodeOf(g, ctx);
    if (code != kInvalidKeyCode) matrix[m] = static_cast<std::uint32_t>(code);
  }

  bool more = true;
  for (int i = 0; more && i < kProfileKbKeys; ++i) more = PlaceMacroKey(out, list, ctx, s.keys[i], 0, i, true);
  for (int i = 0; more && i < kProfileGestures; ++i) more = PlaceMacroKey(out, list, ctx, s.gestures[i], 1, i, false);

  g_pfnLog("Gest------");
  for (const KeyInfo& g : s.gestures) {
    const int m = g.nMatrixInx.get();
    if (m >= 0 && m < kKbMatrixKeys) g_pfnLog("Matrix[%d] = 0x%08x", m, matrix[m]);
  }
  for (std::size_t i = 0; i < list.Count(); ++i) list.At(i).Buffer_ID = 0;
  return out;
}

// Each key's code at its matrix position; a key with an Fn slot leaves the
// slot's number there, its own code and its Fn-layer code in the slot.
void CDevTarn::PlaceKeyCodes(const KeyboardSection& s, const KeyContext& ctx,
                             std::array<std::uint32_t, keyboard::kTarnMatrixCodes>& matrix) {
  const KeyboardDescription& kb = svc_.desc.Kb;
  for (int i = 0; i < kProfileKbKeys; ++i) {
    const KeyInfo& key = s.keys[i];
    if (key.FunID.get() == 0) continue;
    const int m = kb.g_defKEY[i].nMatrixInx.get();
    const std::int32_t code = CodeOf(key, ctx);
    if (code == kInvalidKeyCode) {
      g_pfnLog("%s", Format("Get Invaild keycode, key index=%d, MatrixInx=%d", i, m).c_str());
      ReportKeyLeftOut(-1, i, key, ctx);
      continue;
    }
    if (m < 0 || m >= kKbMatrixKeys) {
      // Above 131 the entry would land in the Fn area.
      g_pfnLog("Error: nMatrixInx=%d", m);
      continue;
    }
    if (matrix[m] != 0) {
      g_pfnLog("Error: Matrix[ %d ]=0x%x", m, matrix[m]);
      continue;
    }
    const int f = key.nFnInx.get();
    if (f == -1) {
      matrix[m] = static_cast<std::uint32_t>(code);
      continue;
    }
    if (f < 0 || f >= kKbFnSlots) {
      g_pfnLog("Error: nFnInx=%d", f);
      continue;
    }
    KeyInfo fn_key;
    fn_key.SetFunction(key.FnKey);
    const std::int32_t fn_code = CodeOf(fn_key, ctx);
    if (fn_code == kInvalidKeyCode) continue;
    matrix[kKbFnOwnBase + f] = static_cast<std::uint32_t>(code);
    matrix[kKbFnLayerBase + f] = static_cast<std::uint32_t>(fn_code);
    matrix[m] = kKbFnSlotCode | static_cast<std::uint32_t>(f);
  }
}

// Macros: one 128-byte slot per macro, numbered in the order the keys name
// them. False when no buffer is left (no more macro keys are placed).
bool CDevTarn::PlaceMacroKey(KbMatrixBuild& out, MacroList& list, const KeyContext& ctx, const KeyInfo& key,
                             int table, int i, bool may_have_fn) {
  if (key.kind() != kKindMacro) return true;
  StMacro* macro = list.FindMacro(key.MacroID.get());
  if (!macro) {
    g_pfnLog("Key[%d][%d] Set To Macro NULL", table, i);
    return true;
  }
  g_pfnLog("Key %s = Macro %s(0x%08x), Buffer_ID=%d", GetKeyName(key, ctx).c_str(), macro->Name().c_str(),
           macro->MacroID.get(), macro->Buffer_ID);
  const int m = key.nMatrixInx.get();
  if (m < 0 || m >= kKbMatrixKeys) {
    svc_.prompts.MessageBox("Warning", "Matrix inx warning");
    return true;
  }
  if (macro->Buffer_ID == 0 || macro->Buffer_ID > kKbMacroBuffers) {
    if (out.nMacros >= kKbMacroBuffers) {
      g_pfnLog("No free macro buffer for Key[%d][%d]", table, i);
      return false;
    }
    macro->Buffer_ID = static_cast<std::uint8_t>(++out.nMacros);
    g_pfnLog("New Assign Buffer_ID= %d", out.nMacros);
    StMacro_To_HdMacro(*macro, std::span(out.pages).subspan((out.nMacros - 1) * kKbHdMacroSize, kKbHdMacroSize));
  }
  int pos = m;
  const int f = key.nFnInx.get();
  if (may_have_fn && f >= 0 && f < kKbFnSlots) pos = kKbFnOwnBase + f;
  const std::int32_t code = CodeOf(key, ctx);
  if (code == kInvalidKeyCode) return true;
  out.matrix[pos] = (static_cast<std::uint32_t>(code) & ~0xFFu) | static_cast<std::uint32_t>(macro->Buffer_ID - 1);
  g_pfnLog("Matrix[%d][%d] = 0x%08x", i, pos, out.matrix[pos]);
  return true;
}

keyboard::TarnConfig CDevTarn::FillConfig(const ProfileRecord& profile, const keyboard::TarnConfig& read,
                                          bool reset) const {
  const KeyboardDescription& kb = svc_.desc.Kb;
  const KeyboardSection& s = profile.Keyboard();
  keyboard::TarnConfig b = read;
  b[0] = static_cast<std::uint8_t>(reset ? kb.DefCfg : kb.OurCfg);
  const int effect = CurrentEffect(profile);
  const int hw_effect = (effect + kb.EffectBase) & 0xFF;
  const int L = kb.LedModeSelectOffset;
  if (L >= 0 && L + 2 < keyboard::kTarnConfigLength) {
    const int group = s.nCurGameGroup.get() < GroupCount() ? s.nCurGameGroup.get() : 0;
    b[L] = effect == kb.VorirerIndex ? 1 : 0;
    b[L + 1] = static_cast<std::uint8_t>(hw_effect);
    b[L + 2] = static_cast<std::uint8_t>(group + kb.StartGp);
  }
  // Direction codes of the current effect: its Direct triple, else 0 and 8.
  std::uint8_t dir1 = 0, dir2 = 8;
  for (const auto& t : kb.Direct) {
    if (t[0] == hw_effect) {
      dir1 = t[1];
      dir2 = t[2];
      break;
    }
  }
  const int E = kb.UsableEffectOffset();
  for (int i = 0; i < kb.UsableEffectNum() && E + 2 * i + 1 < keyboard::kTarnConfigLength; ++i) {
    const KbEffectRecord& r = s.effect[i];
    const int colour_index = r.nColorIndex.get() >= 0 && r.nColorIndex.get() <= kMaxColorIndex ? r.nColorIndex.get() : 0;
    const std::uint8_t direction = r.nDirection.get() == 2 ? dir2 : dir1;
    const int low = r.bOption.get() ? 7 : (colour_index & 0xF);
    b[E + 2 * i] = static_cast<std::uint8_t>((direction << 4) | low);
    b[E + 2 * i + 1] = static_cast<std::uint8_t>(((r.nSpeed.get() - 1) << 4) | ((r.nBrightness.get() - 1) & 0xF));
  }
  b[62] = kConfigMarker0;
  b[63] = kConfigMarker1;
  return b;
}

std::vector<std::uint8_t> CDevTarn::EffectColourTable(const ProfileRecord& profile) const {
  const KeyboardDescription& kb = svc_.desc.Kb;
  const int n = kb.UsableEffectNum();
  std::vector<std::uint8_t> table(static_cast<std::size_t>(n) * 3 * kKbEffectColours, 0);
  for (int i = 0; i < n; ++i) {
    const KbEffectRecord& r = profile.Keyboard().effect[i];
    for (int c = 0; c < kKbEffectColours; ++c) {
      const std::uint32_t colour = r.clr[c].get();
      // Channel j (red, green, blue) goes to byte RGBIndex[j] of the triple.
      for (int j = 0; j < 3; ++j) {
        const int at = kb.RGBIndex[j] < 3 ? kb.RGBIndex[j] : j;
        table[(i * kKbEffectColours + c) * 3 + at] = static_cast<std::uint8_t>(colour >> (8 * j));
      }
    }
  }
  return table;
}

std::array<std::uint8_t, kKbLedPairBytes> CDevTarn::LedMatrixPair(const ProfileRecord& profile, int pair) const {
  const KeyboardDescription& kb = svc_.desc.Kb;
  const KeyboardSection& s = profile.Keyboard();
  std::array<std::uint8_t, kKbLedPairBytes> out{};
  const int keys = std::clamp(kb.nKeyNum, 0, kProfileKbKeys);
  for (int half = 0; half < 2; ++half) {
    const int g = 2 * pair + half;
    if (g < 0 || g >= GroupCount()) continue;
    std::array<std::uint32_t, kKbLedPositions> led{};
    for (int i = 0; i < keys; ++i) {
      const KeyInfo& def = kb.g_defKEY[i];
      if (def.FunID.get() == 0) continue;
      const std::uint32_t at = s.keys[i].nLedInx.get();
      const int slot = def.nMatrixInx.get();
      if (at >= static_cast<std::uint32_t>(kKbLedPositions) || slot < 0 || slot >= kColourGroupSlots) {
        g_pfnLog("ERROR: GET Key(Func=%s, MatrixInx=%d)", GetKeyName(def, svc_.keys).c_str(), slot);
        continue;
      }
      led[at] = s.groupColour[g][slot].get();
    }
    for (int l : kLinkedLeds) {
      if (led[l] == 0) continue;
      for (int other : kLinkedLeds) led[other] = led[l];
      break;
    }
    std::uint8_t* planes = out.data() + half * kGroupBytes;
    for (int l = 0; l < kKbLedPositions; ++l) {
      planes[l] = static_cast<std::uint8_t>(led[l] >> 16);                    // blue
      planes[kPlaneBytes + l] = static_cast<std::uint8_t>(led[l] >> 8);       // green
      planes[2 * kPlaneBytes + l] = static_cast<std::uint8_t>(led[l]);        // red
    }
  }
  return out;
}

int CDevTarn::Apply(const ProfileRecord& profile, EventSink* progress_sink, ApplyFlags nFlag) {
  KbApplyIo io;
  io.drv = dynamic_cast<CDrvTarn*>(m_pDrv.get());
  io.pacer = m_pDrv ? &m_pDrv->pacer() : nullptr;
  io.progress_sink = progress_sink;
  io.macros = m_pMacros;
  return ApplySetting(profile, io, nFlag);
}

int CDevTarn::ApplySetting(const ProfileRecord& profile, const KbApplyIo& io, ApplyFlags nFlag) {
  if (profile.id.get() == 0) return 0;
  if (!io.progress_sink) g_pfnLog("ApplySetting: hWnd=0");
  const ApplyRunner run(io.progress_sink, io.pacer, svc_.gVar.nGoWithNoDev != 0, io.drv);
  run.Progress(20);
  KeyboardApply a(*this, profile, io, nFlag);
  const StepsEnd end = run.Run(KeyboardSteps(), a);
  // The reset mark is for one apply, whatever its end.
  m_bReset = 0;
  if (end == StepsEnd::kFailed) return 0;
  run.Finish(500);
  run.Wait(20);
  return 1;
}

int CDevTarn::UpdateMatrix(int toMouse) {
  auto* drv = dynamic_cast<CDrvTarn*>(m_pDrv.get());
  return drv != nullptr ? drv->UpdateMatrix(toMouse != 0, MouseSwitchKeys(), VkToHid) : 0;
}

}  // namespace nimbrel
