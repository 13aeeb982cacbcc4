/*
 * Converts between the fixed event arrays of StMacro records and the line lists the macro and
 * bullet editors show, and builds each line's label. Reading gives one line per counted event,
 * plus a delay line when its delay is nonzero. Writing folds a delay line into the event before
 * it, drops delay lines with no event before them, and zeroes the unused slots. Bullets first
 * merge runs of delay lines, so every delay survives.
 */
#include "ui/keys/event_lines.h"

#include <cstdio>

#include "base/log.h"
#include "model/bullet.h"
#include "model/virtual_keys.h"

namespace nimbrel {

namespace {
// The text and the number are formatted into a 300-byte buffer; snprintf truncates anything
// longer.
std::string Printf(const char* format, const std::string& text, int value) {
  char buf[300];
  std::snprintf(buf, sizeof buf, format, text.c_str(), value);
  return buf;
}
}  // namespace

std::string EventCodeName(std::uint8_t code, const KeyContext& names) {
  // Codes 240-250 are mouse and special events with their own texts; every other code is named as
  // a key.
  switch (code) {
    case 240: return names.Text("tc_click");
    case 241: return names.Text("tc_menu");
    case 242: return names.Text("tc_middle");
    case 243: return names.Text("tc_forward");
    case 244: return names.Text("tc_back");
    case 245: return names.Text("tc_scrollup");
    case 246: return names.Text("tc_scrolldown");
    case 247: return names.Text("tc_macro_msg27");
    case 248: return names.Text("tc_macro_msg28");
    case 249: return names.Text("tc_macro_msg25");
    case 250: return names.Text("tc_macro_msg26");
    default: return VkName(code, names);
  }
}

std::vector<MacroLine> MacroToLines(const StMacro& m) {
  std::vector<MacroLine> lines;
  // CountEvents decides how many leading events count; the slots after them are ignored.
  const int n = CountEvents(m, MacroKind::kMacro);
  for (int i = 0; i < n; ++i) {
    const MacroEvent& e = m.events[i];
    MacroLine l;
    // Move and scroll lines pack the code in the low byte and the amount above it, so code 247
    // with amount 5 becomes 0x0547.
    if (e.code == 245 || e.code == 246) {
      l.kind = MacroLine::kScroll;
      l.value = e.code | (static_cast<std::uint32_t>(e.amount) << 8);
    } else if (e.code >= 247 && e.code <= 251) {
      l.kind = MacroLine::kMove;
      l.value = e.code | (static_cast<std::uint32_t>(e.amount) << 8);
    } else {
      l.kind = e.state.get() != 0 ? MacroLine::kPress : MacroLine::kRelease;
      l.value = e.code;
    }
    lines.push_back(l);
    if (e.delay.get() != 0) lines.push_back({MacroLine::kDelay, e.delay.get()});
  }
  return lines;
}

void LinesToMacro(const std::vector<MacroLine>& lines, StMacro& m) {
  std::size_t n = 0;
  // Writing stops once kMacroEventSlots events are filled, and any remaining lines are dropped.
  for (std::size_t i = 0; i < lines.size() && n < kMacroEventSlots; ++i) {
    const MacroLine& l = lines[i];
    if (l.kind == MacroLine::kDelay) continue;  // a delay with no event before it
    MacroEvent e{};
    if (l.kind == MacroLine::kMove || l.kind == MacroLine::kScroll) {
      e.code = static_cast<std::uint8_t>(l.value & 0xFF);
      // The amount keeps only 7 bits, so 200 is written as 72.
      e.amount = static_cast<std::uint8_t>((l.value >> 8) & 0x7F);
      // A scroll line inserted without an amount keeps its press or release
      // direction in the kind it was given (245 release-kind, 246 press-kind).
    } else {
      e.code = static_cast<std::uint8_t>(l.value & 0xFF);
      e.state = l.kind == MacroLine::kPress ? 1 : 0;
      if (e.code == 0) g_pfnLog("Capture keycode=0");
    }
    // Only the single delay line right after an event is taken. A second delay in a row reaches
    // the skip above and is lost, because macro lines are not merged.
    if (i + 1 < lines.size() && lines[i + 1].kind == MacroLine::kDelay) {
      e.delay = lines[i + 1].value;
      ++i;
    }
    m.events[n++] = e;
  }
  // Clearing the slots after the last written event keeps earlier events from surviving a shorter
  // list.
  for (; n < kMacroEventSlots; ++n) m.events[n] = MacroEvent{};
}

std::string MacroLineLabel(const MacroLine& l, const KeyContext& names) {
  const auto code = static_cast<std::uint8_t>(l.value & 0xFF);
  switch (l.kind) {
    case MacroLine::kDelay: {
      char buf[300];
      std::snprintf(buf, sizeof buf, "%d %s", static_cast<int>(l.value), names.Text("tc_tm").c_str());
      return buf;
    }
    case MacroLine::kMove:
    case MacroLine::kScroll: {
      const int amount = static_cast<int>((l.value >> 8) & 0x7F);
      // A scroll with amount 0 shows only its name, while a move always shows its amount.
      if (l.kind == MacroLine::kScroll && amount == 0) return EventCodeName(code, names);
      return Printf("%s %d", EventCodeName(code, names), amount);
    }
    default: return EventCodeName(code, names);
  }
}

// ------------------------------------------------------------------ bullets

std::vector<BulletLine> BulletToLines(const StMacro& b) {
  std::vector<BulletLine> lines;
  const int n = CountEvents(b, MacroKind::kBullet);
  for (int i = 0; i < n; ++i) {
    const MacroEvent& e = b.events[i];
    // A step event keeps its step in state. An event with a nonzero amount is a key press or
    // release. Any other nonzero code is a fire line whose hold time is shifted into bits 16 and
    // up. An event with code 0 and no amount gives no line, but its delay line is still added.
    if (e.code == macro_code::kBulletStep) {
      lines.push_back({BulletLine::kStep, e.state.get()});
    } else if (e.amount != 0) {
      lines.push_back({e.state.get() != 0 ? BulletLine::kPress : BulletLine::kRelease, e.code});
    } else if (e.code != 0) {
      lines.push_back({BulletLine::kFire, e.code | (static_cast<std::uint32_t>(e.state.get()) << 16)});
    }
    if (e.delay.get() != 0) lines.push_back({BulletLine::kDelay, e.delay.get()});
  }
  return lines;
}

void MergeDelayLines(std::vector<BulletLine>& lines) {
  std::vector<BulletLine> out;
  for (const BulletLine& l : lines) {
    // Adjacent delays add up, so lines of 20 ms and 30 ms become a single 50 ms line.
    if (l.kind == BulletLine::kDelay && !out.empty() && out.back().kind == BulletLine::kDelay) out.back().value += l.value;
    else out.push_back(l);
  }
  lines = std::move(out);
}

void LinesToBullet(std::vector<BulletLine> lines, StMacro& b) {
  MergeDelayLines(lines);
  std::size_t n = 0;
  // Writing stops at kBulletMaxEventsWalked events, but the slots are cleared up to
  // kMacroEventSlots.
  const std::size_t max = static_cast<std::size_t>(kBulletMaxEventsWalked);
  for (std::size_t i = 0; i < lines.size() && n < max; ++i) {
    const BulletLine& l = lines[i];
    if (l.kind == BulletLine::kDelay) continue;
    MacroEvent e{};
    switch (l.kind) {
      case BulletLine::kStep:
        e.code = macro_code::kBulletStep;
        // Only the low 16 bits of the step value fit into state.
        e.state = static_cast<std::uint16_t>(l.value & 0xFFFF);
        break;
      case BulletLine::kFire:
        e.code = static_cast<std::uint8_t>(l.value & 0xFF);
        e.state = static_cast<std::uint16_t>(l.value >> 16);
        break;
      default:
        e.code = static_cast<std::uint8_t>(l.value & 0xFF);
        // An amount of 1 marks a press or release, the same test BulletToLines uses to read it
        // back.
        e.amount = 1;
        e.state = l.kind == BulletLine::kPress ? 1 : 0;
        break;
    }
    if (i + 1 < lines.size() && lines[i + 1].kind == BulletLine::kDelay) {
      // After merging, at most one delay line can follow an event, so no delay is lost.
      e.delay = lines[i + 1].value;
      ++i;
    }
    b.events[n++] = e;
  }
  for (; n < kMacroEventSlots; ++n) b.events[n] = MacroEvent{};
}

std::string BulletLineLabel(const BulletLine& l, std::uint8_t fire_code, const KeyContext& names) {
  char buf[300];
  switch (l.kind) {
    case BulletLine::kStep:
      // The step's X and Y are decoded from the 16-bit value by BulletStepX and BulletStepY.
      std::snprintf(buf, sizeof buf, "%s     X= %d,   Y= %d", names.Text("tc_bullet1").c_str(),
                    BulletStepX(static_cast<std::uint16_t>(l.value)), BulletStepY(static_cast<std::uint16_t>(l.value)));
      return buf;
    case BulletLine::kDelay:
      std::snprintf(buf, sizeof buf, "%d ms", static_cast<int>(l.value));
      return buf;
    case BulletLine::kFire: {
      const auto code = static_cast<std::uint8_t>(l.value & 0xFF);
      // A fire line on the profile's own fire code shows tc_bullet4 instead of the key name; the
      // hold in milliseconds comes from bits 16 and up.
      const std::string text = code == fire_code ? names.Text("tc_bullet4") : EventCodeName(code, names);
      std::snprintf(buf, sizeof buf, "%s        %d ms", text.c_str(), static_cast<int>(l.value >> 16));
      return buf;
    }
    default:
      return EventCodeName(static_cast<std::uint8_t>(l.value & 0xFF), names);
  }
}

}  // namespace nimbrel
