/*
 * Runs the application start-up in a fixed order: find the product folder, maybe hand over to a 4K
 * build, load cfg.ini and the global settings, run the loader hooks, settle the per-user data
 * folder, read lang.ini's lists, load the texts, and take the single-instance lock. Platform
 * services and subsystem loaders arrive as std::function members, and an empty one is skipped or
 * given a default, so tests can drive the sequence with fakes. stage_ records how far start-up
 * got.
 */
#include "app/nimbrel_app.h"

#include <cstdio>
#include <ctime>

#include "base/file_io.h"
#include "base/log.h"
#include "descriptions/settings_loader.h"

namespace nimbrel {

namespace fs = std::filesystem;

namespace {

// Primary screens at least this wide (3840 pixels, 4K UHD) hand over to the 4K variant.
constexpr int k4KScreenWidth = 3840;
constexpr std::size_t kVersionLabelChars = 49;

void Run(const std::function<void(CNimbrelApp&)>& hook, CNimbrelApp& app) {
  if (hook) hook(app);
}

// Keeps the first max_chars UTF-8 characters by counting only lead bytes, since continuation bytes
// (10xxxxxx) are skipped, so a multi-byte character is never split. For "aéb" with max 2, the cut
// falls before 'b' and gives "aé".
std::string CutChars(std::string text, std::size_t max_chars) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (chars == max_chars) {
      text.resize(i);
      break;
    }
    ++chars;
  }
  return text;
}

}  // namespace

// Mouse-only and keyboard-only setups get a name tied to their product id: ms_fw=1, kb_fw=0 and
// mouse_pid=0x1A2B give "MUTEX_QX_MS_1A2B". Setups with both set or neither set share the combo
// name.
std::string InstanceName(int ms_fw, int kb_fw, int mouse_pid, int keyboard_pid) {
  char name[50];
  if (ms_fw != 0 && kb_fw == 0) {
    std::snprintf(name, sizeof name, "MUTEX_QX_MS_%04X", static_cast<unsigned>(mouse_pid));
  } else if (ms_fw == 0 && kb_fw != 0) {
    std::snprintf(name, sizeof name, "MUTEX_QX_KB_%04X", static_cast<unsigned>(keyboard_pid));
  } else {
    std::snprintf(name, sizeof name, "MUTEX_QX_COMBOVesk");
  }
  return name;
}

CNimbrelApp::CNimbrelApp(UserPrompts& prompts, AppPlatform platform, StartupHooks hooks, AppOptions options)
    : prompts_(prompts), platform_(std::move(platform)), hooks_(std::move(hooks)), options_(std::move(options)) {}

// Covers an app destroyed while lock_ is still set, that is, without ExitInstance having dropped
// it.
CNimbrelApp::~CNimbrelApp() {
  if (lock_) lock_->Release();
}

// True only when the screen is wide enough, <exe_dir>/4K/nimbrel is a regular file and
// start_process returns 0. A missing start_process counts as error -1 and is logged like a failed
// start.
bool CNimbrelApp::HandOverTo4K() {
  if (!platform_.primary_screen_width || platform_.primary_screen_width() < k4KScreenWidth) return false;
  const fs::path variant = ResolveNoCase(ResolveNoCase(exe_dir_ / "4K") / "nimbrel");
  std::error_code ec;
  if (!fs::is_regular_file(variant, ec)) return false;
  const int err = platform_.start_process ? platform_.start_process(variant) : -1;
  if (err == 0) return true;
  g_pfnLog("CreateProcess Failed. Err=0x%x", static_cast<unsigned>(err));
  return false;
}

bool CNimbrelApp::InitInstance() {
  // The product data folder plays the part of the executable folder: every
  // configuration, text and skin file is read from it.
  const auto product_dir = platform_.find_product_dir ? platform_.find_product_dir(options_.data_dir)
                                                      : std::optional<fs::path>{};
  // Without a product folder nothing can be read, so start-up stops while stage_ is still
  // kNotStarted.
  if (!product_dir) return false;
  exe_dir_ = *product_dir;
  stage_ = Stage::kFoldersResolved;

  if (HandOverTo4K()) {
    stage_ = Stage::kHandedOver;
    return false;
  }

  Run(hooks_.build_sensor_tables, *this);

  // Kept as a member because LoadSkinColours reads cfg.ini again each time the skin changes.
  cfg_ = IniFile::Load(ResolveNoCase(exe_dir_ / "cfg.ini"));
  const fs::path desktop = platform_.desktop_dir ? platform_.desktop_dir() : fs::path();
  LoadGlobalSettings(cfg_, prompts_, settings_,
                     [&desktop](const GlobalSettings& g) { InitLog(g.nDebug, desktop); });
  Run(hooks_.load_descriptions, *this);

  Run(hooks_.load_profile_templates, *this);

  const fs::path root = platform_.user_data_root ? platform_.user_data_root() : fs::path();
  std::optional<fs::path> data_dir;
  if (platform_.ensure_user_data_dir) data_dir = platform_.ensure_user_data_dir(root, settings_.szAppDir);
  // The fallback keeps start-up going with a path that was not created, or with the root itself
  // when AppDir is empty.
  if (!data_dir) {
    g_pfnLog("CreateDirectory failed, %s", (root / settings_.szAppDir).c_str());
    data_dir = settings_.szAppDir.empty() ? root : root / settings_.szAppDir;
  }
  data_dir_ = *data_dir;

  Run(hooks_.load_key_data, *this);
  SetDerivedLimits(settings_);

  const IniFile lang = IniFile::Load(ResolveNoCase(data_dir_ / "lang.ini"));
  LoadSkinAndLangLists(cfg_, lang, prompts_, settings_);
  LoadSkinColours();

  // GetTextPath reads the settings that LoadSkinAndLangLists just updated, so the texts load only
  // after the language list.
  text_path_ = GetTextPath(settings_, exe_dir_);
  texts_.LoadTexts(text_path_);

  title_ = settings_.szTitle.empty() ? texts_.Text("tc_title") : settings_.szTitle;

  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  g_pfnLog("%s", std::string(50, '-').c_str());
  g_pfnLog("Launch %04d-%d-%d:%dH, Ver=%s, Title=%s", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
           local.tm_hour, settings_.szVer.c_str(), title_.c_str());

  if (!settings_.szVer.empty()) {
    version_label_ = CutChars(texts_.Text("tc_version") + " " + settings_.szVer, kVersionLabelChars);
  }
  stage_ = Stage::kLoaded;

  Run(hooks_.load_menu_library, *this);

  const int mouse_pid = hooks_.mouse_product_id ? hooks_.mouse_product_id(*this) : 0;
  const int keyboard_pid = hooks_.keyboard_product_id ? hooks_.keyboard_product_id(*this) : 0;
  instance_name_ = InstanceName(settings_.nMsFw, settings_.nKbFw, mouse_pid, keyboard_pid);
  // kAcquired and kFailed both fall through to kRunning. After kFailed the lock object stays in
  // lock_, but instance_lock() hands it out only while Held().
  if (options_.single_instance && platform_.make_instance_lock) {
    lock_ = platform_.make_instance_lock();
    const InstanceLock::Result r = lock_ ? lock_->Acquire(instance_name_) : InstanceLock::Result::kFailed;
    if (r == InstanceLock::Result::kAlreadyRunning) {
      g_pfnLog("ALREADY_EXISTS, hWnd=%x", static_cast<unsigned>(lock_->OtherInstance()));
      lock_.reset();
      stage_ = Stage::kAlreadyRunning;
      return false;
    }
    if (r == InstanceLock::Result::kOtherBuild) {
      // It can be asked nothing, not even to show its window.
      lock_holder_ = lock_->Holder();
      lock_.reset();
      stage_ = Stage::kOtherBuild;
      return false;
    }
    if (r == InstanceLock::Result::kBusy) {
      // Two writers of the devices and the store never: the command line
      // holds the lock for one command, and a start that waited in vain ends.
      lock_holder_ = lock_->Holder();
      g_pfnLog("Instance lock held by %s", lock_holder_.c_str());
      lock_.reset();
      stage_ = Stage::kLockBusy;
      return false;
    }
  }
  stage_ = Stage::kRunning;
  return true;
}

int CNimbrelApp::ExitInstance() {
  // A second call returns at once, so a front end may call it on every exit path.
  if (stage_ == Stage::kReleased) return 0;
  if (lock_) {
    lock_->Release();
    lock_.reset();
  }
  g_pfnLog("Driver exit");
  if (bMainWndCreated && !settings_.szFontName.empty()) Run(hooks_.remove_private_font, *this);
  stage_ = Stage::kReleased;
  return 0;
}

fs::path CNimbrelApp::GetSkinDir() const { return nimbrel::GetSkinDir(settings_, exe_dir_); }

void CNimbrelApp::LoadSkinColours() { nimbrel::LoadSkinColours(cfg_, GetSkinDir(), settings_); }

void CNimbrelApp::ReloadTexts() {
  text_path_ = GetTextPath(settings_, exe_dir_);
  texts_.LoadTexts(text_path_);
}

}  // namespace nimbrel
