// nimbrelctl show: the current profile: name, id and sound; per mouse mode
// the report rate, the active key set with each key's name and hardware
// code, the DPI levels, the lighting effect with its record, lift-off,
// pointer values; debounce; the keyboard and pad sections in summary.
#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>

#include "cli/cli.h"
#include "cli/edit_session.h"
#include "cli/json_writer.h"
#include "cli/profile_session.h"
#include "model/key_catalogue.h"
#include "model/key_code.h"
#include "descriptions/firmware_variants.h"

namespace nimbrel::cli {
namespace {

// Prints the current profile for the show command, as text or as JSON. RunShow opens a
// ProfileSession, refuses when the store has no current profile, and builds a Shower that holds
// references to the session, the device descriptions and the current record. Text and Json walk
// the same sections: the mouse modes only when a mouse model is present, then the keyboard and pad
// sections, each only when its model exists. Counts of modes, keys and DPI levels come from the
// descriptions, clamped to the profile's limits. Key sets and lighting or effect records are read
// only after a range check, so an out-of-range stored index prints as its number alone.
std::string Hex(std::uint32_t v, int digits = 0) {
  // digits is a minimum width padded with zeros: Hex(26, 4) gives 0x001A, and the default 0 gives
  // no padding, so 26 gives 0x1A.
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*X", digits, v);
  return text;
}

// A hexadecimal-coded rate reads as its decimal number: 0x1000 is 1000 Hz.
std::string RateText(std::int32_t rate) {
  // %x prints the stored value in hexadecimal without a prefix, so 0x1000 prints "1000 Hz"; a
  // plain decimal 1000 would print "3e8 Hz".
  char text[24];
  std::snprintf(text, sizeof text, "%x Hz", static_cast<unsigned>(rate));
  return text;
}

// kInvalidKeyCode prints as -1 rather than as its unsigned pattern; any other code prints as eight
// hex digits, such as 0x0000001A.
std::string CodeText(std::int32_t code) { return code == kInvalidKeyCode ? "-1" : Hex(static_cast<std::uint32_t>(code), 8); }

class Shower {
 public:
  // Dereferences the store's current profile, so RunShow must check that one exists before
  // constructing.
  explicit Shower(ProfileSession& s) : s_(s), d_(s.app().descriptions()), pro_(*s.store().Current()) {}

  void Text(std::ostream& out) const;
  void Json(std::ostream& out) const;

 private:
  // Each count is at least 1 and at most the profile constant. A description that reports 0 still
  // shows one entry, and a larger value cannot index past the profile's limit.
  int Modes() const { return std::clamp(d_.ModeCount(), 1, kProfileMouseModes); }
  int Keys() const { return std::clamp(d_.nUIKeyNum(), 1, kMouseSetKeys); }
  int Levels() const { return std::clamp(d_.DpiLevelCount(), 1, kProfileDpiLevels); }
  // The name of the standard lighting page for record e: by the effect id
  // of lighting slot e.
  std::string EffectName(std::int32_t e) const;
  std::string DebounceText() const;
  // A macro or bullet key whose record is gone has no name of its own.
  std::string KeyName(const KeyInfo& k) const {
    std::string name = GetKeyName(k, s_.keys());
    // A name found through the key catalogue is kept even for macro and bullet keys; only an empty
    // result gets the fallback text.
    if (name.empty() && (k.kind() == kKindMacro || k.kind() == kKindBullet)) {
      // For example, a macro key with MacroID 0x12 shows as "macro 0x000012 (not found)".
      name = (k.kind() == kKindMacro ? "macro " : "bullet ") + Hex(k.MacroID, 6) + " (not found)";
    }
    return name;
  }
  std::int32_t Code(const KeyInfo& k) const {
    // The hardware code needs the mouse model; without one, the code is kInvalidKeyCode, which
    // CodeText prints as -1.
    return s_.models().mouse() ? s_.models().mouse()->keyinfo_to_hardware_code(k) : kInvalidKeyCode;
  }
  const MouseKeySet* ActiveSet(int m) const {
    // nKeyMode picks one of kMouseKeySets stored sets. Outside that range this returns null, and
    // callers print "(no key set N)" or an empty keys array.
    const int set = pro_.Mouse().mode[m].nKeyMode;
    return set >= 0 && set < kMouseKeySets ? &pro_.Mouse().mode[m].keys[set] : nullptr;
  }
  void MouseText(std::ostream& out) const;
  void MouseJson(JsonWriter& w) const;

  ProfileSession& s_;
  const DeviceDescriptions& d_;
  const ProfileRecord& pro_;
};

std::string Shower::EffectName(std::int32_t e) const {
  // An effect outside the lighting slots gets no name, so callers print the number alone.
  if (e < 0 || e >= kMouseLedSlots) return "";
  const int id = d_.Ms.ledSlots[e].effect();
  const TextTable& t = s_.texts();
  // With the v3 general page, ids 8 and 11 take their own texts first. Id 0 uses tc_ms_led10, ids
  // 1 to 9 use tc_ms_led with the id, and id 10 uses tc_ms2_led13. Any other id, including 11
  // without v3, is unnamed.
  const bool v3 = MsFwVariant(s_.app().gVar()).v3_general_page;
  if (v3 && id == 8) return t.Text("tc_ms3_led8");
  if (v3 && id == 11) return t.Text("tc_ms_led11");
  if (id == 0) return t.Text("tc_ms_led10");
  if (id >= 1 && id <= 9) return t.Text("tc_ms_led", id);
  if (id == 10) return t.Text("tc_ms2_led13");
  return "";
}

std::string Shower::DebounceText() const {
  const int choice = pro_.Mouse().nDebounce;
  const auto& ui = d_.Ms.DebounceUi;
  std::string text = std::to_string(choice);
  // The stored choice is an index into DebounceUi. If that table held 2, 4 and 8, choice 1 would
  // print "1 (4 ms)"; a choice outside the table prints its number alone.
  if (choice >= 0 && choice < static_cast<int>(ui.size())) text += " (" + std::to_string(ui[choice]) + " ms)";
  return text;
}

void Shower::MouseText(std::ostream& out) const {
  const MouseSection& ms = pro_.Mouse();
  // The mode is stored from 0 and printed from 1, so nCurMode 0 reads as mode 1.
  out << "Mouse: sensor " << Hex(ms.nSensor, 4) << ", current mode " << ms.nCurMode + 1 << ", debounce "
      << DebounceText() << "\n";
  for (int m = 0; m < Modes(); ++m) {
    const MouseModeBlock& b = ms.mode[m];
    // Key sets are numbered 0..2, as `key mode` and `key list` number them.
    out << "  Mode " << m + 1 << ": report rate " << RateText(b.nReportRate) << ", key set " << b.nKeyMode << "\n";
    if (const MouseKeySet* set = ActiveSet(m)) {
      for (int i = 0; i < Keys(); ++i) {
        const KeyInfo& k = (*set)[i];
        out << "    K" << i + 1 << "  " << CodeText(Code(k)) << "  " << KeyName(k) << "\n";
      }
    } else {
      out << "    (no key set " << b.nKeyMode << ")\n";
    }
    out << "    DPI:";
    for (int i = 0; i < Levels(); ++i) {
      const MouseDpiLevel& l = b.dpi[i];
      out << " " << l.nDpiX;
      // Y is printed only when it differs or the mode keeps X and Y apart. DPI 800 with Y 800
      // prints "800", while Y 1600 prints "800x1600".
      if (l.nDpiY != l.nDpiX || b.bSeparateXY) out << "x" << l.nDpiY;
      // A comma separates the levels, with none after the last one.
      out << " " << ColourText(l.clrDpi) << (l.bDisable ? " off" : "") << (i + 1 < Levels() ? "," : "");
    }
    out << (b.bSeparateXY ? " (X and Y apart)" : "") << "\n";
    const std::int32_t e = b.nLedEffect;
    out << "    Lighting: effect " << e;
    const std::string name = EffectName(e);
    if (!name.empty()) out << " " << name;
    // The record index is checked against kMouseLedRecords, apart from the slot check in
    // EffectName, so a name can print without a record and a record without a name.
    if (e >= 0 && e < kMouseLedRecords) {
      const MouseLedRecord& r = b.led[e];
      out << ", speed " << r.nSpeed << ", brightness " << r.nBrightness << ", direction " << r.nDirection
          << ", option " << r.bOption << ", colours";
      for (const auto& c : r.clr) out << " " << ColourText(c);
      out << ", mask " << Hex(r.dwColorMask, 2);
    }
    // Counted from 1, as lod set takes it.
    out << "\n    Lift-off: level " << int(b.nLodLevel) + 1 << " of " << int(b.nLodCount) << ", values";
    for (std::uint8_t v : b.nLodValue) out << " " << int(v);
    // A scroll value of -1 prints as "page"; any other value prints as its line count.
    out << "\n    Pointer: scroll " << (static_cast<int>(b.nScrollLines) == -1 ? std::string("page")
                                                                           : std::to_string(static_cast<int>(b.nScrollLines)))
        << ", double-click " << b.nDblClickTime << " ms, speed "
        << b.nMoveSpeed << ", precision " << b.bEnhancePrecision << ", trails " << b.nTrails << "\n";
  }
}

void Shower::Text(std::ostream& out) const {
  out << "Profile \"" << pro_.Name() << "\" (" << ProfileIdText(pro_.id) << ")\n";
  const std::string sound = pro_.SoundPath();
  out << "Sound: " << (sound.empty() ? "(none)" : sound) << "\n";
  if (s_.models().mouse()) MouseText(out);
  if (s_.models().keyboard()) {
    const KeyboardSection& kb = pro_.Keyboard();
    // A keyboard key counts as assigned when its FunID is nonzero.
    const int assigned = static_cast<int>(
        std::count_if(kb.keys.begin(), kb.keys.end(), [](const KeyInfo& k) { return k.FunID != 0; }));
    const std::int32_t e = kb.nKbLedEffect();
    out << "Keyboard: " << assigned << " keys assigned, effect " << e;
    if (e >= 0 && e < kProfileKbEffects) {
      const KbEffectRecord& r = kb.effect[e];
      out << " (speed " << r.nSpeed << ", brightness " << r.nBrightness << ", direction " << r.nDirection
          << ", option " << r.bOption << ")";
    }
    // The colour group is stored from 0 and printed from 1.
    out << ", colour group " << kb.nCurGameGroup + 1 << "\n";
  }
  if (s_.models().pad()) {
    const PadSection& pad = pro_.Pad();
    const std::int32_t e = pad.nPadLedEffect();
    out << "Pad: effect " << e;
    if (e >= 0 && e < kPadEffects) {
      const PadEffectRecord& r = pad.effect[e];
      // The pad's brightness and mask print in hexadecimal, unlike the mouse and keyboard
      // brightness.
      out << " (speed " << r.nSpeed << ", brightness " << Hex(r.nBrightness) << ", direction " << r.nDirection
          << ", option " << r.bOption << ", mask " << Hex(r.dwColorMask) << ")";
    }
    out << "\n";
  }
}

void Shower::MouseJson(JsonWriter& w) const {
  const MouseSection& ms = pro_.Mouse();
  w.Key("mouse").BeginObject();
  // JSON keeps the raw zero-based values, such as currentMode and the lift-off level, where the
  // text output adds 1.
  w.Field("sensor", static_cast<int>(ms.nSensor)).Field("currentMode", static_cast<int>(ms.nCurMode));
  w.Field("debounce", static_cast<int>(ms.nDebounce));
  w.Key("modes").BeginArray();
  for (int m = 0; m < Modes(); ++m) {
    const MouseModeBlock& b = ms.mode[m];
    // Both the raw rate and its "Hz" text are given, since the raw number is hexadecimal-coded.
    w.BeginObject().Field("reportRate", static_cast<int>(b.nReportRate)).Field("reportRateText", RateText(b.nReportRate));
    w.Field("keySet", static_cast<int>(b.nKeyMode)).Key("keys").BeginArray();
    if (const MouseKeySet* set = ActiveSet(m)) {
      for (int i = 0; i < Keys(); ++i) {
        const KeyInfo& k = (*set)[i];
        // Widening to long long keeps the invalid code as -1 rather than a large unsigned number.
        w.BeginObject().Field("name", KeyName(k)).Field("code", static_cast<long long>(Code(k)));
        w.Field("funId", static_cast<unsigned>(k.FunID)).Field("matrix", static_cast<int>(k.nMatrixInx)).EndObject();
      }
    }
    w.EndArray().Key("dpi").BeginArray();
    for (int i = 0; i < Levels(); ++i) {
      const MouseDpiLevel& l = b.dpi[i];
      w.BeginObject().Field("x", static_cast<int>(l.nDpiX)).Field("y", static_cast<int>(l.nDpiY));
      // enabled is the inverse of bDisable, so a disabled level gives false.
      w.Field("colour", ColourText(l.clrDpi)).Field("enabled", l.bDisable == 0).EndObject();
    }
    w.EndArray().Field("separateXY", b.bSeparateXY != 0);
    const std::int32_t e = b.nLedEffect;
    // name is an empty string when EffectName finds no text; the record object is left out when
    // the effect has no record.
    w.Key("lighting").BeginObject().Field("effect", static_cast<int>(e)).Field("name", EffectName(e));
    if (e >= 0 && e < kMouseLedRecords) {
      const MouseLedRecord& r = b.led[e];
      w.Key("record").BeginObject();
      w.Field("speed", static_cast<int>(r.nSpeed)).Field("brightness", static_cast<int>(r.nBrightness));
      w.Field("direction", static_cast<int>(r.nDirection)).Field("option", static_cast<int>(r.bOption));
      w.Key("colours").BeginArray();
      for (const auto& c : r.clr) w.String(ColourText(c));
      w.EndArray().Field("colourMask", static_cast<unsigned>(r.dwColorMask));
      w.Field("options", static_cast<unsigned>(r.dwOptions)).EndObject();
    }
    w.EndObject();
    w.Key("liftOff").BeginObject().Field("level", int(b.nLodLevel)).Field("levels", int(b.nLodCount));
    w.Field("mask", int(b.nLodMask)).Key("values").BeginArray();
    for (std::uint8_t v : b.nLodValue) w.Int(v);
    w.EndArray().EndObject();
    // scrollLines stays raw, so the page setting appears as -1 here.
    w.Key("pointer").BeginObject().Field("scrollLines", static_cast<int>(b.nScrollLines));
    w.Field("doubleClickTime", static_cast<int>(b.nDblClickTime)).Field("speed", static_cast<int>(b.nMoveSpeed));
    w.Field("enhancePrecision", static_cast<int>(b.bEnhancePrecision)).Field("trails", static_cast<int>(b.nTrails));
    w.EndObject().EndObject();
  }
  w.EndArray().EndObject();
}

void Shower::Json(std::ostream& out) const {
  JsonWriter w(out);
  w.BeginObject();
  w.Field("name", pro_.Name()).Field("id", static_cast<unsigned>(pro_.id)).Field("sound", pro_.SoundPath());
  if (s_.models().mouse()) MouseJson(w);
  if (s_.models().keyboard()) {
    const KeyboardSection& kb = pro_.Keyboard();
    const std::int32_t e = kb.nKbLedEffect();
    w.Key("keyboard").BeginObject();
    w.Field("keysAssigned", static_cast<int>(std::count_if(kb.keys.begin(), kb.keys.end(),
                                                           [](const KeyInfo& k) { return k.FunID != 0; })));
    w.Field("effect", static_cast<int>(e)).Field("colourGroup", static_cast<int>(kb.nCurGameGroup));
    if (e >= 0 && e < kProfileKbEffects) {
      const KbEffectRecord& r = kb.effect[e];
      w.Key("record").BeginObject().Field("speed", static_cast<int>(r.nSpeed));
      w.Field("brightness", static_cast<int>(r.nBrightness)).Field("direction", static_cast<int>(r.nDirection));
      w.Field("option", static_cast<int>(r.bOption)).EndObject();
    }
    w.Key("groupsUsed").BeginArray();
    // Each colour group's used flag is written as an integer, one per entry in groupUsed.
    for (std::uint8_t u : kb.groupUsed) w.Int(u);
    w.EndArray().EndObject();
  }
  if (s_.models().pad()) {
    const PadSection& pad = pro_.Pad();
    const std::int32_t e = pad.nPadLedEffect();
    w.Key("pad").BeginObject().Field("effect", static_cast<int>(e));
    if (e >= 0 && e < kPadEffects) {
      const PadEffectRecord& r = pad.effect[e];
      w.Key("record").BeginObject().Field("speed", static_cast<int>(r.nSpeed));
      w.Field("brightness", static_cast<int>(r.nBrightness)).Field("direction", static_cast<int>(r.nDirection));
      w.Field("option", static_cast<int>(r.bOption)).Field("colourMask", static_cast<unsigned>(r.dwColorMask));
      w.EndObject();
    }
    w.EndObject();
  }
  w.Key("messages").BeginArray();
  // Messages the session's prompts collected while loading are appended, so JSON readers see
  // warnings that the text mode does not print.
  for (const auto& m : s_.prompts().messages()) w.BeginObject().Field("title", m.title).Field("text", m.text).EndObject();
  w.EndArray().EndObject();
}

int RunShow(Invocation& inv) {
  if (!inv.args.empty()) {
    *inv.err << "nimbrelctl: show takes no arguments\n";
    return 2;
  }
  ProfileSession s(inv, {});
  if (!s.ok()) return 1;
  // An empty store leaves no current profile; this check must come before the Shower, whose
  // constructor dereferences it.
  if (s.store().Current() == nullptr) {
    *inv.err << "nimbrelctl: there is no profile (ProfileNum is 0 and the store is empty)\n";
    return 1;
  }
  const Shower shower(s);
  if (inv.options.json) shower.Json(*inv.out);
  else shower.Text(*inv.out);
  return 0;
}

}  // namespace

// Registers the command name, its help line and RunShow with the command table.
NIMBREL_COMMAND("show", "show  the current profile: keys, DPI levels, rates, lighting, lift-off per mode", RunShow);

}  // namespace nimbrel::cli
