// The user's keyboard layout through xkbcommon: what each key position types.
// Virtual-key codes stand for the positions of a US keyboard; the keymap of
// the user's layout says which character that position types there.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "model/keyboard_layout.h"

namespace nimbrel {

struct XkbLayoutNames {
  std::string rules;
  std::string model;
  std::string layout;  // e.g. "de" or "us,ru" (the first layout counts)
  std::string variant;
  std::string options;
};

// The layout the user types with: the XKB_DEFAULT_* variables when
// XKB_DEFAULT_LAYOUT is set, else the system keyboard configuration
// (XKBLAYOUT ... in the given file), else "us".
XkbLayoutNames UserLayoutNames(const std::filesystem::path& system_keyboard_file = "/etc/default/keyboard");

class XkbKeyboardLayout : public KeyboardLayout {
 public:
  // Compiles the keymap of the names; when that fails, the US keymap; when
  // that fails too (no keyboard data installed), the built-in US table.
  explicit XkbKeyboardLayout(const XkbLayoutNames& names);

  // The user's layout (UserLayoutNames()).
  static std::unique_ptr<KeyboardLayout> ForUser();
  // The same, compiled on a thread of its own (compiling a keymap takes some
  // milliseconds, which a window would spend before it first shows); the
  // first question waits until it is ready.
  static std::unique_ptr<KeyboardLayout> ForUserCompiledAside();

  std::string CharacterOf(std::uint8_t vk) const override;
  // The layout whose keymap answers ("" when the built-in table does).
  const std::string& compiled_layout() const { return compiled_layout_; }

 private:
  bool Compile(const XkbLayoutNames& names);

  std::array<std::string, 256> characters_;
  std::string compiled_layout_;
};

}  // namespace nimbrel
