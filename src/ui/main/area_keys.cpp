// The keys area of the main window: the key page, the function picker, the macro and bullet
// editors, the gun and fire pages.
#include <QFileDialog>
#include <QKeyEvent>
#include <QPointer>

#include "descriptions/text_table.h"
#include "model/bullet.h"
#include "model/macro_files.h"
#include "model/macro_library.h"
#include "model/profile_macro_users.h"
#include "model/profile_store.h"
#include "ui/controls/skin_menu.h"
#include "ui/keyboard/led_kb_dlg.h"
#include "ui/keys/bullet_dlg.h"
#include "ui/keys/chiji_dlg.h"
#include "ui/keys/firekey_dlg.h"
#include "ui/keys/key_fun_pick_dlg.h"
#include "ui/keys/key_ms_dlg.h"
#include "ui/keys/key_small_popups.h"
#include "ui/keys/macro_dlg.h"
#include "ui/keys/pick_macro_dlg.h"
#include "ui/main/areas.h"
#include "ui/main/key_event_vk.h"
#include "ui/mouse/color_panel_dlg.h"
#include "ui/mouse/key_mark_dlg.h"
#include "ui/mouse/temp_dlg.h"
#include "ui/tour/tour.h"

namespace nimbrel {

namespace {

// Every capture point of this area reads keys through the window's one
// table, so a key is stored as the same code wherever it was typed.
std::uint8_t StoredKeyOf(const QKeyEvent& e) {
  // VirtualKeyOf gives an int, and only 1..255 fit the stored byte; zero, negatives and larger
  // codes all become 0. For example, vk 0x41 is stored as 0x41 and vk 0x100 as 0.
  const int vk = nimbrel::VirtualKeyOf(e);
  return vk > 0 && vk <= 0xFF ? static_cast<std::uint8_t>(vk) : 0;
}

// The pop-ups of this area as the running program shows them.
class AreaKeyPopups final : public KeyPagePopups {
 public:
  using KeyPagePopups::KeyPagePopups;

  // Runs the capture dialog modally. Cancelling or closing it gives nullopt, so the caller keeps
  // its old key; otherwise the caller gets what the dialog captured, with combo_rec passed
  // straight through.
  std::optional<CapturedKeys> CaptureKey(QWidget* owner, std::string_view prompt, bool combo_rec) override {
    CKeyCaptureDlg dlg(services_, *this, prompt, combo_rec, owner);
    if (dlg.Exec() != CKeysDialog::kOk) return std::nullopt;
    return dlg.Result();
  }
  // Same pattern in the number mode of the value dialog: initial is what the dialog starts from,
  // and nullopt means the user backed out.
  std::optional<long> AskNumber(QWidget* owner, std::string_view prompt, long initial) override {
    CValueDlg dlg(services_, CValueDlg::Mode::kNumber, prompt, initial, owner);
    if (dlg.Exec() != CKeysDialog::kOk) return std::nullopt;
    return dlg.Number();
  }
  // The count pop-up of the mouse pages: a direction and a count 0..127.
  std::optional<MoveValue> AskMoveValue(QWidget* owner, bool scroll, MoveValue) override {
    // The MoveValue passed in is not used: the dialog starts from its own state, and only the
    // prompt text id changes between scroll and move.
    CTempDlg dlg(services_, owner, scroll ? CTempDlg::kScroll : CTempDlg::kMove,
                 QString::fromStdString(services_.Text(scroll ? "tc_macro_msg23" : "tc_macro_msg24")));
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    // The count is masked to seven bits, so a count of 130 would be stored as 2; the selected
    // value is narrowed to a byte as it is.
    return MoveValue{static_cast<std::uint8_t>(dlg.SelectedValue()), static_cast<std::uint8_t>(dlg.Count() & 0x7F)};
  }
  // The step mode of the same value dialog starts at 0 and hands back the dialog's pair unchanged.
  std::optional<std::pair<int, int>> AskStep(QWidget* owner) override {
    CValueDlg dlg(services_, CValueDlg::Mode::kStep, services_.Text("tc_bullet1"), 0, owner);
    if (dlg.Exec() != CKeysDialog::kOk) return std::nullopt;
    return dlg.Step();
  }
  // This dialog is a plain QDialog run with exec(), so it is checked against QDialog::Accepted
  // rather than CKeysDialog::kOk.
  std::optional<std::uint32_t> PickColour(QWidget* owner, std::uint32_t initial) override {
    CColorPanelDlg dlg(&services_, owner, initial);
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    return dlg.Result();
  }
  // getExistingDirectory returns an empty string when the user cancels, which becomes nullopt
  // here.
  std::optional<std::filesystem::path> ChooseFolder(QWidget* owner, std::string_view title) override {
    const QString dir = QFileDialog::getExistingDirectory(owner, QString::fromStdString(std::string(title)));
    if (dir.isEmpty()) return std::nullopt;
    return std::filesystem::path(dir.toStdString());
  }
  // Routes through StoredKeyOf so that keys captured inside these pop-ups match keys captured
  // anywhere else in the area.
  std::uint8_t VirtualKeyOf(const QKeyEvent& e) const override { return StoredKeyOf(e); }
};

// Owns no widgets. The key page is a child of the window, the editors are stack objects inside the
// Open calls, and the QPointers below only track what is currently open so that CloseEditors and
// the picture link can reach it.
class KeysArea final : public Area {
 public:
  // The key page exists only when a mouse firmware is configured (nMsFw non-zero); otherwise page_
  // stays null, pages stays empty, and every hook below returns early. The page starts as
  // disconnected until DeviceStatus reports the mouse.
  explicit KeysArea(const AreaContext& ctx) : ctx_(ctx), popups_(*ctx.services) {
    const GlobalSettings& g = *ctx.services->gVar;
    if (g.nMsFw != 0) {
      page_ = new CKeyMsDlg(*ctx.services, popups_, ctx.window);
      page_->SetMouseState(true, false);
      pages.emplace_back(PageSlot::kMouseKeys, page_);
    }
  }

  // The chosen role is ignored; the link is retried on every selection because the mouse area may
  // build the picture after this area's constructor ran.
  void DeviceSelected(DeviceRole) override { LinkPicture(); }
  // Only mouse arrivals and departures matter. The page is told the new connection state and then
  // redraws its keys so they show it.
  void DeviceStatus(DeviceRole kind, bool connected) override {
    if (kind != DeviceRole::kMouse || !page_) return;
    LinkPicture();
    page_->SetMouseState(true, connected);
    page_->RefreshKeys();
  }
  // Runs after the window reloaded every page from the profile, so the key texts are refreshed
  // from the newly loaded data.
  void ProfileShown() override {
    LinkPicture();
    if (page_) page_->RefreshKeys();
  }

  // The mouse picture beside the page (built by the mouse area, in whatever
  // order the areas come): the key under the pointer lights up there, and a
  // click on a key of the picture opens that key's function menu here.
  void LinkPicture() {
    // The link is made once: while picture_ still points at a live picture, later calls return at
    // once. If the picture is destroyed, the QPointer clears and a later call links again.
    if (!page_ || picture_) return;
    // The pages carry no meta-object of their own: look by their C++ type.
    for (QObject* child : ctx_.window->children())
      if (auto* p = dynamic_cast<CKeyMarkDlg*>(child)) picture_ = p;
    if (!picture_) return;
    // Each callback captures a QPointer to the other widget, so the two pages refer to each other
    // without owning anything, and a call after either is destroyed does nothing.
    QPointer<CKeyMarkDlg> picture(picture_);
    page_->SetHighlightHook([picture](int key) {
      if (picture) picture->SelectKey(key);
    });
    QPointer<CKeyMsDlg> page(page_);
    picture_->onKeyClicked = [page](int key) {
      if (page) page->OpenFunctionMenu(key);
    };
  }

  // A fresh ProfileMacroUsers is built for the current profile first. editor_ points at the stack
  // dialog only while it runs, so CloseEditors can end it. FlushAll runs after Exec whatever way
  // the dialog was left.
  void OpenMacroEditor() override {
    const ProfileMacroUsers* users = Users();
    CMacroDlg dlg(*ctx_.services, popups_, users, ctx_.window);
    editor_ = &dlg;
    dlg.Exec();
    dlg.FlushAll();
    editor_ = nullptr;
    // Macro names on the keys may have changed.
    if (page_) page_->UpdateTexts();
  }
  // Same sequence as the macro editor, applied to the bullet editor.
  void OpenBulletEditor() override {
    const ProfileMacroUsers* users = Users();
    CBulletDlg dlg(*ctx_.services, popups_, users, ctx_.window);
    editor_ = &dlg;
    dlg.Exec();
    dlg.FlushAll();
    editor_ = nullptr;
    if (page_) page_->UpdateTexts();
  }
  // Returns without any effect for a key outside 0..kProfileKbKeys-1 or when no profile is
  // current. The picker gets a copy of the key's present KeyInfo; a nullopt result means it was
  // cancelled and nothing is stored. The view message is posted only when the store reports the
  // choice as stored.
  void OpenKeyboardPicker(int key) override {
    CProList* store = ctx_.services->store;
    if (!store || !store->Current() || key < 0 || key >= kProfileKbKeys) return;
    const KeyInfo current = store->Current()->Keyboard().keys[static_cast<std::size_t>(key)];
    CKeyFunPickDlg dlg(*ctx_.services, popups_, key, current, ctx_.window);
    picker_ = &dlg;
    const std::optional<KeyInfo> result = dlg.Open();
    picker_ = nullptr;
    if (!result) return;
    // The picker opens from the picture's edit view: saying that view again
    // has the keyboard area outline the keys anew, this one included.
    if (StoreKeyboardKeyChoice(*ctx_.services, key, *result).stored)
      PostUiMessage(ctx_.window, msg::kKbViewChanged, 0, 0);
  }
  // The picker is ended with kCancel before the editor is closed. The QPointers are null when
  // nothing is open, so calling this at any time is harmless.
  void CloseEditors() override {
    if (picker_) picker_->EndDialog(CKeysDialog::kCancel);
    if (editor_) editor_->CloseEditor();
  }

 private:
  // Each call drops the previous object and builds a new one, so the pointer given to the last
  // editor stays valid until the next editor opens. With no current profile it returns null, and
  // the editor receives null.
  const ProfileMacroUsers* Users() {
    CProList* store = ctx_.services->store;
    users_.reset();
    if (store && store->Current()) users_ = std::make_unique<ProfileMacroUsers>(*store->Current());
    return users_.get();
  }

  AreaContext ctx_;
  AreaKeyPopups popups_;
  // The window owns this page as a Qt child; the area never deletes it. It is null when no mouse
  // is configured.
  CKeyMsDlg* page_ = nullptr;
  // Keeps the object handed to the open editor alive for as long as that editor uses the raw
  // pointer.
  std::unique_ptr<ProfileMacroUsers> users_;
  // All three QPointers clear themselves when their widget is destroyed, so the null checks in
  // CloseEditors and LinkPicture hold.
  QPointer<CMacroEditorBase> editor_;
  QPointer<CKeyMarkDlg> picture_;
  QPointer<CKeyFunPickDlg> picker_;
};

// ------------------------------------------------------------------ tour

// Pop-ups of the tour answer nothing: the states set them up directly.
class TourPopups final : public KeyPagePopups {
 public:
  using KeyPagePopups::KeyPagePopups;
  // Each prompt behaves as if cancelled, so no tour state can stop at a modal dialog waiting for
  // input.
  std::optional<CapturedKeys> CaptureKey(QWidget*, std::string_view, bool) override { return std::nullopt; }
  std::optional<long> AskNumber(QWidget*, std::string_view, long) override { return std::nullopt; }
  std::optional<MoveValue> AskMoveValue(QWidget*, bool, MoveValue) override { return std::nullopt; }
  std::optional<std::pair<int, int>> AskStep(QWidget*) override { return std::nullopt; }
  std::optional<std::uint32_t> PickColour(QWidget*, std::uint32_t) override { return std::nullopt; }
  std::optional<std::filesystem::path> ChooseFolder(QWidget*, std::string_view) override { return std::nullopt; }
  // Key capture still uses the shared byte mapping, so keys a state feeds in directly are stored
  // the same way as in the running program.
  std::uint8_t VirtualKeyOf(const QKeyEvent& e) const override { return StoredKeyOf(e); }
};

// The static holder is replaced on every call, so the reference returned earlier dangles after the
// next call; each state uses only the one it fetched itself.
TourPopups& PopupsFor(TourScene& scene) {
  // One per round's services; the tour builds a fresh window each state.
  static std::unique_ptr<TourPopups> popups;
  popups = std::make_unique<TourPopups>(*scene.services);
  return *popups;
}

// Returns null when the scene has no area, when the mouse-keys slot is empty, or when that slot
// holds something other than a CKeyMsDlg.
CKeyMsDlg* KeyPageOf(TourScene& scene) {
  if (!scene.area) return nullptr;
  return dynamic_cast<CKeyMsDlg*>(scene.area->Page(PageSlot::kMouseKeys));
}

// A macro with a few events (and a protected one), made in this round's
// fresh data folder.
void MakeSampleMacros(UiServices& s) {
  // Makes the macros only once per round: if "Combo strike" already exists, all three samples are
  // taken as present. With no macro library nothing is made.
  if (!s.macros || s.macros->macros.FindMacroByName("Combo strike")) return;
  RealPacer pacer;
  LocalClock clock;
  TimeIdMaker ids(pacer, clock);
  StMacro m = InitMacro("Combo strike", ids, s.macros->macros);
  // Fills the first six events: indices 0, 2 and 4 get state 1 and delay 35, indices 1, 3 and 5
  // get state 0 and delay 80. For example, i=0 gives 'Q', state 1, delay 35, and i=1 gives 'Q',
  // state 0, delay 80.
  const std::uint8_t codes[] = {'Q', 'Q', 'E', 'E', 240, 240};
  for (int i = 0; i < 6; ++i) {
    m.events[i].code = codes[i];
    m.events[i].state = static_cast<std::uint16_t>(i % 2 == 0 ? 1 : 0);
    m.events[i].delay = static_cast<std::uint32_t>(i % 2 == 0 ? 35 : 80);
  }
  // Each sample is written to its file, when MacroFileIn yields one, before it joins the in-memory
  // library; only the protected macro passes true as the last argument.
  if (auto f = MacroFileIn(s.macros->macro_dir, m.Name(), MacroKind::kMacro)) save_macro_to_file_mcb(*f, m, false);
  s.macros->macros.AddMacro(m);
  StMacro p = InitMacro("Team secret", ids, s.macros->macros);
  p.protection = kMacroProtected;
  if (auto f = MacroFileIn(s.macros->macro_dir, p.Name(), MacroKind::kMacro)) save_macro_to_file_mcb(*f, p, true);
  s.macros->macros.AddMacro(p);
  // The bullet goes into the bullet folder and bullet library, kept apart from the macros.
  StMacro b = MakeBullet(6, "Rifle spray", 20, 90, BulletStep(0, 12), false, ids, s.macros->bullets);
  if (auto f = MacroFileIn(s.macros->bullet_dir, b.Name(), MacroKind::kBullet)) save_macro_to_file_mcb(*f, b, false);
  s.macros->bullets.AddMacro(b);
}

// Shows the dialog, places it over the window, and moves ownership into the shot, so the dialog
// lives as long as the tour keeps that shot. The raw pointer is taken before the move.
template <class Dlg>
TourShot PopupShot(TourScene& scene, std::unique_ptr<Dlg> dlg) {
  TourShot shot;
  dlg->show();
  shot.widget = dlg.get();
  shot.under = scene.window;
  shot.owned = std::move(dlg);
  return shot;
}

}  // namespace

// Always returns an area, even with no mouse; such an area simply has no pages.
std::unique_ptr<Area> MakeKeysArea(const AreaContext& ctx) { return std::make_unique<KeysArea>(ctx); }

void AddKeysTour(TourContext& tour) {
  // Marks the mouse as connected so the page shows its assigned keys; the shot stays empty when
  // there is no key page.
  tour.Add("keypage", "assigned", [](TourScene& scene) {
    TourShot shot;
    if (CKeyMsDlg* page = KeyPageOf(scene)) {
      page->SetMouseState(true, true);
      page->RefreshKeys();
      shot.widget = page;
    }
    return shot;
  });
  // Opens the function menu of key 3 and then takes the skin menu it opened, if any, as the widget
  // of the shot.
  tour.Add("keypage", "menu", [](TourScene& scene) {
    TourShot shot;
    CKeyMsDlg* page = KeyPageOf(scene);
    if (!page) return shot;
    page->SetMouseState(true, true);
    page->RefreshKeys();
    page->OpenFunctionMenu(3);
    if (CSkinMenu* menu = OpenSkinMenu()) {
      menu->Highlight(static_cast<int>(menu->Entries().size()) - 3, true);  // the DPI submenu open
      shot.widget = menu;
      shot.under = scene.window;
    }
    return shot;
  });
  // Opens the picker for keyboard key 20 with that key's current setting, or a default KeyInfo
  // when no profile is loaded. It then feeds two keys into tab 1 as a combination, using the
  // timing values 0 and 100 given.
  tour.Add("picker", "capture", [](TourScene& scene) {
    auto& popups = PopupsFor(scene);
    KeyInfo current;
    if (scene.services->store && scene.services->store->Current()) current = scene.services->store->Current()->Keyboard().keys[20];
    auto dlg = std::make_unique<CKeyFunPickDlg>(*scene.services, popups, 20, current, scene.window);
    dlg->SelectTab(1);
    dlg->CaptureKey(162, true, 0);
    dlg->CaptureKey('K', true, 100);
    return PopupShot(scene, std::move(dlg));
  });
  // The macro tab is shown only after the sample macros exist, so the list is not empty.
  tour.Add("picker", "macros", [](TourScene& scene) {
    MakeSampleMacros(*scene.services);
    auto dlg = std::make_unique<CKeyFunPickDlg>(*scene.services, PopupsFor(scene), 20, KeyInfo{}, scene.window);
    dlg->SelectTab(2);
    return PopupShot(scene, std::move(dlg));
  });
  // Presets a media choice on tab 3 so that the tab appears with an item selected.
  tour.Add("picker", "media", [](TourScene& scene) {
    auto dlg = std::make_unique<CKeyFunPickDlg>(*scene.services, PopupsFor(scene), 20, KeyInfo{}, scene.window);
    dlg->SelectTab(3);
    dlg->ChooseMedia(0x4000026);
    return PopupShot(scene, std::move(dlg));
  });
  // Looks up the sample macro's id in the editor's tree and selects it. If the macro is not found,
  // the editor opens with nothing selected; no users object is passed here.
  tour.Add("macroeditor", "events", [](TourScene& scene) {
    MakeSampleMacros(*scene.services);
    auto dlg = std::make_unique<CMacroDlg>(*scene.services, PopupsFor(scene), nullptr, scene.window);
    if (const StMacro* m = scene.services->macros->macros.FindMacroByName("Combo strike"))
      dlg->SelectNode(dlg->Tree()->FindItemByValue(m->MacroID.get()));
    return PopupShot(scene, std::move(dlg));
  });
  // Same as the events state, but it selects the protected sample.
  tour.Add("macroeditor", "protected", [](TourScene& scene) {
    MakeSampleMacros(*scene.services);
    auto dlg = std::make_unique<CMacroDlg>(*scene.services, PopupsFor(scene), nullptr, scene.window);
    if (const StMacro* m = scene.services->macros->macros.FindMacroByName("Team secret"))
      dlg->SelectNode(dlg->Tree()->FindItemByValue(m->MacroID.get()));
    return PopupShot(scene, std::move(dlg));
  });
  // After selecting the bullet, it selects the third line of the list when there are more than
  // two, so the editor shows a line being edited.
  tour.Add("bulleteditor", "bullet", [](TourScene& scene) {
    MakeSampleMacros(*scene.services);
    auto dlg = std::make_unique<CBulletDlg>(*scene.services, PopupsFor(scene), nullptr, scene.window);
    if (const StMacro* b = scene.services->macros->bullets.FindMacroByName("Rifle spray"))
      dlg->SelectNode(dlg->Tree()->FindItemByValue(b->MacroID.get()));
    const auto lines = dlg->List()->Children(kTreeTop);
    if (lines.size() > 2) dlg->SelectLine(lines[2]);
    return PopupShot(scene, std::move(dlg));
  });
  tour.Add("newbullet", "open", [](TourScene& scene) {
    return PopupShot(scene, std::make_unique<CNewBulletDlg>(*scene.services, scene.window));
  });
  // names is static, so it is still alive after this state returns while the dialog it was given
  // is shown. The text lookup gives an empty string when the services have no text table.
  tour.Add("firekey", "open", [](TourScene& scene) {
    static KeyContext names;
    names.settings = scene.services->gVar;
    const TextTable* texts = scene.services->texts;
    names.texts = [texts](std::string_view id) { return texts ? texts->Text(id) : std::string(); };
    KeyInfo fire;
    // Builds a special-kind fire function with a preset parameter, so the dialog opens already
    // filled in rather than empty.
    fire.FunID = MakeFunID(kKindSpecial, kIdFire);
    fire.Param = 0xF20A02;
    return PopupShot(scene, std::make_unique<CFirekeyDlg>(*scene.services, PopupsFor(scene), names, fire, scene.window));
  });
  // The gun page with the gun at index 1 selected.
  tour.Add("gunpage", "presets", [](TourScene& scene) {
    auto dlg = std::make_unique<ChijiDlg>(*scene.services, KeyInfo{}, 0, scene.window);
    dlg->SelectGun(1);
    return PopupShot(scene, std::move(dlg));
  });
  // Needs the sample bullet, so the bullet side has an entry to show.
  tour.Add("gunpage", "bullets", [](TourScene& scene) {
    MakeSampleMacros(*scene.services);
    auto dlg = std::make_unique<ChijiDlg>(*scene.services, KeyInfo{}, 0, scene.window);
    dlg->ShowBulletSide(true);
    return PopupShot(scene, std::move(dlg));
  });
  tour.Add("macropicker", "open", [](TourScene& scene) {
    MakeSampleMacros(*scene.services);
    return PopupShot(scene, std::make_unique<CPickMacroDlg>(*scene.services, scene.window));
  });
  // Shows the capture dialog with combination recording on and one key already fed in.
  tour.Add("keycapture", "open", [](TourScene& scene) {
    auto dlg = std::make_unique<CKeyCaptureDlg>(*scene.services, PopupsFor(scene), scene.services->Text("tc_msg2"),
                                                true, scene.window);
    dlg->CaptureKey('G', true, 0);
    return PopupShot(scene, std::move(dlg));
  });
}

}  // namespace nimbrel
