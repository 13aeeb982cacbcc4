#include "devices/models/vesk_apply_steps.h"

#include <algorithm>
#include <cstdio>

#include "base/log.h"
#include "descriptions/sensor_tables.h"

namespace nimbrel {

namespace {

constexpr std::uint32_t kKeyDisabled = CDevVesk::kKeyDisabled;
constexpr int kMatrixKeys = CDevVesk::kMatrixKeys;

int KeySet(const MouseModeBlock& block) {
  return block.nKeyMode >= 0 && block.nKeyMode < kMouseKeySets ? block.nKeyMode.get() : 0;
}

// --- the keys ---

// How many buffers of each list the mouse takes: ten each on one layout,
// else at most 8 bullets after the macros. One log line per cut (and for a
// total that is only logged).
void LimitBuffers(MouseApply& a) {
  const bool ten_each = a.variant.macro_layout == MacroLayout::kTenEach;
  const int nMacro = static_cast<int>(a.buffers.macros.size());
  const int nBullet = static_cast<int>(a.buffers.bullets.size());
  a.macro_limit = nMacro;
  a.bullet_limit = nBullet;
  auto number_error = [&] { g_pfnLog("Macro number error!!!, nMacroNum=%d, nBulletNum=%d", nMacro, nBullet); };
  if (ten_each) {
    a.macro_limit = std::min(nMacro, 10);
    a.bullet_limit = std::min(nBullet, 10);
    if (nMacro > 10) number_error();
    if (nBullet > 10) number_error();
  } else {
    a.bullet_limit = std::min(nBullet, 8);
    if (nBullet > 8) number_error();
    if (nMacro + nBullet >= 15) number_error();
  }
  a.first_bullet = ten_each ? 11 : a.macro_limit + 1;
}

// Keys whose buffer was cut, or never got one, would point at a buffer
// never written: they are switched off instead.
void DisableUnwrittenKeys(MouseApply& a) {
  const bool ten_each = a.variant.macro_layout == MacroLayout::kTenEach;
  const int bullet_base = ten_each ? 1 : static_cast<int>(a.buffers.macros.size()) + 1;
  for (int m = 0; m < a.mode_count; ++m) {
    for (int i = 0; i < kMatrixKeys; ++i) {
      std::uint32_t& e = a.matrices[m][i];
      const std::uint32_t id = (e >> 8) & 0xFF;
      bool unwritten = false;
      if ((e & 0xFF) == 0x70) {
        unwritten = id == 0 || static_cast<int>(id) > a.macro_limit;
      } else if ((e & 0xF0) == 0x60 && (id == 0 || (id & 0x80) != 0)) {
        // Class 0x60 is a bullet when byte 1 has bit 7 or is still 0; a
        // gun preset always carries its gun number there.
        const int n = static_cast<int>(id & 0x7F);
        unwritten = n == 0 || n - bullet_base >= a.bullet_limit;
      }
      if (!unwritten) continue;
      g_pfnLog("Matrix[%d][%d] = 0x%08x: its buffer is not written, key disabled", m, i, e);
      e = kKeyDisabled;
    }
  }
}

// The key matrix of every mode the mouse keeps and the buffers its macro
// and bullet keys point at.
bool BuildKeys(MouseApply& a, int) {
  for (int m = 0; m < a.mode_count; ++m) {
    const MouseModeBlock& block = a.ms.mode[m];
    a.matrices[m] = a.dev.BuildKeyMatrix(block.keys[KeySet(block)], m);
  }
  a.buffers = a.dev.AllocMacroBuffers(a.ms, a.mode_count, std::span(a.matrices.data(), a.mode_count));
  LimitBuffers(a);
  DisableUnwrittenKeys(a);
  for (int m = 0; m < a.mode_count; ++m) {
    g_pfnLog("-------KeyMode%d-------", m);
    for (int i = 0; i < kMatrixKeys; ++i) g_pfnLog("Matrix[%d][%d] = 0x%08x", m, i, a.matrices[m][i]);
  }
  return true;
}

bool SendMatrix(MouseApply& a, int m) {
  // Four bytes per key, low byte first.
  std::array<std::uint8_t, mouse::kMatrixLength> bytes{};
  for (int i = 0; i < kMatrixKeys; ++i) {
    for (int b = 0; b < 4; ++b) bytes[4 * i + b] = static_cast<std::uint8_t>(a.matrices[m][i] >> (8 * b));
  }
  return a.drv.SetMatrix(m + 1, bytes) != 0;
}

bool Keys(const MouseApply& a) { return a.flags.Has(ApplyFlags::kKeys); }

const ApplyStep<MouseApply> kKeySteps[] = {
    {.name = "key matrices and macro buffers", .needed = Keys, .action = BuildKeys, .progress_after = 10},
    {.name = "macros",
     .needed = Keys,
     .wait_before = 20,
     .action = [](MouseApply& a, int i) {
       return a.drv.SetMacro(i + 1, std::span(a.buffers.macros[i].data(), mouse::kMacroLength)) != 0;
     },
     .failure = "SetMacro, err=0x%x",
     .progress_after = 20,
     .times = [](const MouseApply& a) { return a.macro_limit; },
     .wait_after = 22},
    {.name = "bullets",
     .needed = Keys,
     .wait_before = 22,
     .action = [](MouseApply& a, int i) {
       return a.drv.SetMacro(a.first_bullet + i, std::span(a.buffers.bullets[i].data(), mouse::kMacroLength)) != 0;
     },
     .failure = "SetMacro, err=0x%x",
     .progress_after = 30,
     .times = [](const MouseApply& a) { return a.bullet_limit; }},
    {.name = "key matrices",
     .needed = Keys,
     .wait_before = 22,
     .action = SendMatrix,
     .failure = "SetMatrix, err=0x%x",
     .times = [](const MouseApply& a) { return a.mode_count; }},
    {.name = "keys done", .progress_after = 40},
};

// --- debounce ---

bool DebounceAsked(const MouseApply& a) { return a.flags.Has(ApplyFlags::kDebounce) && !a.Ms.DebounceUi.empty(); }
bool DebounceSent(const MouseApply& a) { return a.debounce.has_value(); }

// A choice outside the choices offered (or without a hardware value) takes
// the default choice; without a value for that either, nothing is sent.
bool ChooseDebounce(MouseApply& a, int) {
  const int offered = static_cast<int>(std::min(a.Ms.DebounceUi.size(), a.Ms.DebounceHw.size()));
  int choice = a.ms.nDebounce;
  if (choice < 0 || choice >= offered) {
    g_pfnLog("nDebounce=%d out of range, DefDebounce=%d is used", choice, a.Ms.DefDebounce);
    choice = a.Ms.DefDebounce;
  }
  if (choice >= 0 && choice < offered) {
    a.debounce = a.Ms.DebounceHw[static_cast<std::size_t>(choice)];
  } else {
    g_pfnLog("SetDebounce: no hardware value for choice %d, not sent", choice);
  }
  return true;
}

const ApplyStep<MouseApply> kDebounceSteps[] = {
    {.name = "debounce choice", .needed = DebounceAsked, .action = ChooseDebounce},
    {.name = "debounce",
     .needed = DebounceSent,
     .action = [](MouseApply& a, int) { return a.drv.SetDebounce(*a.debounce) != 0; },
     .failure = "SetDebounce, err=0x%x"},
    {.name = "debounce sent",
     .needed = DebounceSent,
     .action = [](MouseApply& a, int) {
       g_pfnLog("SetDebounce: %d", *a.debounce);
       return true;
     },
     .wait_after = 20},
    {.name = "debounce only",
     .needed = DebounceAsked,
     .ends_run = [](const MouseApply& a) { return a.flags.Only(ApplyFlags::kDebounce); }},
};

// --- one mode ---

bool ReadGeneral(MouseApply& a, int) {
  const auto read = a.drv.ReadGeneral(a.mode + 1);
  a.read = read.has_value();
  if (!read) return false;
  a.data = *read;
  g_pfnLog("General(Load):-------------");
  HexDump(a.data.data(), 140, 16, nullptr);
  return true;
}

// The sensor the mouse reports must be the one the description was made
// for; a mismatch is shown to the user and ends the apply.
bool CheckSensor(MouseApply& a, int) {
  const ModelServices& svc = a.dev.services();
  const int dev = GetSenosr(mouse::SensorIndex(a.data));
  if (dev == svc.desc.nCfgSensor) return true;
  char text[96];
  std::snprintf(text, sizeof text, "Sensor unmatch: dev=0x%04x, cfg=0x%04x", static_cast<unsigned>(dev),
                static_cast<unsigned>(svc.desc.nCfgSensor));
  g_pfnLog("%s", text);
  svc.prompts.MessageBox("Error", text);
  return false;
}

bool SendLiftOff(MouseApply& a, int) {
  a.lod = CDevVesk::CurrentLodValue(a.block());
  g_pfnLog("SetLOD2: nLod=%d, nFixLine=%d", a.lod, 0);
  return a.drv.SetLOD2(a.lod, 0) != 0;
}

bool FillGeneral(MouseApply& a, int) {
  a.dev.FillGeneral(a.ms, a.mode, a.data, a.reset);
  g_pfnLog("General(Save):-------------");
  HexDump(a.data.data(), 140, 16, nullptr);
  return true;
}

bool BuildGun(MouseApply& a, int) {
  a.gun = a.dev.BuildGunData(a.ms, a.mode, a.matrices[a.mode]);
  if (a.gun) {
    g_pfnLog("SetGunData------");
    HexDump(a.gun->data(), a.gun->size() * 4, 16, nullptr);
  }
  return true;
}

// The general data is written for itself, and for lift-off where it lives
// there (LODType 0).
bool GeneralWritten(const MouseApply& a) {
  return a.flags.Has(ApplyFlags::kGeneral) || (a.flags.Has(ApplyFlags::kLiftOff) && a.Ms.LODType == 0);
}

const ApplyStep<MouseApply> kModeSteps[] = {
    {.name = "mode title",
     .action = [](MouseApply& a, int) {
       g_pfnLog("Writing Mode %x -----------", static_cast<unsigned>(a.mode + 1));
       return true;
     }},
    {.name = "pointer settings",
     .needed = [](const MouseApply& a) { return a.flags.Has(ApplyFlags::kPointer) && a.Ms.ShowSYS != 0; },
     .action = [](MouseApply& a, int) {
       a.dev.ApplySystem(a.block());
       return true;
     },
     .ends_run = [](const MouseApply& a) { return a.flags.Only(ApplyFlags::kPointer); }},
    {.name = "read general data",
     .wait_before = 30,
     .action = ReadGeneral,
     .failure = "Get general data error, err=0x%x"},
    {.name = "sensor check", .needed = [](const MouseApply& a) { return a.read && !a.go_on; }, .action = CheckSensor},
    {.name = "lift-off",
     .needed = [](const MouseApply& a) {
       return a.flags.Has(ApplyFlags::kLiftOff) && a.Ms.LOD != 0 && a.Ms.LODType == 1;
     },
     .wait_before = 20,
     .action = SendLiftOff,
     .failure = "SetLOD2: %d, err=0x%x",
     .failure_number = [](const MouseApply& a, int) { return static_cast<int>(a.lod); },
     .ends_run = [](const MouseApply& a) { return a.flags.Only(ApplyFlags::kLiftOff); }},
    {.name = "fill general data", .needed = GeneralWritten, .action = FillGeneral},
    {.name = "general data",
     .needed = GeneralWritten,
     .wait_before = 30,
     .action = [](MouseApply& a, int) {
       return a.drv.WriteGeneral(a.mode + 1, std::span(a.data.data(), mouse::kGeneralWriteLength)) != 0;
     },
     .failure = "SetProfile, err=0x%x"},
    {.name = "gun colours of the keys", .needed = Keys, .action = BuildGun},
    {.name = "gun colours",
     .needed = [](const MouseApply& a) { return Keys(a) && a.gun.has_value(); },
     .wait_before = 20,
     .action = [](MouseApply& a, int) { return a.drv.SetGunData(*a.gun, a.block().nGunByte) != 0; },
     .failure = "SetGunData, err=0x%x"},
};

// --- the end ---

// The mode is a step of its own: a keys-only apply on a plain mouse skips
// the per-mode writes but still leaves the mouse in the profile's mode.
bool ModeSelected(const MouseApply& a) {
  const SensorCfg* cfg = a.dev.services().desc.pSensorCfg();
  const bool many_modes = cfg != nullptr ? cfg->nModeNum > 1 : true;
  return a.Ms.ApplyMode == -1 ? (a.reset || many_modes) : a.Ms.ApplyMode != 0;
}

const ApplyStep<MouseApply> kEndSteps[] = {
    {.name = "mode",
     .needed = ModeSelected,
     .action = [](MouseApply& a, int) {
       g_pfnLog("SetMode nCurMd=0x%x", static_cast<unsigned>(a.cur_mode));
       return a.drv.SetMode(a.cur_mode, 0, 0) != 0;
     },
     .failure = "SetMode, err=0x%x"},
};

}  // namespace

MouseApply::MouseApply(CDevVesk& dev, CDrvVesk& drv, const ProfileRecord& profile, ApplyFlags flags)
    : dev(dev),
      drv(drv),
      ms(profile.Mouse()),
      Ms(dev.services().desc.Ms),
      variant(MsFwVariant(dev.services().gVar)),
      flags(flags),
      go_on(dev.services().gVar.nGoWithNoDev != 0),
      reset(dev.m_bReset != 0),
      mode_count(dev.ModeCount()) {
  // The current mode must be one the mouse keeps; otherwise mode 0 is
  // written and selected.
  cur_mode = ms.nCurMode;
  if (cur_mode < 0 || cur_mode >= mode_count) {
    g_pfnLog("nCurMode=%d out of range, mode 0 is used", cur_mode);
    cur_mode = 0;
  }
  if (reset) {
    g_pfnLog("Apply Reset...");
    for (int m = 0; m < mode_count; ++m) modes.push_back(m);
  } else {
    modes.push_back(cur_mode);
  }
  keys_only = flags.Only(ApplyFlags::kKeys) && !variant.gun_capable;
}

void MouseApply::StartMode(int m) {
  mode = m;
  data = {};
  read = false;
  gun.reset();
}

std::span<const ApplyStep<MouseApply>> MouseKeySteps() { return kKeySteps; }
std::span<const ApplyStep<MouseApply>> MouseDebounceSteps() { return kDebounceSteps; }
std::span<const ApplyStep<MouseApply>> MouseModeSteps() { return kModeSteps; }
std::span<const ApplyStep<MouseApply>> MouseEndSteps() { return kEndSteps; }

}  // namespace nimbrel
