/*
 * Converts macro events between a text form, one event per line, and MacroEvent records.
 * ParseMacroLines splits the text on ";" and newlines, reads each verb from kVerbs and each key
 * through KeyCodeFromName, and stops at the first bad line with an error. FormatMacroLines and
 * FormatBulletLines go the other way: they name keys with KeyName and append delays that are not
 * zero. Several names in kKeyNames can share one code, but only the first is printed.
 */
#include "cli/macro_lines.h"

#include <charconv>
#include <cstdio>

#include "base/utf.h"
#include "model/bullet.h"

namespace nimbrel::cli {

namespace {

// Codes 240 to 244 are the mouse buttons; later aliases such as Return, Escape or LWin are only
// ever read, because an earlier name prints their code.
struct NamedKey {
  const char* name;
  std::uint8_t code;
};

// Names first in the table win when a code is printed.
constexpr NamedKey kKeyNames[] = {
    {"left", 240}, {"right", 241}, {"middle", 242}, {"forward", 243}, {"back", 244},
    {"Backspace", 8}, {"Tab", 9}, {"Enter", 13}, {"Shift", 16}, {"Ctrl", 17}, {"Alt", 18}, {"Pause", 19},
    {"CapsLock", 20}, {"Esc", 27}, {"Space", 32}, {"PageUp", 33}, {"PageDown", 34}, {"End", 35},
    {"Home", 36}, {"ArrowLeft", 37}, {"ArrowUp", 38}, {"ArrowRight", 39}, {"ArrowDown", 40},
    {"PrintScreen", 44}, {"Insert", 45}, {"Delete", 46}, {"Win", 91}, {"LWin", 91}, {"RWin", 92},
    {"Apps", 93}, {"Multiply", 106}, {"Add", 107}, {"Subtract", 109}, {"Decimal", 110}, {"Divide", 111},
    {"NumLock", 144}, {"ScrollLock", 145}, {"LShift", 160}, {"RShift", 161}, {"LCtrl", 162},
    {"RCtrl", 163}, {"LAlt", 164}, {"RAlt", 165}, {"Semicolon", 186}, {"Equals", 187}, {"Comma", 188},
    {"Minus", 189}, {"Period", 190}, {"Slash", 191}, {"Backquote", 192}, {"BracketLeft", 219},
    {"Backslash", 220}, {"BracketRight", 221}, {"Quote", 222},
    {"Return", 13}, {"Escape", 27}, {"Control", 17}, {"Del", 46},
};

struct Verb {
  const char* word;
  int code;  // -1 down, -2 up, -3 delay, else a scroll or move code
};
// Negative codes select the key or delay handling in ParseMacroLines; the others are stored as the
// event's code.
constexpr Verb kVerbs[] = {
    {"down", -1}, {"up", -2}, {"delay", -3},
    {"scroll-up", macro_code::kScrollUp}, {"scroll-down", macro_code::kScrollDown},
    {"move-left", macro_code::kMoveXNeg}, {"move-right", macro_code::kMoveXPos},
    {"move-up", macro_code::kMoveYNeg}, {"move-down", macro_code::kMoveYPos},
};

// Decimal, or hex after 0x with at least one digit; "0x" alone stays decimal and fails at the x.
// The whole text must be digits, so "12ms" or a sign is refused.
std::optional<std::uint64_t> Number(std::string_view s) {
  int base = 10;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  std::uint64_t v = 0;
  if (s.empty()) return std::nullopt;
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

// Splits on spaces and tabs only; a run of them never makes an empty word.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

std::string WithDelay(std::string text, std::uint32_t delay) {
  if (delay != 0) text += " " + std::to_string(delay);
  return text;
}

}  // namespace

std::optional<std::uint8_t> KeyCodeFromName(std::string_view name) {
  // Single letters map to their uppercase code, so "a" and "A" both give 65; this runs before the
  // F-key rule, so "f" alone is the letter F.
  if (name.size() == 1) {
    const char c = name[0];
    if (c >= 'a' && c <= 'z') return static_cast<std::uint8_t>(c - 'a' + 'A');
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return static_cast<std::uint8_t>(c);
  }
  const std::string lower = AsciiLower(name);
  if (lower.size() >= 2 && lower[0] == 'f') {
    // F1 to F24 give 112 to 135, e.g. F5 is 111 + 5 = 116; other numbers fall through to the name
    // table.
    if (const auto n = Number(lower.substr(1)); n && *n >= 1 && *n <= 24) return static_cast<std::uint8_t>(111 + *n);
  }
  if (lower.size() == 4 && lower.rfind("num", 0) == 0 && lower[3] >= '0' && lower[3] <= '9') {
    return static_cast<std::uint8_t>(96 + (lower[3] - '0'));
  }
  // A vk prefix is final: vk13 gives 13, while vk0, vk240 or a bare vk is refused without trying
  // the names.
  if (lower.rfind("vk", 0) == 0) {
    if (const auto n = Number(lower.substr(2)); n && *n >= 1 && *n <= 239) return static_cast<std::uint8_t>(*n);
    return std::nullopt;
  }
  for (const NamedKey& k : kKeyNames) {
    if (EqualsNoCase(k.name, name)) return k.code;
  }
  return std::nullopt;
}

// Letters, digits, F-keys and Num keys by rule, then the first table name with that code (91
// prints as Win), else vk and the decimal code.
std::string KeyName(std::uint8_t code) {
  if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9')) return std::string(1, static_cast<char>(code));
  if (code >= 112 && code <= 135) return "F" + std::to_string(code - 111);
  if (code >= 96 && code <= 105) return "Num" + std::to_string(code - 96);
  for (const NamedKey& k : kKeyNames) {
    if (k.code == code) return k.name;
  }
  return "vk" + std::to_string(code);
}

ParsedEvents ParseMacroLines(std::string_view text) {
  ParsedEvents out;
  int line_no = 0;
  std::size_t pos = 0;
  // Because of <=, the segment after the last separator is read too; for empty text, or text
  // ending in a separator, that segment is empty and skipped.
  while (pos <= text.size()) {
    std::size_t end = text.find_first_of(";\n", pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view raw = text.substr(pos, end - pos);
    pos = end + 1;
    ++line_no;
    std::string_view line = Trim(raw);
    if (line.empty() || line[0] == '#') continue;
    const auto words = Words(line);
    // The events parsed before the bad line stay in the result next to the error.
    auto fail = [&](const std::string& why) {
      out.error = "line " + std::to_string(line_no) + " \"" + std::string(line) + "\": " + why;
      return out;
    };
    const Verb* verb = nullptr;
    for (const Verb& v : kVerbs) {
      if (EqualsNoCase(v.word, words[0])) verb = &v;
    }
    if (!verb) return fail("unknown event (down, up, scroll-up, scroll-down, move-left, move-right, move-up, move-down, delay)");
    // delay makes no event; it adds to the previous event's wait, so "down A 10; delay 5" leaves A
    // with 15 ms, and the sum must fit 32 bits.
    if (verb->code == -3) {
      if (words.size() != 2) return fail("delay needs one number of milliseconds");
      const auto ms = Number(words[1]);
      if (!ms || *ms > 0xFFFFFFFFu) return fail("bad delay");
      if (out.events.empty()) return fail("delay before any event");
      MacroEvent& prev = out.events.back();
      const std::uint64_t sum = static_cast<std::uint64_t>(prev.delay.get()) + *ms;
      if (sum > 0xFFFFFFFFu) return fail("delay too long");
      prev.delay = static_cast<std::uint32_t>(sum);
      continue;
    }
    if (words.size() < 2 || words.size() > 3) return fail("expected: EVENT VALUE [DELAY]");
    MacroEvent e{};
    // For down and up, state 1 presses and 0 releases, and amount stays 0.
    if (verb->code < 0) {
      const auto code = KeyCodeFromName(words[1]);
      if (!code) return fail("unknown key " + std::string(words[1]));
      e.code = *code;
      e.amount = 0;
      e.state = static_cast<std::uint16_t>(verb->code == -1 ? 1 : 0);
    } else {
      const auto amount = Number(words[1]);
      if (!amount || *amount > 127) return fail("amount must be 0 to 127");
      e.code = static_cast<std::uint8_t>(verb->code);
      e.amount = static_cast<std::uint8_t>(*amount);
      e.state = 0;
    }
    std::uint64_t delay = 0;
    if (words.size() == 3) {
      const auto d = Number(words[2]);
      if (!d || *d > 0xFFFFFFFFu) return fail("bad delay");
      delay = *d;
    }
    e.delay = static_cast<std::uint32_t>(delay);
    out.events.push_back(e);
  }
  return out;
}

// An event whose code equals a scroll or move code prints with its amount; any other event prints
// as down or up with its key name, according to its state.
std::vector<std::string> FormatMacroLines(const StMacro& record) {
  std::vector<std::string> out;
  const int n = CountEvents(record, MacroKind::kMacro);
  for (int i = 0; i < n; ++i) {
    const MacroEvent& e = record.events[i];
    std::string text;
    const char* verb = nullptr;
    switch (e.code) {
      case macro_code::kScrollUp: verb = "scroll-up"; break;
      case macro_code::kScrollDown: verb = "scroll-down"; break;
      case macro_code::kMoveXNeg: verb = "move-left"; break;
      case macro_code::kMoveXPos: verb = "move-right"; break;
      case macro_code::kMoveYNeg: verb = "move-up"; break;
      case macro_code::kMoveYPos: verb = "move-down"; break;
      default: break;
    }
    if (verb) text = std::string(verb) + " " + std::to_string(e.amount);
    else text = std::string(e.state.get() != 0 ? "down " : "up ") + KeyName(e.code);
    out.push_back(WithDelay(text, e.delay.get()));
  }
  return out;
}

// The step code packs X and Y into state; a nonzero amount marks a key press or release; otherwise
// the event is a fire key whose state is printed as the hold time.
std::vector<std::string> FormatBulletLines(const StMacro& record) {
  std::vector<std::string> out;
  const int n = CountEvents(record, MacroKind::kBullet);
  for (int i = 0; i < n; ++i) {
    const MacroEvent& e = record.events[i];
    std::string text;
    if (e.code == macro_code::kBulletStep) {
      text = "step " + std::to_string(BulletStepX(e.state.get())) + " " + std::to_string(BulletStepY(e.state.get()));
    } else if (e.amount != 0) {
      text = std::string(e.state.get() != 0 ? "down " : "up ") + KeyName(e.code);
    } else {
      text = "fire " + KeyName(e.code) + " hold " + std::to_string(e.state.get());
    }
    out.push_back(WithDelay(text, e.delay.get()));
  }
  return out;
}

}  // namespace nimbrel::cli
