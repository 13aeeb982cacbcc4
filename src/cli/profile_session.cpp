#include "cli/profile_session.h"

#include <cstdio>
#include <ostream>

#include "app/log.h"
#include "model/macro_lookup.h"
#include "platform/app_platform.h"
#include "platform/xkb_keyboard_layout.h"

namespace nimbrel::cli {

std::string ProfileIdText(std::uint32_t id) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%06X", id);
  return text;
}

ProfileSession::ProfileSession(const Invocation& inv, CliAnswers answers)
    : inv_(inv), prompts_(*inv.err, std::move(answers)) {
  if (inv.options.verbose) {
    std::ostream* err = inv.err;
    SetLogObserver([err](const std::string& text) { *err << text << "\n"; });
  }
  AppOptions options;
  options.data_dir = inv.options.data_dir;
  options.single_instance = false;
  app_ = std::make_unique<CNimbrelApp>(prompts_, MakeLinuxAppPlatform(), DefaultStartupHooks(), options);
  app_->InitInstance();
  if (app_->stage() == CNimbrelApp::Stage::kNotStarted) {
    *inv.err << "nimbrelctl: product data folder not found"
             << (inv.options.data_dir ? ": " + inv.options.data_dir->string() : std::string(" (give --data-dir DIR)"))
             << "\n";
    return;
  }
  if (app_->szDataDir().empty()) {
    *inv.err << "nimbrelctl: no per-user data folder\n";
    return;
  }
  layout_ = XkbKeyboardLayout::ForUser();
  sensor_ = std::make_unique<CurrentSensorLookup>(app_->descriptions());
  ctx_.settings = &app_->gVar();
  ctx_.texts = TextsOf(app_->texts());
  ctx_.layout = layout_.get();
  ctx_.sensor = sensor_.get();
  LoadMacroLibrary(library_, app_->gVar(), app_->szDataDir(), app_->szExeDir());
  macro_lookup_ = std::make_unique<MacroListLookup>(library_.macros, library_.bullets);
  ctx_.macros = macro_lookup_.get();
  models_ = MakeDeviceModels(ModelServices{app_->gVar(), app_->descriptions(), prompts_, ctx_, &mouse_state_});
  store_ = std::make_unique<CProList>(app_->gVar(), ProfileFolders{app_->szExeDir(), app_->szDataDir()}, ids_,
                                      &app_->descriptions());
  store_->SetModels(models_.mouse.get(), models_.keyboard.get(), models_.pad.get());
  store_->LoadProfiles(app_->texts().Text("tc_proname"));
  ok_ = true;
}

ProfileSession::~ProfileSession() {
  store_.reset();
  if (app_) app_->ExitInstance();
  if (inv_.options.verbose) SetLogObserver(nullptr);
}

ProfileRecord* ProfileSession::FindByName(const std::string& name) {
  ProfileRecord* found = store_->FindProfileByName(name);
  if (!found) *inv_.err << "nimbrelctl: no profile named \"" << name << "\"\n";
  return found;
}

int ProfileSession::Save() {
  const int saved = store_->SaveProStore();
  const int id_saved = store_->WriteCurId();
  if (saved && id_saved) return 0;
  *inv_.err << "nimbrelctl: the profile store could not be written to " << store_->ProStorePath().parent_path().string()
            << " (the old store is unchanged)\n";
  return 1;
}

}  // namespace nimbrel::cli
