// What the user does with profiles (the main window's buttons and menus, and
// the command line): add, delete, rename and select, with their checks and
// messages. Questions and messages go through UserPrompts, so the same code
// runs behind the skinned pop-ups and headless.
#pragma once

#include <cstdint>

#include "base/user_prompts.h"
#include "descriptions/text_table.h"
#include "model/profile_store.h"

namespace nimbrel {

enum class ProfileOpResult {
  kDone,        // changed (and saved where the operation saves)
  kRefused,     // a check failed; the user was told why
  kCancelled,   // the user said no or gave no name
  kSaveFailed,  // changed in memory, but the store could not be written
};

// Asks for a name and adds a fresh profile with it, makes it current and
// saves the store and the current id. Refused at 12 profiles (tc_tips3, or
// "The number of profile has reached it's maximum") and for a name that a
// profile already has, without regard to case (tc_msg20).
ProfileOpResult AddProfileByUser(CProList& store, UserPrompts& prompts, const TextTable& texts);

// Asks (tc_msg6) and deletes the profile (the current one when none is
// given); when it was current, the head becomes current. Saves the store and
// the current id. Refused when it is the last profile (tc_msg8).
ProfileOpResult DeleteProfileByUser(CProList& store, UserPrompts& prompts, const TextTable& texts,
                                    ProfileRecord* target = nullptr);

// Asks for a new name for the profile (the current one when none is given).
// Refused for a name that any profile has, the profile itself included
// (tc_msg20). Nothing is saved: the name reaches the file with the next save.
ProfileOpResult RenameProfileByUser(CProList& store, UserPrompts& prompts, const TextTable& texts,
                                    ProfileRecord* target = nullptr);

// A choice on the profile menu: selects the profile when it is not the one
// shown. True when it changed the current profile.
bool SelectProfileByUser(CProList& store, std::uint32_t id);

}  // namespace nimbrel
