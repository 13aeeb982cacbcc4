#include "cli/profile_session.h"

#include <cstdio>
#include <ostream>

#include "model/macro_lookup.h"
#include "platform/xkb_keyboard_layout.h"

namespace nimbrel::cli {

std::string ProfileIdText(std::uint32_t id) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%06X", id);
  return text;
}

ProfileSession::ProfileSession(const Invocation& inv, CliAnswers answers)
    : inv_(inv), prompts_(*inv.err, std::move(answers)) {
  session_ = AppSession::Open(inv, prompts_);
  if (!session_) return;
  CNimbrelApp& app = session_->app();
  if (app.szDataDir().empty()) {
    *inv.err << "nimbrelctl: no per-user data folder\n";
    return;
  }
  layout_ = XkbKeyboardLayout::ForUser();
  sensor_ = std::make_unique<CurrentSensorLookup>(app.descriptions());
  ctx_.settings = &app.gVar();
  ctx_.texts = TextsOf(app.texts());
  ctx_.layout = layout_.get();
  ctx_.sensor = sensor_.get();
  LoadMacroLibrary(library_, app.gVar(), app.szDataDir(), app.szExeDir());
  macro_lookup_ = std::make_unique<MacroListLookup>(library_.macros, library_.bullets);
  ctx_.macros = macro_lookup_.get();
  models_ = MakeDeviceModels(ModelServices{app.gVar(), app.descriptions(), prompts_, ctx_, &mouse_state_});
  store_ = std::make_unique<CProList>(app.gVar(), ProfileFolders{app.szExeDir(), app.szDataDir()}, ids_,
                                      &app.descriptions());
  store_->SetModels(models_.mouse.get(), models_.keyboard.get(), models_.pad.get());
  store_->LoadProfiles(app.texts().Text("tc_proname"));
  ok_ = true;
}

ProfileSession::~ProfileSession() {
  store_.reset();
  models_ = {};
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
