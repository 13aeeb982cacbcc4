// Whether a macro or bullet may be deleted: not while a key of the current
// profile holds it. The profile store answers through MacroUsers, so this
// part does not depend on the profile record.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/user_prompts.h"
#include "descriptions/global_settings.h"

namespace nimbrel {

inline constexpr int kKeyKindMacro = 5;
inline constexpr int kKeyKindBullet = 12;

class MacroUsers {
 public:
  virtual ~MacroUsers() = default;
  // True when any slot of any KeyMode (5 per mode) of the three mouse modes
  // of the current profile holds the function kind (5 macro, 12 bullet) with
  // this MacroID.
  virtual bool MouseKeysHold(int kind, std::uint32_t id) const = 0;
  // True when any key of the keyboard key table holds the kind with this id.
  virtual bool KeyboardKeysHold(int kind, std::uint32_t id) const = 0;
};

// Mouse keys are searched when a mouse is configured (MsFw != 0), keyboard
// keys when a keyboard is (KbFw != 0). On a match in_use_text (the language
// text tc_macro_msg18) is shown and false returned. Without users (no
// profile store) every macro may go.
bool MayDeleteMacro(std::uint32_t id, const GlobalSettings& settings, const MacroUsers* users, UserPrompts& prompts,
                    std::string_view in_use_text);
// Bullets: mouse keys only, kind 12.
bool MayDeleteBullet(std::uint32_t id, const GlobalSettings& settings, const MacroUsers* users, UserPrompts& prompts,
                     std::string_view in_use_text);

}  // namespace nimbrel
