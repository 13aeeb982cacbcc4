/*
 * Carries out the user's profile actions on a CProList. Each action checks the store's count or
 * the name first, asks through UserPrompts, then changes the list; add and delete also save
 * pro.dct and curid.dct via SaveStore. AskName returns names in their stored 19-character form, so
 * the duplicate check through FindProfileByName compares what would really be written. Outcomes
 * reach the caller as a ProfileOpResult.
 */
#include "model/profile_operations.h"

#include <string>

#include "base/utf.h"

namespace nimbrel {

namespace {

// The name as a record will hold it: names are compared in that form, so
// that two names that differ only after the 19th character count as the
// same.
std::string StoredName(std::string_view name) {
  ProfileRecord probe{};
  probe.SetName(name);
  return probe.Name();
}

// Asks for a name: nothing when cancelled, or when the name is refused
// (refused is set and the user was told why): one of blanks only, or with
// control characters, which no list or file name shows sensibly.
std::optional<std::string> AskName(UserPrompts& prompts, const TextTable& texts, std::string_view initial,
                                   bool& refused) {
  refused = false;
  std::optional<std::string> name = prompts.AskText(texts.Text("tc_msg3"), initial);
  if (!name) return std::nullopt;
  if (IsBlank(*name)) {
    prompts.ShowMessage("A profile name needs a character other than blanks.");
    refused = true;
    return std::nullopt;
  }
  if (HasControlCharacters(*name)) {
    prompts.ShowMessage("A profile name cannot hold control characters.");
    refused = true;
    return std::nullopt;
  }
  // Returned cut, so a 25-character name is checked against the others by its first 19 characters.
  return StoredName(*name);
}

ProfileOpResult SaveStore(CProList& store) {
  // Both writes run before either result is tested, so curid.dct is still written when pro.dct
  // failed; either failure gives kSaveFailed.
  const int saved = store.SaveProStore();
  const int id_saved = store.WriteCurId();
  return saved && id_saved ? ProfileOpResult::kDone : ProfileOpResult::kSaveFailed;
}

}  // namespace

ProfileOpResult AddProfileByUser(CProList& store, UserPrompts& prompts, const TextTable& texts) {
  // kMaxProfiles is 12; the check comes before the prompt so the user is not asked for a name that
  // cannot be used.
  if (store.Count() >= kMaxProfiles) {
    const std::string& tip = texts.Text("tc_tips3");
    prompts.ShowMessage(tip.empty() ? "The number of profile has reached it's maximum" : tip);
    return ProfileOpResult::kRefused;
  }
  bool refused = false;
  const std::optional<std::string> name = AskName(prompts, texts, "", refused);
  if (!name) return refused ? ProfileOpResult::kRefused : ProfileOpResult::kCancelled;
  if (store.FindProfileByName(*name) != nullptr) {
    prompts.ShowMessage(texts.Text("tc_msg20"));
    return ProfileOpResult::kRefused;
  }
  auto fresh = std::make_unique<ProfileRecord>();
  store.NewProfile(*fresh, *name);
  const ProfileRecord* added = store.AddProfileCopy(*fresh);
  // None when the list already holds 12 records or no memory is left.
  if (added == nullptr) return ProfileOpResult::kRefused;
  store.SelectProfile(added->id);
  return SaveStore(store);
}

ProfileOpResult DeleteProfileByUser(CProList& store, UserPrompts& prompts, const TextTable& texts,
                                    ProfileRecord* target) {
  if (store.Count() <= 1) {
    prompts.ShowMessage(texts.Text("tc_msg8"));
    return ProfileOpResult::kRefused;
  }
  if (target == nullptr) target = store.Current();
  if (target == nullptr) return ProfileOpResult::kRefused;
  if (!prompts.AskYesNo(texts.Text("tc_msg6"))) return ProfileOpResult::kCancelled;
  // Taken before RemoveProfile, which frees the record and clears the current pointer, so target
  // cannot be compared afterwards.
  const bool was_current = target == store.Current();
  store.RemoveProfile(target);
  if (was_current) {
    if (const ProfileRecord* head = store.GetFirstProfile()) store.SelectProfile(head->id);
  }
  return SaveStore(store);
}

ProfileOpResult RenameProfileByUser(CProList& store, UserPrompts& prompts, const TextTable& texts,
                                    ProfileRecord* target) {
  if (target == nullptr) target = store.Current();
  if (target == nullptr) return ProfileOpResult::kRefused;
  bool refused = false;
  const std::optional<std::string> name = AskName(prompts, texts, target->Name(), refused);
  if (!name) return refused ? ProfileOpResult::kRefused : ProfileOpResult::kCancelled;
  if (store.FindProfileByName(*name) != nullptr) {
    prompts.ShowMessage(texts.Text("tc_msg20"));
    return ProfileOpResult::kRefused;
  }
  {
    // Under the store lock, so a CopyCurrent on an apply thread never copies a half-written name.
    auto lock = store.Lock();
    target->SetName(*name);
  }
  return ProfileOpResult::kDone;
}

bool SelectProfileByUser(CProList& store, std::uint32_t id) {
  // The profile already shown is not selected again, so the select hook does not rebuild the pages
  // for nothing; an unknown id also gives false.
  if (id == store.ShownId()) return false;
  return store.SelectProfile(id) != nullptr;
}

}  // namespace nimbrel
