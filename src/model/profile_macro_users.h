// Which macros and bullets the keys of a profile hold: the delete guard of
// the macro and bullet folders asks this of the current profile.
#pragma once

#include "model/macro_guard.h"
#include "model/profile_record.h"

namespace nimbrel {

class ProfileMacroUsers final : public MacroUsers {
 public:
  explicit ProfileMacroUsers(const ProfileRecord& profile) : profile_(profile) {}
  bool MouseKeysHold(int kind, std::uint32_t id) const override;
  bool KeyboardKeysHold(int kind, std::uint32_t id) const override;

 private:
  const ProfileRecord& profile_;
};

}  // namespace nimbrel
