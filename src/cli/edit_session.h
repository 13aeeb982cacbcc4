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
  void RequestQuietApply(DeviceRole t, ApplyFlags flags) override { flags_[t] |= flags; }
  const std::map<DeviceRole, ApplyFlags>& requests() const { return flags_; }

 private:
  std::map<DeviceRole, ApplyFlags> flags_;
};

class EditSession {
 public:
  // Takes --apply from the arguments; the editor asks for applies exactly
  // when it was given. With --apply the device the command edits (`device`)
  // is opened and looked for before the edit, so that a mouse edit sees the
  // mouse's current DPI levels as the pages do; no other device is touched
  // unless the edit asks for an apply to it.
  explicit EditSession(Invocation& inv, DeviceRole device = DeviceRole::kMouse);
  bool ok() const { return session_.ok() && editor_ != nullptr; }
  // The exit code when ok() is false: 2 when the command line could not
  // be read (an option without its value), 1 otherwise.
  int failure() const { return usage_error_ ? 2 : 1; }
  bool applying() const { return want_apply_; }
  ProfileSession& session() { return session_; }
  ProfileEditor& editor() { return *editor_; }
  const KeyContext& keys() const { return session_.keys(); }

  // Prints a refusal (exit code 1), or "Unchanged." when the profile holds
  // the same bytes as when loaded, or saves the store and, with --apply,
  // runs the quiet applies the edit asked for on the devices and prints the
  // outcome of each (0, or 1 when saving or an apply failed; a failed apply
  // leaves the store saved). Unchanged: nothing saved, nothing applied.
  // in_profile false: the change lives in the device only (the mouse's
  // current DPI level), so the store is neither saved nor said to be.
  int Finish(const EditResult& r, bool in_profile = true);
  int Refuse(const std::string& text);
  // Prints a usage error: the command line could not be read (exit code 2).
  int UsageError(const std::string& text);
  // A refusal of a number argument: a usage error when `given` is not a
  // number at all, a refusal (its range) otherwise.
  int RefuseNumber(const std::string& given, const std::string& text);
  // Sets the mouse to mode index m as the mode buttons do with sending
  // (after Finish). 0 done, 1 failed (printed).
  int SendMode(int m);

 private:
  Invocation& inv_;
  bool want_apply_ = false;
  bool usage_error_ = false;
  ProfileSession session_;
  GlobalSettings settings_;
  CollectingApply apply_;
  std::unique_ptr<DeviceApply> devices_;  // with --apply or once a mode is sent
  std::unique_ptr<ProfileEditor> editor_;
  std::unique_ptr<ProfileRecord> before_;  // the current profile as loaded
  bool store_on_disk_ = false;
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
