/*
 * Implements the mouse key page: one button per key slot, placed from the mode-0 default table's
 * key rectangles, with a number image beside each. A row of radio buttons switches the current
 * mode's key set. A key button command opens the menu from BuildFunctionMenu, and the choice comes
 * back as a message. ChoiceToKeyInfo turns that choice into a KeyInfo, often through a modal
 * popup, and StoreKeyInfo hands it to the profile editor and then recaptions the shown key set.
 * Every profile change goes through RunEdit, and modal_open_ is true while a popup or message is
 * open. Hover follows Enter and Leave events on the key buttons and is reported through
 * highlight_.
 */
#include "ui/keys/key_ms_dlg.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <cstdio>

#include "base/log.h"
#include "base/user_prompts.h"
#include "descriptions/text_table.h"
#include "model/key_catalogue.h"
#include "model/macro_library.h"
#include "model/profile_store.h"
#include "model/virtual_keys.h"
#include "ui/controls/skin_menu.h"
#include "ui/keys/function_menu.h"
#include "descriptions/firmware_variants.h"

namespace nimbrel {

namespace {
constexpr int kRadioSize = 15;
constexpr std::uint32_t kFunMacro = 0x5000000;
constexpr std::uint32_t kFunCombo = 0x20000a1;
constexpr std::uint32_t kFunComboPlain = 0x20000a0;
constexpr std::uint32_t kFunFire = 0x80000a4;
constexpr std::uint32_t kFunKeySnipe = 0x80000af;
constexpr std::uint32_t kFunGunMenu = 0xa0000c0;
}  // namespace

CKeyMsDlg::CKeyMsDlg(UiServices& services, KeyPopups& popups, QWidget* parent)
    : CPage(services, parent), popups_(popups) {
  // names_ keeps raw pointers to these lookups, so they are held as members for the page's
  // lifetime.
  sensor_ = std::make_unique<CurrentSensorLookup>(*services.desc);
  if (services.macros)
    macro_lookup_ = std::make_unique<MacroListLookup>(services.macros->macros, services.macros->bullets);
  names_.settings = services.gVar;
  const TextTable* texts = services.texts;
  // A missing text table makes every name lookup an empty string.
  names_.texts = [texts](std::string_view id) { return texts ? texts->Text(id) : std::string(); };
  names_.sensor = sensor_.get();
  names_.macros = macro_lookup_.get();
  ReloadSkin();
}

CKeyMsDlg::~CKeyMsDlg() = default;

// ------------------------------------------------------------------ skin

void CKeyMsDlg::ReloadSkin() {
  const SkinContext& ctx = services().skin;
  // The backdrop is rebuilt from the main background here; paintEvent moves it to the page's
  // current geometry.
  bkg_ = PageBackdrop::OverMainBackground(ctx, geometry());  // placed again at each paint
  for (int i = 0; i < kKeys; ++i) {
    char name[40];
    // Images are numbered from 1, so slot 0 loads mouse\number1.png.
    std::snprintf(name, sizeof name, "mouse\\number%01d.png", i + 1);
    numbers_[static_cast<std::size_t>(i)] = LoadSkinImage(ctx, name);
  }
  std::vector<CPngBtn*> keys(buttons_.begin(), buttons_.end());
  std::vector<CPngBtn*> radios(radios_.begin(), radios_.end());
  // The first call creates every button; later calls only reskin the existing ones, which keeps
  // their ids, event filters and visibility.
  if (buttons_[0] == nullptr) {
    for (int i = 0; i < kKeys; ++i) {
      CPngBtn* b = CreatePngBtn(ctx, this, QImage(), "button2_nr.png", "button2_ov.png", "button2_ov.png", false,
                                G().nBtnTips != 0, QString(), 0, 0);
      if (b == nullptr) b = new CPngBtn(this);  // a missing skin image: the key stays usable, drawn plain
      // This filter drives hover highlighting through eventFilter.
      b->installEventFilter(this);
      b->SetCtrlId(kKeyBtnIdBase + i);
      b->SetTextColours(G().clrBtnTxtNr, G().clrBtnTxtOv, G().clrBtnTxtDn);
      b->SetTextFormat(Qt::AlignCenter);
      // Buttons stay hidden until RefreshKeys places and shows them.
      b->hide();
      buttons_[static_cast<std::size_t>(i)] = b;
    }
    for (int i = 0; i < kRadios; ++i) {
      CPngBtn* r = CreatePngBtn(ctx, this, QImage(), "radio_nr.png", "radio_nr.png", "radio_dn.png", true, false,
                                QString(), 0, 0);
      if (r == nullptr) r = new CPngBtn(this);
      r->bCheckMode = true;
      r->SetCtrlId(kRadioIdBase + i);
      r->hide();
      radios_[static_cast<std::size_t>(i)] = r;
    }
  } else {
    ReskinButtons(ctx, QImage(), keys, "button2_nr.png", "button2_ov.png", "button2_ov.png");
    ReskinButtons(ctx, QImage(), radios, "radio_nr.png", "radio_nr.png", "radio_dn.png");
  }
  update();
}

void CKeyMsDlg::UpdateTexts() {
  // Captions are rebuilt only while a mouse is present, using the key set last shown.
  if (mouse_present_) ShowKeyMode(CurMode(), shown_key_mode_);
  update();
}

// ------------------------------------------------------------------ state

void CKeyMsDlg::SetMouseState(bool present, bool connected) {
  mouse_present_ = present;
  // A mouse counts as connected only when it is also present.
  mouse_connected_ = present && connected;
}

const ProfileRecord* CKeyMsDlg::Profile() const {
  return services().store ? services().store->Current() : nullptr;
}

// The description's key count is kept within 0..kKeys so that it can index buttons_.
int CKeyMsDlg::UiKeys() const { return std::clamp(Desc().nUIKeyNum(), 0, kKeys); }

int CKeyMsDlg::CurMode() const {
  const ProfileRecord* p = Profile();
  return p ? p->Mouse().nCurMode.get() : 0;
}

int CKeyMsDlg::ActiveKeyMode(int mode) const {
  const ProfileRecord* p = Profile();
  // No profile or a mode outside 0..2 gives key set 0.
  if (!p || mode < 0 || mode > 2) return 0;
  return p->Mouse().mode[static_cast<std::size_t>(mode)].nKeyMode.get();
}

int CKeyMsDlg::KeySwCount() const {
  int n = 0;
  for (std::uint8_t vk : Desc().Ms.KeySwVk)
    if (vk != 0) ++n;
  return n;
}

EditResult CKeyMsDlg::RunEdit(const std::function<EditResult(ProfileEditor&)>& op) {
  // Without an editor every edit is refused, so callers never see a store.
  if (!services().Edit) return EditResult::RefusedLiteral("No profile");
  return services().Edit(op);
}

void CKeyMsDlg::ShowMessageText(std::string_view text_id) {
  if (!services().prompts) return;
  modal_open_ = true;
  const std::string& text = services().Text(text_id);
  // A missing translation shows the text id itself.
  services().prompts->ShowMessage(text.empty() ? std::string(text_id) : text);
  modal_open_ = false;
}

// ------------------------------------------------------------------ showing

void CKeyMsDlg::SetCaption(int slot, const KeyInfo& ki) {
  CPngBtn* b = buttons_[static_cast<std::size_t>(slot)];
  std::string name = GetKeyName(ki, names_);
  // A function this build has no name for keeps its place: the user's
  // assignment is shown by its code rather than replaced.
  if (name.empty() && ki.FunID.get() != 0) {
    char code[16];
    // A FunID of 0x1234 shows as 0x00001234.
    std::snprintf(code, sizeof code, "0x%08X", ki.FunID.get());
    name = code;
  }
  const QString text = QString::fromStdString(name);
  b->SetCaption(text);
  if (G().nBtnTips != 0) b->SetTipText(text);
}

void CKeyMsDlg::ShowKeyMode(int mode, int k) {
  const ProfileRecord* p = Profile();
  // Five key sets (0..4) are accepted here, though the radios only reach 0..2.
  if (!p || mode < 0 || mode > 2 || k < 0 || k > 4) return;
  shown_key_mode_ = k;
  const int keys = UiKeys();
  const auto& set = p->Mouse().mode[static_cast<std::size_t>(mode)].keys[static_cast<std::size_t>(k)];
  // A slot that holds nothing takes its default before it is shown.
  bool empty_slot = false;
  // An empty slot is one whose FunID is 0; only the shown key count is checked.
  for (int s = 0; s < keys; ++s) empty_slot = empty_slot || set[static_cast<std::size_t>(s)].FunID.get() == 0;
  if (empty_slot) {
    RunEdit([&](ProfileEditor& ed) {
      auto& target = ed.profile().Mouse().mode[static_cast<std::size_t>(mode)].keys[static_cast<std::size_t>(k)];
      for (int s = 0; s < keys; ++s)
        if (target[static_cast<std::size_t>(s)].FunID.get() == 0)
          target[static_cast<std::size_t>(s)] =
              Desc().g_defMsKey[static_cast<std::size_t>(mode)][static_cast<std::size_t>(s)];
      return EditResult::Stored();
    });
  }
  // The profile is read again after the edit rather than reusing p.
  const ProfileRecord* after = Profile();
  if (!after) return;
  const auto& shown = after->Mouse().mode[static_cast<std::size_t>(mode)].keys[static_cast<std::size_t>(k)];
  for (int s = 0; s < keys; ++s) SetCaption(s, shown[static_cast<std::size_t>(s)]);
}

void CKeyMsDlg::PlaceRadios() {
  const Rect r0 = Desc().g_defMsKey[0][0].rcKey.get();
  const int n = KeySwCount();
  // Three switch keys are spaced 50 pixels apart and any other count 90; with three, the radios
  // sit at x offsets 0, 65 and 130.
  const int gap = n == 3 ? 50 : 90;
  int left = r0.left;
  // The radio row sits 25 pixels above the first key of the mode-0 defaults.
  const int top = r0.top - 25;
  for (int i = 0; i < kRadios; ++i) {
    radios_[static_cast<std::size_t>(i)]->setGeometry(left, top, kRadioSize, kRadioSize);
    left += kRadioSize + gap;
  }
}

void CKeyMsDlg::RefreshKeys() {
  const int keys = UiKeys();
  for (int i = 0; i < kKeys; ++i) {
    // Placement uses the mode-0 rectangles for every mode.
    const Rect r = Desc().g_defMsKey[0][static_cast<std::size_t>(i)].rcKey.get();
    CPngBtn* b = buttons_[static_cast<std::size_t>(i)];
    // A zero or negative size is raised to 1 pixel.
    b->setGeometry(r.left, r.top, std::max(1, r.right - r.left), std::max(1, r.bottom - r.top));
    b->setVisible(i < keys);
  }
  // With key groups the chosen group stays shown through a refresh.
  if (G().nViewKeyNum > 0 && keys >= G().nViewKeyNum) ApplyKeyGroup();
  PlaceRadios();
  // Radios are hidden here and shown below only for the gun-capable mode 1.
  for (CPngBtn* r : radios_) r->hide();
  if (mouse_present_) {
    // The highlight is cleared, and the next hover event sets it again.
    if (highlight_) highlight_(-1);
    hovered_ = -1;
    const int m = CurMode();
    int k = ActiveKeyMode(m);
    // A mode outside 0..2 or a key set above 2 leaves the captions and radios as they were.
    if (m >= 0 && m <= 2 && k >= 0 && k <= 2) {
      if (MsFwVariant(G()).gun_capable && m == 1) {
        for (int i = 0; i < kRadios; ++i)
          radios_[static_cast<std::size_t>(i)]->setVisible(Desc().Ms.KeySwVk[static_cast<std::size_t>(i)] != 0);
      } else {
        // Outside the gun-capable mode 1, key set 0 is shown, while the key set stored in the
        // profile is left unchanged.
        k = 0;
      }
      for (int i = 0; i < kRadios; ++i) radios_[static_cast<std::size_t>(i)]->SetChecked(i == k);
      ShowKeyMode(m, k);
    }
  }
  update();
}

void CKeyMsDlg::ShowKeyGroup(bool second) {
  const int view = G().nViewKeyNum;
  if (view <= 0) return;
  const int keys = UiKeys();
  if (keys < view) {
    // A group size above the key count is reported and leaves the groups unchanged.
    if (services().prompts) services().prompts->MessageBox("Warning", "nViewKeyNum>nUIKeyNum");
    return;
  }
  second_group_ = second;
  ApplyKeyGroup();
  update();
}

void CKeyMsDlg::ApplyKeyGroup() {
  const int view = G().nViewKeyNum;
  const int keys = UiKeys();
  for (int i = 0; i < kKeys; ++i) {
    // With view 5 and keys 8, the first group shows slots 0..4 and the second slots 5..7; slots at
    // or above keys are hidden in both.
    const bool shown = second_group_ ? (i >= view && i < keys) : i < std::min(view, keys);
    buttons_[static_cast<std::size_t>(i)]->setVisible(shown);
  }
}

void CKeyMsDlg::SwitchKeyMode(int k) {
  if (k < 0 || k > 2 || !mouse_present_) return;
  // The radios are checked before the edit, whether or not it stores.
  for (int i = 0; i < kRadios; ++i) radios_[static_cast<std::size_t>(i)]->SetChecked(i == k);
  RunEdit([k](ProfileEditor& ed) { return ed.SwitchKeyMode(k); });
  const int m = CurMode();
  ShowKeyMode(m, k);
  // After a switch, radios show in any mode other than 0 when the first switch key exists, while
  // RefreshKeys shows them only in the gun-capable mode 1.
  const bool radios = m != 0 && Desc().Ms.KeySwVk[0] != 0;
  for (int i = 0; i < kRadios; ++i)
    radios_[static_cast<std::size_t>(i)]->setVisible(radios && Desc().Ms.KeySwVk[static_cast<std::size_t>(i)] != 0);
  update();
}

// ------------------------------------------------------------------ menu

void CKeyMsDlg::OpenFunctionMenu(int slot) {
  if (slot < 0 || slot >= UiKeys()) return;
  FunctionMenuInput in;
  in.gVar = &G();
  in.desc = &Desc();
  in.texts = names_.texts;
  in.mouse_connected = mouse_connected_;
  in.cur_mode = CurMode();
  in.slot = slot;
  const std::vector<MenuItem> items = BuildFunctionMenu(in);
  CPngBtn* b = buttons_[static_cast<std::size_t>(slot)];
  const QRect global(b->mapToGlobal(QPoint(0, 0)), b->size());
  const QScreen* screen = b->screen() ? b->screen() : QGuiApplication::primaryScreen();
  // Without any screen, a bottom of 1080 is assumed.
  const int bottom = screen ? screen->geometry().bottom() : 1080;
  MenuParams params;
  params.owner = this;
  params.item_height = kFunctionMenuItemHeight;
  params.width = kFunctionMenuWidth;
  // The anchor's height counts only the top-level items.
  params.anchor = FunctionMenuAnchor(global, TopLevelItems(items), bottom);
  params.clr_nr = G().clrMenuTxtNr;
  params.clr_ov = G().clrMenuTxtOv;
  params.clr_dn = G().clrMenuTxtDn;
  params.images = MenuImagePaths(services().skin.skin_dir);
  // The slot travels as the menu's tag; the kMenuChoice branch of OnMessage takes the slot from
  // lParam.
  params.tag = slot;
  params.font = ButtonFont(&services().skin);
  CreateMenuEx(params, items);
}

std::optional<KeyInfo> CKeyMsDlg::ChoiceToKeyInfo(std::uint32_t fun_id, int slot) {
  const ProfileRecord* p = Profile();
  if (!p) return std::nullopt;
  const int mode = std::clamp(CurMode(), 0, 2);
  // current is the slot's key in the current mode's active key set, clamped into range; the popups
  // start from it.
  const KeyInfo current = p->Mouse().mode[static_cast<std::size_t>(mode)]
                              .keys[static_cast<std::size_t>(std::clamp(ActiveKeyMode(mode), 0, 4))]
                                   [static_cast<std::size_t>(slot)];
  const std::uint32_t kind = FunKind(fun_id);
  const std::uint32_t index = FunIndex(fun_id);
  // The scope sets the flag for a popup's lifetime and clears it on every return path.
  struct ModalScope {
    bool& flag;
    explicit ModalScope(bool& f) : flag(f) { flag = true; }
    ~ModalScope() { flag = false; }
  };

  if (kind == kKindMacro) {
    // With no macros, a message is shown instead of the picker.
    if (!services().macros || services().macros->macros.Count() == 0) {
      ShowMessageText("tc_msg9");
      return std::nullopt;
    }
    ModalScope modal(modal_open_);
    const auto id = popups_.PickMacro(this);
    if (!id) return std::nullopt;
    KeyInfo ki;
    ki.FunID = kFunMacro;
    ki.MacroID = *id;
    return ki;
  }
  if (kind == kKindKey) {
    ModalScope modal(modal_open_);
    const auto keys = popups_.CaptureKey(this, services().Text("tc_msg2"), G().nComboRec != 0);
    // A cancelled or empty capture stores nothing.
    if (!keys || keys->empty()) return std::nullopt;
    KeyInfo ki;
    ki.Modifiers = keys->modifiers;
    ki.Key1 = keys->key1;
    ki.Key2 = keys->key2;
    // Any modifier chooses the combination FunID over the plain one.
    ki.FunID = keys->modifiers != 0 ? kFunCombo : kFunComboPlain;
    return ki;
  }
  if (fun_id == kFunFire) {
    std::optional<FireChoice> fire;
    {
      ModalScope modal(modal_open_);
      fire = popups_.EditFireKey(this, current);
    }
    if (!fire) return std::nullopt;
    std::optional<KeyInfo> out;
    // The conversion runs inside an edit so that a refusal's reason goes to the editor; out then
    // stays empty.
    RunEdit([&](ProfileEditor&) {
      EditResult why = EditResult::Unchanged();
      out = ProfileEditor::FireKeyInfo(*fire, &why);
      return why;
    });
    return out;
  }
  if (fun_id == kFunGunMenu) {
    // The gun-key count is checked before the page opens.
    bool allowed = false;
    RunEdit([&](ProfileEditor& ed) {
      EditResult why = EditResult::Unchanged();
      // An empty GunChoice only asks whether this slot may take a gun key.
      allowed = ed.GunKeyInfo(slot, GunChoice{}, &why).has_value();
      return why;
    });
    if (!allowed) return std::nullopt;
    std::optional<GunResult> gun;
    {
      ModalScope modal(modal_open_);
      gun = popups_.EditGunPreset(this, current, p->Mouse().mode[static_cast<std::size_t>(mode)].nGunByte);
    }
    if (!gun) return std::nullopt;
    std::optional<KeyInfo> out;
    GunChoice choice = gun->choice;
    // Without a bullet, the bullet id is cleared before storing.
    if (!gun->bullet) choice.bullet_id = 0;
    RunEdit([&](ProfileEditor& ed) {
      EditResult why = EditResult::Unchanged();
      out = ed.GunKeyInfo(slot, choice, &why);
      if (out) {
        // The page-wide trigger choice is one byte that every gun key shares.
        for (auto& m : ed.profile().Mouse().mode) m.nGunByte = static_cast<std::uint8_t>(gun->page_choice);
        return EditResult::Stored();
      }
      return why;
    });
    return out;
  }
  // Snipe, custom key, extra functions, key snipe and the rest: the editor
  // knows what each stores (and refuses a second key snipe or an unset
  // extra function with its message).
  std::optional<KeyInfo> out;
  RunEdit([&](ProfileEditor& ed) {
    EditResult why = EditResult::Unchanged();
    out = ed.FunctionToKeyInfo(slot, fun_id, &why);
    return why;
  });
  if (!out) return std::nullopt;
  // Key snipe also needs a colour: a key that already was key snipe offers its current Param, and
  // any other key starts from 0.
  if (kind == kKindSpecial && index == FunIndex(kFunKeySnipe)) {
    ModalScope modal(modal_open_);
    const auto colour = popups_.PickColour(this, current.FunID.get() == kFunKeySnipe ? current.Param.get() : 0);
    // A cancelled colour picker drops the whole choice.
    if (!colour) return std::nullopt;
    out->Param = *colour;
  }
  return out;
}

void CKeyMsDlg::OnMenuChoice(std::uint32_t fun_id, int slot) {
  // Choices made while the mouse is disconnected, or for a slot outside the shown keys, are
  // ignored.
  if (!mouse_connected_ || slot < 0 || slot >= UiKeys()) return;
  if (auto ki = ChoiceToKeyInfo(fun_id, slot)) StoreKeyInfo(slot, *ki);
}

bool CKeyMsDlg::StoreKeyInfo(int slot, KeyInfo ki) {
  if (!mouse_connected_ || slot < 0 || slot >= UiKeys()) return false;
  const EditResult r = RunEdit([&](ProfileEditor& ed) { return ed.StoreMouseKey(slot, ki); });
  // Only a stored edit refreshes the captions, and the return value tells the caller which
  // happened.
  if (!r.stored()) return false;
  // A mode switch may have changed other modes' slots too; the shown key set
  // is captioned again from the profile.
  ShowKeyMode(CurMode(), shown_key_mode_);
  return true;
}

// ------------------------------------------------------------------ input

void CKeyMsDlg::OnMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
  if (message == msg::kCommand) {
    const int id = static_cast<int>(wParam);
    if (id >= kKeyBtnIdBase && id < kKeyBtnIdBase + kKeys) OpenFunctionMenu(id - kKeyBtnIdBase);
    else if (id >= kRadioIdBase && id < kRadioIdBase + kRadios) SwitchKeyMode(id - kRadioIdBase);
  } else if (message == msg::kMenuChoice) {
    OnMenuChoice(static_cast<std::uint32_t>(wParam), static_cast<int>(lParam));
  } else if (message == msg::kStoreKeyInfo) {
    // lParam carries a pointer to the KeyInfo and wParam the slot; a null pointer is ignored.
    const auto* ki = reinterpret_cast<const KeyInfo*>(lParam);
    if (ki) StoreKeyInfo(static_cast<int>(wParam), *ki);
  }
}

int CKeyMsDlg::KeyAt(QPoint global) const {
  const int keys = UiKeys();
  for (int i = 0; i < keys; ++i) {
    const CPngBtn* b = buttons_[static_cast<std::size_t>(i)];
    // Hidden buttons, such as those of the other key group, never match.
    if (b->isVisible() && QRect(b->mapToGlobal(QPoint(0, 0)), b->size()).contains(global)) return i;
  }
  // -1 means the pointer is over no key.
  return -1;
}

void CKeyMsDlg::TrackHover() { Hover(KeyAt(QCursor::pos())); }

void CKeyMsDlg::Hover(int key) {
  // Events while the window is inactive, or for the key already hovered, change nothing.
  if (!window()->isActiveWindow() || key == hovered_) return;
  hovered_ = key;
  if (highlight_) highlight_(key);
}

// The pointer entering or leaving a key button moves the highlight; nothing
// polls the pointer while the page idles.
bool CKeyMsDlg::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::Enter || e->type() == QEvent::Leave) {
    for (int i = 0; i < kKeys; ++i) {
      if (watched != buttons_[static_cast<std::size_t>(i)]) continue;
      // Entering a button past the shown key count counts as leaving.
      Hover(e->type() == QEvent::Enter && i < UiKeys() ? i : -1);
      break;
    }
  }
  // The event goes on to the base filter in every case.
  return CPage::eventFilter(watched, e);
}

void CKeyMsDlg::showEvent(QShowEvent* e) {
  CPage::showEvent(e);
  // Showing the page recomputes the hover from the pointer's current position, since the pointer
  // may already be over a key.
  TrackHover();
}

void CKeyMsDlg::changeEvent(QEvent* e) {
  CPage::changeEvent(e);
  // Gaining or losing activation recomputes the hover the same way, because Hover ignores keys
  // while the window is inactive.
  if (e->type() == QEvent::ActivationChange) TrackHover();
}

void CKeyMsDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  bkg_.MovedTo(geometry()).Paint(p);  // wherever the window has placed the page
  for (int i = 0; i < kKeys; ++i) {
    const CPngBtn* b = buttons_[static_cast<std::size_t>(i)];
    const QImage& num = numbers_[static_cast<std::size_t>(i)];
    if (!b->isVisibleTo(this) || num.isNull()) continue;
    // The number image sits 34 pixels left of its button, 26 pixels square.
    const QRect box(b->x() - 34, b->y() - 1, 26, 26);
    p.drawImage(box, num);
  }
  QFont f = ButtonFont(&services().skin);
  p.setFont(f);
  p.setPen(ToQColor(G().clrTxt));
  for (int i = 0; i < kRadios; ++i) {
    const CPngBtn* r = radios_[static_cast<std::size_t>(i)];
    if (!r->isVisibleTo(this)) continue;
    const QString name =
        QString::fromStdString(VkName(Desc().Ms.KeySwVk[static_cast<std::size_t>(i)], names_));
    // Each radio's label starts 6 pixels to the right of the radio and is 215 pixels wide.
    const QRect box(r->geometry().right() + 1 + 5, r->y(), 215, r->height());
    p.drawText(box, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, name);
  }
  if (FrameDebugOn(services().skin)) DrawDebugFrame(p, rect());
}

}  // namespace nimbrel
