// nimbrelctl key / dpi / rate / pointer / lod / debounce / light / mode: the
// mouse pages' changes on the current mode of the current profile. Every
// change goes through the profile editor, is saved as the program saves it,
// and with --apply asks for the quiet apply the page would ask for.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ostream>
#include <string>

#include "cli/cli.h"
#include "cli/edit_options.h"
#include "cli/edit_session.h"
#include "cli/function_words.h"
#include "cli/json_writer.h"
#include "model/key_catalogue.h"
#include "model/virtual_keys.h"

namespace nimbrel::cli {
namespace {

constexpr const char* kFunctionWords =
    "left, right, middle, forward, back, scroll-up, scroll-down, tilt-left, tilt-right, double-click, "
    "triple-click, keys COMBINATION, media NAME, macro NAME, bullet NAME, dpi-up, dpi-down, dpi-loop, dpi-up-min, "
    "dpi-down-min, snipe [LEVEL], fire KEY COUNT RATE, gun GUN MODE [--colour RRGGBB], light-toggle, light-switch, "
    "mode-switch, rate-switch, rate-up, rate-down, key-off, extra N, raw KIND ID, default";

// Gives the 0-based mode to edit: the editor's current mode when --mode is absent, otherwise the
// parsed value minus one. It signals failure by a negative return with `error` filled in: -1 when
// the text is a number outside 1..modes, which callers turn into a refusal, and -2 when it is not
// a number at all, which callers turn into a usage error. With three modes, "--mode 2" gives 1,
// "--mode 4" gives -1 and "--mode x" gives -2.
int ModeOption(std::vector<std::string>& args, EditSession& s, std::string& error) {
  auto mode = TakeOption(args, "--mode");
  if (!mode) return s.editor().CurrentMode();
  // The description's mode count is held to 1..3, so a count of 0 still allows mode 1 and a count
  // of 5 allows only 1 to 3.
  const int modes = std::clamp(s.session().app().descriptions().ModeCount(), 1, 3);
  auto m = ParseIntIn(*mode, 1, modes);
  if (!m) {
    error = "the mode must be 1 to " + std::to_string(modes);
    return ParseNumber(*mode) ? -1 : -2;
  }
  return *m - 1;
}

// Runs the edit on the given mode (1-based on the command line), keeping
// the profile's current mode otherwise as it was.
// Restore() puts it back before the profile is saved, so that only the
// edit reaches the store, never the mode the command line worked on.
struct ModeScope {
  // The stored current mode is read before it is overwritten, so every return from KeySet after
  // this point, refusals included, leaves nCurMode as it was found. Calling Restore() twice is
  // harmless because it writes the same saved value.
  ModeScope(ProfileRecord& p, int mode) : pro(p), saved(p.Mouse().nCurMode.get()) { pro.Mouse().nCurMode = mode; }
  ~ModeScope() { Restore(); }
  void Restore() { pro.Mouse().nCurMode = saved; }
  ProfileRecord& pro;
  int saved;
};

// Lists the slots of the mode's active key set, either as one JSON object or as text lines. There
// is no --set here: the set shown is whichever ActiveKeyMode reports. The slot count comes from
// UiKeyCount, not from the size of the stored array.
int KeyList(Invocation& inv, EditSession& s) {
  std::string error;
  const int mode = ModeOption(inv.args, s, error);
  if (mode < 0) return mode == -2 ? s.UsageError(error) : s.Refuse(error);
  ProfileEditor& ed = s.editor();
  const auto& block = ed.profile().Mouse().mode[static_cast<std::size_t>(mode)];
  const int set = ed.ActiveKeyMode(mode);
  if (inv.options.json) {
    JsonWriter w(*inv.out);
    w.BeginObject().Field("mode", mode + 1).Field("set", set).Key("keys").BeginArray();
    for (int i = 0; i < ed.UiKeyCount(); ++i) {
      // The key arrays are indexed by key set first and slot second.
      const KeyInfo& k = block.keys[static_cast<std::size_t>(set)][static_cast<std::size_t>(i)];
      w.BeginObject().Field("slot", i + 1).Field("funid", static_cast<unsigned>(k.FunID.get()))
          .Field("param", static_cast<unsigned>(k.Param.get())).Field("name", GetKeyName(k, s.keys())).EndObject();
    }
    w.EndArray().EndObject();
    *inv.out << "\n";
    return 0;
  }
  *inv.out << "Mode " << mode + 1 << ", key set " << set << ":\n";
  for (int i = 0; i < ed.UiKeyCount(); ++i) {
    const KeyInfo& k = block.keys[static_cast<std::size_t>(set)][static_cast<std::size_t>(i)];
    char head[48];
    // Pads the 1-based slot to two places and prints FunID as eight hex digits, so slot 3 with
    // FunID 0x80000a6 gives "   3  0x080000a6  ".
    std::snprintf(head, sizeof head, "  %2d  0x%08x  ", i + 1, k.FunID.get());
    *inv.out << head << GetKeyName(k, s.keys()) << "\n";
  }
  return 0;
}

// Order matters here. The mode and the options are taken first, then the slot is checked. Next the
// mode scope and the key-set scope are set up. After that the function word is turned into a
// KeyInfo and stored, and the key is read back and printed. Finally both scopes are restored and
// only then is Finish called. Any refusal before the store returns through the scopes'
// destructors.
int KeySet(Invocation& inv, EditSession& s) {
  std::string error;
  const int mode = ModeOption(inv.args, s, error);
  if (mode < 0) return mode == -2 ? s.UsageError(error) : s.Refuse(error);
  ProfileEditor& ed = s.editor();
  ProfileRecord& pro = ed.profile();
  // --set and --colour are read before the positional arguments are counted, so SLOT and FUNCTION
  // are taken from what remains in args.
  auto set_opt = TakeOption(inv.args, "--set");
  auto colour_opt = TakeOption(inv.args, "--colour");
  auto& args = inv.args;
  // At least SLOT and the function word are needed; anything after them becomes the function's own
  // arguments in `rest`.
  if (args.size() < 2) return s.UsageError("usage: key set [--mode M] [--set K] SLOT FUNCTION");
  auto slot = ParseIntIn(args[0], 1, ed.UiKeyCount());
  if (!slot) return s.RefuseNumber(args[0], "the slot must be 1 to " + std::to_string(ed.UiKeyCount()));
  const int si = *slot - 1;
  // The scope is created only after the slot is valid. From here on the profile's current mode is
  // the mode being edited, so the editor's calls below work on it.
  ModeScope scope(pro, mode);
  auto& block = pro.Mouse().mode[static_cast<std::size_t>(mode)];
  // The active set is read before --set can change it, so the set that was active is the one put
  // back.
  const int saved_set = block.nKeyMode.get();
  if (set_opt) {
    // The page's radios reach key sets 0..2, as `key mode` does.
    auto k = ParseIntIn(*set_opt, 0, 2);
    if (!k) return s.RefuseNumber(*set_opt, "the key set must be 0, 1 or 2");
    // The named set is made active for the edit, so the key stored and the name read back
    // afterwards both belong to that set.
    block.nKeyMode = *k;
  }
  // The key set --set names is edited, not made active: the active one is
  // put back before the save.
  struct SetScope {
    // A reference into the mode block, so Restore writes the saved set straight back into the
    // profile.
    lei32& f;
    int v;
    ~SetScope() { Restore(); }
    void Restore() { f = v; }
  } set_scope{block.nKeyMode, saved_set};

  // The word is lower-cased so function words match in any case; the arguments in `rest` keep
  // their case.
  const std::string word = Lower(args[1]);
  const std::vector<std::string> rest(args.begin() + 2, args.end());
  EditResult why;
  std::optional<KeyInfo> ki;
  const MacroLibrary& lib = s.session().macros();
  const auto& desc = s.session().app().descriptions();
  // Each branch demands an exact argument count. A known word with the wrong count matches no
  // branch and ends in the final usage error, which lists every form.
  auto need = [&](std::size_t n) { return rest.size() == n; };
  std::vector<std::string> notes;  // values stored other than given
  // The plain words (left, dpi-up, key-off and the like) take no arguments. The editor may decline
  // a function for this slot, and it then leaves the reason in `why`.
  if (const FunctionWord* plain = FindWord(PlainFunctionWords(), word); plain && need(0)) {
    ki = ed.FunctionToKeyInfo(si, plain->fun_id, &why);
  } else if (word == "keys" && need(1)) {
    ki = ParseCombination(rest[0], s.keys(), error);
    if (!ki) return s.Refuse(error);
  } else if (word == "media" && need(1)) {
    const FunctionWord* media = FindWord(MouseMediaWords(), rest[0]);
    if (!media) return s.Refuse("unknown media function; choose one of " + WordList(MouseMediaWords()));
    ki = ed.FunctionToKeyInfo(si, media->fun_id, &why);
  } else if ((word == "macro" || word == "bullet") && need(1)) {
    const bool bullet = word == "bullet";
    const MacroList& list = bullet ? lib.bullets : lib.macros;
    // With no macros at all, the refusal is the program's own text tc_msg9, given through Finish.
    // Bullets have no such check: an empty bullet list goes on to FindNamedMacro.
    if (!bullet && list.Count() == 0) return s.Finish(EditResult::RefusedText("tc_msg9"));
    auto id = FindNamedMacro(list, rest[0], word, error);
    if (!id) return s.Refuse(error);
    KeyInfo k;
    // The FunID carries only the kind with id 0; the chosen macro or bullet is identified by
    // MacroID.
    k.FunID = MakeFunID(bullet ? kKindBullet : kKindMacro, 0);
    k.MacroID = *id;
    ki = k;
  } else if (word == "snipe" && rest.size() <= 1) {
    // Without a level the snipe function is stored with level 0.
    std::uint32_t level = 0;
    if (rest.size() == 1) {
      const auto& menu = desc.Ms.SnipMenu;
      auto l = ParseIntIn(rest[0], 0, 255);
      // A level must pass three checks: it parses in 0..255, it appears in the description's snipe
      // menu, and SnipeLockCode accepts level + 1. Failing any of them gives a refusal that lists
      // only the menu entries passing the lock-code check. With menu {0, 2, 5} where only level 2
      // passes, the choices shown are "2".
      if (!l || std::find(menu.begin(), menu.end(), *l) == menu.end() || !desc.SnipeLockCode(*l + 1)) {
        std::vector<std::string> v;
        for (auto x : menu)
          if (desc.SnipeLockCode(x + 1u)) v.push_back(std::to_string(x));
        return s.RefuseNumber(rest[0], "the snipe level must be one of: " + (v.empty() ? std::string("(none)") : JoinChoices(v)));
      }
      level = static_cast<std::uint32_t>(*l);
    }
    // The level is placed from bit 8 up: level 3 adds 0x300 and gives 0x80003a6.
    ki = ed.FunctionToKeyInfo(si, 0x80000a6 | (level << 8), &why);
  } else if (word == "fire" && need(3)) {
    auto target = ParseFireTarget(rest[0], s.keys());
    if (!target) return s.Refuse("unknown fire key; give " + WordList(FireButtonWords()) + " or a key name");
    bool usage = false;
    auto fire = ParseFireNumbers(rest[1], rest[2], error, usage);
    if (!fire) return usage ? s.UsageError(error) : s.Refuse(error);
    // The notes are kept so they can be printed under the stored key; they are shown only if the
    // store succeeds.
    notes = fire->notes;
    // The command line gives COUNT then RATE; ParseFireNumbers reads them in that order, and
    // FireChoice takes the target, then the rate, then the count.
    ki = ProfileEditor::FireKeyInfo(FireChoice{*target, fire->rate, fire->count}, &why);
  } else if (word == "gun" && need(2)) {
    // The position in this table is the gun number handed to GunKeyInfo, so the order must not
    // change. Names are compared in lower case.
    static const char* kGuns[] = {"m4", "akm", "m16", "ump9", "scar-l", "tompson", "uzi"};
    int gun = -1;
    for (int i = 0; i < 7; ++i)
      if (Lower(rest[0]) == kGuns[i]) gun = i;
    if (gun < 0) return s.Refuse("unknown gun; choose one of m4, akm, m16, ump9, scar-l, tompson, uzi");
    auto m = ParseIntIn(rest[1], 0, 2);
    if (!m) return s.RefuseNumber(rest[1], "the trigger mode must be 0, 1 or 2");
    GunChoice g{gun, *m, 0, 0, std::nullopt, 0};
    // Only the gun function reads --colour; a colour that does not parse is a usage error before
    // anything is stored.
    if (colour_opt) {
      g.colour = ParseColour(*colour_opt);
      if (!g.colour) return s.UsageError("colours are given as RRGGBB");
    }
    ki = ed.GunKeyInfo(si, g, &why);
  } else if (word == "extra" && need(1)) {
    // N runs from 1 to the size of ExKey and becomes the extra id N - 1. An N out of range leaves
    // `ki` empty without calling the editor.
    auto n = ParseIntIn(rest[0], 1, static_cast<int>(desc.Ms.ExKey.size()));
    if (n) ki = ed.FunctionToKeyInfo(si, MakeFunID(kKindExtra, static_cast<std::uint32_t>(*n - 1)), &why);
    // A non-number is a usage error. A number out of range, or one the editor declined, gives a
    // refusal; the editor's reason is prefixed only when N was in range, since only then is `why`
    // filled in.
    if (!ki && !ParseNumber(rest[0])) return s.UsageError("extra takes a number");
    if (!ki) {
      // The description defines some of the six (ExKey1..ExKey6).
      std::vector<std::string> defined;
      // Only non-zero ExKey entries count as defined: with ExKey {5, 0, 7, 0, 0, 0} the refusal
      // names "1, 3".
      for (std::size_t i = 0; i < desc.Ms.ExKey.size(); ++i)
        if (desc.Ms.ExKey[i] != 0) defined.push_back(std::to_string(i + 1));
      return s.Refuse((n ? RefusalText(why, s.keys().texts) + ": " : std::string()) +
                      "the extra functions of this mouse are " + (defined.empty() ? "(none)" : JoinChoices(defined)));
    }
  } else if (word == "raw" && need(2)) {
    // The kind must be 1..12 and the id fit in 24 bits. The raw FunID still goes through
    // FunctionToKeyInfo, so the editor can decline it.
    auto kind = ParseIntIn(rest[0], 1, 12);
    auto id = ParseIntIn(rest[1], 0, 0xFFFFFF);
    if (!kind || !id) return s.RefuseNumber(!kind ? rest[0] : rest[1], "raw takes a kind 1 to 12 and an id");
    ki = ed.FunctionToKeyInfo(si, MakeFunID(static_cast<std::uint32_t>(*kind), static_cast<std::uint32_t>(*id)), &why);
  } else if (word == "default" && need(0)) {
    // The description's default key for this mode and slot is copied as it stands, without a
    // FunctionToKeyInfo check.
    KeyInfo k = desc.g_defMsKey[static_cast<std::size_t>(mode)][static_cast<std::size_t>(si)];
    ki = k;
  } else {
    return s.UsageError("unknown function \"" + args[1] + "\" (or wrong arguments); the functions are: " + kFunctionWords);
  }
  // Every branch that leaves `ki` empty without returning has had the editor fill `why`, so Finish
  // reports its reason.
  if (!ki) return s.Finish(why);
  // Any key whose FunID is the special snipe id gets Param 0x0000FF before it is stored, whichever
  // branch built it. The snipe word builds its own FunID with level bits added, and so does not
  // match here.
  if (ki->FunID.get() == MakeFunID(kKindSpecial, kIdKeySnipe)) ki->Param = 0x0000FF;
  const EditResult r = ed.StoreMouseKey(si, *ki);
  if (r.stored()) {
    // The key is read back from the set that is active at this point, which is the --set one while
    // its scope lasts. This prints what was actually stored, not what was asked for.
    const KeyInfo& now = block.keys[static_cast<std::size_t>(ed.ActiveKeyMode(mode))][static_cast<std::size_t>(si)];
    *inv.out << "Key " << si + 1 << " of mode " << mode + 1 << ": " << GetKeyName(now, s.keys()) << "\n";
    for (const std::string& n : notes) *inv.out << n << "\n";
  }
  // Both scopes are put back by hand, key set first, because Finish saves the profile. The
  // destructors would run only after Finish returns, too late to keep the temporary mode and set
  // out of the store.
  set_scope.Restore();
  scope.Restore();
  return s.Finish(r);
}

// The subcommand word is removed before the session opens, so the handlers see only their own
// arguments. `key mode` works on the current mode only.
int RunKey(Invocation& inv) {
  if (inv.args.empty()) {
    *inv.err << "nimbrelctl: usage: key list|set|mode ...\n";
    return 2;
  }
  const std::string sub = inv.args[0];
  inv.args.erase(inv.args.begin());
  EditSession s(inv);
  if (!s.ok()) return s.failure();
  if (sub == "list") return KeyList(inv, s);
  if (sub == "set") return KeySet(inv, s);
  if (sub == "mode" && inv.args.size() == 1) {
    auto k = ParseIntIn(inv.args[0], 0, 2);
    if (!k) return s.RefuseNumber(inv.args[0], "the key set must be 0, 1 or 2");
    ProfileEditor& ed = s.editor();
    // Asking for the set that is already active ends as unchanged, without calling SwitchKeyMode.
    if (ed.ActiveKeyMode(ed.CurrentMode()) == *k) return s.Finish(EditResult::Unchanged());
    const EditResult r = ed.SwitchKeyMode(*k);
    // Here the set asked for differs from the active one, yet SwitchKeyMode changed nothing. This
    // is reported as the key page offering no set choice, naming the firmware value and pointing
    // to `key set --set` for editing another set.
    if (r.status == EditStatus::kUnchanged)
      return s.Refuse("this mouse's key page offers no key set choice (MsFw " +
                      std::to_string(s.session().app().gVar().nMsFw) + "); mode " +
                      std::to_string(ed.CurrentMode() + 1) + " uses key set " +
                      std::to_string(ed.ActiveKeyMode(ed.CurrentMode())) + ", `key set --set K` edits another one");
    return s.Finish(r);
  }
  return s.UsageError("unknown key command \"" + sub + "\"; use list, set or mode");
}

// The options are taken before the session opens, and the conflict between --on and --off is
// reported only after it has opened. Every subcommand works on the profile's current mode; there
// is no --mode.
int RunDpi(Invocation& inv) {
  if (inv.args.empty()) {
    *inv.err << "nimbrelctl: usage: dpi list|set|xy|current ...\n";
    return 2;
  }
  const std::string sub = inv.args[0];
  inv.args.erase(inv.args.begin());
  auto colour = TakeOption(inv.args, "--colour");
  const bool on = TakeFlag(inv.args, "--on");
  const bool off = TakeFlag(inv.args, "--off");
  EditSession s(inv);
  if (!s.ok()) return s.failure();
  if (on && off) return s.UsageError("--on and --off cannot be given together");
  ProfileEditor& ed = s.editor();
  // `values` are the DPI values the sensor offers and `dm` is the number of levels; set, current
  // and list all use both.
  const auto values = ed.DpiValues();
  const int dm = ed.DpiLevelCount();
  const auto& block = ed.profile().Mouse().mode[static_cast<std::size_t>(ed.CurrentMode())];
  if (sub == "list") {
    if (inv.options.json) {
      JsonWriter w(*inv.out);
      w.BeginObject().Field("mode", ed.CurrentMode() + 1).Field("separate_xy", block.bSeparateXY.get() != 0);
      w.Key("levels").BeginArray();
      for (int i = 0; i < dm; ++i) {
        const auto& lv = block.dpi[static_cast<std::size_t>(i)];
        // A level is "on" when its bDisable field is zero.
        w.BeginObject().Field("level", i + 1).Field("x", lv.nDpiX.get()).Field("y", lv.nDpiY.get())
            .Field("colour", ColourText(lv.clrDpi.get())).Field("on", lv.bDisable.get() == 0).EndObject();
      }
      w.EndArray().Key("values").BeginArray();
      for (int v : values) w.Int(v);
      w.EndArray().EndObject();
      *inv.out << "\n";
      return 0;
    }
    *inv.out << "DPI levels of mode " << ed.CurrentMode() + 1 << (block.bSeparateXY.get() ? " (X and Y separate)" : "")
             << ":\n";
    for (int i = 0; i < dm; ++i) {
      const auto& lv = block.dpi[static_cast<std::size_t>(i)];
      *inv.out << "  " << i + 1 << "  " << lv.nDpiX.get();
      if (block.bSeparateXY.get()) *inv.out << " x " << lv.nDpiY.get();
      *inv.out << "  " << ColourText(lv.clrDpi.get()) << (lv.bDisable.get() ? "  off" : "") << "\n";
    }
    std::vector<std::string> offered;
    for (int v : values) offered.push_back(std::to_string(v));
    *inv.out << "Values the sensor offers: " << (offered.empty() ? "(none)" : JoinChoices(offered)) << "\n";
    return 0;
  }
  auto level = [&](const std::string& t) { return ParseIntIn(t, 1, dm); };
  // `set` takes LEVEL X or LEVEL X Y; any other count falls through to the usage line at the end.
  if (sub == "set" && (inv.args.size() == 2 || inv.args.size() == 3)) {
    auto l = level(inv.args[0]);
    if (!l) return s.RefuseNumber(inv.args[0], "the level must be 1 to " + std::to_string(dm));
    DpiLevelEdit e;
    // A value is accepted only if it is one of the offered values: with {400, 800, 1600}, "800"
    // passes while "1200" and "abc" both give nullopt. The two failures are told apart below.
    auto value = [&](const std::string& t) -> std::optional<int> {
      auto v = ParseNumber(t);
      if (!v || std::find(values.begin(), values.end(), *v) == values.end()) return std::nullopt;
      return static_cast<int>(*v);
    };
    e.x = value(inv.args[1]);
    if (inv.args.size() == 3) e.y = value(inv.args[2]);
    // The first bad value is the one reported: a non-number gives a usage error, and an unoffered
    // number gives a refusal listing every offered value.
    if (!e.x || (inv.args.size() == 3 && !e.y)) {
      const std::string& bad = !e.x ? inv.args[1] : inv.args[2];
      if (!ParseNumber(bad)) return s.UsageError("\"" + bad + "\" is not a number: give a DPI value");
      std::string list;
      for (int v : values) list += (list.empty() ? "" : ", ") + std::to_string(v);
      return s.RefuseNumber(!e.x ? inv.args[1] : inv.args[2], "the sensor does not offer this DPI value; it offers: " + list);
    }
    if (colour) {
      e.colour = ParseColour(*colour);
      if (!e.colour) return s.UsageError("colours are given as RRGGBB");
    }
    // `enabled` is set only when a flag was given; --on gives true and --off gives false. With
    // neither, the level's state is left to the editor.
    if (on || off) e.enabled = on;
    // Separation is turned on only when Y is given, differs from X and the levels are still
    // joined. "dpi set 2 800 800" leaves them joined. If the editor refuses to separate, the level
    // is not touched.
    if (e.y && block.bSeparateXY.get() == 0 && *e.y != *e.x) {
      // Setting both values separates them first, as ticking the box does.
      const EditResult r = ed.SetSeparateXY(true);
      if (r.refused()) return s.Finish(r);
    }
    return s.Finish(ed.SetDpiLevel(*l - 1, e));
  }
  if (sub == "xy" && inv.args.size() == 1) {
    auto v = ParseOnOff(inv.args[0]);
    if (!v) return s.UsageError("use dpi xy on or dpi xy off");
    return s.Finish(ed.SetSeparateXY(*v));
  }
  if (sub == "current" && inv.args.size() == 1) {
    auto l = level(inv.args[0]);
    if (!l) return s.RefuseNumber(inv.args[0], "the level must be 1 to " + std::to_string(dm));
    // The current level is the mouse's own, not the profile's: it reaches
    // the mouse with the general data, so without --apply it would be lost.
    if (!s.applying()) return s.Refuse("the current DPI level is kept by the mouse, not by the profile; give --apply to send it");
    // The result is passed with in_profile false, so Finish treats the change as the mouse's own
    // and not as a profile change.
    return s.Finish(ed.SetCurrentDpiLevel(*l - 1), /*in_profile=*/false);
  }
  return s.UsageError("usage: dpi list | dpi set LEVEL X [Y] [--colour RRGGBB] [--on|--off] | dpi xy on|off | dpi current LEVEL --apply");
}

// Formats a rate code in hex without a prefix: code 0x1000 becomes "1000".
std::string RateText(int code) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%x", code);
  return buf;
}

int RunRate(Invocation& inv) {
  EditSession s(inv);
  if (!s.ok()) return s.failure();
  ProfileEditor& ed = s.editor();
  std::vector<std::string> offered;
  for (int c : ed.OfferedRates()) offered.push_back(RateText(c));
  // The offered rates are built before the usage check so the usage line can name them.
  if (inv.args.size() != 2 || inv.args[0] != "set") return s.UsageError("usage: rate set HZ (one of " + JoinChoices(offered) + ")");
  // The rates are held as hexadecimal-coded decimals: 500 Hz is 0x500.
  int code = -1;
  // The user's text is compared with the formatted code, so only the exact form matches: "500"
  // matches 0x500, while "0500" and "500hz" do not.
  for (int c : ed.OfferedRates())
    if (RateText(c) == inv.args[1]) code = c;
  if (code < 0) return s.Refuse("the mouse offers these report rates: " + JoinChoices(offered));
  return s.Finish(ed.SetReportRate(code));
}

// All options are read before the session opens. OptionReader keeps the first error, which is
// reported only after the session is open. An option that was not given stays empty, and the
// editor changes only the fields that are set.
int RunPointer(Invocation& inv) {
  if (inv.args.empty() || inv.args[0] != "set") {
    *inv.err << "nimbrelctl: usage: pointer set [--speed N] [--scroll N|page] [--double-click MS] [--precision on|off] [--trails N]\n";
    return 2;
  }
  inv.args.erase(inv.args.begin());
  PointerValues v;
  OptionReader r;
  v.move_speed = r.Int(TakeOption(inv.args, "--speed"), 1, 20, "the speed must be one of 1, 2, 4, 6, ..., 20");
  if (auto t = TakeOption(inv.args, "--scroll"))
    v.scroll_lines = *t == "page" ? std::optional<int>(-1) : r.Int(t, 1, 10, "scroll lines must be 1 to 10, or page");
  v.dbl_click_ms = r.Int(TakeOption(inv.args, "--double-click"), 200, 900,
                         "the double-click time must be one of 900, 830, 760, ..., 200");
  v.precision = r.OnOff(TakeOption(inv.args, "--precision"), "--precision");
  v.trails = r.Int(TakeOption(inv.args, "--trails"), 0, 255, "trails must be 0 to 255");
  EditSession s(inv);
  if (!s.ok()) return s.failure();
  if (!r.ok()) return r.usage_error() ? s.UsageError(r.error()) : s.Refuse(r.error());
  if (!inv.args.empty()) return s.UsageError("unknown argument " + inv.args[0]);
  // A call with no option set at all is a usage error instead of an empty edit.
  if (!v.move_speed && !v.scroll_lines && !v.dbl_click_ms && !v.precision && !v.trails)
    return s.UsageError("give at least one of --speed, --scroll, --double-click, --precision, --trails");
  return s.Finish(s.editor().SetPointer(v));
}

// The usage check comes first, so a malformed call on a mouse without lift-off gets the usage line
// with "1 to 0". The range passed to ParseIntIn is kept at least 1..1, and a mouse without the
// setting is then refused before the level is judged.
int RunLod(Invocation& inv) {
  EditSession s(inv);
  if (!s.ok()) return s.failure();
  const int n = s.session().app().descriptions().Ms.LodLevels();
  if (inv.args.size() != 2 || inv.args[0] != "set") return s.UsageError("usage: lod set LEVEL (1 to " + std::to_string(n) + ")");
  auto l = ParseIntIn(inv.args[1], 1, std::max(n, 1));
  if (n == 0) return s.Refuse("the mouse has no lift-off setting");
  if (!l) return s.RefuseNumber(inv.args[1], "the level must be 1 to " + std::to_string(n));
  // The editor takes the level 0-based.
  return s.Finish(s.editor().SetLodLevel(*l - 1));
}

// Debounce times are given in milliseconds but stored by their position among the offered choices:
// with {2, 4, 8}, "4" becomes index 1. An empty choice list is refused before the usage is
// checked.
int RunDebounce(Invocation& inv) {
  EditSession s(inv);
  if (!s.ok()) return s.failure();
  const auto choices = s.editor().DebounceChoices();
  std::vector<std::string> names;
  for (int c : choices) names.push_back(std::to_string(c));
  if (choices.empty()) return s.Refuse("the mouse has no debounce setting");
  if (inv.args.size() != 2 || inv.args[0] != "set") return s.UsageError("usage: debounce set MS (one of " + JoinChoices(names) + ")");
  auto ms = ParseNumber(inv.args[1]);
  auto it = ms ? std::find_if(choices.begin(), choices.end(), [&](int c) { return c == *ms; }) : choices.end();
  if (it == choices.end()) return s.RefuseNumber(inv.args[1], "the debounce time must be one of " + JoinChoices(names) + " ms");
  return s.Finish(s.editor().SetDebounce(static_cast<int>(it - choices.begin())));
}

// Falls back to "effect N" when the effect's text id has no text.
std::string EffectName(const OfferedEffect& e, const KeyContext& keys) {
  std::string t = keys.Text(e.text_id);
  return t.empty() ? "effect " + std::to_string(e.index) : t;
}

const char* PageName(MouseLightPage p) {
  return p == MouseLightPage::kTwoLight ? "two-light" : p == MouseLightPage::kSingleLight ? "single-light" : "standard";
}

// What an effect takes, as `light list` shows it: "speed 1-3, colours 8".
std::string ControlsText(const MouseLightControls& c) {
  // Each control is named only when the effect has it; speed appears only when speed_max is
  // non-zero.
  std::vector<std::string> v;
  if (c.speed_max) v.push_back("speed " + std::to_string(c.speed_min) + "-" + std::to_string(c.speed_max));
  if (c.brightness_max) v.push_back("brightness 1-" + std::to_string(c.brightness_max));
  if (c.direction) v.push_back("direction");
  if (c.option) v.push_back("option");
  if (c.colours) v.push_back("colours " + std::to_string(c.colours));
  if (!c.sub_options.empty()) {
    std::string subs;
    // Sub-options are joined with "|": {1, 2, 3} gives "sub 1|2|3 (...)".
    for (int x : c.sub_options) subs += (subs.empty() ? "" : "|") + std::to_string(x);
    v.push_back("sub " + subs + " (value1 with 2 or 3, value2 with 3)");
  }
  return v.empty() ? "nothing to set" : JoinChoices(v);
}

// Lists the effects the mouse offers and marks the stored one. On a two-light page it also reports
// and marks the effect of the second light.
int LightList(Invocation& inv, EditSession& s) {
  ProfileEditor& ed = s.editor();
  const MouseLightPage page = ed.LightPage();
  const bool two = page == MouseLightPage::kTwoLight;
  const auto offered = ed.OfferedMouseEffects();
  if (inv.options.json) {
    JsonWriter w(*inv.out);
    w.BeginObject().Field("page", PageName(page)).Field("current", ed.StoredLightEffect(0));
    if (two) w.Field("current2", ed.StoredLightEffect(1));
    w.Key("effects").BeginArray();
    for (const auto& e : offered) {
      const MouseLightControls c = ed.LightControls(e.index);
      w.BeginObject().Field("index", e.index).Field("name", EffectName(e, s.keys())).Field("speed", c.speed_max)
          .Field("brightness", c.brightness_max).Field("direction", c.direction).Field("option", c.option)
          .Field("colours", c.colours).EndObject();
    }
    w.EndArray().EndObject();
    *inv.out << "\n";
    return 0;
  }
  *inv.out << "Lighting page: " << PageName(page) << (two ? " (1 and 2 mark the effect of each light)" : "") << "\n";
  for (const auto& e : offered) {
    // On a single-light page the stored effect is marked "*". On a two-light page the two columns
    // hold "1" and "2", so an effect used by both lights shows "12".
    std::string mark = e.index == ed.StoredLightEffect(0) ? (two ? "1" : "*") : " ";
    if (two) mark += e.index == ed.StoredLightEffect(1) ? "2" : " ";
    *inv.out << mark << " " << e.index << "  " << EffectName(e, s.keys()) << "  ("
             << ControlsText(ed.LightControls(e.index)) << ")\n";
  }
  return 0;
}

int RunLight(Invocation& inv) {
  if (inv.args.empty()) {
    *inv.err << "nimbrelctl: usage: light list | light set EFFECT [options]\n";
    return 2;
  }
  const std::string sub = inv.args[0];
  inv.args.erase(inv.args.begin());
  // The light options are read from args before the session opens; afterwards exactly one
  // argument, EFFECT, must remain.
  const LightOptions o(inv.args);
  EditSession s(inv);
  if (!s.ok()) return s.failure();
  ProfileEditor& ed = s.editor();
  if (sub == "list") return LightList(inv, s);
  if (sub != "set" || inv.args.size() != 1)
    return s.UsageError("usage: light set EFFECT [--light 1|2] [--speed N] [--brightness N] [--direction up|down] "
                    "[--option on|off] [--colours RRGGBB,...] [--sub N] [--value1 N] [--value2 N]");
  MouseLightEdit e;
  e.effect = -1;
  std::vector<std::string> names;
  // An effect matches either by its index as text or by its name in any case. Every offered effect
  // goes into `names` for a refusal message.
  for (const auto& off : ed.OfferedMouseEffects()) {
    names.push_back(std::to_string(off.index) + " " + EffectName(off, s.keys()));
    if (inv.args[0] == std::to_string(off.index) || Lower(inv.args[0]) == Lower(EffectName(off, s.keys())))
      e.effect = off.index;
  }
  if (e.effect < 0) return s.Refuse("unknown effect; the mouse offers: " + JoinChoices(names));
  // Ranges depend on the effect and the page; the editor refuses values
  // outside them with the range the effect has.
  OptionReader r;
  const bool two = ed.LightPage() == MouseLightPage::kTwoLight;
  // On a two-light page --light may be 1 or 2, otherwise only 1. It is stored 0-based, and e.light
  // is left unset when --light is absent.
  if (auto l = r.Int(o.light, 1, two ? 2 : 1, two ? "the mouse has two lights: --light 1 or 2" : "the mouse has one light"))
    e.light = *l - 1;
  e.speed = r.EditorChecked(o.speed, "the speed");
  e.brightness = r.EditorChecked(o.brightness, "the brightness");
  e.up = r.Either(o.direction, "up", "down", "--direction");
  e.option = r.OnOff(o.option, "--option");
  e.colours = r.Colours(o.colours);
  e.sub_option = r.EditorChecked(o.sub, "the sub-option");
  e.value1 = r.EditorChecked(o.value1, "--value1");
  e.value2 = r.EditorChecked(o.value2, "--value2");
  // One refusal or usage error from all the light options is reported before the editor is called.
  if (!r.ok()) return r.usage_error() ? s.UsageError(r.error()) : s.Refuse(r.error());
  return s.Finish(ed.SetMouseLight(e));
}

// The profile's mode is set and saved first. The mouse is told only when Finish returned 0 and
// --send was given, so a refused or failed edit is never sent.
int RunMode(Invocation& inv) {
  const bool send = TakeFlag(inv.args, "--send");
  EditSession s(inv);
  if (!s.ok()) return s.failure();
  const int modes = std::clamp(s.session().app().descriptions().ModeCount(), 1, 3);
  if (inv.args.size() != 2 || inv.args[0] != "set") return s.UsageError("usage: mode set N [--send] (N 1 to " + std::to_string(modes) + ")");
  auto m = ParseIntIn(inv.args[1], 1, modes);
  if (!m) return s.RefuseNumber(inv.args[1], "the mode must be 1 to " + std::to_string(modes));
  const EditResult r = s.editor().SetCurrentMode(*m - 1);
  const int rc = s.Finish(r);
  // The mouse is set to the mode even when the profile had it already.
  if (rc != 0 || !send) return rc;
  return s.SendMode(*m - 1);
}

}  // namespace

// Each registration pairs the command word with its help line and handler. The help lines repeat
// the usages the handlers print, so a change to the arguments needs both.
NIMBREL_COMMAND("key", "key list [--mode M] | key set [--mode M] [--set K] SLOT FUNCTION | key mode K  [--apply]", RunKey);
NIMBREL_COMMAND("dpi", "dpi list | dpi set LEVEL X [Y] [--colour RRGGBB] [--on|--off] | dpi xy on|off | dpi current LEVEL (needs --apply)  [--apply]", RunDpi);
NIMBREL_COMMAND("rate", "rate set HZ  [--apply]", RunRate);
NIMBREL_COMMAND("pointer", "pointer set [--speed N] [--scroll N|page] [--double-click MS] [--precision on|off] [--trails N]  [--apply]", RunPointer);
NIMBREL_COMMAND("lod", "lod set LEVEL  [--apply]", RunLod);
NIMBREL_COMMAND("debounce", "debounce set MS  [--apply]", RunDebounce);
NIMBREL_COMMAND("light", "light list | light set EFFECT [--light 1|2] [--speed N] [--brightness N] [--direction up|down] [--option on|off] [--colours RRGGBB,...] [--sub N] [--value1 N] [--value2 N]  [--apply]", RunLight);
NIMBREL_COMMAND("mode", "mode set N [--send]  (--send also sets the mouse to it)", RunMode);

}  // namespace nimbrel::cli
