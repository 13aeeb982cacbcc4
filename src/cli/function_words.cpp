/*
 * Maps the words a user types for button functions, keys, fire settings and macros to the values
 * the profile stores. Four fixed tables, reached through span accessors, pair words with function
 * ids or button codes; FindWord looks a word up without regard to case, and WordList lists a
 * table's words for refusals. FindKeyByName turns a key name into a code: a single letter or digit
 * stands for itself, and other names are searched among VkName's texts. ParseCombination,
 * ParseFireTarget and ParseFireNumbers build on these, and FindNamedMacro resolves a macro name or
 * lists the ones there are.
 */
#include "cli/function_words.h"

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

#include "cli/edit_session.h"
#include "model/virtual_keys.h"

namespace nimbrel::cli {
namespace {

// One word can sit in several tables with different ids ("back" and "forward" are also media
// words), so a caller chooses the table for the context before looking a word up.
constexpr FunctionWord kPlainFunctions[] = {
    {"left", 0x1000011},        {"right", 0x1000013},       {"middle", 0x1000012},     {"forward", 0x1000014},
    {"back", 0x1000015},        {"scroll-up", 0x1000018},   {"scroll-down", 0x1000019}, {"tilt-left", 0x100001a},
    {"tilt-right", 0x100001b},  {"double-click", 0x1000016}, {"triple-click", 0x1000017}, {"dpi-up", 0x80000a8},
    {"dpi-down", 0x80000a9},    {"dpi-loop", 0x80000aa},    {"dpi-up-min", 0x80000d2}, {"dpi-down-min", 0x80000d3},
    {"light-toggle", 0x80000a7}, {"light-switch", 0x80000ae}, {"mode-switch", 0x80000ab}, {"rate-switch", 0x80000ac},
    {"rate-up", 0x80000d0},     {"rate-down", 0x80000d1},   {"key-off", 0x80000a2},
};

// Several of these words carry other ids than the same words in kKeyboardMedia, so a mouse lookup
// must use this table.
constexpr FunctionWord kMouseMedia[] = {
    {"play", 0x4000022},      {"stop", 0x4000023},       {"next", 0x4000025},     {"previous", 0x4000024},
    {"volume-up", 0x4000026}, {"volume-down", 0x4000027}, {"mute", 0x4000028},     {"player", 0x4000021},
    {"mail", 0x3000030},      {"calculator", 0x3000031}, {"computer", 0x3000032}, {"home", 0x3000034},
    {"search", 0x3000033},    {"back", 0x3000035},       {"forward", 0x3000036},  {"refresh", 0x3000038},
    {"favourites", 0x3000039},
};

// The keyboard picker keeps every media function under kind 4.
constexpr FunctionWord kKeyboardMedia[] = {
    {"player", 0x4000021},    {"play", 0x4000022},        {"next", 0x4000025},       {"previous", 0x4000024},
    {"stop", 0x4000023},      {"mute", 0x4000028},        {"volume-up", 0x4000026},  {"volume-down", 0x4000027},
    {"mail", 0x4000030},      {"calculator", 0x4000031},  {"computer", 0x4000032},   {"home", 0x4000034},
};

// These hold button key codes, not function ids; ParseFireTarget narrows the value to a byte.
constexpr FunctionWord kFireButtons[] = {{"left", kVkLeftButton},      {"right", kVkRightButton},
                                         {"middle", kVkMiddleButton},  {"forward", kVkForwardButton},
                                         {"back", kVkBackButton},      {"tilt-left", kVkTiltLeft},
                                         {"tilt-right", kVkTiltRight}};

}  // namespace

std::span<const FunctionWord> PlainFunctionWords() { return kPlainFunctions; }
std::span<const FunctionWord> MouseMediaWords() { return kMouseMedia; }
std::span<const FunctionWord> KeyboardMediaWords() { return kKeyboardMedia; }
std::span<const FunctionWord> FireButtonWords() { return kFireButtons; }

std::string Lower(std::string s) {
  // The cast to unsigned char keeps tolower defined for characters with the high bit set.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

const FunctionWord* FindWord(std::span<const FunctionWord> words, const std::string& word) {
  const std::string want = Lower(word);
  // Every shown table word is lowercase, so lowering the given word makes the match
  // case-insensitive.
  auto it = std::find_if(words.begin(), words.end(), [&](const FunctionWord& w) { return want == w.word; });
  return it == words.end() ? nullptr : &*it;
}

std::string WordList(std::span<const FunctionWord> words) {
  std::vector<std::string> v;
  for (const FunctionWord& w : words) v.push_back(w.word);
  return JoinChoices(v);
}

std::optional<std::uint8_t> FindKeyByName(const std::string& name, const KeyContext& ctx) {
  // Codes without a name would match an empty one.
  if (name.empty()) return std::nullopt;
  // A single letter or digit returns its uppercase character value as the code: "a" and "A" both
  // give 'A', and "5" gives '5'.
  if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
    return static_cast<std::uint8_t>(std::toupper(static_cast<unsigned char>(name[0])));
  const std::string want = Lower(name);
  // A linear search over codes 1 to 254; when two codes share a name, the lower code wins.
  for (int vk = 1; vk < 255; ++vk) {
    if (Lower(VkName(static_cast<std::uint8_t>(vk), ctx)) == want) return static_cast<std::uint8_t>(vk);
  }
  return std::nullopt;
}

std::optional<KeyInfo> ParseCombination(const std::string& text, const KeyContext& ctx, std::string& error) {
  // Names without l- or r- mean the left modifier.
  static const std::pair<const char*, std::uint8_t> kMods[] = {
      {"ctrl", kModLCtrl},    {"shift", kModLShift},   {"alt", kModLAlt},      {"win", kModLWin},
      {"l-ctrl", kModLCtrl},  {"l-shift", kModLShift}, {"l-alt", kModLAlt},    {"l-win", kModLWin},
      {"r-ctrl", kModRCtrl},  {"r-shift", kModRShift}, {"r-alt", kModRAlt},    {"r-win", kModRWin},
  };
  KeyInfo ki;
  std::vector<std::uint8_t> keys;
  std::size_t start = 0;
  while (start <= text.size()) {
    // A '+' right at the start of a part is the plus key itself.
    std::size_t plus = text.find('+', start + 1 > text.size() ? text.size() : start + 1);
    if (start < text.size() && text[start] == '+' && plus == std::string::npos) plus = text.size();
    std::string part = text.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
    bool mod = false;
    for (const auto& [n, bit] : kMods)
      if (Lower(part) == n) {
        ki.Modifiers |= bit;
        mod = true;
      }
    // An empty part means a trailing or doubled '+': in "Ctrl+" the part after the '+' is empty,
    // so the whole text is refused.
    if (!mod && part.empty()) {
      error = "a key is missing in \"" + text + "\"; write keys as Ctrl+Shift+A";
      return std::nullopt;
    }
    if (!mod) {
      auto vk = FindKeyByName(part, ctx);
      if (!vk) {
        error = "unknown key \"" + part + "\"; give key names as the program shows them, or letters and digits";
        return std::nullopt;
      }
      keys.push_back(*vk);
    }
    // The part that reaches the end of the text is the last one.
    if (plus == std::string::npos || plus >= text.size()) break;
    start = plus + 1;
  }
  if (keys.size() > 2) {
    error = "a combination holds at most two keys besides the modifiers";
    return std::nullopt;
  }
  // Modifiers alone are accepted: "Ctrl+Shift" gives both key codes 0.
  if (keys.empty() && ki.Modifiers == 0) {
    error = "no key given";
    return std::nullopt;
  }
  ki.Key1 = keys.size() > 0 ? keys[0] : 0;
  ki.Key2 = keys.size() > 1 ? keys[1] : 0;
  // The function id depends only on whether any modifier was given.
  ki.FunID = MakeFunID(kKindKey, ki.Modifiers ? kIdKeyModified : kIdKeyPlain);
  return ki;
}

std::optional<std::uint8_t> ParseFireTarget(const std::string& text, const KeyContext& ctx) {
  // Button words are tried first, so "left" means the mouse button and not a key with that name.
  if (const FunctionWord* w = FindWord(kFireButtons, text)) return static_cast<std::uint8_t>(w->fun_id);
  return FindKeyByName(text, ctx);
}

std::optional<FireNumbers> ParseFireNumbers(const std::string& count_text, const std::string& rate_text,
                                            std::string& error, bool& usage) {
  const auto count = ParseNumber(count_text);
  const auto rate = ParseNumber(rate_text);
  // Only a text that is no number is a usage error; a negative number is a range refusal.
  if (!count || !rate || *count < 0 || *rate < 0) {
    usage = !count || !rate;
    error = "the count must be 0 to 255 and the rate 5 to 255";
    return std::nullopt;
  }
  FireNumbers out;
  auto held = [&](long long given, long long lo, const char* what) {
    // Out-of-range values are held to lo..255 and noted, not refused: a rate of 3 is stored as 5
    // with "The rate is 5 to 255: 3 is stored as 5.", and a count of 300 is stored as 255.
    const int stored = static_cast<int>(std::clamp<long long>(given, lo, 255));
    if (stored != given)
      out.notes.push_back(std::string("The ") + what + " is " + std::to_string(lo) + " to 255: " +
                          std::to_string(given) + " is stored as " + std::to_string(stored) + ".");
    return stored;
  };
  out.count = held(*count, 0, "count");
  out.rate = held(*rate, 5, "rate");
  return out;
}

std::optional<std::uint32_t> FindNamedMacro(const MacroList& list, const std::string& name, const std::string& what,
                                            std::string& error) {
  // Only the low 24 bits of the macro id are returned.
  if (const StMacro* m = list.FindMacroByName(name)) return m->MacroID.get() & 0xFFFFFF;
  std::vector<std::string> names;
  list.ForEach([&](const StMacro& m) { names.push_back(m.Name()); });
  // The refusal lists every macro name in the list, or "(none)" when it is empty.
  error = "no " + what + " is named \"" + name + "\"; there are: " + (names.empty() ? "(none)" : JoinChoices(names));
  return std::nullopt;
}

}  // namespace nimbrel::cli
