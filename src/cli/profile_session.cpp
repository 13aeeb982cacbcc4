/*
 * Sets up the state the profile commands share, in a fixed order: start-up, a check for the
 * per-user folder, the store lock, then the layout, sensor and macro lookups that fill the key
 * context, the device models built on that context, and the profile store. A failing step prints
 * why and leaves ok_ false, and the later steps are not run. Save writes the store and then the
 * current id, and reports each failure apart.
 */
#include "cli/profile_session.h"

#include <cstdio>
#include <cstdlib>
#include <ostream>

#include "model/macro_lookup.h"
#include "platform/xkb_keyboard_layout.h"

namespace nimbrel::cli {

std::string ProfileIdText(std::uint32_t id) {
  char text[16];
  // At least six hex digits, so 0xA1B2C prints as "0x0A1B2C"; 16 bytes hold the widest id,
  // "0xFFFFFFFF", and its terminator.
  std::snprintf(text, sizeof text, "0x%06X", id);
  return text;
}

std::chrono::milliseconds StoreLockWait() {
  if (const char* text = std::getenv("NIMBREL_LOCK_WAIT_MS")) {
    // A value that does not parse, a negative one or one above an hour (3,600,000 ms) falls back
    // to the default.
    if (const auto ms = ParseNumber(text); ms && *ms >= 0 && *ms <= 3600 * 1000) return std::chrono::milliseconds(*ms);
  }
  return kStoreLockWait;
}

FileLock LockStoresForCommand(const Invocation& inv, const std::filesystem::path& data_dir) {
  // The holder text is the command and its first argument, e.g. "nimbrelctl delete Work".
  std::string words = "nimbrelctl " + inv.command;
  if (!inv.args.empty()) words += " " + inv.args.front();
  StoreLockResult r = LockStores(data_dir, HolderText(words), StoreLockWait());
  if (!r.ok()) *inv.err << "nimbrelctl: " << r.error << "\n";
  return std::move(r.lock);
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
  lock_ = LockStoresForCommand(inv, app.szDataDir());
  if (!lock_.Held()) return;
  layout_ = XkbKeyboardLayout::ForUser();
  sensor_ = std::make_unique<CurrentSensorLookup>(app.descriptions());
  ctx_.settings = &app.gVar();
  ctx_.texts = TextsOf(app.texts());
  ctx_.layout = layout_.get();
  ctx_.sensor = sensor_.get();
  // The library is loaded before macro_lookup_ is built over its lists, and ctx_ is complete
  // before MakeDeviceModels receives it.
  LoadMacroLibrary(library_, app.gVar(), app.szDataDir(), app.szExeDir());
  macro_lookup_ = std::make_unique<MacroListLookup>(library_.macros, library_.bullets);
  ctx_.macros = macro_lookup_.get();
  models_ = MakeDeviceModels(ModelServices{app.gVar(), app.descriptions(), prompts_, ctx_, &mouse_state_});
  store_ = std::make_unique<CProList>(app.gVar(), ProfileFolders{app.szExeDir(), app.szDataDir()}, ids_,
                                      &app.descriptions());
  store_->SetModels(models_.mouse(), models_.keyboard(), models_.pad());
  store_->SetPrompts(&prompts_);
  store_->LoadProfiles(app.texts().Text("tc_proname"));
  ok_ = true;
}

ProfileSession::~ProfileSession() {
  // The store is ended before the models it was handed through SetModels, and then the models.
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
  // Set on every Save, so a later failed Save clears it.
  store_written_ = saved != 0;
  if (!saved) {
    *inv_.err << "nimbrelctl: the profile store could not be written to " << store_->ProStorePath().string()
              << " (the old store is unchanged)\n";
    return 1;
  }
  // The current id is written only after the store was, so a failed store write leaves the current
  // id untouched too.
  if (!store_->WriteCurId()) {
    *inv_.err << "nimbrelctl: the profiles were saved to " << store_->ProStorePath().string()
              << ", but the current profile could not be recorded in " << store_->CurIdPath().string() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace nimbrel::cli
