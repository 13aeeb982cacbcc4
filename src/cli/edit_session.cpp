/*
 * Backs the editing commands. The EditSession constructor opens the profile session, refuses an
 * option left without its value, and keeps a copy of the current profile. It then builds an editor
 * that reports the applies it asks for to a CollectingApply instead of sending them. A command
 * edits through editor() and then calls Finish, which compares the profile with the copy, saves
 * the store and, with --apply only, runs each collected request through DeviceApply. SendMode may
 * follow and opens the mouse when needed. The free functions parse and print colours (stored with
 * red in the low byte), lists of choices and bounded numbers.
 */
#include "cli/edit_session.h"

#include <cstdio>
#include <cstring>
#include <ostream>

namespace nimbrel::cli {

namespace {

// The options of the editing commands that take a value. An option of them
// given last has lost its value (TakeOption leaves it among the arguments),
// and would otherwise be read as a level, a DPI value or a function.
constexpr const char* kValueOptions[] = {"--colour", "--colours", "--speed", "--brightness", "--direction",
                                         "--option", "--light", "--sub", "--value1", "--value2",
                                         "--mode", "--set", "--layer", "--scroll", "--double-click",
                                         "--precision", "--trails"};

// The refusal for a last argument that is an option, or empty.
std::string DanglingOption(const std::vector<std::string>& args) {
  // Only a last argument of "--" followed by at least one character is looked at; a bare "--" or a
  // single-dash argument passes.
  if (args.empty() || args.back().size() < 3 || args.back().compare(0, 2, "--") != 0) return {};
  const std::string& a = args.back();
  for (const char* o : kValueOptions)
    if (a == o) return a + " needs a value";
  // Any other option still left at the end was taken by no step of the command.
  return "unknown option " + a;
}

}  // namespace

EditSession::EditSession(Invocation& inv, DeviceRole device)
    : inv_(inv), want_apply_(TakeFlag(inv.args, "--apply")), session_(inv, {}) {
  if (!session_.ok()) return;
  // The dangling option is checked only once the session opened, and it marks the failure as a
  // usage error (exit 2).
  if (const std::string e = DanglingOption(inv.args); !e.empty()) {
    usage_error_ = true;
    UsageError(e);
    return;
  }
  ProfileRecord* pro = session_.store().Current();
  if (!pro) {
    *inv.err << "nimbrelctl: there is no current profile\n";
    return;
  }
  if (want_apply_) {
    // The devices are opened before the editor is built, so the session's mouse state already
    // holds the discovered DPI levels when the editor gets its pointer to the current level.
    devices_ = std::make_unique<DeviceApply>(inv, session_, std::initializer_list<DeviceRole>{device});
    if (!devices_->ok()) return;
  }
  // A copy of the settings, so changing nApplyNow leaves the application's own settings as they
  // were.
  settings_ = session_.app().gVar();
  // The command line applies only when asked, whatever ApplyNow says.
  settings_.nApplyNow = want_apply_ ? 1 : 0;
  // The copy that Finish compares the edited profile with, byte for byte.
  before_ = std::make_unique<ProfileRecord>(*pro);
  std::error_code ec;
  // With an error_code, a failed check counts as no store on disk rather than throwing.
  store_on_disk_ = std::filesystem::is_regular_file(session_.store().ProStorePath(), ec);
  editor_ = std::make_unique<ProfileEditor>(*pro, settings_, session_.app().descriptions(), session_.keys().macros,
                                            &apply_, &session_.mouse_state().g_nCurDpiLevel);
}

int EditSession::Refuse(const std::string& text) {
  *inv_.err << "nimbrelctl: " << text << "\n";
  return 1;
}

int EditSession::UsageError(const std::string& text) {
  *inv_.err << "nimbrelctl: " << text << "\n";
  return 2;
}

int EditSession::RefuseNumber(const std::string& given, const std::string& text) {
  // For example, "abc" gives exit 2 with "\"abc\" is not a number; ..." while "999" out of range
  // gives exit 1 with the text alone.
  return ParseNumber(given) ? Refuse(text) : UsageError("\"" + given + "\" is not a number; " + text);
}

int EditSession::Finish(const EditResult& r, bool in_profile) {
  if (r.refused()) return Refuse(RefusalText(r, session_.keys().texts) + " (nothing was changed)");
  // A change to the value the profile holds already stores nothing new:
  // said so, and neither saved nor applied.
  // (A store not on disk yet, fresh profiles, reaches it with this edit.)
  const bool same = in_profile && before_ && store_on_disk_ &&
                    std::memcmp(before_.get(), &editor_->profile(), sizeof(ProfileRecord)) == 0;
  if (r.status == EditStatus::kUnchanged || same) {
    *inv_.out << "Unchanged.\n";
    return 0;
  }
  if (in_profile) {
    if (session_.Save() != 0) {
      // A failed save stops before any apply.
      if (want_apply_) *inv_.err << "nimbrelctl: nothing was applied\n";
      return 1;
    }
    *inv_.out << "Saved.\n";
  }
  if (!want_apply_ || !devices_) return 0;
  // This message is followed by no apply, and the exit code stays 0.
  if (apply_.requests().empty()) *inv_.out << "Nothing to apply: this change is not sent to a device.\n";
  int failed = 0;
  // One Run per device with its accumulated flags, in the map's order of DeviceRole.
  for (const auto& [device, flags] : apply_.requests()) {
    // Quiet: no progress window, as the pages' immediate applies.
    const auto outcome = devices_->Run(device, flags);
    *inv_.out << DeviceName(device) << ": " << (outcome ? ApplyOutcomeName(*outcome) : "not configured") << "\n";
    // A device with no model gives none, which also differs from kApplied and so counts as failed.
    if (outcome != ApplyOutcome::kApplied) ++failed;
  }
  if (failed == 0) return 0;
  *inv_.err << "nimbrelctl: the apply failed; the change is saved in the profile store, and `nimbrelctl apply` "
               "sends it again\n";
  return 1;
}

int EditSession::SendMode(int m) {
  // Made on demand for the mouse only, when --apply did not already open the devices.
  if (!devices_)
    devices_ = std::make_unique<DeviceApply>(inv_, session_, std::initializer_list<DeviceRole>{DeviceRole::kMouse});
  if (!devices_->ok()) return 1;
  if (devices_->Model(DeviceRole::kMouse) == nullptr) {
    *inv_.err << "nimbrelctl: no mouse is configured, so the mode was not sent\n";
    return 1;
  }
  // DeviceApply's 1 for done and 0 for failed become exit codes 0 and 1 here.
  if (!devices_->SendMode(m)) {
    *inv_.err << "nimbrelctl: the mouse did not take mode " << m + 1
              << (devices_->MouseFound() ? "" : " (no mouse was found)") << "; the profile is saved\n";
    return 1;
  }
  *inv_.out << "The mouse is in mode " << m + 1 << " now.\n";
  return 0;
}

std::optional<std::uint32_t> ParseColour(const std::string& text) {
  std::string t = text;
  // A leading '#' is accepted and dropped, so "#FF8000" and "FF8000" give the same value.
  if (!t.empty() && t[0] == '#') t.erase(0, 1);
  if (t.size() != 6) return std::nullopt;
  std::uint32_t rgb = 0;
  for (char c : t) {
    // Each character becomes its hex value, either case; any other character gives -1, and the
    // parse fails.
    int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (v < 0) return std::nullopt;
    // "FF8000" builds 0xFF8000, and the byte swap below gives 0x0080FF.
    rgb = rgb << 4 | static_cast<std::uint32_t>(v);
  }
  // Stored colours keep red in the low byte.
  return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
}

std::optional<std::vector<std::uint32_t>> ParseColours(const std::string& text) {
  std::vector<std::uint32_t> out;
  std::size_t start = 0;
  // Allowing start == size reads an empty part after a trailing comma, which fails: "FF0000," and
  // "" are both refused.
  while (start <= text.size()) {
    const std::size_t comma = text.find(',', start);
    auto c = ParseColour(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (!c) return std::nullopt;
    out.push_back(*c);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}

std::string ColourText(std::uint32_t bgr) {
  char buf[8];
  // Prints the low byte first, undoing ParseColour's swap: 0x0080FF gives "FF8000". Six digits and
  // the terminator fit in the 8-byte buffer.
  std::snprintf(buf, sizeof buf, "%02X%02X%02X", bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
  return buf;
}

std::string JoinChoices(const std::vector<std::string>& v) {
  std::string s;
  // An empty vector gives an empty string.
  for (const auto& x : v) s += (s.empty() ? "" : ", ") + x;
  return s;
}

std::optional<bool> ParseOnOff(const std::string& text) {
  if (text == "on") return true;
  if (text == "off") return false;
  return std::nullopt;
}

std::optional<int> ParseIntIn(const std::string& text, int lo, int hi) {
  auto n = ParseNumber(text);
  // The range is checked on the parsed number before the cast to int.
  if (!n || *n < lo || *n > hi) return std::nullopt;
  return static_cast<int>(*n);
}

}  // namespace nimbrel::cli
