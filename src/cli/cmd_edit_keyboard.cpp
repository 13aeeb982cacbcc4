// nimbrelctl kb key / kb light / kb group / pad light: the keyboard's key
// picker and the keyboard and pad lighting pages' changes through the
// profile editor.
#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/edit_options.h"
#include "cli/edit_session.h"
#include "cli/function_words.h"
#include "cli/json_writer.h"
#include "devices/hid/device_drivers.h"
#include "model/key_catalogue.h"
#include "model/key_code.h"

namespace nimbrel::cli {
namespace {

KeyFamily KeyboardFamily(EditSession& s) {
  const auto& app = s.session().app();
  // Gives the same family rule the describe command uses for keyboard keys.
  return KeyboardKeyFamily(app.gVar(), app.descriptions());
}

// The name a key carries on the keyboard: the name of its default function
// ("Esc", "F1", "A").
std::string KeyLabel(EditSession& s, int slot) {
  // The label comes from the description's default key, not the profile's current one, so it stays
  // the same while the key's function changes. The slot must be within g_defKEY.
  return GetKeyName(s.session().app().descriptions().Kb.g_defKEY[static_cast<std::size_t>(slot)], s.keys());
}

// A key by the name of its description line ("K18"), by its label, or by
// its matrix index ("matrix:18"); -1 with a refusal that lists the choices.
int FindKeyboardKey(EditSession& s, const std::string& text, std::string& error) {
  // Looks in three ways, in order: "matrix:N", then "KN", then a key label, all case-insensitive
  // through the lowered text.
  const int count = s.editor().KeyboardKeyCount();
  const auto& defaults = s.session().app().descriptions().Kb.g_defKEY;
  const std::string want = Lower(text);
  // rfind at position 0 is a prefix test. A number that fails to parse skips the loop and falls
  // through to the refusal, whose text keeps the user's original spelling.
  if (want.rfind("matrix:", 0) == 0) {
    auto m = ParseNumber(want.substr(7));
    for (int i = 0; m && i < count; ++i)
      if (defaults[static_cast<std::size_t>(i)].nMatrixInx.get() == *m) return i;
    error = "no key has the matrix index \"" + text.substr(7) + "\"; kb key list shows each key's index";
    return -1;
  }
  // "K18" gives slot 17. A number out of range or unparsable falls through to the label search
  // instead of being refused here.
  if (want.size() > 1 && want[0] == 'k') {
    auto n = ParseNumber(want.substr(1));
    if (n && *n >= 1 && *n <= count) return static_cast<int>(*n - 1);
  }
  // Every label is collected even after a match, because the refusal lists them all.
  std::vector<int> found;
  std::vector<std::string> labels;
  for (int i = 0; i < count; ++i) {
    const std::string label = KeyLabel(s, i);
    labels.push_back(label);
    if (Lower(label) == want) found.push_back(i);
  }
  // Exactly one label match picks the key. Several matches are refused, listing their K names so
  // the user can choose one.
  if (found.size() == 1) return found[0];
  if (found.size() > 1) {
    std::vector<std::string> lines;
    for (int i : found) lines.push_back("K" + std::to_string(i + 1));
    error = "several keys are named \"" + text + "\": " + JoinChoices(lines);
    return -1;
  }
  error = "unknown key \"" + text + "\"; give K1 to K" + std::to_string(count) +
          ", matrix:N, or one of the keys' names: " + JoinChoices(labels);
  return -1;
}

// The plain function words the keyboard has codes for.
std::vector<FunctionWord> KeyboardPlainWords(KeyFamily family) {
  std::vector<FunctionWord> out;
  for (const FunctionWord& w : PlainFunctionWords()) {
    const CatalogueEntry* e = FindCatalogueEntry(FunKind(w.fun_id), FunIndex(w.fun_id));
    // Keeps a word only if the catalogue has an entry for it with a nonnegative code in this
    // family.
    if (e && e->CodeFor(family) >= 0) out.push_back(w);
  }
  return out;
}

// The function a keyboard key takes, from the words of `key set` that the
// keyboard offers; none with a refusal in `error`. `usage` tells an
// unknown function word or wrong arguments (a usage error) from a refusal.
// `notes` gets the values stored other than given (a fire rate below 5).
std::optional<KeyInfo> KeyboardFunction(EditSession& s, int slot, bool fn_layer, const std::vector<std::string>& words,
                                        std::string& error, bool& usage, std::vector<std::string>& notes) {
  const KeyFamily family = KeyboardFamily(s);
  const auto plain_words = KeyboardPlainWords(family);
  // The first word picks the kind of function, and the rest are its arguments; a branch is taken
  // only when the argument count matches.
  const std::string word = Lower(words[0]);
  const std::vector<std::string> rest(words.begin() + 1, words.end());
  const KeyInfo& def = s.session().app().descriptions().Kb.g_defKEY[static_cast<std::size_t>(slot)];
  std::optional<KeyInfo> ki;
  // A plain word counts only with no arguments; with extra words it falls to the later branches
  // and ends as a usage error.
  if (const FunctionWord* w = FindWord(plain_words, word); w && rest.empty()) {
    ki = KeyInfo{};
    ki->FunID = w->fun_id;
  } else if (word == "keys" && rest.size() == 1) {
    ki = ParseCombination(rest[0], s.keys(), error);
    if (!ki) return std::nullopt;
  } else if (word == "media" && rest.size() == 1) {
    const FunctionWord* media = FindWord(KeyboardMediaWords(), rest[0]);
    if (!media) {
      error = "unknown media function; the keyboard offers " + WordList(KeyboardMediaWords());
      return std::nullopt;
    }
    ki = KeyInfo{};
    ki->FunID = media->fun_id;
  } else if (word == "macro" && rest.size() == 1) {
    // The macro is found by name among the session's macros and stored as a macro-kind function
    // with index 0, carrying the macro's id.
    auto id = FindNamedMacro(s.session().macros().macros, rest[0], "macro", error);
    if (!id) return std::nullopt;
    ki = KeyInfo{};
    ki->FunID = MakeFunID(kKindMacro, 0);
    ki->MacroID = *id;
  } else if (word == "fire" && rest.size() == 3) {
    auto target = ParseFireTarget(rest[0], s.keys());
    if (!target) {
      error = "fire takes a key (" + WordList(FireButtonWords()) + " or a key name), a count 0 to 255 and a rate 5 to 255";
      return std::nullopt;
    }
    // ParseFireNumbers may itself set usage, and its notes report values stored other than given.
    auto fire = ParseFireNumbers(rest[1], rest[2], error, usage);
    if (!fire) return std::nullopt;
    notes = fire->notes;
    EditResult why;
    // The editor builds the fire function and can refuse it; `why` then becomes the refusal's
    // text.
    ki = ProfileEditor::FireKeyInfo(FireChoice{*target, fire->rate, fire->count}, &why);
    if (!ki) {
      error = RefusalText(why, s.keys().texts);
      return std::nullopt;
    }
  } else if (word == "fn" && rest.empty() && !fn_layer) {
    ki = KeyInfo{};
    ki->FunID = MakeFunID(kKindKey, kIdKeyPlain);
    ki->Key1 = kVkFn;
  } else if (word == "default" && rest.empty()) {
    // Restores the description's default, either the key itself or its Fn function.
    ki = fn_layer ? ToKeyInfo(def.FnKey) : def;
  } else {
    std::vector<std::string> v;
    for (const FunctionWord& w : plain_words) v.push_back(w.word);
    error = "unknown function \"" + words[0] + "\" (or wrong arguments); the keyboard's functions are: keys COMBINATION, "
            "media NAME, " + std::string(fn_layer ? "" : "macro NAME, fn, ") + "fire KEY COUNT RATE, default" +
            (v.empty() ? "" : ", " + JoinChoices(v));
    // Marked as a usage error so KeySet reports it as such, not as a refusal.
    usage = true;
    return std::nullopt;
  }
  // A function the keyboard has no code for would be dropped at the apply.
  if (ki->FunID.get() != 0 && keyinfo_to_hardware_code(family, *ki, s.keys()) == kInvalidKeyCode) {
    error = "the keyboard cannot store this function";
    return std::nullopt;
  }
  return ki;
}

int KeyList(Invocation& inv, EditSession& s) {
  ProfileEditor& ed = s.editor();
  const auto& keys = ed.profile().Keyboard().keys;
  const auto& defaults = s.session().app().descriptions().Kb.g_defKEY;
  // Whether a key has an Fn layer is judged by the profile key's Fn index being 0 or more.
  auto has_fn = [](const KeyInfo& k) { return k.nFnInx.get() >= 0; };
  if (inv.options.json) {
    JsonWriter w(*inv.out);
    w.BeginObject().Key("keys").BeginArray();
    for (int i = 0; i < ed.KeyboardKeyCount(); ++i) {
      const KeyInfo& k = keys[static_cast<std::size_t>(i)];
      // The matrix index and label come from the defaults, and the function name from the profile,
      // so changed keys show both.
      w.BeginObject().Field("key", "K" + std::to_string(i + 1))
          .Field("matrix", static_cast<int>(defaults[static_cast<std::size_t>(i)].nMatrixInx.get()))
          .Field("label", KeyLabel(s, i)).Field("funid", static_cast<unsigned>(k.FunID.get()))
          .Field("name", GetKeyName(k, s.keys())).Field("changed", ed.KeyboardKeyMarked(i));
      if (has_fn(k)) {
        w.Key("fn").BeginObject().Field("funid", static_cast<unsigned>(k.FnKey.FunID.get()))
            .Field("name", GetKeyName(ToKeyInfo(k.FnKey), s.keys())).EndObject();
      }
      w.EndObject();
    }
    w.EndArray().EndObject();
    *inv.out << "\n";
    return 0;
  }
  *inv.out << "Keyboard keys (* changed from the default):\n";
  for (int i = 0; i < ed.KeyboardKeyCount(); ++i) {
    const KeyInfo& k = keys[static_cast<std::size_t>(i)];
    char head[64];
    // Fixed-width columns: the changed mark, the K number padded to four and the matrix index
    // padded to four.
    std::snprintf(head, sizeof head, "%c K%-4d matrix %-4d ", ed.KeyboardKeyMarked(i) ? '*' : ' ', i + 1,
                  static_cast<int>(defaults[static_cast<std::size_t>(i)].nMatrixInx.get()));
    *inv.out << head << KeyLabel(s, i) << ": " << GetKeyName(k, s.keys());
    if (has_fn(k)) *inv.out << "  (Fn: " << GetKeyName(ToKeyInfo(k.FnKey), s.keys()) << ")";
    *inv.out << "\n";
  }
  return 0;
}

int KeySet(Invocation& inv, EditSession& s) {
  // TakeOption takes --layer and its value out of the arguments, leaving the key and the function
  // words; only "fn" is accepted.
  auto layer = TakeOption(inv.args, "--layer");
  if (layer && *layer != "fn") return s.Refuse("the only other layer is --layer fn");
  const bool fn_layer = layer.has_value();
  // Needs the key and at least one function word once --layer is gone.
  if (inv.args.size() < 2) return s.UsageError("usage: kb key set [--layer fn] KEY FUNCTION");
  std::string error;
  const int slot = FindKeyboardKey(s, inv.args[0], error);
  if (slot < 0) return s.Refuse(error);
  const std::vector<std::string> words(inv.args.begin() + 1, inv.args.end());
  bool usage = false;
  std::vector<std::string> notes;
  auto ki = KeyboardFunction(s, slot, fn_layer, words, error, usage, notes);
  if (!ki) return usage ? s.UsageError(error) : s.Refuse(error);
  ProfileEditor& ed = s.editor();
  // The Fn layer and the base layer are stored through different editor calls, both given the key
  // context.
  const EditResult r = fn_layer ? ed.StoreKeyboardFnKey(slot, *ki, &s.keys()) : ed.StoreKeyboardKey(slot, *ki, &s.keys());
  if (r.stored()) {
    // Reads the key back from the profile, so the line shows what the editor actually stored. The
    // notes print only after a successful store.
    const KeyInfo& now = ed.profile().Keyboard().keys[static_cast<std::size_t>(slot)];
    *inv.out << "Key K" << slot + 1 << " (" << KeyLabel(s, slot) << ")" << (fn_layer ? " with Fn" : "") << ": "
             << GetKeyName(fn_layer ? ToKeyInfo(now.FnKey) : now, s.keys()) << "\n";
    for (const std::string& n : notes) *inv.out << n << "\n";
  }
  // Finish turns the edit result into the exit status.
  return s.Finish(r);
}

// An effect by its number or its text among the offered ones; -1 with a
// refusal that lists them ("0 Static, 1 Neon, ...").
int FindEffect(EditSession& s, const std::vector<OfferedEffect>& offered, const std::string& text, const char* device,
               std::string& error) {
  // An effect matches its decimal index exactly or its text case-insensitively. The first match in
  // the offered order wins; effects with empty text match by number only.
  std::vector<std::string> names;
  for (const OfferedEffect& e : offered) {
    const std::string name = s.keys().Text(e.text_id);
    if (text == std::to_string(e.index) || (!name.empty() && Lower(text) == Lower(name))) return e.index;
    names.push_back(std::to_string(e.index) + (name.empty() ? "" : " " + name));
  }
  error = std::string("unknown effect; the ") + device + " offers: " + JoinChoices(names);
  return -1;
}

int KbLightSet(Invocation& inv, EditSession& s, const LightOptions& o) {
  // After the "light" word is removed, exactly "set EFFECT" must remain.
  if (inv.args.size() != 2 || inv.args[0] != "set")
    return s.UsageError("usage: kb light set EFFECT [--speed N] [--brightness N] [--direction 1|2] [--option on|off] [--colour RRGGBB]");
  if (const std::string extra = o.NotTaken({"--speed", "--brightness", "--direction", "--option", "--colours"});
      !extra.empty())
    return s.UsageError("kb light set takes --speed, --brightness, --direction, --option and --colour, not " + extra);
  std::string error;
  const int effect = FindEffect(s, s.editor().OfferedKeyboardEffects(), inv.args[1], "keyboard", error);
  if (effect < 0) return s.Refuse(error);
  KbLightEdit e;
  // The reader keeps the first failure; its ok() is checked once all options are read.
  OptionReader r;
  e.effect = effect;
  e.speed = r.EditorChecked(o.speed, "the speed");
  e.brightness = r.EditorChecked(o.brightness, "the brightness");
  e.direction = r.Int(o.direction, 1, 2, "the direction is 1 or 2");
  e.option = r.OnOff(o.option, "--option");
  // A comma means several colours, and the keyboard takes only one.
  if (o.colours && o.colours->find(',') != std::string::npos)
    r.Fail("a keyboard effect takes one colour: --colour RRGGBB");
  e.colour = r.Colour(o.colours);
  if (!r.ok()) return r.usage_error() ? s.UsageError(r.error()) : s.Refuse(r.error());
  return s.Finish(s.editor().SetKeyboardLight(e));
}

int RunKb(Invocation& inv) {
  // At least a subcommand and one word after it are required.
  if (inv.args.size() < 2) {
    *inv.err << "nimbrelctl: usage: kb key list | kb key set [--layer fn] KEY FUNCTION | kb light set EFFECT [options] | kb group G\n";
    return 2;
  }
  const std::string sub = inv.args[0];
  inv.args.erase(inv.args.begin());
  // The options are read from the arguments after the subcommand word is removed, and before the
  // session opens.
  const LightOptions o(inv.args);
  EditSession s(inv, DeviceRole::kKeyboard);
  if (!s.ok()) return s.failure();
  // Refused without a configured keyboard firmware.
  if (s.session().app().gVar().nKbFw == 0) return s.Refuse("no keyboard is configured");
  if (sub == "key" && !inv.args.empty()) {
    const std::string what = inv.args[0];
    inv.args.erase(inv.args.begin());
    if (what == "list" && inv.args.empty()) return KeyList(inv, s);
    if (what == "set") return KeySet(inv, s);
    return s.UsageError("use kb key list or kb key set");
  }
  if (sub == "group" && inv.args.size() == 1) {
    // The group count is clamped to 1 through kProfileColourGroups, so a description giving 0
    // still allows group 1. The user's 1-based number goes to the editor 0-based.
    const int groups = std::clamp(s.session().app().descriptions().Kb.VorirerGroupNum, 1, kProfileColourGroups);
    auto g = ParseIntIn(inv.args[0], 1, groups);
    if (!g) return s.RefuseNumber(inv.args[0], "the colour group must be 1 to " + std::to_string(groups));
    return s.Finish(s.editor().SelectColourGroup(*g - 1));
  }
  if (sub == "light") return KbLightSet(inv, s, o);
  return s.UsageError("unknown kb command; use kb key, kb light or kb group");
}

int RunPad(Invocation& inv) {
  const LightOptions o(inv.args);
  EditSession s(inv, DeviceRole::kPad);
  if (!s.ok()) return s.failure();
  // Exactly "light set EFFECT" must remain as arguments.
  if (inv.args.size() != 3 || inv.args[0] != "light" || inv.args[1] != "set")
    return s.UsageError("usage: pad light set EFFECT [--speed 1..3] [--brightness 20|50|70|100] [--direction cw|ccw] [--colours RRGGBB,...]");
  if (const std::string extra = o.NotTaken({"--speed", "--brightness", "--direction", "--colours"}); !extra.empty())
    return s.UsageError("pad light set takes --speed, --brightness, --direction and --colours, not " + extra);
  std::string error;
  const int effect = FindEffect(s, s.editor().OfferedPadEffects(), inv.args[2], "pad", error);
  if (effect < 0) return s.Refuse(error);
  PadLightEdit e;
  OptionReader r;
  // The speed must be within 1 to 3.
  e.speed = r.Int(o.speed, 1, 3, "the speed must be 1 to 3");
  if (o.brightness) {
    // The brightness steps are held as hexadecimal-coded percentages.
    const std::pair<const char*, int> steps[] = {{"20", 0x20}, {"50", 0x50}, {"70", 0x70}, {"100", 0x100}};
    // Only an exact text match sets the brightness, so "100" stores 0x100. Any other text leaves
    // it unset and fails.
    for (const auto& [t, v] : steps)
      if (*o.brightness == t) e.brightness = v;
    if (!e.brightness) r.Fail("the brightness must be 20, 50, 70 or 100");
  }
  // "cw" means clockwise and "ccw" counter-clockwise.
  e.clockwise = r.Either(o.direction, "cw", "ccw", "--direction");
  e.colours = r.Colours(o.colours);
  if (!r.ok()) return r.usage_error() ? s.UsageError(r.error()) : s.Refuse(r.error());
  // The effect is stored only after every option has passed.
  e.effect = effect;
  return s.Finish(s.editor().SetPadLight(e));
}

}  // namespace

// Registers the kb and pad commands with their help lines.
NIMBREL_COMMAND("kb", "kb key list | kb key set [--layer fn] KEY FUNCTION | kb light set EFFECT [--speed N] [--brightness N] [--direction 1|2] [--option on|off] [--colour RRGGBB] | kb group G  [--apply]", RunKb);
NIMBREL_COMMAND("pad", "pad light set EFFECT [--speed N] [--brightness 20|50|70|100] [--direction cw|ccw] [--colours RRGGBB,...]  [--apply]", RunPad);

}  // namespace nimbrel::cli
