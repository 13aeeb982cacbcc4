// An assignment made on the key page, applied at once (ApplyNow) to the
// virtual mouse: the mouse's key matrix and macro buffers hold what the page
// stored.
#include <gtest/gtest.h>

#include "descriptions/text_table.h"
#include "keys_world.h"
#include "model/key_code.h"
#include "models/vesk_apply_fixture.h"
#include "ui/keys/key_ms_dlg.h"

namespace nimbrel {
namespace {

// Applies the current profile to the rig's mouse when the page asks.
class RigApply : public ApplyRequester {
 public:
  // Holds references, so the rig and the store must outlive it.
  RigApply(test::MouseRig& rig, CProList& store) : rig_(rig), store_(store) {}
  // Every request is recorded, but only the mouse role is applied: the store's current profile is
  // copied into the rig's profile and the rig's result is recorded.
  void RequestQuietApply(DeviceRole t, ApplyFlags flags) override {
    requests.push_back(flags);
    if (t != DeviceRole::kMouse) return;
    *rig_.pro = *store_.Current();
    results.push_back(rig_.Apply(flags));
  }
  std::vector<ApplyFlags> requests;
  std::vector<int> results;

 private:
  test::MouseRig& rig_;
  CProList& store_;
};

TEST(KeyPageApply, AnAssignmentReachesTheVirtualMouse) {
  test::App();
  test::MouseRig rig;
  // Applies at once, as the header describes, so each stored choice should reach the mouse without
  // a separate save.
  rig.gVar.nApplyNow = 1;
  test::TempDir dir;
  TestPacer pacer;
  LocalClock clock;
  TimeIdMaker ids(pacer, clock);
  // Both profile folders point at the temporary directory, and the rig's profile is copied in and
  // selected so edits land on the same id.
  CProList store(rig.gVar, ProfileFolders{dir.path(), dir.path()}, ids, &rig.desc);
  store.AddProfileCopy(*rig.pro);
  store.SelectProfile(rig.pro->id.get());
  MacroLibrary library;
  library.macro_dir = dir / "Mac";
  StMacro m = InitMacro("Burst", ids, library.macros);
  // A two-event macro, a press then a release of 'B'; its count is checked in the mouse's buffer
  // below.
  m.events[0] = test::Ev('B', 0, 1, 20);
  m.events[1] = test::Ev('B', 0, 0, 0);
  const std::uint32_t macro_id = library.macros.AddMacro(m)->MacroID.get();
  // The model is given the macro and bullet lists so an apply can fill macro buffers.
  rig.model->SetApplyLists(&library.macros, &library.bullets);
  MacroListLookup lookup(library.macros, library.bullets);
  TextTable texts;
  test::RecordingPrompts prompts;
  RigApply apply(rig, store);

  UiServices services;
  services.gVar = &rig.gVar;
  services.desc = &rig.desc;
  services.texts = &texts;
  services.store = &store;
  services.macros = &library;
  services.prompts = &prompts;
  services.apply = &apply;
  // Each edit gets a new ProfileEditor on the store's current profile, sharing the lookup and the
  // apply requester.
  services.Edit = [&](const std::function<EditResult(ProfileEditor&)>& op) {
    ProfileEditor ed(*store.Current(), rig.gVar, rig.desc, &lookup, &apply);
    return op(ed);
  };
  test::FakeKeyPopups popups;
  CKeyMsDlg page(services, popups, nullptr);
  page.SetMouseState(true, true);
  page.RefreshKeys();

  // The first choice uses the queued Ctrl+C capture for slot 3, and the second uses the queued
  // macro id for slot 4. Each brings one key apply that returns 1.
  popups.keys.push_back(CapturedKeys{kModLCtrl, 'C', 0});
  page.OnMenuChoice(0x20000a1, 3);
  popups.macros.push_back(macro_id);
  page.OnMenuChoice(0x5000000, 4);
  ASSERT_EQ(apply.requests, (std::vector<ApplyFlags>{kApplyKeys, kApplyKeys}));
  ASSERT_EQ(apply.results, (std::vector<int>{1, 1}));

  const VirtualMouseState s = rig.mouse->State();
  const int mode = store.Current()->Mouse().nCurMode.get();
  KeyContext ctx;
  ctx.settings = &rig.gVar;
  ctx.macros = &lookup;
  const KeyInfo& combo = store.Current()->Mouse().mode[mode].keys[0][3];
  // Slot 3's matrix entry must equal the hardware code that the stored combo converts to for the
  // Vesk family.
  EXPECT_EQ(s.matrix[mode][3], static_cast<std::uint32_t>(keyinfo_to_hardware_code(KeyFamily::Vesk, combo, ctx)));
  ASSERT_EQ(s.macros.count(1), 1u) << "the macro's buffer was written";
  EXPECT_EQ(s.macros.at(1)[1], 2) << "with its two events";
  // Bits 8–15 of slot 4's matrix entry name the macro buffer, 1 here.
  EXPECT_EQ((s.matrix[mode][4] >> 8) & 0xFF, 1u) << "the key plays buffer 1";
}

}  // namespace
}  // namespace nimbrel
