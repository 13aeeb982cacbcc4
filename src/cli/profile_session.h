// What the profile commands share: the start-up on the product data (as
// `info` and `describe` run it), the device models of the configured
// devices, and the profile store loaded as the main window loads it.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/nimbrel_app.h"
#include "base/pacer.h"
#include "cli/app_session.h"
#include "cli/cli.h"
#include "cli/cli_prompts.h"
#include "descriptions/device_descriptions.h"
#include "devices/hid/drv_vesk.h"
#include "devices/models/device_models.h"
#include "model/keyboard_layout.h"
#include "model/macro_library.h"
#include "model/profile_store.h"
#include "model/store_sync.h"
#include "model/time_id.h"

namespace nimbrel::cli {

class ProfileSession {
 public:
  // Runs the start-up, takes the store lock of the per-user folder (waiting
  // a bounded time, see StoreLockWait) and loads the profiles; check ok()
  // before use (when false the reason has been printed). The lock is held
  // until the session ends, so that the whole command is one
  // read–change–write of the stores.
  ProfileSession(const Invocation& inv, CliAnswers answers);
  ~ProfileSession();
  ProfileSession(const ProfileSession&) = delete;
  ProfileSession& operator=(const ProfileSession&) = delete;

  bool ok() const { return ok_; }
  CNimbrelApp& app() { return session_->app(); }
  CliPrompts& prompts() { return prompts_; }
  CProList& store() { return *store_; }
  const KeyContext& keys() const { return ctx_; }
  const DeviceModels& models() const { return models_; }
  const TextTable& texts() const { return session_->app().texts(); }
  const MacroLibrary& macros() const { return library_; }
  // The mouse state the models read (the current DPI level of each mode):
  // what the mouse reported when a command looked for it, else zeros.
  MouseDeviceState& mouse_state() { return mouse_state_; }

  // The profile of that name (without regard to case); prints the refusal
  // and gives none when there is none.
  ProfileRecord* FindByName(const std::string& name);
  // Saves the store and the current id as the program does at exit. 0 when
  // both were written, else 1 (printed: which of the two failed).
  int Save();
  // Whether the last Save wrote pro.dct.
  bool StoreWritten() const { return store_written_; }
  // For a command that runs long and shares the stores (monitor): gives
  // the lock up after the load; it then saves through a StoreSync.
  void ReleaseStoreLock() { lock_.Release(); }

 private:
  const Invocation& inv_;
  CliPrompts prompts_;
  std::unique_ptr<AppSession> session_;
  FileLock lock_;
  RealPacer pacer_;
  LocalClock clock_;
  TimeIdMaker ids_{pacer_, clock_};
  std::unique_ptr<KeyboardLayout> layout_;
  std::unique_ptr<CurrentSensorLookup> sensor_;
  MacroLibrary library_;
  std::unique_ptr<MacroLookup> macro_lookup_;
  KeyContext ctx_;
  MouseDeviceState mouse_state_;
  DeviceModels models_;
  std::unique_ptr<CProList> store_;
  bool ok_ = false;
  bool store_written_ = false;
};

// How long a command waits for the store lock: NIMBREL_LOCK_WAIT_MS when
// set (a number of milliseconds), else kStoreLockWait.
std::chrono::milliseconds StoreLockWait();
// Takes the store lock of the per-user folder for the command; prints why
// and gives a lock that is not held when it cannot.
FileLock LockStoresForCommand(const Invocation& inv, const std::filesystem::path& data_dir);

// "0x0A1B2C": a profile id as the commands print it.
std::string ProfileIdText(std::uint32_t id);

}  // namespace nimbrel::cli
