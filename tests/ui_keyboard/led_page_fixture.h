// The keyboard and pad lighting pages built alone: the bundled cfg.ini,
// texts and skins, a profile store on temporary folders whose current
// profile the keyboard and pad models reset, and immediate applies that run
// on a virtual keyboard and a virtual pad, so a test can check what a page
// stored and what reached the device.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "descriptions/settings_loader.h"
#include "descriptions/text_table.h"
#include "devices/models/dev_pad.h"
#include "devices/models/dev_tarn.h"
#include "devices/virtual/virtual_hid_access.h"
#include "devices/virtual/virtual_pad.h"
#include "devices/virtual/virtual_tarn_keyboard.h"
#include "keyboard_fixture.h"
#include "model/macro_list.h"
#include "model/profile_editor.h"
#include "model/profile_store.h"
#include "model/time_id.h"
#include "support/test_pacer.h"
#include "ui/main/page.h"

namespace nimbrel::test {

class FixedClock : public TimeOfDayClock {
 public:
  TimeOfDay Now() override { return TimeOfDay{10, 0, 0, 0}; }
};

struct NullSink : EventSink {
  void Post(Event) override {}
};

// Immediate applies: recorded, and run at once on the virtual devices with
// the current profile.
class ApplyToVirtualDevices : public ApplyRequester {
 public:
  std::function<void(DeviceRole, ApplyFlags)> run;
  void RequestQuietApply(DeviceRole t, ApplyFlags flags) override {
    requests.push_back({t, flags});
    if (run) run(t, flags);
  }
  bool IsApplying(DeviceRole t) const override { return t == DeviceRole::kPad && pad_busy; }
  std::vector<std::pair<DeviceRole, ApplyFlags>> requests;
  bool pad_busy = false;
};

struct LedPages : WithApp {
  GlobalSettings gVar;
  DeviceDescriptions desc;
  RecordingPrompts prompts;
  TextTable texts;
  TempDir exe, data;
  TestPacer pacer;
  FixedClock clock;
  TimeIdMaker ids{pacer, clock};
  VirtualHidAccess access;
  std::shared_ptr<VirtualTarnKeyboard> keyboard = VirtualTarnKeyboard::Create();
  std::shared_ptr<VirtualPad> pad = VirtualPad::Create();
  std::unique_ptr<CDevTarn> kb_model;
  std::unique_ptr<CDevPad> pad_model;
  CDrvTarn* kb_drv = nullptr;
  CDrvPad* pad_drv = nullptr;
  MacroList macros{MacroKind::kMacro};
  NullSink sink;
  std::unique_ptr<CProList> store;
  ApplyToVirtualDevices apply;
  UiServices services;

  // configure runs after the bundled cfg.ini is read and before the profile
  // is made (to change options).
  explicit LedPages(const std::function<void(GlobalSettings&, DeviceDescriptions&)>& configure = {}) {
    const std::filesystem::path product = SourceDir() / "data";
    const IniFile cfg = IniFile::Load(product / "cfg.ini");
    LoadGlobalSettings(cfg, prompts, gVar);
    LoadDeviceDescriptions(cfg, gVar, prompts, desc);
    LoadDescriptionKeyData(cfg, gVar, prompts, desc, nullptr);
    gVar.nApplyNow = 1;
    if (configure) configure(gVar, desc);
    texts.LoadTexts(product / "Text" / "en" / "text.xml");
    access.Add(keyboard);
    access.Add(pad);
    KeyContext keys;
    keys.settings = &gVar;
    kb_model = std::make_unique<CDevTarn>(ModelServices{gVar, desc, prompts, keys});
    auto kd = std::make_unique<CDrvTarn>(access, pacer, UsbId{keyboard->vendor_id(), keyboard->product_id()});
    EXPECT_EQ(kd->FindDev(), Discovery::kFound);
    kb_drv = kd.get();
    kb_model->SetDriver(std::move(kd));
    pad_model = std::make_unique<CDevPad>(ModelServices{gVar, desc, prompts, KeyContext{}});
    auto pd = std::make_unique<CDrvPad>(access, pacer, UsbId{pad->vendor_id(), pad->product_id()});
    EXPECT_EQ(pd->FindDev(), Discovery::kFound);
    pad_drv = pd.get();
    pad_model->SetDriver(std::move(pd));
    store = std::make_unique<CProList>(gVar, ProfileFolders{exe.path(), data.path()}, ids, &desc);
    store->SetModels(nullptr, kb_model.get(), pad_model.get());
    auto fresh = std::make_unique<ProfileRecord>();
    store->NewProfile(*fresh, "P1");
    ProfileRecord* p = store->AddProfileCopy(*fresh);
    store->SelectProfile(p->id);
    apply.run = [this](DeviceRole t, ApplyFlags flags) {
      if (t == DeviceRole::kKeyboard) {
        KbApplyIo io;
        io.drv = kb_drv;
        io.pacer = &pacer;
        io.progress_sink = &sink;
        io.macros = &macros;
        kb_model->ApplySetting(Pro(), io, flags);
      } else if (t == DeviceRole::kPad) {
        pad_model->Apply_PAD_STD(Pro(), pad_drv, &pacer, &sink);
      }
    };
    prompts.Clear();
    services.skin = MakeSkinContext(gVar, product, &prompts);
    services.gVar = &gVar;
    services.desc = &desc;
    services.texts = &texts;
    services.store = store.get();
    services.prompts = &prompts;
    services.apply = &apply;
    services.Edit = [this](const std::function<EditResult(ProfileEditor&)>& op) {
      ProfileEditor ed(Pro(), gVar, desc, nullptr, &apply);
      EditResult r = op(ed);
      if (r.refused()) prompts.ShowMessage(RefusalText(r, TextsOf(texts)));
      return r;
    };
  }
  ProfileRecord& Pro() { return *store->Current(); }
  KeyboardSection& Kb() { return Pro().Keyboard(); }
  PadSection& PadSec() { return Pro().Pad(); }
};

}  // namespace nimbrel::test
