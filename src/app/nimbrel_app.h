// The application object: the start-up sequence from resolving the folders
// to holding the single-instance lock, and the release sequence at exit.
// Both front ends drive it: the GUI builds its window after InitInstance
// succeeds, the command line reads what it loaded.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/single_instance.h"
#include "base/ini_file.h"
#include "base/user_prompts.h"
#include "descriptions/device_descriptions.h"
#include "descriptions/global_settings.h"
#include "descriptions/text_table.h"

namespace nimbrel {

class CNimbrelApp;

struct AppOptions {
  std::optional<std::filesystem::path> data_dir;  // --data-dir: the product data folder
  bool simulate = false;                          // virtual devices instead of hidraw
  bool single_instance = true;                    // false: skip the lock (read-only tools)
};

// What the start-up needs from the platform. The platform layer fills every
// member (MakeLinuxAppPlatform); the GUI adds the screen width. Tests fill
// them with fakes.
struct AppPlatform {
  // The product data folder (configuration, texts, skins): the explicit
  // folder when given, else the platform's search. Nothing: not found.
  std::function<std::optional<std::filesystem::path>(const std::optional<std::filesystem::path>&)> find_product_dir;
  // The local application data folder, parent of the per-user data folder.
  std::function<std::filesystem::path()> user_data_root;
  // The per-user data folder <root>/<appdir>, created one level deep.
  std::function<std::optional<std::filesystem::path>(const std::filesystem::path&, const std::string&)>
      ensure_user_data_dir;
  // The desktop folder (Log.txt).
  std::function<std::filesystem::path()> desktop_dir;
  // Width in pixels of the primary screen; empty when there is no screen
  // (the 4K hand-over is skipped).
  std::function<int()> primary_screen_width;
  // Starts a program with no arguments; 0 when it started, else the error.
  std::function<int(const std::filesystem::path&)> start_process;
  // The single-instance lock.
  std::function<std::unique_ptr<InstanceLock>()> make_instance_lock;
};

// Work of other subsystems that runs at fixed points of the start-up and the
// release sequence. An empty member is skipped.
struct StartupHooks {
  // Built-in sensor tables (before the settings).
  std::function<void(CNimbrelApp&)> build_sensor_tables;
  // Device descriptions of the families that MsFw, KbFw and PadFw name, read
  // from cfg.ini right after the OPT section (mouse, keyboard, pad).
  std::function<void(CNimbrelApp&)> load_descriptions;
  // Profile templates (ProCfg.ini).
  std::function<void(CNimbrelApp&)> load_profile_templates;
  // Key data: keycfg.kyg or the description's keys for the mouse, the
  // keyboard key tables. The derived limits are set right after.
  std::function<void(CNimbrelApp&)> load_key_data;
  // The skinned-menu support (GUI).
  std::function<void(CNimbrelApp&)> load_menu_library;
  // Product ids for the instance name: the mouse's and the keyboard's PID
  // from their descriptions.
  std::function<int(const CNimbrelApp&)> mouse_product_id;
  std::function<int(const CNimbrelApp&)> keyboard_product_id;
  // Release of the private UI font (GUI), run at exit only when the main
  // window was created and FontName is set.
  std::function<void(CNimbrelApp&)> remove_private_font;
};

// The hooks of the product: every subsystem's loader wired in.
StartupHooks DefaultStartupHooks();

// The instance name of a device combination: "MUTEX_QX_MS_%04X" (mouse
// only, with its product id), "MUTEX_QX_KB_%04X" (keyboard only),
// "MUTEX_QX_COMBOVesk" otherwise.
std::string InstanceName(int ms_fw, int kb_fw, int mouse_pid, int keyboard_pid);

class CNimbrelApp {
 public:
  enum class Stage {
    kNotStarted,
    kFoldersResolved,
    kHandedOver,  // the 4K variant runs in this one's place
    kLoaded,      // settings, descriptions and texts loaded
    kAlreadyRunning,
    kLockBusy,    // a command of the command line held the lock too long (LockHolder says which)
    kOtherBuild,  // a program of another build holds the lock (LockHolder says how it answered)
    kRunning,     // single instance held (or not wanted); the window may run
    kReleased,
  };

  CNimbrelApp(UserPrompts& prompts, AppPlatform platform, StartupHooks hooks, AppOptions options = {});
  ~CNimbrelApp();
  CNimbrelApp(const CNimbrelApp&) = delete;
  CNimbrelApp& operator=(const CNimbrelApp&) = delete;

  // The start-up sequence. True when it completed and the front end should
  // run its main window; false on every early exit (no product folder,
  // handed over to the 4K variant, another instance runs). ExitInstance
  // runs in either case.
  bool InitInstance();
  // The release sequence: gives up the lock when it was taken, logs
  // "Driver exit", removes the private font when the main window was created.
  int ExitInstance();

  // Set by the GUI just before it constructs the main window.
  void SetMainWndCreated() { bMainWndCreated = true; }

  Stage stage() const { return stage_; }
  UserPrompts& prompts() { return prompts_; }
  const AppOptions& options() const { return options_; }

  // Folders: the product data folder (szExeDir) and the per-user data
  // folder (szDataDir).
  const std::filesystem::path& szExeDir() const { return exe_dir_; }
  const std::filesystem::path& szDataDir() const { return data_dir_; }
  const IniFile& cfg() const { return cfg_; }
  GlobalSettings& gVar() { return settings_; }
  const GlobalSettings& gVar() const { return settings_; }
  // The device descriptions, sensor tables, default keys and templates.
  DeviceDescriptions& descriptions() { return *descriptions_; }
  const DeviceDescriptions& descriptions() const { return *descriptions_; }
  TextTable& texts() { return texts_; }
  const TextTable& texts() const { return texts_; }
  const std::string& pszTitle() const { return title_; }
  const std::string& szVersionLabel() const { return version_label_; }
  const std::filesystem::path& text_path() const { return text_path_; }
  const std::string& instance_name() const { return instance_name_; }
  // After kLockBusy: who held the instance lock; after kOtherBuild: how it
  // answered.
  const std::string& LockHolder() const { return lock_holder_; }
  // The lock, while held (the GUI connects its show-window handler).
  InstanceLock* instance_lock() { return lock_ && lock_->Held() ? lock_.get() : nullptr; }

  std::filesystem::path GetSkinDir() const;
  // The chosen skin's colours into the settings (cfg.ini's, then the skin
  // folder's skin.ini); after a change of nSkinsIndex.
  void LoadSkinColours();
  // Reloads the language text of the chosen language (after a change).
  void ReloadTexts();

 private:
  bool HandOverTo4K();

  UserPrompts& prompts_;
  AppPlatform platform_;
  StartupHooks hooks_;
  AppOptions options_;
  Stage stage_ = Stage::kNotStarted;
  std::filesystem::path exe_dir_;
  std::filesystem::path data_dir_;
  IniFile cfg_;
  GlobalSettings settings_;
  std::unique_ptr<DeviceDescriptions> descriptions_ = std::make_unique<DeviceDescriptions>();
  TextTable texts_;
  std::filesystem::path text_path_;
  std::string title_;
  std::string version_label_;
  std::string instance_name_;
  std::string lock_holder_;
  std::unique_ptr<InstanceLock> lock_;
  bool bMainWndCreated = false;
};

}  // namespace nimbrel
