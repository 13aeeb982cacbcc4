// A program for the window tests: the bundled data, a fresh per-user
// folder, the virtual devices, and the main window built offscreen with
// prompts that tests answer. Settings can be changed before the window is
// built (Configure).
#pragma once

#include <cstdlib>
#include <functional>
#include <memory>

#include "app/nimbrel_app.h"
#include "platform/app_platform.h"
#include "support/test_support.h"
#include "ui/main/boot_prompts.h"
#include "ui/main/nimbrel_dlg.h"
#include "ui/main/window_core.h"
#include "ui/main/window_prompts.h"
#include "ui/ui_fixture.h"

namespace nimbrel::test {

class WindowProgram {
 public:
  // configure runs after the settings were loaded, before the window exists.
  explicit WindowProgram(const std::function<void(CNimbrelApp&)>& configure = {}, bool tray = false,
                         std::filesystem::path data = {}, WindowOptions wo = {}) {
    App();
    setenv("XDG_DATA_HOME", home_.path().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", home_.path().c_str(), 1);
    boot_.SetHeadless(true);
    AppOptions options;
    options.data_dir = data.empty() ? SourceDir() / "data" : data;
    options.simulate = true;
    options.single_instance = false;
    app_ = std::make_unique<CNimbrelApp>(boot_, MakeLinuxAppPlatform(), DefaultStartupHooks(), options);
    app_->InitInstance();
    if (configure) configure(*app_);
    wo.simulate = true;
    core_ = std::make_unique<WindowCore>(*app_, boot_, wo);
    core_->Open();
    WindowParts parts;
    parts.core = core_.get();
    parts.tray_available = [tray] { return tray; };
    parts.open_url = [this](const QString& a) {
      opened.push_back(a.toStdString());
      return true;
    };
    dlg_ = std::make_unique<CNimbrelDlg>(*app_, parts);
    boot_.SetTarget(&recorder_);
    // The core's prompts are the recorder; the window's own pop-ups are
    // skinned dialogs that tests drive directly.
  }
  ~WindowProgram() {
    dlg_.reset();
    core_.reset();
    app_->ExitInstance();
  }
  bool Init() { return dlg_->Init(); }
  CNimbrelDlg& dlg() { return *dlg_; }
  CNimbrelApp& app() { return *app_; }
  WindowCore& core() { return *core_; }
  RecordingPrompts& recorder() { return recorder_; }
  const TempDir& home() const { return home_; }
  std::vector<std::string> opened;

 private:
  TempDir home_;
  BootPrompts boot_;
  RecordingPrompts recorder_;
  std::unique_ptr<CNimbrelApp> app_;
  std::unique_ptr<WindowCore> core_;
  std::unique_ptr<CNimbrelDlg> dlg_;
};

}  // namespace nimbrel::test
