// nimbrelctl describe: runs the start-up on the product data and shows the
// device descriptions it loaded: the mouse's identity and sensors with their
// DPI tables, levels, modes, rates and default keys (name, hardware code,
// matrix position); the keyboard's keys with their matrix, LED and Fn
// positions and Fn functions; the lighting slots; the pad; and every message
// of the load.
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>

#include "app/nimbrel_app.h"
#include "base/log.h"
#include "cli/app_session.h"
#include "cli/cli.h"
#include "cli/cli_prompts.h"
#include "cli/json_writer.h"
#include "descriptions/description_keys.h"
#include "descriptions/device_descriptions.h"
#include "devices/hid/device_drivers.h"
#include "model/key_catalogue.h"
#include "model/key_code.h"
#include "platform/app_platform.h"
#include "platform/xkb_keyboard_layout.h"

namespace nimbrel::cli {
namespace {

// Builds "0x" plus upper-case hex, zero-padded to at least `digits` digits; with the default 0
// there is no padding, so Hex(0x1A, 4) gives "0x001A" and Hex(0x1A) gives "0x1A". The 16-byte
// buffer holds "0x", the eight digits of any 32-bit value and the terminator.
std::string Hex(std::uint32_t v, int digits = 0) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*X", digits, v);
  return text;
}

// The invalid key code prints as "-1" so a key without a hardware code stands out; every other
// code, negative ones included, prints as its 32-bit pattern in eight hex digits.
std::string Code(std::int32_t code) { return code == kInvalidKeyCode ? "-1" : Hex(static_cast<std::uint32_t>(code), 8); }

// Gives the order left, top, right, bottom, the same order the JSON arrays use for rectangles.
std::string RectText(const Rect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// What the command shows of one key.
struct KeyView {
  std::string name;
  std::int32_t code;
};

// Holds references to the app, its descriptions and a key context, so all three must outlive it.
// Text and Json are the two entry points, and both emit mouse, keyboard and pad in that order,
// each only when its read flag is set.
class Describer {
 public:
  // The descriptions are taken from the app once, here, and every section reads them through d_.
  Describer(const CNimbrelApp& app, const KeyContext& ctx) : app_(app), d_(app.descriptions()), ctx_(ctx) {}

  // The name and the hardware code are both resolved through ctx_, so they follow the layout,
  // texts and sensor lookup that RunDescribe put into the context.
  KeyView Key(KeyFamily family, const KeyInfo& k) const {
    return {GetKeyName(k, ctx_), keyinfo_to_hardware_code(family, k, ctx_)};
  }
  // The keyboard's family depends on the settings and on the descriptions, so it is asked for here
  // rather than fixed per device.
  KeyFamily KeyboardFamily() const { return KeyboardKeyFamily(app_.gVar(), d_); }

  void Text(std::ostream& out, const std::vector<CliMessage>& messages) const;
  void Json(std::ostream& out, const std::vector<CliMessage>& messages) const;

 private:
  void MouseText(std::ostream& out) const;
  void KeyboardText(std::ostream& out) const;
  void MouseJson(JsonWriter& w) const;
  void KeyboardJson(JsonWriter& w) const;
  void KeyJson(JsonWriter& w, KeyFamily family, const KeyInfo& k) const;

  // app_ is kept only for gVar(); everything else is read through d_.
  const CNimbrelApp& app_;
  const DeviceDescriptions& d_;
  // The context holds pointers to the layout and sensor lookup owned by RunDescribe's locals.
  const KeyContext& ctx_;
};

void Describer::MouseText(std::ostream& out) const {
  const MouseDescription& ms = d_.Ms;
  // ledVariant indexes the literal "ABCD", so only variants 0 to 3 are valid here. The "(no sensor
  // section)" note appears when pSensorCfg() finds no section for nCfgSensor.
  out << "Mouse: VID " << Hex(ms.VID, 4) << " PID " << Hex(ms.PID, 4) << " \"" << ms.USBString << "\"\n"
      << "  Current sensor: " << Hex(d_.nCfgSensor, 4) << (d_.pSensorCfg() ? "" : " (no sensor section)")
      << ", user keys " << d_.nUIKeyNum() << ", lighting variant " << "ABCD"[static_cast<int>(ms.ledVariant)]
      << ", EffectNum " << ms.EffectNum << ", LOD levels " << ms.LodLevels() << "\n";
  // The combo keyboard's identity is printed only when the mouse reports a key switch.
  if (ms.HasKeySwitch()) out << "  Combo keyboard: VID " << Hex(ms.KbVID, 4) << " PID " << Hex(ms.KbPID, 4) << "\n";
  for (int n = 0; n < kSensorSlots; ++n) {
    const SensorCfg& s = d_.sensors[n];
    // A zero sensor id marks an empty slot, and it is skipped without renumbering; with slot 2
    // empty the output goes SENSOR_1, SENSOR_3.
    if (s.Sensor == 0) continue;
    // "Current" is decided by address: only the slot that pSensorCfg() points at gets the mark.
    out << "  SENSOR_" << n + 1 << ": sensor " << Hex(s.Sensor, 4) << (&s == d_.pSensorCfg() ? " (current)" : "")
        << (s.bRejected ? " (rejected: keys not read)" : "") << ", modes " << s.nModeNum << ", keys " << s.nKeyNum
        << ", DM " << s.nDM << ", DEFLEVEL " << s.nDefLevel << "\n";
    // The DPI list comes from the shared sensor table, keyed by the sensor id, not from the
    // section itself; a sensor missing from the table gets no list line.
    if (const SensorDpiEntry* e = FindSensorDpiEntry(d_.sensorTable, s.Sensor)) {
      out << "    DPI list (" << e->nCount << ", dpi:hw/lk):";
      // Each table entry prints as dpi:hw/lk. The hw and lk values go through int() so they print
      // as numbers, giving entries such as " 800:3/1".
      for (int i = 0; i < e->nCount; ++i) out << " " << e->dpi[i] << ":" << int(e->hw[i]) << "/" << int(e->lk[i]);
      out << "\n";
    }
    out << "    Levels:";
    // Prints the nDM levels, each DPI followed by its colour in six hex digits, with commas
    // between them and none after the last: " 800 0xFF0000, 1600 0x00FF00".
    for (int i = 0; i < s.nDM; ++i) out << " " << s.dpi[i] << " " << Hex(s.dc[i], 6) << (i + 1 < s.nDM ? "," : "");
    // Exactly four rate entries and three default-rate entries are printed, whatever the arrays
    // hold beyond that.
    out << "\n    Rates: " << Hex(s.RATE[0]) << " " << Hex(s.RATE[1]) << " " << Hex(s.RATE[2]) << " " << Hex(s.RATE[3])
        << "; default " << Hex(s.DR[0]) << " " << Hex(s.DR[1]) << " " << Hex(s.DR[2]) << "\n";
    // keys is indexed [mode][key], nModeNum by nKeyNum. Mouse keys always resolve in the Vesk
    // family, independent of the keyboard's family.
    for (int m = 0; m < s.nModeNum; ++m) {
      out << "    Mode " << m + 1 << ":\n";
      for (int i = 0; i < s.nKeyNum; ++i) {
        const KeyInfo& k = s.keys[m][i];
        const KeyView v = Key(KeyFamily::Vesk, k);
        // Each line shows the matrix index, the hardware code, the raw function id in eight hex
        // digits and the resolved name.
        out << "      K" << i + 1 << " matrix " << k.nMatrixInx << " " << Code(v.code) << " " << Hex(k.FunID, 8)
            << " " << v.name << "\n";
      }
    }
    // The marks line is left out when a section has no marks.
    if (s.nMarkNum > 0) {
      out << "    Marks:";
      for (int i = 0; i < s.nMarkNum; ++i) out << " " << RectText(s.marks[i]);
      out << "\n";
    }
  }
  out << "  Lighting slots (effect, preview, speed, brightness, direction, option, colours):\n";
  // Only enabled slots are listed, under their slot index, so gaps in the numbers show disabled
  // slots. Words 3 to 6 are shown as speed, brightness, direction and option, in the header's
  // order.
  for (int i = 0; i < kMouseLedSlots; ++i) {
    const MouseLedSlot& s = ms.ledSlots[i];
    if (!s.enabled()) continue;
    out << "    " << i << ": " << s.effect() << " " << s.preview() << " " << s.w[3] << " " << s.w[4] << " " << s.w[5]
        << " " << s.w[6] << " " << s.colourCount() << "\n";
  }
}

void Describer::KeyboardText(std::ostream& out) const {
  const KeyboardDescription& kb = d_.Kb;
  // The family is worked out once and used for every key and Fn function of the listing.
  const KeyFamily family = KeyboardFamily();
  out << "Keyboard: VID " << Hex(kb.VID, 4) << " PID " << Hex(kb.PID, 4) << " \"" << kb.USBString << "\", "
      << kb.nKeyNum << " keys, picture " << RectText(kb.rcKB) << ", EffectNum " << kb.EffectNum << ", groups "
      << kb.groups.size() << "\n";
  for (int i = 0; i < kb.nKeyNum; ++i) {
    const KeyInfo& k = kb.g_defKEY[i];
    const KeyView v = Key(family, k);
    out << "  K" << i + 1 << " matrix " << k.nMatrixInx << " LED " << k.nLedInx << " Fn " << k.nFnInx << " "
        << Code(v.code) << " " << v.name;
    // A zero Fn function id means the key has no Fn-layer function. ToKeyInfo turns the Fn record
    // into a KeyInfo so the same name and code lookup applies.
    if (k.FnKey.FunID != 0) {
      const KeyView f = Key(family, ToKeyInfo(k.FnKey));
      out << "; Fn: " << Code(f.code) << " " << f.name;
    }
    out << "\n";
  }
  out << "  Lighting slots (effect, flags):\n";
  for (int i = 0; i < kKbLedSlots; ++i) {
    const KbLedSlot& s = kb.ledSlots[i];
    // A slot whose effect is 0 is treated as unused and skipped.
    if (s.effect() == 0) continue;
    out << "    " << i << ": " << s.effect() << " " << s.w[2] << s.w[3] << s.w[4] << s.w[5] << s.w[6] << "\n";
  }
}

void Describer::Text(std::ostream& out, const std::vector<CliMessage>& messages) const {
  if (d_.bMouseRead) MouseText(out);
  if (d_.bKeyboardRead) KeyboardText(out);
  if (d_.bPadRead) {
    const PadDescription& p = d_.Pad;
    out << "Pad: VID " << Hex(p.VID, 4) << " PID " << Hex(p.PID, 4) << ", page " << p.ptPadDlg.x << ","
        << p.ptPadDlg.y << ", ring " << p.ptEft1.x << "," << p.ptEft1.y << " to " << p.ptEft2.x << "," << p.ptEft2.y
        << ", strip " << p.EftGridW << "\n";
  }
  // This line appears only when none of the three devices was read; the templates and messages
  // lines are printed in every case.
  if (!d_.bMouseRead && !d_.bKeyboardRead && !d_.bPadRead) out << "No device described.\n";
  out << "Templates: " << (d_.HasTemplates() ? "yes" : "none") << "\n";
  out << "Messages:" << (messages.empty() ? " (none)" : "") << "\n";
  // The title and its colon are printed only for messages that have a title.
  for (const auto& m : messages) out << "  " << (m.title.empty() ? "" : m.title + ": ") << m.text << "\n";
}

// Writes into an object the caller has already opened and will close itself. That lets the
// keyboard add led, rect and fn fields after the common ones.
void Describer::KeyJson(JsonWriter& w, KeyFamily family, const KeyInfo& k) const {
  const KeyView v = Key(family, k);
  w.Field("funId", static_cast<unsigned>(k.FunID)).Field("name", v.name).Field("code", static_cast<long long>(v.code));
  w.Field("matrix", static_cast<int>(k.nMatrixInx)).Field("param", static_cast<unsigned>(k.Param));
  // macroId is written only for macro and bullet kinds, because other kinds carry no macro.
  if (k.kind() == kKindMacro || k.kind() == kKindBullet) w.Field("macroId", static_cast<unsigned>(k.MacroID));
}

// The section's plain values as read, under the names cfg.ini gives them.
template <class Record>
void PlainValues(JsonWriter& w, std::span<const DescriptionKey<Record>> keys, const Record& r) {
  // Opens a nested "values" object inside the current one. ForEachPlainValue calls back once per
  // described key, with its cfg.ini name and its value.
  w.Key("values").BeginObject();
  ForEachPlainValue(keys, r, [&](const char* name, const auto& value) { w.Field(name, value); });
  w.EndObject();
}

// Unlike the text form, JSON always writes kbIdentity and writes every lighting slot raw, disabled
// ones included.
void Describer::MouseJson(JsonWriter& w) const {
  const MouseDescription& ms = d_.Ms;
  w.Key("mouse").BeginObject();
  w.Field("vid", ms.VID).Field("pid", ms.PID).Field("usbString", ms.USBString);
  w.Field("currentSensor", d_.nCfgSensor).Field("hasSensorCfg", d_.pSensorCfg() != nullptr);
  w.Field("uiKeyNum", d_.nUIKeyNum()).Field("effectNum", ms.EffectNum).Field("lodLevels", ms.LodLevels());
  w.Field("ledVariant", std::string(1, "ABCD"[static_cast<int>(ms.ledVariant)]));
  PlainValues(w, MsSectionKeys(), ms);
  // Written even for a mouse without a key switch, so readers get the raw values.
  w.Key("kbIdentity").BeginArray().Int(ms.KbVID).Int(ms.KbPID).EndArray();
  w.Key("sensors").BeginArray();
  for (int n = 0; n < kSensorSlots; ++n) {
    const SensorCfg& s = d_.sensors[n];
    if (s.Sensor == 0) continue;
    // The section name is rebuilt from the slot index, matching the SENSOR_n names of the text
    // listing.
    w.BeginObject().Field("section", "SENSOR_" + std::to_string(n + 1)).Field("sensor", s.Sensor);
    w.Field("current", &s == d_.pSensorCfg()).Field("rejected", s.bRejected);
    PlainValues(w, SensorSectionKeys(), s);
    w.Field("modes", s.nModeNum).Field("keys", s.nKeyNum).Field("DM", s.nDM).Field("DEFLEVEL", s.nDefLevel);
    // The table entry becomes three parallel arrays of nCount values each: dpiList, hw and lk.
    if (const SensorDpiEntry* e = FindSensorDpiEntry(d_.sensorTable, s.Sensor)) {
      w.Key("dpiList").BeginArray();
      for (int i = 0; i < e->nCount; ++i) w.Int(e->dpi[i]);
      w.EndArray().Key("hw").BeginArray();
      for (int i = 0; i < e->nCount; ++i) w.Int(e->hw[i]);
      w.EndArray().Key("lk").BeginArray();
      for (int i = 0; i < e->nCount; ++i) w.Int(e->lk[i]);
      w.EndArray();
    }
    w.Key("levels").BeginArray();
    for (int i = 0; i < s.nDM; ++i) w.BeginObject().Field("dpi", s.dpi[i]).Field("colour", s.dc[i]).EndObject();
    w.EndArray();
    w.Key("rates").BeginArray();
    // Walks every entry of RATE and DR, while the text listing prints a fixed four and three.
    for (int r : s.RATE) w.Int(r);
    w.EndArray().Key("defaultRates").BeginArray();
    for (int r : s.DR) w.Int(r);
    w.EndArray();
    // keysPerMode is an array of modes, each an array of that mode's nKeyNum key objects.
    w.Key("keysPerMode").BeginArray();
    for (int m = 0; m < s.nModeNum; ++m) {
      w.BeginArray();
      for (int i = 0; i < s.nKeyNum; ++i) {
        w.BeginObject();
        KeyJson(w, KeyFamily::Vesk, s.keys[m][i]);
        w.EndObject();
      }
      w.EndArray();
    }
    w.EndArray();
    w.Key("marks").BeginArray();
    for (int i = 0; i < s.nMarkNum; ++i) {
      const Rect& r = s.marks[i];
      w.BeginArray().Int(r.left).Int(r.top).Int(r.right).Int(r.bottom).EndArray();
    }
    w.EndArray().EndObject();
  }
  w.EndArray();
  w.Key("lightingSlots").BeginArray();
  // Each slot is written as its raw words, disabled slots included.
  for (const MouseLedSlot& s : ms.ledSlots) {
    w.BeginArray();
    for (std::int32_t v : s.w) w.Int(v);
    w.EndArray();
  }
  w.EndArray();
  w.Key("defaultKeys").BeginArray();
  // Every g_defMsKey row holds one mode's defaults, and each row must have at least nUIKeyNum()
  // entries, since that count drives the inner loop.
  for (const auto& mode : d_.g_defMsKey) {
    w.BeginArray();
    for (int i = 0; i < d_.nUIKeyNum(); ++i) {
      // rcKey is read through get() into a plain Rect before its four sides are written.
      const Rect r = mode[i].rcKey.get();
      w.BeginObject();
      KeyJson(w, KeyFamily::Vesk, mode[i]);
      w.Key("rect").BeginArray().Int(r.left).Int(r.top).Int(r.right).Int(r.bottom).EndArray().EndObject();
    }
    w.EndArray();
  }
  w.EndArray().EndObject();
}

void Describer::KeyboardJson(JsonWriter& w) const {
  const KeyboardDescription& kb = d_.Kb;
  const KeyFamily family = KeyboardFamily();
  w.Key("keyboard").BeginObject();
  // keyCount is nKeyNum, which also bounds the keys array below.
  w.Field("vid", kb.VID).Field("pid", kb.PID).Field("usbString", kb.USBString).Field("keyCount", kb.nKeyNum);
  w.Key("picture").BeginArray().Int(kb.rcKB.left).Int(kb.rcKB.top).Int(kb.rcKB.right).Int(kb.rcKB.bottom).EndArray();
  w.Field("effectNum", kb.EffectNum).Field("effectOffset", kb.EffectOffset).Field("colorIndex", kb.ColorIndex);
  PlainValues(w, KbSectionKeys(), kb);
  w.Key("keys").BeginArray();
  for (int i = 0; i < kb.nKeyNum; ++i) {
    const KeyInfo& k = kb.g_defKEY[i];
    const Rect r = k.rcKey.get();
    w.BeginObject();
    KeyJson(w, family, k);
    // The keyboard-only fields follow the common key fields in the same object.
    w.Field("led", static_cast<unsigned>(k.nLedInx)).Field("fnIndex", static_cast<int>(k.nFnInx));
    w.Key("rect").BeginArray().Int(r.left).Int(r.top).Int(r.right).Int(r.bottom).EndArray();
    // The same zero-function-id rule as the text listing decides whether an "fn" object appears.
    if (k.FnKey.FunID != 0) {
      w.Key("fn").BeginObject();
      KeyJson(w, family, ToKeyInfo(k.FnKey));
      w.EndObject();
    }
    w.EndObject();
  }
  w.EndArray();
  w.Key("groups").BeginArray();
  // Each colour group becomes an object with two arrays, its key values and its colour values.
  for (const ColourGroup& g : kb.groups) {
    w.BeginObject().Key("keys").BeginArray();
    for (auto v : g.keys) w.Int(v);
    w.EndArray().Key("colours").BeginArray();
    for (auto v : g.colours) w.Int(v);
    w.EndArray().EndObject();
  }
  w.EndArray();
  w.Key("lightingSlots").BeginArray();
  for (const KbLedSlot& s : kb.ledSlots) {
    w.BeginArray();
    for (std::int32_t v : s.w) w.Int(v);
    w.EndArray();
  }
  w.EndArray().EndObject();
}

// The mouse, keyboard and pad members are present only when read, so readers must test for them;
// templates and messages are always written.
void Describer::Json(std::ostream& out, const std::vector<CliMessage>& messages) const {
  JsonWriter w(out);
  w.BeginObject();
  if (d_.bMouseRead) MouseJson(w);
  if (d_.bKeyboardRead) KeyboardJson(w);
  if (d_.bPadRead) {
    const PadDescription& p = d_.Pad;
    w.Key("pad").BeginObject().Field("vid", p.VID).Field("pid", p.PID).Field("showEffect", p.ShowEffect);
    w.Key("ptPadDlg").BeginArray().Int(p.ptPadDlg.x).Int(p.ptPadDlg.y).EndArray();
    w.Key("ptEft1").BeginArray().Int(p.ptEft1.x).Int(p.ptEft1.y).EndArray();
    w.Key("ptEft2").BeginArray().Int(p.ptEft2.x).Int(p.ptEft2.y).EndArray();
    w.Field("eftGridW", p.EftGridW).Key("ledParam").BeginArray();
    // LedParam values are written unsigned, unlike the signed Int arrays elsewhere.
    for (auto v : p.LedParam) w.Uint(v);
    w.EndArray();
    PlainValues(w, PadSectionKeys(), p);
    w.EndObject();
  }
  w.Field("templates", d_.HasTemplates());
  w.Key("messages").BeginArray();
  for (const auto& m : messages) w.BeginObject().Field("title", m.title).Field("text", m.text).EndObject();
  w.EndArray().EndObject();
}

// Exit status: 2 when given arguments, 1 when the session cannot be opened, 0 after printing.
int RunDescribe(Invocation& inv) {
  if (!inv.args.empty()) {
    *inv.err << "nimbrelctl: describe takes no arguments\n";
    return 2;
  }
  // The prompts object must exist before the session opens, because it gathers the load's messages
  // that the listing shows at its end.
  CliPrompts prompts(*inv.err);
  const auto session = AppSession::Open(inv, prompts);
  if (!session) return 1;
  const CNimbrelApp& app = session->app();
  // The layout's owner lives until the function returns, so ctx.layout stays valid for every
  // lookup the Describer makes.
  const std::unique_ptr<KeyboardLayout> layout = XkbKeyboardLayout::ForUser();
  // The sensor lookup is a local too, and ctx.sensor points at it for the whole listing.
  const CurrentSensorLookup sensor(app.descriptions());
  KeyContext ctx;
  ctx.settings = &app.gVar();
  ctx.texts = TextsOf(app.texts());
  ctx.layout = layout.get();
  ctx.sensor = &sensor;
  const Describer describer(app, ctx);
  if (inv.options.json) {
    describer.Json(*inv.out, prompts.messages());
  } else {
    describer.Text(*inv.out, prompts.messages());
  }
  return 0;
}

}  // namespace

// Registers the command under "describe", with its one-line help text.
NIMBREL_COMMAND("describe", "describe  the device descriptions: sensors, DPI tables, keys, lighting, pad; load messages",
                RunDescribe);

}  // namespace nimbrel::cli
