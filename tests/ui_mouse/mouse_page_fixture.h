// The mouse pages built alone: the bundled cfg.ini, texts and skins, a
// profile store on temporary folders whose current profile the mouse model
// reset, and immediate applies that go to a virtual mouse, so a test can
// check what a page stored and what reached the mouse.
#pragma once

#include <QDialog>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "descriptions/settings_loader.h"
#include "descriptions/text_table.h"
#include "model/profile_editor.h"
#include "model/profile_store.h"
#include "models/vesk_apply_fixture.h"
#include "ui/main/page.h"
#include "ui_fixture_mouse.h"

namespace nimbrel::test {

class PacerClockUi : public TimeOfDayClock {
 public:
  explicit PacerClockUi(TestPacer& pacer) : pacer_(pacer) {}
  TimeOfDay Now() override {
    const long long ms = 10LL * 3600 * 1000 + pacer_.now_ms();
    return TimeOfDay{static_cast<int>(ms / 3600000 % 24), static_cast<int>(ms / 60000 % 60),
                     static_cast<int>(ms / 1000 % 60), static_cast<int>(ms % 1000)};
  }

 private:
  TestPacer& pacer_;
};

// Immediate applies: recorded, and for the mouse run on the virtual mouse
// with the current profile once the edit that asked for them is over (as
// the apply thread takes its copy of the profile only after the edit let go
// of the store).
class ApplyToVirtualMouse : public ApplyRequester {
 public:
  ApplyToVirtualMouse(MouseRig& rig, CProList*& store) : rig_(rig), store_(store) {}
  void RequestQuietApply(DeviceRole t, ApplyFlags flags) override {
    requests.push_back({t, flags});
    if (t == DeviceRole::kMouse) pending_.push_back(flags);
  }
  void RunPending() {
    for (ApplyFlags flags : pending_)
      if (store_ && store_->Current())
        results.push_back(rig_.model->Apply(*store_->Current(), nullptr, flags));
    pending_.clear();
  }
  std::vector<std::pair<DeviceRole, ApplyFlags>> requests;
  std::vector<int> results;

 private:
  std::vector<ApplyFlags> pending_;
  MouseRig& rig_;
  CProList*& store_;
};

struct MousePages : WithApp {
  MouseRig rig;
  TextTable texts;
  TempDir exe, data;
  PacerClockUi clock{rig.pacer};
  TimeIdMaker ids{rig.pacer, clock};
  std::unique_ptr<CProList> store_owner;
  CProList* store = nullptr;
  ApplyToVirtualMouse apply{rig, store};
  std::array<int, 3> cur_dpi{0, 0, 0};
  UiServices services;

  // configure runs after the bundled cfg.ini is read and before the
  // profile is made (to change options or the sensor).
  explicit MousePages(const std::function<void(GlobalSettings&, DeviceDescriptions&)>& configure = {}) {
    const std::filesystem::path product = SourceDir() / "data";
    const IniFile cfg = IniFile::Load(product / "cfg.ini");
    LoadGlobalSettings(cfg, rig.prompts, rig.gVar);
    DeviceDescriptions d;
    LoadDeviceDescriptions(cfg, rig.gVar, rig.prompts, d);
    LoadDescriptionKeyData(cfg, rig.gVar, rig.prompts, d, nullptr);
    rig.desc = d;
    if (configure) configure(rig.gVar, rig.desc);
    texts.LoadTexts(product / "Text" / "en" / "text.xml");
    store_owner = std::make_unique<CProList>(rig.gVar, ProfileFolders{exe.path(), data.path()}, ids, &rig.desc);
    store = store_owner.get();
    store->SetModels(rig.model.get(), nullptr, nullptr);
    ProfileRecord fresh{};
    store->NewProfile(fresh, "P1");
    ProfileRecord* p = store->AddProfileCopy(fresh);
    store->SelectProfile(p->id);
    rig.prompts.Clear();
    services.skin = MakeSkinContext(rig.gVar, product, &rig.prompts);
    services.gVar = &rig.gVar;
    services.desc = &rig.desc;
    services.texts = &texts;
    services.store = store;
    services.prompts = &rig.prompts;
    services.apply = &apply;
    services.cur_dpi_level = &cur_dpi;
    services.Edit = [this](const std::function<EditResult(ProfileEditor&)>& op) {
      ProfileEditor ed(*store->Current(), rig.gVar, rig.desc, nullptr, &apply, &cur_dpi);
      EditResult r = op(ed);
      if (r.refused()) rig.prompts.ShowMessage(RefusalText(r, TextsOf(texts)));
      apply.RunPending();
      return r;
    };
  }
  ProfileRecord& Pro() { return *store->Current(); }
  MouseModeBlock& Mode() { return Pro().Mouse().mode[static_cast<std::size_t>(Pro().Mouse().nCurMode)]; }
};

}  // namespace nimbrel::test
