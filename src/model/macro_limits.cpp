#include "model/macro_limits.h"

#include "app/log.h"

namespace nimbrel {

namespace {

bool MouseOnly(const GlobalSettings& s) { return s.nMsFw != 0 && s.nKbFw == 0; }
bool KeyboardOnly(const GlobalSettings& s) { return s.nMsFw == 0 && s.nKbFw != 0; }
bool KeyboardConfigured(const GlobalSettings& s) { return s.nKbFw != 0; }

}  // namespace

bool is_macro_too_large(const StMacro& record, const GlobalSettings& settings) {
  const int n = CountEvents(record, MacroKind::kMacro);
  int size = 0;
  int limit = 0;
  // A macro a keyboard key may carry must fit the keyboard's buffer, the
  // smaller one: with a keyboard configured (alone or beside a mouse) its
  // rule decides, so a macro the keyboard would cut is named too large.
  if (KeyboardConfigured(settings)) {
    size = 2;
    for (int i = 0; i < n; ++i) size += record.events[i].delay.get() > 127 ? 6 : 2;
    limit = 128;
  } else if (MouseOnly(settings)) {
    size = 2 + 3 * n;
    limit = 506;
  } else {
    return false;
  }
  if (size <= limit) return false;
  g_pfnLog("is_macro_too_large: %d", size);
  return true;
}

bool is_macro_buffer_out(std::span<const MacroLine> lines, const GlobalSettings& settings) {
  int keys = 0;
  int long_delays = 0;
  for (const MacroLine& l : lines) {
    if (l.kind == MacroLine::kPress || l.kind == MacroLine::kRelease) ++keys;
    else if (l.kind == MacroLine::kDelay && l.value > 127) ++long_delays;
  }
  if (KeyboardOnly(settings)) {
    const int size = 4 + 2 * keys + 4 * long_delays;
    if (size < 128) return false;
    g_pfnLog("is_macro_buffer_out: %d", size);
    return true;
  }
  return 2 + 3 * keys >= settings.limits.nMacroBufferSize;
}

int BulletSizeEstimate(const StMacro& bullet) {
  const int n = CountEvents(bullet, MacroKind::kBullet);
  int size = 0;
  for (int i = 0; i < n; ++i) {
    const MacroEvent& e = bullet.events[i];
    if (e.code == macro_code::kBulletStep) {
      const std::uint16_t step = e.state.get();
      size += (step & 0xFF) != 0;
      size += (step >> 8) != 0;
    } else if (e.code != 0 && e.amount == 0) {
      ++size;
    }
  }
  return size;
}

}  // namespace nimbrel
