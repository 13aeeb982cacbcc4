// What the editing commands share: the profile session, an editor on the
// current profile, the collected quiet-apply requests, and the parsing of
// colours and choices with refusals that list what is valid.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cli/device_apply.h"
#include "cli/profile_session.h"
#include "model/profile_editor.h"

namespace nimbrel::cli {

// Collects the quiet applies an edit asks for, accumulating the flags per
// device as the apply threads do.
class CollectingApply : public ApplyRequester {
 public:
  void RequestQuietApply(ApplyTarget t, std::uint32_t flags) override { flags_[t] |= flags; }
  const std::map<ApplyTarget, std::uint32_t>& requests() const { return flags_; }

 private:
  std::map<ApplyTarget, std::uint32_t> flags_;
};

class EditSession {
 public:
  // Takes --apply from the arguments; the editor asks for applies exactly
  // when it was given. With --apply the devices are opened and looked for
  // before the edit, so that the edit sees the mouse's current DPI levels
  // as the pages do.
  explicit EditSession(Invocation& inv);
  bool ok() const { return session_.ok() && editor_ != nullptr; }
  bool applying() const { return want_apply_; }
  ProfileSession& session() { return session_; }
  ProfileEditor& editor() { return *editor_; }
  const KeyContext& keys() const { return session_.keys(); }

  // Prints a refusal (exit code 1), or saves the store and, with --apply,
  // runs the quiet applies the edit asked for on the devices and prints the
  // outcome of each (0, or 1 when saving or an apply failed; a failed apply
  // leaves the store saved). Unchanged: nothing saved, nothing applied.
  // in_profile false: the change lives in the device only (the mouse's
  // current DPI level), so the store is neither saved nor said to be.
  int Finish(const EditResult& r, bool in_profile = true);
  int Refuse(const std::string& text);
  // Sets the mouse to mode index m as the mode buttons do with sending
  // (after Finish). 0 done, 1 failed (printed).
  int SendMode(int m);

 private:
  Invocation& inv_;
  bool want_apply_ = false;
  ProfileSession session_;
  GlobalSettings settings_;
  CollectingApply apply_;
  std::unique_ptr<DeviceApply> devices_;  // with --apply or once a mode is sent
  std::unique_ptr<ProfileEditor> editor_;
};

// "RRGGBB" to 0x00BBGGRR; none when it does not parse.
std::optional<std::uint32_t> ParseColour(const std::string& text);
// "RRGGBB,RRGGBB,..."
std::optional<std::vector<std::uint32_t>> ParseColours(const std::string& text);
std::string ColourText(std::uint32_t bgr);
// "a, b, c"
std::string JoinChoices(const std::vector<std::string>& v);
std::optional<bool> ParseOnOff(const std::string& text);
// A whole decimal (or 0x) number in [lo, hi].
std::optional<int> ParseIntIn(const std::string& text, int lo, int hi);

}  // namespace nimbrel::cli
