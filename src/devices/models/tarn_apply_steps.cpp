/*
 * Lays out the first-family keyboard apply as a fixed table of steps that share one KeyboardApply,
 * handed to the runner by KeyboardSteps. Steps gated on the general flag read the configuration
 * block, write it back with two bytes cleared, fill it from the profile and write it again last.
 * Steps gated on the keys flag build the key matrix and macro pages, send the pages, place the
 * switch-key codes, optionally merge in the keyboard's own matrix, then send the matrix. Table
 * order matters: later steps read the build, pages, on_device and wire that earlier steps set.
 */
#include "devices/models/tarn_apply_steps.h"

#include <algorithm>
#include <vector>

#include "base/log.h"

namespace nimbrel {

namespace {

constexpr int kConfigGlobalBytes = 64;  // the block's global part; the rest is the profile

void DumpConfig(const keyboard::TarnConfig& block, const char* global, const char* profile) {
  HexDump(block.data(), kConfigGlobalBytes, 0, global);
  HexDump(block.data() + kConfigGlobalBytes, block.size() - kConfigGlobalBytes, 0, profile);
}

// Prints codes [from, to) eight to a line; eight codes of nine characters each fit well inside the
// 160-byte line.
void DumpCodes(const char* title, const std::array<std::uint32_t, keyboard::kTarnMatrixCodes>& codes, int from,
               int to) {
  g_pfnLog("%s", title);
  for (int i = from; i < to; i += 8) {
    char line[160] = {};
    for (int j = i; j < std::min(i + 8, to); ++j) StrAppendF(line, sizeof line, "%08x ", codes[j]);
    g_pfnLog("%s", line);
  }
}

bool General(const KeyboardApply& a) { return a.flags.Has(ApplyFlags::kGeneral); }
bool Keys(const KeyboardApply& a) { return a.flags.Has(ApplyFlags::kKeys); }

// The item number is ignored so the function fits the step action signature; without a driver it
// reports failure.
bool WriteConfig(KeyboardApply& a, int) { return a.drv && a.drv->WriteConfig(a.block); }

bool ReadConfig(KeyboardApply& a, int) {
  // On a failed read, or with no driver, block keeps its previous contents and the step fails.
  const auto read = a.drv ? a.drv->ReadConfig() : std::nullopt;
  if (read) a.block = *read;
  return read.has_value();
}

bool SendEffectColours(KeyboardApply& a, int) {
  const std::vector<std::uint8_t> table = a.dev.EffectColourTable(a.profile);
  HexDump(table.data(), table.size(), 21, "rgbTab:");
  return a.drv && a.drv->SetEffectColors(table);
}

std::uint8_t LedArea(const KeyboardApply& a, int item) {
  // Pairs are 4 apart from VorirerAddr: with first_pair 1, item 0 gives VorirerAddr + 4; the cast
  // keeps only the low 8 bits.
  return static_cast<std::uint8_t>(a.Kb.VorirerAddr + 4 * (a.first_pair + item));
}

bool SendLedPair(KeyboardApply& a, int item) {
  // item counts from 0 within this run, so the pair number is offset by first_pair.
  const int pair = a.first_pair + item;
  const std::uint8_t addr = LedArea(a, item);
  const auto leds = a.dev.LedMatrixPair(a.profile, pair);
  if (a.debug) {
    g_pfnLog("ColorGroup[%d]: Addr=%x", pair, addr);
    HexDump(leds.data(), leds.size(), kKbLedPositions, nullptr);
  }
  return a.drv && a.drv->SetLedMatrix(addr, leds);
}

// Pages are 4 apart: item 2 gives kKbFirstMacroPage + 8.
std::uint8_t MacroPage(int item) { return static_cast<std::uint8_t>(kKbFirstMacroPage + 4 * item); }

bool SendMacroPage(KeyboardApply& a, int item) {
  const std::uint8_t page = MacroPage(item);
  // Page item covers bytes item * kTarnMacroPageLength onward; build.pages must hold at least
  // pages such slices.
  const auto data =
      std::span(a.build.pages).subspan(item * keyboard::kTarnMacroPageLength, keyboard::kTarnMacroPageLength);
  g_pfnLog("Macro(0x%X):", page);
  HexDump(data.data(), data.size(), kKbHdMacroSize / 4, nullptr);
  return a.drv && a.drv->SetMacroData(page, data);
}

// The combo's switch keys send their key-switch code.
bool PlaceSwitchKeys(KeyboardApply& a, int) {
  const MouseDescription& ms = a.dev.services().desc.Ms;
  // The clamp keeps i within the kProfileKbKeys entries of g_defKEY even if nKeyNum is negative or
  // too large.
  const int keys = std::clamp(a.Kb.nKeyNum, 0, kProfileKbKeys);
  for (std::size_t k = 0; k < ms.KeySwVk.size(); ++k) {
    const std::uint8_t vk = ms.KeySwVk[k];
    if (vk == 0) continue;
    for (int i = 0; i < keys; ++i) {
      const KeyInfo& def = a.Kb.g_defKEY[i];
      const int m = def.nMatrixInx.get();
      // Only the first matching plain key gets the code; indexes outside the key part of the
      // matrix are skipped, so the Fn parts are never touched here.
      if (def.kind() == kKindKey && def.Key1 == vk && m >= 0 && m < kKbMatrixKeys) {
        a.build.matrix[m] = keyboard::TarnSwitchCode(vk);
        break;
      }
    }
  }
  if (a.debug) {
    const auto& codes = a.build.matrix;
    DumpCodes("Key Matrix----------------------------", codes, 0, kKbMatrixKeys);
    DumpCodes("Fn Matrix (Single key func)----------------------------", codes, kKbFnOwnBase, kKbFnLayerBase);
    DumpCodes("Fn Matrix (Fn Combo key func)----------------------------", codes, kKbFnLayerBase,
              kKbFnLayerBase + kKbFnSlots);
  }
  return true;
}

// Keep the keyboard's own codes where the profile sets none.
bool KeepKeyboardCodes(KeyboardApply& a, int) {
  g_pfnLog("bSyncKB");
  // wire starts as the keyboard's own matrix, and a zero in build means the keyboard's code is
  // kept.
  a.wire = *a.on_device;
  for (int i = 0; i < keyboard::kTarnMatrixCodes; ++i) {
    if (a.build.matrix[i] != 0) keyboard::SetTarnCode(a.wire, i, a.build.matrix[i]);
  }
  return true;
}

bool SendKeyMatrix(KeyboardApply& a, int) {
  // Without a matrix read from the keyboard, every code of build is copied, zeros included.
  if (!a.on_device) {
    for (int i = 0; i < keyboard::kTarnMatrixCodes; ++i) keyboard::SetTarnCode(a.wire, i, a.build.matrix[i]);
  }
  g_pfnLog("FwMatrix--------");
  HexDump(a.wire.data(), a.wire.size(), 32, nullptr);
  return a.drv && a.drv->SetKeyMatrix(a.wire);
}

const ApplyStep<KeyboardApply> kSteps[] = {
    {.name = "read configuration", .needed = General, .action = ReadConfig, .failure = "GetProfile error, err=0x%x"},
    {.name = "show configuration read",
     .needed = [](const KeyboardApply& a) { return General(a) && a.debug; },
     .action = [](KeyboardApply& a, int) {
       DumpConfig(a.block, "Cfg(Load-Global):", "Cfg(Load-Pro1):");
       return true;
     }},
    // The block goes back once with bytes 13 and 14 cleared before the
    // tables are written.
    {.name = "configuration cleared",
     .needed = General,
     .wait_before = 10,
     .action = [](KeyboardApply& a, int) {
       a.block[13] = 0;
       a.block[14] = 0;
       return WriteConfig(a, 0);
     },
     .failure = "SetProfile error, err=0x%x",
     .wait_after = 20},
    {.name = "fill configuration",
     .needed = General,
     .action = [](KeyboardApply& a, int) {
       // FillConfig starts from the block as read (bytes 13 and 14 already cleared), and the reset
       // mark of the device selects its reset path.
       a.block = a.dev.FillConfig(a.profile, a.block, a.dev.m_bReset != 0);
       return true;
     }},
    {.name = "effect colours",
     .needed = [](const KeyboardApply& a) { return General(a) && !a.per_key; },
     .action = SendEffectColours,
     .failure = "SetProfile error, err=0x%x",
     .wait_after = 40},
    {.name = "configuration ready", .needed = General, .progress_after = 40},
    // Two colour groups to a pair, 25 ms between pairs.
    {.name = "LED matrices",
     .needed = [](const KeyboardApply& a) {
       // LED matrices go only when the current effect is the per-key one; otherwise the effect
       // colour table is sent instead.
       return a.flags.Has(ApplyFlags::kKbLedMatrix | ApplyFlags::kKbLedGroup) && a.per_key;
     },
     .action = SendLedPair,
     .failure = "SetLedMatrix(0x%X), err=0x%x",
     .times = [](const KeyboardApply& a) { return a.last_pair - a.first_pair; },
     .wait_between = 25,
     .failure_number = [](const KeyboardApply& a, int item) { return static_cast<int>(LedArea(a, item)); }},
    {.name = "key matrix and macros",
     .needed = Keys,
     .action = [](KeyboardApply& a, int) {
       a.build = a.dev.FillMatrix(a.profile, a.macros);
       // Rounds up: with 4 macros to a page, 5 macros need 2 pages, and 0 macros give 0 pages, so
       // the page step then runs no times.
       a.pages = (a.build.nMacros + kKbMacrosPerPage - 1) / kKbMacrosPerPage;
       return true;
     }},
    {.name = "macro pages",
     .needed = Keys,
     .action = SendMacroPage,
     .failure = "SetMacroData(%x) error, err=0x%x",
     .times = [](const KeyboardApply& a) { return a.pages; },
     .wait_between = 25,
     .failure_number = [](const KeyboardApply&, int item) { return static_cast<int>(MacroPage(item)); }},
    {.name = "switch keys", .needed = Keys, .action = PlaceSwitchKeys},
    // A keyboard that does not answer keeps nothing of its own.
    {.name = "read key matrix",
     .needed = [](const KeyboardApply& a) { return Keys(a) && a.Kb.SyncKB && a.drv; },
     .action = [](KeyboardApply& a, int) {
       // The step succeeds even when nothing comes back; an empty on_device just skips the merge
       // step. needed checks drv, so it is not null here.
       a.on_device = a.drv->ReadKeyMatrix();
       return true;
     }},
    {.name = "keyboard's own codes",
     .needed = [](const KeyboardApply& a) { return Keys(a) && a.on_device.has_value(); },
     .action = KeepKeyboardCodes,
     .wait_after = 20},
    {.name = "key matrix",
     .needed = Keys,
     .action = SendKeyMatrix,
     .failure = "SetKeyMatrix error, err=0x%x",
     .wait_after = 10},
    {.name = "configuration",
     .needed = General,
     .action = [](KeyboardApply& a, int) {
       // Sends the block as filled by the earlier fill step, not as read.
       if (a.debug) DumpConfig(a.block, "Cfg(Save-Global):", "Cfg(Save-Pro1):");
       return WriteConfig(a, 0);
     },
     .failure = "SetProfile error, err=0x%x",
     .wait_after = 10},
};

}  // namespace

KeyboardApply::KeyboardApply(CDevTarn& dev, const ProfileRecord& profile, const KbApplyIo& io, ApplyFlags flags)
    : dev(dev),
      profile(profile),
      drv(io.drv),
      macros(io.macros),
      Kb(dev.services().desc.Kb),
      flags(flags),
      debug(dev.services().gVar.nDebug != 0),
      per_key(dev.CurrentEffect(profile) == dev.services().desc.Kb.VorirerIndex) {
  // All pairs, or the pair of the current group when only its colours changed.
  const int groups = dev.GroupCount();
  // Two groups to a pair, rounded up: 5 groups give 3 pairs.
  last_pair = (groups + 1) / 2;
  if (flags.Has(ApplyFlags::kKbLedGroup)) {
    const int cur = profile.Keyboard().nCurGameGroup.get();
    // A current group past the last falls back to group 0; group 4 gives pair 2.
    first_pair = (cur < groups ? cur : 0) / 2;
    // The min keeps the single pair inside the total: 5 groups and group 4 give first 2, last 3.
    last_pair = std::min(first_pair + 1, last_pair);
  }
}

// The span refers to the static table, so it stays valid for the whole program.
std::span<const ApplyStep<KeyboardApply>> KeyboardSteps() { return kSteps; }

}  // namespace nimbrel
