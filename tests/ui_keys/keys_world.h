// A world for the key pages: the program's start-up on the bundled data (a
// per-user folder of the test's own), the device models, the profile store
// and the macro lists, and services whose Edit runs the profile editor on the
// current profile and writes the store as the window does. Pop-ups answer
// from queues and record what they were asked.
#pragma once

#include <deque>
#include <memory>

#include "app/nimbrel_app.h"
#include "devices/models/device_models.h"
#include "devices/models/hid_dev.h"
#include "model/macro_files.h"
#include "model/macro_library.h"
#include "model/macro_lookup.h"
#include "model/profile_store.h"
#include "model/time_id.h"
#include "platform/app_platform.h"
#include "support/test_pacer.h"
#include "ui/keys/key_popups.h"
#include "ui/main/page.h"
#include "ui/ui_fixture.h"

namespace nimbrel::test {

class RecordingApply : public ApplyRequester {
 public:
  void RequestQuietApply(DeviceRole t, ApplyFlags flags) override { requests.push_back({t, flags}); }
  std::vector<std::pair<DeviceRole, ApplyFlags>> requests;
};

class FakeKeyPopups : public KeyPopups {
 public:
  std::optional<CapturedKeys> CaptureKey(QWidget*, std::string_view prompt, bool combo_rec) override {
    asked.push_back("capture:" + std::string(prompt) + (combo_rec ? ":combo" : ""));
    return Take(keys);
  }
  std::optional<long> AskNumber(QWidget*, std::string_view prompt, long) override {
    asked.push_back("number:" + std::string(prompt));
    return Take(numbers);
  }
  std::optional<MoveValue> AskMoveValue(QWidget*, bool scroll, MoveValue) override {
    asked.push_back(scroll ? "scroll" : "move");
    return Take(moves);
  }
  std::optional<std::pair<int, int>> AskStep(QWidget*) override {
    asked.push_back("step");
    return Take(steps);
  }
  std::optional<std::uint32_t> PickColour(QWidget*, std::uint32_t) override {
    asked.push_back("colour");
    return Take(colours);
  }
  std::optional<std::filesystem::path> ChooseFolder(QWidget*, std::string_view) override {
    asked.push_back("folder");
    return Take(folders);
  }
  std::optional<std::uint32_t> PickMacro(QWidget*) override {
    asked.push_back("macro");
    return Take(macros);
  }
  std::optional<FireChoice> EditFireKey(QWidget*, const KeyInfo&) override {
    asked.push_back("fire");
    return Take(fires);
  }
  std::optional<GunResult> EditGunPreset(QWidget*, const KeyInfo&, int) override {
    asked.push_back("gun");
    return Take(guns);
  }
  // Tests send key events whose Qt key is the virtual-key code itself.
  std::uint8_t VirtualKeyOf(const QKeyEvent& e) const override;

  template <class T>
  static std::optional<T> Take(std::deque<std::optional<T>>& q) {
    if (q.empty()) return std::nullopt;
    auto v = q.front();
    q.pop_front();
    return v;
  }
  std::vector<std::string> asked;
  std::deque<std::optional<CapturedKeys>> keys;
  std::deque<std::optional<long>> numbers;
  std::deque<std::optional<MoveValue>> moves;
  std::deque<std::optional<std::pair<int, int>>> steps;
  std::deque<std::optional<std::uint32_t>> colours;
  std::deque<std::optional<std::filesystem::path>> folders;
  std::deque<std::optional<std::uint32_t>> macros;
  std::deque<std::optional<FireChoice>> fires;
  std::deque<std::optional<GunResult>> guns;
};

class KeysWorld : public WithApp {
 public:
  // Runs the start-up; edit lets a test change the settings or descriptions
  // before the profiles are made.
  explicit KeysWorld(const std::function<void(CNimbrelApp&)>& edit = {});
  ~KeysWorld();

  GlobalSettings& gVar() { return app->gVar(); }
  DeviceDescriptions& desc() { return app->descriptions(); }
  ProfileRecord& Pro() { return *store->Current(); }
  KeyInfo& MouseKey(int mode, int set, int slot) { return Pro().Mouse().mode.at(mode).keys.at(set).at(slot); }
  // A macro record added to the list and written to the macro folder.
  std::uint32_t AddMacro(const std::string& name, MacroKind kind = MacroKind::kMacro);
  std::string Text(std::string_view id) const { return app->texts().Text(id); }

  TempDir dir;
  RecordingPrompts prompts;
  LogCapture log;
  std::unique_ptr<CNimbrelApp> app;
  ModelServices* model_services = nullptr;
  DeviceModels models;
  TestPacer pacer;
  LocalClock clock;
  TimeIdMaker ids{pacer, clock};
  std::unique_ptr<CProList> store;
  MacroLibrary library;
  std::unique_ptr<MacroListLookup> lookup;
  std::unique_ptr<CurrentSensorLookup> sensor;
  RecordingApply apply;
  std::array<int, 3> cur_dpi{};
  FakeKeyPopups popups;
  UiServices services;
  std::vector<EditResult> edits;
};

}  // namespace nimbrel::test
