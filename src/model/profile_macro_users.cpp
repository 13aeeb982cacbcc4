/*
 * Reports whether any key of the profile holds a given macro or bullet id of a given kind,
 * scanning all three mouse modes' key sets, or the keyboard's keys, and stopping at the first
 * match.
 */
#include "model/profile_macro_users.h"

namespace nimbrel {
namespace {

bool Holds(const KeyInfo& key, int kind, std::uint32_t id) {
  return static_cast<int>(key.kind()) == kind && (key.MacroID.get() & 0xFFFFFF) == (id & 0xFFFFFF);
}

}  // namespace

bool ProfileMacroUsers::MouseKeysHold(int kind, std::uint32_t id) const {
  for (const MouseModeBlock& mode : profile_.Mouse().mode) {
    for (const MouseKeySet& set : mode.keys) {
      for (const KeyInfo& key : set) {
        if (Holds(key, kind, id)) return true;
      }
    }
  }
  return false;
}

bool ProfileMacroUsers::KeyboardKeysHold(int kind, std::uint32_t id) const {
  for (const KeyInfo& key : profile_.Keyboard().keys) {
    if (Holds(key, kind, id)) return true;
  }
  return false;
}

}  // namespace nimbrel
