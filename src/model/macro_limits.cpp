/*
 * Estimates a macro's buffer bytes for the configured device family against that family's limit,
 * for stored records and for editor lines, and gives the bullet editor its own count; the family
 * comes from the nMsFw and nKbFw settings.
 */
#include "model/macro_limits.h"

#include "base/log.h"

namespace nimbrel {

namespace {

bool MouseOnly(const GlobalSettings& s) { return s.nMsFw != 0 && s.nKbFw == 0; }
bool KeyboardOnly(const GlobalSettings& s) { return s.nMsFw == 0 && s.nKbFw != 0; }
bool KeyboardConfigured(const GlobalSettings& s) { return s.nKbFw != 0; }

}  // namespace

std::optional<MacroBufferUse> HardwareMacroSize(const StMacro& record, const GlobalSettings& settings) {
  const int n = CountEvents(record, MacroKind::kMacro);
  // A macro a keyboard key may carry must fit the keyboard's buffer, the
  // smaller one: with a keyboard configured (alone or beside a mouse) its
  // rule decides, so a macro the keyboard would cut is named too large.
  if (KeyboardConfigured(settings)) {
    int size = 2;
    // Worked: three events with delays 50, 200 and 0 give 2 + 2 + 6 + 2 = 12 bytes.
    for (int i = 0; i < n; ++i) size += record.events[i].delay.get() > 127 ? 6 : 2;
    return MacroBufferUse{size, 128};
  }
  // Mouse only: 168 events make 2 + 3 * 168 = 506, exactly the limit, which still fits.
  if (MouseOnly(settings)) return MacroBufferUse{2 + 3 * n, 506};
  return std::nullopt;
}

bool is_macro_too_large(const StMacro& record, const GlobalSettings& settings) {
  const auto use = HardwareMacroSize(record, settings);
  if (!use || use->size <= use->limit) return false;
  g_pfnLog("is_macro_too_large: %d", use->size);
  return true;
}

MacroBufferUse EditorMacroSize(std::span<const MacroLine> lines, const GlobalSettings& settings) {
  int keys = 0;
  int long_delays = 0;
  for (const MacroLine& l : lines) {
    if (l.kind == MacroLine::kPress || l.kind == MacroLine::kRelease) ++keys;
    else if (l.kind == MacroLine::kDelay && l.value > 127) ++long_delays;
  }
  // In a combo the mouse formula with nMacroBufferSize is used here, unlike HardwareMacroSize,
  // where the keyboard rule wins.
  if (KeyboardOnly(settings)) return {4 + 2 * keys + 4 * long_delays, 128};
  return {2 + 3 * keys, settings.limits.nMacroBufferSize};
}

bool is_macro_buffer_out(std::span<const MacroLine> lines, const GlobalSettings& settings) {
  const MacroBufferUse use = EditorMacroSize(lines, settings);
  // Reaching the limit already counts as out, since the check runs before a line is added.
  if (use.size < use.limit) return false;
  if (KeyboardOnly(settings)) g_pfnLog("is_macro_buffer_out: %d", use.size);
  return true;
}

int BulletSizeEstimate(const StMacro& bullet) {
  const int n = CountEvents(bullet, MacroKind::kBullet);
  int size = 0;
  for (int i = 0; i < n; ++i) {
    const MacroEvent& e = bullet.events[i];
    if (e.code == macro_code::kBulletStep) {
      const std::uint16_t step = e.state.get();
      // Each non-zero byte of the step counts one: 0x0300 (X 0, Y 3) gives 1.
      size += (step & 0xFF) != 0;
      size += (step >> 8) != 0;
    } else if (e.code != 0 && e.amount == 0) {
      ++size;
    }
  }
  return size;
}

}  // namespace nimbrel
