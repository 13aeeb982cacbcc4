/*
 * Builds the world the key-page tests run in. It starts the app in simulate mode on the bundled
 * data, with XDG_DATA_HOME pointed into the test's temporary folder. It then loads the macro
 * library, the lookups, the device models and the profile store, in that order, because each later
 * step reads what the earlier ones made. The UiServices filled in last point at members of this
 * object, so the world must outlive any page built from those services.
 */
#include "keys_world.h"

#include <QKeyEvent>

#include "model/macro_list.h"

namespace nimbrel::test {

// Only the low byte of the Qt key is kept. A test that sends a virtual-key code as the key gets
// that code back unchanged, while codes above 255 wrap.
std::uint8_t FakeKeyPopups::VirtualKeyOf(const QKeyEvent& e) const {
  return static_cast<std::uint8_t>(e.key() & 0xFF);
}

KeysWorld::KeysWorld(const std::function<void(CNimbrelApp&)>& edit) {
  ::setenv("XDG_DATA_HOME", (dir / "home").c_str(), 1);
  AppOptions options;
  options.data_dir = SourceDir() / "data";
  options.single_instance = false;
  options.simulate = true;
  app = std::make_unique<CNimbrelApp>(prompts, MakeLinuxAppPlatform(), DefaultStartupHooks(), options);
  app->InitInstance();
  // The hook runs after InitInstance but before the macros and profiles load, so changes it makes
  // to settings or descriptions shape everything loaded after it.
  if (edit) edit(*app);
  LoadMacroLibrary(library, app->gVar(), app->szDataDir(), app->szExeDir());
  lookup = std::make_unique<MacroListLookup>(library.macros, library.bullets);
  sensor = std::make_unique<CurrentSensorLookup>(app->descriptions());
  KeyContext ctx;
  ctx.settings = &app->gVar();
  ctx.texts = TextsOf(app->texts());
  ctx.sensor = sensor.get();
  ctx.macros = lookup.get();
  models = MakeDeviceModels(ModelServices{app->gVar(), app->descriptions(), prompts, ctx, nullptr});
  store = std::make_unique<CProList>(app->gVar(), ProfileFolders{app->szExeDir(), app->szDataDir()}, ids,
                                     &app->descriptions());
  store->SetModels(models.mouse(), models.keyboard(), models.pad());
  store->LoadProfiles(app->texts().Text("tc_proname"));

  services.skin = MakeSkinContext(app->gVar(), app->szExeDir(), &prompts);
  services.gVar = &app->gVar();
  services.desc = &app->descriptions();
  services.texts = &app->texts();
  services.store = store.get();
  services.macros = &library;
  services.prompts = &prompts;
  services.apply = &apply;
  services.cur_dpi_level = &cur_dpi;
  // With no current profile, Edit refuses with a literal message. Otherwise it runs op on a fresh
  // ProfileEditor, shows any refusal text through the recording prompts, and saves the store only
  // when the result says it was stored. Every result, refused or not, is appended to edits.
  services.Edit = [this](const std::function<EditResult(ProfileEditor&)>& op) {
    ProfileRecord* cur = store->Current();
    if (!cur) return EditResult::RefusedLiteral("No profile");
    ProfileEditor ed(*cur, app->gVar(), app->descriptions(), lookup.get(), &apply, &cur_dpi);
    EditResult r = op(ed);
    if (r.refused()) prompts.ShowMessage(RefusalText(r, TextsOf(app->texts())));
    if (r.stored()) store->SaveProStore();
    edits.push_back(r);
    return r;
  };
}

KeysWorld::~KeysWorld() {
  // The store and the models are released before ExitInstance, because both were built from
  // references to the app's settings and descriptions.
  store.reset();
  models = {};
  app->ExitInstance();
}

// The return value is 0 when the list's AddMacro yields null. The file is written only when
// MacroFileIn gives a path, and it is written from m, the record as built before it was added.
std::uint32_t KeysWorld::AddMacro(const std::string& name, MacroKind kind) {
  MacroList& list = library.ListFor(kind);
  StMacro m = InitMacro(name, ids, list);
  StMacro* added = list.AddMacro(m);
  const auto file = MacroFileIn(library.FolderFor(kind), name, kind);
  if (file) save_macro_to_file_mcb(*file, m, false);
  return added ? added->MacroID.get() : 0;
}

}  // namespace nimbrel::test
