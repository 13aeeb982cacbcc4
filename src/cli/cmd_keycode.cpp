// nimbrelctl keycode: the hardware code and the display name of one key
// function for one device family.
#include <cstdio>
#include <iostream>
#include <limits>
#include <memory>

#include "app/nimbrel_app.h"
#include "base/log.h"
#include "cli/cli.h"
#include "cli/cli_prompts.h"
#include "descriptions/device_descriptions.h"
#include "model/key_code.h"
#include "model/macro_library.h"
#include "model/macro_lookup.h"
#include "platform/app_platform.h"
#include "platform/xkb_keyboard_layout.h"

namespace nimbrel::cli {
namespace {

// A numeric option's name and inclusive range, and its parsed value; given tells an explicit 0
// from the default 0.
struct NumberOption {
  const char* name;
  long long min;
  long long max;
  long long value;
  bool given = false;
};

int RunKeycode(Invocation& inv) {
  std::ostream& out = *inv.out;
  std::ostream& err = *inv.err;
  // The order matters: the structured binding below unpacks these ten entries by position, so an
  // option added here must be added there at the same place.
  NumberOption options[] = {
      {"--kind", 0, 0xFF, 0},       {"--id", 0, 0xFFFFFF, 0},
      {"--mods", 0, 0xFF, 0},       {"--key1", 0, 0xFF, 0},
      {"--key2", 0, 0xFF, 0},       {"--param", 0, 0xFFFFFFFFLL, 0},
      {"--macro", 0, 0xFFFFFFFFLL, 0}, {"--matrix", std::numeric_limits<std::int32_t>::min(),
                                        std::numeric_limits<std::int32_t>::max(), 0},
      {"--input-method", 0, 0xFF, 0}, {"--kb-type", 0, 0xFF, 0},
  };
  // Each option is taken out of the arguments; a value that does not parse or falls outside its
  // range ends with exit code 2. For example, --kind 0x100 fails the maximum of 0xFF.
  for (NumberOption& o : options) {
    auto text = TakeOption(inv.args, o.name);
    if (!text) continue;
    auto value = ParseNumber(*text);
    if (!value || *value < o.min || *value > o.max) {
      err << "nimbrelctl keycode: bad value for " << o.name << ": " << *text << "\n";
      return 2;
    }
    o.value = *value;
    o.given = true;
  }
  // Once the options are taken out, exactly one word must remain: the family.
  if (inv.args.size() != 1) {
    err << "nimbrelctl keycode: give one family (vesk, tarn or olm)" << (inv.args.empty() ? "" : ", not ")
        << (inv.args.empty() ? "" : inv.args.front()) << "\n";
    return 2;
  }
  auto family = ParseKeyFamily(inv.args.front());
  if (!family) {
    err << "nimbrelctl keycode: unknown family " << inv.args.front() << " (vesk, tarn or olm)\n";
    return 2;
  }
  auto [kind, id, mods, key1, key2, param, macro, matrix, input_method, kb_type] = options;

  KeyInfo ki;
  std::uint32_t fun_id = static_cast<std::uint32_t>(id.value);
  // A combination without an id gets the key page's low byte.
  if (kind.value == kKindKey && !id.given) fun_id = mods.value ? kIdKeyModified : kIdKeyPlain;
  // The kind and the id are combined into one FunID.
  ki.FunID = MakeFunID(static_cast<std::uint32_t>(kind.value), fun_id);
  ki.Modifiers = static_cast<std::uint8_t>(mods.value);
  ki.Key1 = static_cast<std::uint8_t>(key1.value);
  ki.Key2 = static_cast<std::uint8_t>(key2.value);
  ki.Param = static_cast<std::uint32_t>(param.value);
  ki.MacroID = static_cast<std::uint32_t>(macro.value);
  ki.nMatrixInx = static_cast<std::int32_t>(matrix.value);

  // With --verbose the log lines go to the error stream; the observer is removed again before the
  // output is printed.
  if (inv.options.verbose) SetLogObserver([&err](const std::string& line) { err << line << "\n"; });
  // The product's settings and language texts, as the program starts with
  // them; without a product data folder the defaults and empty texts stand.
  CliPrompts prompts(err);
  AppOptions app_options;
  app_options.data_dir = inv.options.data_dir;
  app_options.single_instance = false;
  CNimbrelApp app(prompts, MakeLinuxAppPlatform(), DefaultStartupHooks(), app_options);
  app.InitInstance();
  // The device descriptions give the current sensor (DPI-lock keys), the
  // macro and bullet folders the macros.
  DeviceDescriptions descriptions;
  MacroLibrary library;
  // kNotStarted means that no product data folder was found. The descriptions and the macro
  // library then stay empty, and the sensor and macro lookups are built on empty data.
  if (app.stage() == CNimbrelApp::Stage::kNotStarted) {
    err << "nimbrelctl keycode: product data folder not found; default settings, no texts\n";
  } else {
    LoadDeviceDescriptions(app.cfg(), app.gVar(), prompts, descriptions);
    LoadMacroLibrary(library, app.gVar(), app.szDataDir(), app.szExeDir());
  }
  CurrentSensorLookup sensor(descriptions);
  MacroListLookup macros(library.macros, library.bullets);

  // The lookup works on a copy of the settings, so --input-method and --kb-type change only this
  // copy and not the app's settings.
  GlobalSettings settings = app.gVar();
  if (input_method.given) settings.nInputMethod = static_cast<int>(input_method.value);
  if (kb_type.given) settings.nKbType = static_cast<int>(kb_type.value);
  // The layout is owned here, and ctx keeps only a raw pointer to it; it lives until the function
  // returns.
  std::unique_ptr<KeyboardLayout> layout = XkbKeyboardLayout::ForUser();
  KeyContext ctx;
  ctx.settings = &settings;
  ctx.texts = TextsOf(app.texts());
  ctx.layout = layout.get();
  ctx.sensor = &sensor;
  ctx.macros = &macros;

  // Both results are taken before ExitInstance, while the app that supplied ctx.texts is still
  // running.
  std::int32_t code = keyinfo_to_hardware_code(*family, ki, ctx);
  std::string name = GetKeyName(ki, ctx);
  app.ExitInstance();
  if (inv.options.verbose) SetLogObserver(nullptr);

  char text[16];
  // An invalid code prints "-1"; any other prints its bits as eight uppercase hex digits, e.g.
  // 0x00012345. The name follows on the second line, and the exit code is 0 in both cases.
  if (code == kInvalidKeyCode) std::snprintf(text, sizeof text, "-1");
  else std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(code));
  out << text << "\n" << name << "\n";
  return 0;
}

}  // namespace

// Registers the command under "keycode" with its usage line.
NIMBREL_COMMAND("keycode",
                "keycode FAMILY [--kind K] [--id I] [--mods M] [--key1 V] [--key2 V] [--param P] [--macro ID] "
                "[--matrix N] [--input-method N] [--kb-type N]",
                RunKeycode);

}  // namespace nimbrel::cli
