// The mouse's own buttons changed the mode, the DPI level or the report
// rate: bring the current profile and the window in line with the mouse.
#include <algorithm>
#include <cstdio>

#include "base/log.h"
#include "descriptions/firmware_variants.h"
#include "devices/hid/device_events.h"
#include "devices/hid/drv_vesk.h"
#include "devices/hid/hid_drv.h"

namespace nimbrel {
namespace {

constexpr int kMaxLevels = 10;  // levels a sensor configuration can have; a wider DM is clamped

unsigned PointerWord(const void* p) { return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(p)); }

std::string Format(const char* format, int value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

bool HasSeparateXY(int sensor) { return sensor == 0x9800 || sensor == 0x3360 || sensor == 0x3389; }

// Rate codes as the mouse sends them (1..4) → the profile's rate value.
std::optional<int> RateValue(int w3) {
  switch (w3) {
    case 1: return 0x125;
    case 2: return 0x250;
    case 3: return 0x500;
    case 4: return 0x1000;
    default: return std::nullopt;
  }
}

}  // namespace

MouseNotification MouseNotificationOf(std::span<const std::uint8_t> report) {
  if (report.size() < static_cast<std::size_t>(kNotifyReportMinBytes)) return {};
  return MouseNotification{report[1], report[2], report[4], report[5]};
}

std::optional<NotificationTexts> OnDeviceBehavior(const MouseNotification& w, const BehaviorConfig* config,
                                                  MouseProfileView* profile, CHidDrv* mouse,
                                                  MouseDeviceState* state, DeviceEventView& view) {
  g_pfnLog("OnDeviceBehavior  Buffer= %x %x %x %x, nPopByte1=%d", w.w0, w.w1, w.w2, w.w3,
           config ? config->PopByte1 : 0);
  if (w.w1 == 0) return std::nullopt;
  if (!profile || !config || !mouse) {
    g_pfnLog("pFile=0x%x, pSensorCfg=0x%x, pDevMs=0x%x", PointerWord(profile), PointerWord(config),
             PointerWord(mouse));
    return std::nullopt;
  }
  if (mouse->GetHandle() == 0) {
    g_pfnLog("589");
    return std::nullopt;
  }
  if (w.w0 < 1 || w.w0 > 3) {
    g_pfnLog("OnDeviceBehavior: mode number %d ignored", w.w0);
    return std::nullopt;
  }
  const int m = w.w0 - 1;
  const int n = w.w1 & 0x0F;
  if (n == 0) return std::nullopt;

  // The mouse counts only the levels in use: find the n-th of them.
  int level = -1;
  int count = 0;
  const int levels = std::min(std::max(config->nDM, 0), kMaxLevels);
  for (int i = 0; i < levels; ++i) {
    if (!profile->LevelInUse(m, i)) continue;
    if (++count == n) {
      level = i;
      break;
    }
  }
  if (level < 0) {
    g_pfnLog("OnDeviceBehavior: no DPI level %d in use in mode %d, ignored", n, w.w0);
    return std::nullopt;
  }

  NotificationTexts texts;
  texts.dpi = Format("DPI-%d", level + 1);
  if (config->ShowXY != 0 && HasSeparateXY(config->sensor)) {
    texts.value = Format("X %d", profile->LevelX(m, level));
    texts.y = Format("Y %d", profile->LevelY(m, level));
  } else {
    texts.value = Format("%d", profile->LevelX(m, level));
  }
  if (config->PopByte1 == 1) {
    auto text = [&](std::string_view id) { return config->text ? config->text(id) : std::string(id); };
    if (DecodeMouseVariant(config->nMsFw).gun_capable) {
      if (w.w0 == 1) texts.mode = text("tc_chiji17");
      if (w.w0 == 2) texts.mode = text("tc_chiji19");
    } else {
      texts.mode = text("tc_ms7") + " " + std::to_string(w.w0);
    }
  }

  // The level belongs to the mode the report names, which may not be the
  // one the profile shows yet: store it by that mode's index.
  if (state) state->g_nCurDpiLevel[m] = level;
  if (view.HasNotificationWindow() && config->Pop != 0) view.ShowNotification(texts);
  if (view.HasDpiPage()) view.ShowDpiLevel(level);
  if (profile->ModeIndex() != m) {
    g_pfnLog("SwitchMode to %d", m);
    profile->SetModeIndex(m);
    view.ModeChanged(m);  // the mouse has already switched: nothing is sent
  }
  if (w.w3 != 0 && view.HasRatePage() && config->MarkUsbRate != 0) {
    if (auto rate = RateValue(w.w3)) {
      profile->SetReportRate(profile->ModeIndex(), *rate);
      view.ShowRate(*rate);
    } else {
      g_pfnLog("OnDeviceBehavior: report-rate code %d ignored", w.w3);
    }
  }
  return texts;
}

void OnMonitorNotify(const MonitorNotice& notice) {
  g_pfnLog("OnMonitorNotify  nMajor=%x, nMinor=%x", static_cast<unsigned>(notice.nMajor),
           static_cast<unsigned>(notice.nMinor));
}

}  // namespace nimbrel
