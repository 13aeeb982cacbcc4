/*
 * Implements the keyboard key's function picker and the step that stores its result. The dialog
 * shows one of four tabs: a keystroke capture with optional modifier check boxes, a macro tree
 * filled from the macro folder on first use, a media combo, and the key's default. On OK the shown
 * tab's content becomes a KeyInfo and the dialog ends; if the tab holds nothing usable, a refusal
 * is shown and the dialog stays open. Tab 0, set by the constructor, shows none of these, and OK
 * there keeps the key as it was. StoreKeyboardKeyChoice hands the result to the profile editor
 * with the same kind of naming context the dialog uses.
 */
#include "ui/keys/key_fun_pick_dlg.h"

#include <QKeyEvent>
#include <QPainter>

#include "base/user_prompts.h"
#include "descriptions/text_table.h"
#include "ui/controls/caption_fit.h"
#include "model/key_catalogue.h"
#include "model/macro_files.h"
#include "model/macro_library.h"
#include "ui/controls/png_btn.h"

namespace nimbrel {

namespace {
// The tree top, capture box, check boxes and tab headings are all placed relative to this y.
constexpr int kContentTop = 100;
constexpr std::array<const char*, 4> kCheckLabels = {"Shift", "Ctrl", "Alt", "Win"};
// Index-aligned with kCheckLabels: the check box at index c adds kCheckBits[c] to the captured
// modifiers, so Shift adds 0x02 and Ctrl adds 0x01.
constexpr std::array<std::uint8_t, 4> kCheckBits = {0x02, 0x01, 0x04, 0x08};
constexpr std::array<const char*, 4> kTabTexts = {"tc_stroke", "tc_mac_def", "tc_media", "tc_kb4"};

// The returned context holds the sensor and macro lookups as raw pointers, so each must outlive
// every use of the context.
KeyContext NamesFor(UiServices& s, const SensorLookup* sensor, const MacroLookup* macros) {
  KeyContext k;
  k.settings = s.gVar;
  const TextTable* texts = s.texts;
  // A missing text table makes every name lookup an empty string.
  k.texts = [texts](std::string_view id) { return texts ? texts->Text(id) : std::string(); };
  k.sensor = sensor;
  k.macros = macros;
  return k;
}
}  // namespace

// The combo adds these in this order but skips any entry whose text is empty, so combo positions
// need not match list indices; each item's value is its FunID.
const std::array<MediaEntry, 12>& PickerMediaList() {
  static const std::array<MediaEntry, 12> list = {{{"tc_kbmedia_msel", 0x4000021},
                                                   {"tc_PL", 0x4000022},
                                                   {"tc_next_media", 0x4000025},
                                                   {"tc_pre_media", 0x4000024},
                                                   {"tc_stop", 0x4000023},
                                                   {"tc_mute", 0x4000028},
                                                   {"tc_vol_up", 0x4000026},
                                                   {"tc_vol_dw", 0x4000027},
                                                   {"tc_kbmedia_mail", 0x4000030},
                                                   {"tc_kbmedia_cal", 0x4000031},
                                                   {"tc_kbmedia_explore", 0x4000032},
                                                   {"tc_kbmedia_main", 0x4000034}}};
  return list;
}

KeyStoreResult StoreKeyboardKeyChoice(UiServices& services, int slot, const KeyInfo& result) {
  KeyStoreResult out;
  // Without an editor nothing is stored and both flags stay false.
  if (!services.Edit) return out;
  CurrentSensorLookup sensor(*services.desc);
  std::unique_ptr<MacroListLookup> macros;
  // The lookups live on this stack frame, which covers the Edit call that uses names.
  if (services.macros) macros = std::make_unique<MacroListLookup>(services.macros->macros, services.macros->bullets);
  const KeyContext names = NamesFor(services, &sensor, macros.get());
  services.Edit([&](ProfileEditor& ed) {
    const EditResult r = ed.StoreKeyboardKey(slot, result, &names);
    out.stored = r.stored();
    // out changes only if Edit runs this callback; marked is then read after the store within the
    // same edit.
    out.marked = ed.KeyboardKeyMarked(slot);
    return r;
  });
  return out;
}

CKeyFunPickDlg::CKeyFunPickDlg(UiServices& services, KeyPopups& popups, int slot, const KeyInfo& current,
                               QWidget* owner)
    : CKeysDialog(services, owner, "pickfundlg.png", QSize(480, 320)),
      popups_(popups),
      slot_(slot),
      result_(current),
      capture_(services.gVar->nComboRec != 0, services.gVar->nKbType) {
  // Key timestamps handed to the capture are milliseconds since this start.
  clock_.start();
  sensor_ = std::make_unique<CurrentSensorLookup>(*services.desc);
  if (services.macros)
    macros_ = std::make_unique<MacroListLookup>(services.macros->macros, services.macros->bullets);
  names_ = NamesFor(services, sensor_.get(), macros_.get());
  // The heading names the key's current function through names_, so names_ must be set up first.
  heading_ = T("tc_kb3") + QString::fromStdString(GetKeyName(current, names_));
  setFocusPolicy(Qt::StrongFocus);

  // Tab buttons sit 110 pixels apart from x 22, with ids kTabId+1..kTabId+4 that match the 1-based
  // tab numbers OnCommand passes to SelectTab.
  for (int t = 0; t < 4; ++t)
    tabs_[static_cast<std::size_t>(t)] = MakeButton("btn_nr.png", "btn_ov.png", "btn_ov.png",
                                                    T(kTabTexts[static_cast<std::size_t>(t)]), 22 + t * 110, 40,
                                                    kTabId + t + 1, true);
  // A translated caption longer than the tab's image widens its tab.
  SizeRowToCaptions(std::vector<CPngBtn*>(tabs_.begin(), tabs_.end()), 22, 10, width() - 22, Background());
  // The capture box has id 0 and only displays the name of the captured keys.
  capture_box_ = MakeButton("button_nr.png", "button_nr.png", "button_nr.png", QString(), (width() - 200) / 2,
                            kContentTop + 30, 0);
  for (int c = 0; c < 4; ++c) {
    CPngBtn* b = MakeButton("Check_nr.png", "Check_nr.png", "Check_dn.png", QString(), 110 + c * 70,
                            kContentTop + 80, kCheckId + c, true);
    if (b) b->bAutoToggle = true;
    checks_[static_cast<std::size_t>(c)] = b;
  }
  media_ = CreateComboBtn(services.skin, this, Background(), "combo_nr.png", "combo_ov.png", "combo_ov.png", false,
                          QString(), (width() - 189) / 2, kContentTop + 30);
  if (media_) {
    media_->SetCtrlId(kMediaId);
    media_->SetContext(services.skin);
    for (const MediaEntry& m : PickerMediaList()) {
      // Captions are cut to 39 characters, and an entry whose text is empty is not added.
      const QString text = T(m.text_id).left(39);
      if (!text.isEmpty()) media_->AddItem(0, static_cast<std::int32_t>(m.fun_id), text);
    }
  }
  tree_ = new CTreeCtrlEx(this, kTreeId);
  tree_->setGeometry(22, kContentTop, width() - 44, 150);
  tree_->SetColours(G().clrLstBoxTxtNr, G().clrBtnTxtDn, G().clrBtnTxtOv);
  tree_->SetGroupImages(LoadSkinImage(services.skin, "open.png"), LoadSkinImage(services.skin, "close.png"));
  MakeButton("button3_nr.png", "button3_ov.png", "button3_ov.png", T("tc_ok"), width() / 2 - 100, height() - 44, kOkId);
  MakeButton("button3_nr.png", "button3_ov.png", "button3_ov.png", T("tc_cancel"), width() / 2 + 8, height() - 44,
             kCancelId);
  // Tab 0 checks no tab button and hides every control, so an immediate OK returns the current
  // key.
  SelectTab(0);
}

CKeyFunPickDlg::~CKeyFunPickDlg() = default;

std::optional<KeyInfo> CKeyFunPickDlg::Open() {
  // Cancel gives nullopt; OK gives result_, which is still the current key if tab 0 was left
  // shown.
  if (Exec() != kOk) return std::nullopt;
  return result_;
}

void CKeyFunPickDlg::FillTree() {
  // Without the macro service the tree stays empty and the macro tab shows tc_msg9.
  if (!services().macros) return;
  ScanMacroFolder(services().macros->macro_dir, tree_, kTreeTop, nullptr, MacroScan::Picker(MacroKind::kMacro, G()));
}

void CKeyFunPickDlg::SelectTab(int tab) {
  tab_ = tab;
  for (int t = 0; t < 4; ++t)
    if (CPngBtn* b = tabs_[static_cast<std::size_t>(t)]) b->SetChecked(t + 1 == tab);
  if (capture_box_) capture_box_->setVisible(tab == 1);
  for (CPngBtn* c : checks_)
    if (c) c->setVisible(tab == 1 && G().nComboRec != 0);
  // The folder is scanned the first time the macro tab opens with an empty tree.
  if (tab == 2 && tree_->Count() == 0) FillTree();
  tree_->setVisible(tab == 2);
  if (media_) media_->setVisible(tab == 3);
  // The capture tab takes focus so that key events reach event().
  if (tab == 1) setFocus(Qt::OtherFocusReason);
  update();
}

QString CKeyFunPickDlg::CaptureText() const {
  const CapturedKeys& k = capture_.Keys();
  if (k.empty()) return {};
  KeyInfo ki;
  // The FunID here only chooses between the modified and plain key ids for naming the capture.
  ki.FunID = MakeFunID(kKindKey, k.modifiers ? kIdKeyModified : kIdKeyPlain);
  ki.Modifiers = k.modifiers;
  ki.Key1 = k.key1;
  ki.Key2 = k.key2;
  return QString::fromStdString(GetKeyName(ki, names_));
}

void CKeyFunPickDlg::CaptureKey(std::uint8_t vk, bool down, std::uint64_t now_ms) {
  capture_.OnKey(vk, down, now_ms);
  // The box caption is rebuilt after each key event, so it names the capture's current keys.
  if (capture_box_) capture_box_->SetCaption(CaptureText());
}

void CKeyFunPickDlg::SetModifierBox(int box, bool checked) {
  if (CPngBtn* b = checks_[static_cast<std::size_t>(box)]) b->SetChecked(checked);
}

void CKeyFunPickDlg::ChooseMedia(std::uint32_t fun_id) {
  if (media_) media_->SelectValue(static_cast<std::int32_t>(fun_id));
}

void CKeyFunPickDlg::Refuse() {
  if (services().prompts) services().prompts->ShowMessage(services().Text("tc_kb6"));
}

void CKeyFunPickDlg::OnOk() {
  KeyInfo ki;
  switch (tab_) {
    case 0:
      EndDialog(kOk);  // nothing chosen: the key as it was
      return;
    case 1: {
      CapturedKeys k = capture_.Keys();
      // An empty capture refuses and leaves the dialog open.
      if (k.empty()) return Refuse();
      // Checked boxes are ORed onto the captured modifiers only while combination recording is on;
      // captured 0x00 with Ctrl and Alt checked gives 0x05.
      if (G().nComboRec != 0)
        for (int c = 0; c < 4; ++c)
          if (checks_[static_cast<std::size_t>(c)] && checks_[static_cast<std::size_t>(c)]->IsChecked())
            k.modifiers |= kCheckBits[static_cast<std::size_t>(c)];
      ki.FunID = MakeFunID(kKindKey, 0);
      ki.Modifiers = k.modifiers;
      ki.Key1 = k.key1;
      ki.Key2 = k.key2;
      break;
    }
    case 2: {
      const TreeNode n = tree_->Selected();
      // The top node and group nodes name no macro, so choosing one refuses.
      if (n == kTreeTop || tree_->IsGroup(n)) return Refuse();
      ki.FunID = MakeFunID(kKindMacro, 0);
      // Only the low 24 bits of the node value become the MacroID.
      ki.MacroID = tree_->Value(n) & 0xFFFFFF;
      break;
    }
    case 3:
      // A SelectedPos below 0 means no media item is chosen.
      if (!media_ || media_->SelectedPos() < 0) return Refuse();
      ki.FunID = static_cast<std::uint32_t>(media_->SelectedValue());
      break;
    case 4:
      // A slot outside the keyboard's default table leaves ki default-constructed, and the dialog
      // still ends with OK.
      if (slot_ >= 0 && slot_ < static_cast<int>(services().desc->Kb.g_defKEY.size()))
        ki = services().desc->Kb.g_defKEY[static_cast<std::size_t>(slot_)];
      break;
    default:
      // Any other tab keeps the dialog open without a message.
      return;
  }
  result_ = ki;
  EndDialog(kOk);
}

void CKeyFunPickDlg::OnCommand(int id) {
  // Ids kTabId+1..kTabId+4 select tabs 1..4; other ids are ignored.
  if (id == kOkId) OnOk();
  else if (id == kCancelId) EndDialog(kCancel);
  else if (id > kTabId && id <= kTabId + 4) SelectTab(id - kTabId);
}

// On the capture tab every key goes to the capture (Tab, Esc and system
// keys too); elsewhere the frame swallows Enter, Esc, Space and F1.
bool CKeyFunPickDlg::event(QEvent* e) {
  // ShortcutOverride is accepted as well, so shortcuts cannot fire while the capture tab is shown.
  if (tab_ == 1 && (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease ||
                    e->type() == QEvent::ShortcutOverride)) {
    auto* k = static_cast<QKeyEvent*>(e);
    // Auto-repeat events are dropped, so a held key counts as one press and one release.
    if (e->type() != QEvent::ShortcutOverride && !k->isAutoRepeat()) {
      // A key with no virtual-key code (0) is swallowed without reaching the capture.
      const std::uint8_t vk = popups_.VirtualKeyOf(*k);
      if (vk != 0) CaptureKey(vk, e->type() == QEvent::KeyPress, static_cast<std::uint64_t>(clock_.elapsed()));
    }
    e->accept();
    return true;
  }
  return CKeysDialog::event(e);
}

void CKeyFunPickDlg::PaintContent(QPainter& p) {
  // The heading is elided on the right to fit width-60 pixels.
  p.drawText(QRect(16, 8, width() - 60, 24), Qt::AlignVCenter | Qt::AlignLeft,
             p.fontMetrics().elidedText(heading_, Qt::ElideRight, width() - 60));
  const QRect heading(22, kContentTop - 24, width() - 44, 22);
  if (tab_ == 1) {
    p.drawText(heading, Qt::AlignVCenter | Qt::AlignHCenter, T("tc_msg2"));
    if (G().nComboRec != 0)
      for (int c = 0; c < 4; ++c)
        if (const CPngBtn* b = checks_[static_cast<std::size_t>(c)])
          p.drawText(QRect(b->geometry().right() + 4, b->y() - 2, 44, 21), Qt::AlignVCenter | Qt::AlignLeft,
                     QString::fromLatin1(kCheckLabels[static_cast<std::size_t>(c)]));
  } else if (tab_ == 2) {
    p.drawText(heading, Qt::AlignVCenter | Qt::AlignHCenter, T("tc_macro_list"));
    // An empty tree, whether no macros exist or the service is missing, shows tc_msg9 below it.
    if (tree_->Count() == 0)
      p.drawText(QRect(22, kContentTop + 152, width() - 44, 22), Qt::AlignVCenter | Qt::AlignLeft, T("tc_msg9"));
  } else if (tab_ == 3) {
    p.drawText(heading, Qt::AlignVCenter | Qt::AlignHCenter, T("tc_media"));
  }
}

}  // namespace nimbrel
