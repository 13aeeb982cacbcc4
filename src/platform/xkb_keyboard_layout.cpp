/*
 * Works out which character each US-position virtual key types under the user's keyboard layout.
 * UserLayoutNames takes the XKB names from the environment, then from a shell-style system
 * keyboard file, else "us". The XkbKeyboardLayout constructor compiles that keymap with xkbcommon
 * once and fills characters_ from the base level of each position in kPositions. It falls back to
 * the US keymap and then to UsKeyboardLayout's table, and after construction each lookup is an
 * array read. LayoutCompiledAside runs the same construction as an async task, and its first
 * CharacterOf blocks until that task finishes.
 */
#include "platform/xkb_keyboard_layout.h"

#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdlib>
#include <fstream>
#include <future>

#include "base/log.h"

namespace nimbrel {
namespace {

// Deleters that let unique_ptr unref the xkbcommon context and keymap on every return path of
// Compile.
struct ContextFree {
  void operator()(xkb_context* c) const { xkb_context_unref(c); }
};
struct KeymapFree {
  void operator()(xkb_keymap* k) const { xkb_keymap_unref(k); }
};

struct VkPosition {
  std::uint8_t vk;
  const char* key;  // xkb key name of the position on a US keyboard
};

// Only these virtual keys are looked up in the keymap; after a successful Compile every other code
// keeps an empty string.
constexpr VkPosition kPositions[] = {
    {'A', "AC01"}, {'B', "AB05"}, {'C', "AB03"}, {'D', "AC03"}, {'E', "AD03"}, {'F', "AC04"},
    {'G', "AC05"}, {'H', "AC06"}, {'I', "AD08"}, {'J', "AC07"}, {'K', "AC08"}, {'L', "AC09"},
    {'M', "AB07"}, {'N', "AB06"}, {'O', "AD09"}, {'P', "AD10"}, {'Q', "AD01"}, {'R', "AD04"},
    {'S', "AC02"}, {'T', "AD05"}, {'U', "AD07"}, {'V', "AB04"}, {'W', "AD02"}, {'X', "AB02"},
    {'Y', "AD06"}, {'Z', "AB01"},
    {'1', "AE01"}, {'2', "AE02"}, {'3', "AE03"}, {'4', "AE04"}, {'5', "AE05"}, {'6', "AE06"},
    {'7', "AE07"}, {'8', "AE08"}, {'9', "AE09"}, {'0', "AE10"},
    {0xBD, "AE11"}, {0xBB, "AE12"}, {0xDB, "AD11"}, {0xDD, "AD12"}, {0xDC, "BKSL"},
    {0xBA, "AC10"}, {0xDE, "AC11"}, {0xC0, "TLDE"}, {0xBC, "AB08"}, {0xBE, "AB09"},
    {0xBF, "AB10"}, {0xE2, "LSGT"}, {0xC1, "AB11"},
};

// Dead keys type nothing by themselves; their names show the accent.
const char* DeadKeyText(xkb_keysym_t sym) {
  // Dead keysyms give no printable UTF-8 of their own, so each listed one maps to a visible
  // accent, written as UTF-8 bytes where it is not ASCII.
  switch (sym) {
    case XKB_KEY_dead_grave: return "`";
    case XKB_KEY_dead_acute: return "\xC2\xB4";
    case XKB_KEY_dead_circumflex: return "^";
    case XKB_KEY_dead_tilde: return "~";
    case XKB_KEY_dead_diaeresis: return "\xC2\xA8";
    case XKB_KEY_dead_cedilla: return "\xC2\xB8";
    case XKB_KEY_dead_abovering: return "\xC2\xB0";
    default: return nullptr;
  }
}

std::string CharacterOfSym(xkb_keysym_t sym) {
  if (const char* dead = DeadKeyText(sym)) return dead;
  char buffer[16] = {};
  // The symbol is upper-cased first, so a letter key reads as its capital. n counts the
  // terminating NUL, so n <= 1 means no character; control characters and DEL give an empty string
  // too.
  int n = xkb_keysym_to_utf8(xkb_keysym_to_upper(sym), buffer, sizeof buffer);
  if (n <= 1 || static_cast<unsigned char>(buffer[0]) < 0x20 || buffer[0] == 0x7F) return std::string();
  return std::string(buffer);
}

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

// KEY="value" lines of a shell-style configuration file.
std::string ShellValue(const std::string& text, const std::string& key) {
  // Returns the value of the first matching line. The key must start the line after blanks and be
  // followed at once by '=', so a longer key that merely begins with KEY is not taken.
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    // Past the last line pos exceeds the size and the loop ends.
    pos = end + 1;
    std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, key.size() + 1, key + "=") != 0) continue;
    std::string value = line.substr(start + key.size() + 1);
    while (!value.empty() && (value.back() == '\r' || value.back() == ' ' || value.back() == '\t')) value.pop_back();
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    return value;
  }
  return std::string();
}

}  // namespace

// The environment wins only when XKB_DEFAULT_LAYOUT is non-empty, and then all five fields come
// from it, empty ones included. The file path never sets rules, and a file without XKBLAYOUT
// counts like a missing file.
XkbLayoutNames UserLayoutNames(const std::filesystem::path& system_keyboard_file) {
  XkbLayoutNames names;
  if (!Env("XKB_DEFAULT_LAYOUT").empty()) {
    names.rules = Env("XKB_DEFAULT_RULES");
    names.model = Env("XKB_DEFAULT_MODEL");
    names.layout = Env("XKB_DEFAULT_LAYOUT");
    names.variant = Env("XKB_DEFAULT_VARIANT");
    names.options = Env("XKB_DEFAULT_OPTIONS");
    return names;
  }
  std::ifstream in(system_keyboard_file, std::ios::binary);
  if (in) {
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    names.layout = ShellValue(text, "XKBLAYOUT");
    if (!names.layout.empty()) {
      names.model = ShellValue(text, "XKBMODEL");
      names.variant = ShellValue(text, "XKBVARIANT");
      names.options = ShellValue(text, "XKBOPTIONS");
      return names;
    }
  }
  names.layout = "us";
  return names;
}

// Fallback order: the requested names, then plain us, then the UsKeyboardLayout table copied for
// all 256 codes. The us retry is skipped when the request was layout us without a variant, since
// that just failed. compiled_layout_ stays empty only in the last case.
XkbKeyboardLayout::XkbKeyboardLayout(const XkbLayoutNames& names) {
  if (Compile(names)) return;
  XkbLayoutNames us;
  us.layout = "us";
  if (names.layout != "us" || !names.variant.empty()) {
    g_pfnLog("XkbKeyboardLayout: no keymap for layout \"%s\", using us", names.layout.c_str());
    if (Compile(us)) return;
  }
  g_pfnLog("XkbKeyboardLayout: no keymap, using the built-in us table");
  UsKeyboardLayout table;
  for (int vk = 0; vk < 256; ++vk) characters_[vk] = table.CharacterOf(static_cast<std::uint8_t>(vk));
}

bool XkbKeyboardLayout::Compile(const XkbLayoutNames& names) {
  // NO_ENVIRONMENT_NAMES stops xkbcommon from putting XKB_DEFAULT_* into the null fields, so only
  // the names passed here count.
  std::unique_ptr<xkb_context, ContextFree> context(xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
  if (!context) return false;
  // An empty field is passed as null, so xkbcommon uses its default for that field.
  auto field = [](const std::string& s) { return s.empty() ? nullptr : s.c_str(); };
  xkb_rule_names rule_names{field(names.rules), field(names.model), field(names.layout), field(names.variant),
                            field(names.options)};
  std::unique_ptr<xkb_keymap, KeymapFree> keymap(
      xkb_keymap_new_from_names(context.get(), &rule_names, XKB_KEYMAP_COMPILE_NO_FLAGS));
  if (!keymap) return false;
  for (const VkPosition& p : kPositions) {
    xkb_keycode_t code = xkb_keymap_key_by_name(keymap.get(), p.key);
    if (code == XKB_KEYCODE_INVALID) continue;
    const xkb_keysym_t* syms = nullptr;
    // Layout 0, level 0: the first layout of a list such as "us,ru" and its unshifted symbol,
    // which CharacterOfSym upper-cases.
    int n = xkb_keymap_key_get_syms_by_level(keymap.get(), code, 0, 0, &syms);
    if (n >= 1) characters_[p.vk] = CharacterOfSym(syms[0]);
  }
  // Reached only on success; a failed Compile returns before the loop and leaves characters_
  // untouched.
  compiled_layout_ = names.layout;
  return true;
}

std::unique_ptr<KeyboardLayout> XkbKeyboardLayout::ForUser() {
  return std::make_unique<XkbKeyboardLayout>(UserLayoutNames());
}

namespace {

// Answers with the layout compiled by a task started at construction; the
// task's thread is joined when this goes.
class LayoutCompiledAside : public KeyboardLayout {
 public:
  // launch::async starts a thread at once. share() lets the const CharacterOf call get() on every
  // query, since a shared_future's result can be read any number of times.
  LayoutCompiledAside() : layout_(std::async(std::launch::async, &XkbKeyboardLayout::ForUser).share()) {}
  std::string CharacterOf(std::uint8_t vk) const override { return layout_.get()->CharacterOf(vk); }

 private:
  std::shared_future<std::unique_ptr<KeyboardLayout>> layout_;
};

}  // namespace

std::unique_ptr<KeyboardLayout> XkbKeyboardLayout::ForUserCompiledAside() {
  return std::make_unique<LayoutCompiledAside>();
}

// A uint8_t always indexes within the 256 entries.
std::string XkbKeyboardLayout::CharacterOf(std::uint8_t vk) const { return characters_[vk]; }

}  // namespace nimbrel
