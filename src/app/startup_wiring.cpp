// The product's start-up hooks: each subsystem connects its loader here, so
// that both front ends run the same start-up.
#include "app/nimbrel_app.h"
#include "base/file_io.h"
#include "descriptions/device_descriptions.h"
#include "model/exchange_files.h"

namespace nimbrel {

StartupHooks DefaultStartupHooks() {
  StartupHooks hooks;
  hooks.build_sensor_tables = [](CNimbrelApp& app) { BuildSensorDpiTable(app.descriptions().sensorTable); };
  hooks.load_descriptions = [](CNimbrelApp& app) {
    LoadDeviceDescriptions(app.cfg(), app.gVar(), app.prompts(), app.descriptions());
  };
  hooks.load_profile_templates = [](CNimbrelApp& app) {
    ReadProfileTemplates(IniFile::Load(ResolveNoCase(app.szExeDir() / "ProCfg.ini")), app.prompts(),
                         app.descriptions());
  };
  // The mouse default keys come from keycfg.kyg (the installed key
  // configuration) when a whole one is there, else from the description.
  hooks.load_key_data = [](CNimbrelApp& app) {
    std::optional<MouseKeyTables> kyg_keys;
    if (app.gVar().nMsFw != 0 && !app.szDataDir().empty()) {
      std::string problem;
      if (const std::optional<KeyCfgImage> image = ReadKeyCfg(app.szDataDir(), &problem)) {
        kyg_keys = KeyCfgTables(*image);
      } else if (!problem.empty()) {
        app.prompts().MessageBox("Warning", problem);
      }
    }
    LoadDescriptionKeyData(app.cfg(), app.gVar(), app.prompts(), app.descriptions(),
                           kyg_keys ? &*kyg_keys : nullptr);
  };
  hooks.mouse_product_id = [](const CNimbrelApp& app) { return app.descriptions().Ms.PID; };
  hooks.keyboard_product_id = [](const CNimbrelApp& app) { return app.descriptions().Kb.PID; };
  return hooks;
}

}  // namespace nimbrel
