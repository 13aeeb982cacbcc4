/*
 * Answers whether a macro or bullet may be deleted: MacroUsers reports whether a key of the
 * current profile holds the id, and a hold shows in_use_text once and refuses.
 */
#include "model/macro_guard.h"

namespace nimbrel {

bool MayDeleteMacro(std::uint32_t id, const GlobalSettings& settings, const MacroUsers* users, UserPrompts& prompts,
                    std::string_view in_use_text) {
  if (!users) return true;
  // The keyboard table is searched only when no mouse key matched.
  const bool held = (settings.nMsFw != 0 && users->MouseKeysHold(kKeyKindMacro, id)) ||
                    (settings.nKbFw != 0 && users->KeyboardKeysHold(kKeyKindMacro, id));
  if (held) prompts.ShowMessage(in_use_text);
  return !held;
}

bool MayDeleteBullet(std::uint32_t id, const GlobalSettings& settings, const MacroUsers* users, UserPrompts& prompts,
                     std::string_view in_use_text) {
  if (!users) return true;
  const bool held = settings.nMsFw != 0 && users->MouseKeysHold(kKeyKindBullet, id);
  if (held) prompts.ShowMessage(in_use_text);
  return !held;
}

}  // namespace nimbrel
