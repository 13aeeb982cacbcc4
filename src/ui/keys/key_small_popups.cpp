/*
 * Implements two small modal dialogs. The key-capture dialog passes each key press and release to
 * a ComboCapture and shows the captured key's name in a caption box. The value dialog offers a
 * plain number edit, an X and Y step pair, or, for move and scroll lines, a code combo with an
 * amount edit. Both draw their prompt on the shared dialog background and end through OK or
 * Cancel. Callers read Result, Number, Step or Move after Exec returns. In combo-record mode, four
 * check buttons add modifier bits to the captured keys.
 */
#include "ui/keys/key_small_popups.h"

#include <QIntValidator>
#include <QKeyEvent>
#include <QPainter>

#include "descriptions/text_table.h"
#include "model/key_catalogue.h"

namespace nimbrel {

namespace {
// Modifier bits added by the four checks, matched index for index with the labels below; for
// example, the second check, labelled Ctrl, adds 0x01.
constexpr std::array<std::uint8_t, 4> kCheckBits = {0x02, 0x01, 0x04, 0x08};
constexpr std::array<const char*, 4> kCheckLabels = {"Shift", "Ctrl", "Alt", "Win"};
}  // namespace

CKeyCaptureDlg::CKeyCaptureDlg(UiServices& services, const KeyPopups& keys, std::string_view prompt,
                               bool combo_rec, QWidget* owner)
    : CKeysDialog(services, owner, "msg_nr.png", QSize(520, 200)),
      keys_(keys),
      prompt_(QString::fromStdString(std::string(prompt))),
      combo_rec_(combo_rec),
      capture_(combo_rec, services.gVar->nKbType) {
  // Started once here, so every key sent to the capture carries its milliseconds since the dialog
  // was built.
  clock_.start();
  names_.settings = services.gVar;
  const TextTable* texts = services.texts;
  // The lambda holds the table pointer rather than services and yields an empty string when no
  // table is set, so GetKeyName still runs without texts.
  names_.texts = [texts](std::string_view id) { return texts ? texts->Text(id) : std::string(); };
  setFocusPolicy(Qt::StrongFocus);
  // The caption box that names the captured keys; on the 520-pixel fallback width its x is (520 -
  // 200) / 2 = 160.
  box_ = MakeButton("button_nr.png", "button_nr.png", "button_nr.png", QString(), (width() - 200) / 2, 64, 0);
  if (combo_rec)
    for (int c = 0; c < 4; ++c) {
      // Checks sit 75 pixels apart at x 120, 195, 270 and 345. A slot whose images are missing
      // stays null, and both Result and PaintContent skip it.
      CPngBtn* b = MakeButton("Check_nr.png", "Check_nr.png", "Check_dn.png", QString(), 120 + c * 75, 108,
                              kCheckId + c, true);
      if (b) b->bAutoToggle = true;
      checks_[static_cast<std::size_t>(c)] = b;
    }
  MakeButton("button3_nr.png", "button3_ov.png", "button3_ov.png", T("tc_ok"), width() / 2 - 100, height() - 44, kOkId);
  MakeButton("button3_nr.png", "button3_ov.png", "button3_ov.png", T("tc_cancel"), width() / 2 + 8, height() - 44,
             kCancelId);
}

// Feeds one key transition to the capture, then builds a KeyInfo only to name it. FunID takes the
// modified-key id when any modifier bit is held and the plain-key id otherwise. The caption is
// cleared while nothing is captured.
void CKeyCaptureDlg::CaptureKey(std::uint8_t vk, bool down, std::uint64_t now_ms) {
  capture_.OnKey(vk, down, now_ms);
  const CapturedKeys k = capture_.Keys();
  KeyInfo ki;
  ki.FunID = MakeFunID(kKindKey, k.modifiers ? kIdKeyModified : kIdKeyPlain);
  ki.Modifiers = k.modifiers;
  ki.Key1 = k.key1;
  ki.Key2 = k.key2;
  if (box_) box_->SetCaption(k.empty() ? QString() : QString::fromStdString(GetKeyName(ki, names_)));
}

// The captured keys plus the bits of each checked box; captured modifiers 0x01 with the third
// check (0x04) on give 0x05.
CapturedKeys CKeyCaptureDlg::Result() const {
  CapturedKeys k = capture_.Keys();
  for (int c = 0; c < 4; ++c)
    if (checks_[static_cast<std::size_t>(c)] && checks_[static_cast<std::size_t>(c)]->IsChecked())
      k.modifiers |= kCheckBits[static_cast<std::size_t>(c)];
  return k;
}

// Key events are taken here, before the base dialog's key handling, so no key reaches it.
// ShortcutOverride is only accepted, so no shortcut fires. Auto-repeats are dropped so a held key
// counts once, and keys with no virtual-key code are ignored but still consumed.
bool CKeyCaptureDlg::event(QEvent* e) {
  if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease || e->type() == QEvent::ShortcutOverride) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (e->type() != QEvent::ShortcutOverride && !k->isAutoRepeat()) {
      const std::uint8_t vk = keys_.VirtualKeyOf(*k);
      if (vk != 0) CaptureKey(vk, e->type() == QEvent::KeyPress, static_cast<std::uint64_t>(clock_.elapsed()));
    }
    e->accept();
    return true;
  }
  return CKeysDialog::event(e);
}

void CKeyCaptureDlg::OnCommand(int id) {
  if (id == kOkId) EndDialog(kOk);
  else if (id == kCancelId) EndDialog(kCancel);
}

// The prompt is centred in the top band. In combo mode, each check's label is drawn 4 pixels right
// of its button, so a missing button leaves no label.
void CKeyCaptureDlg::PaintContent(QPainter& p) {
  p.drawText(QRect(20, 28, width() - 40, 30), Qt::AlignCenter | Qt::TextWordWrap, prompt_);
  if (combo_rec_)
    for (int c = 0; c < 4; ++c)
      if (const CPngBtn* b = checks_[static_cast<std::size_t>(c)])
        p.drawText(QRect(b->geometry().right() + 4, b->y() - 2, 50, 21), Qt::AlignVCenter | Qt::AlignLeft,
                   QString::fromLatin1(kCheckLabels[static_cast<std::size_t>(c)]));
}

// ------------------------------------------------------------------ values

CValueDlg::CValueDlg(UiServices& services, Mode mode, std::string_view prompt, long initial, QWidget* owner,
                     MoveValue move)
    : CKeysDialog(services, owner, "msg_nr.png", QSize(520, 200)),
      mode_(mode),
      prompt_(QString::fromStdString(std::string(prompt))) {
  // Move and scroll lines get a code combo and a 0..127 amount edit; number and step modes get one
  // or two plain edits.
  if (mode == Mode::kMove || mode == Mode::kScroll) {
    code_ = CreateComboBtn(services.skin, this, Background(), "combo2_nr.png", "combo2_ov.png", "combo2_ov.png", false,
                           QString(), 120, 70);
    if (code_) {
      code_->SetCtrlId(kCodeId);
      code_->SetContext(services.skin);
      const std::vector<std::pair<int, const char*>> codes =
          mode == Mode::kScroll ? std::vector<std::pair<int, const char*>>{{245, "tc_scrollup"}, {246, "tc_scrolldown"}}
                                : std::vector<std::pair<int, const char*>>{{249, "tc_macro_msg25"},
                                                                           {250, "tc_macro_msg26"},
                                                                           {247, "tc_macro_msg27"},
                                                                           {248, "tc_macro_msg28"}};
      for (const auto& [code, text] : codes) code_->AddItem(0, code, T(text));
      // When SelectValue returns 0, the first item is selected instead.
      if (code_->SelectValue(move.code) == 0) code_->SelectItem(0);
    }
    // Three characters fit the largest amount, 127, and the validator holds input to 0..127.
    first_ = MakeEdit(QRect(290, 70, 70, 22), 3);
    first_->setValidator(new QIntValidator(0, 127, first_));
    first_->setText(QString::number(move.amount));
  } else {
    // Step edits allow 4 characters to fit -127; number edits allow 9 to fit 999999999.
    first_ = MakeEdit(QRect(120, 70, 100, 22), mode == Mode::kStep ? 4 : 9);
    if (mode == Mode::kStep) {
      second_ = MakeEdit(QRect(330, 70, 100, 22), 4);
      for (QLineEdit* e : {first_, second_}) e->setValidator(new QIntValidator(-127, 127, e));
      first_->setText(QStringLiteral("0"));
      second_->setText(QStringLiteral("10"));
    } else {
      first_->setValidator(new QIntValidator(0, 999999999, first_));
      first_->setText(QString::number(initial));
    }
  }
  MakeButton("button3_nr.png", "button3_ov.png", "button3_ov.png", T("tc_ok"), width() / 2 - 100, height() - 44, kOkId);
  MakeButton("button3_nr.png", "button3_ov.png", "button3_ov.png", T("tc_cancel"), width() / 2 + 8, height() - 44,
             kCancelId);
}

// Empty or unparsable text yields no value.
std::optional<long> CValueDlg::Number() const {
  bool ok = false;
  const long v = first_->text().toLong(&ok);
  return ok ? std::optional<long>(v) : std::nullopt;
}

// Both values are clamped to -127..127 whatever the edit holds; empty or unparsable text reads as
// 0, and Y is 0 when there is no second edit.
std::pair<int, int> CValueDlg::Step() const {
  return {std::clamp(first_->text().toInt(), -127, 127), second_ ? std::clamp(second_->text().toInt(), -127, 127) : 0};
}

// The code is 0 when no combo was made. The amount is clamped before the byte cast, so text such
// as 300 gives 127 instead of wrapping.
MoveValue CValueDlg::Move() const {
  MoveValue v;
  v.code = code_ ? static_cast<std::uint8_t>(code_->SelectedValue()) : 0;
  v.amount = static_cast<std::uint8_t>(std::clamp(first_->text().toInt(), 0, 127));
  return v;
}

void CValueDlg::OnCommand(int id) {
  if (id == kOkId) EndDialog(kOk);
  else if (id == kCancelId) EndDialog(kCancel);
}

// Range hints sit beside the edits. In step mode the X and Y labels are right-aligned before each
// edit; in move and scroll modes "0 ~ 127" follows the amount edit. Number mode shows only the
// prompt.
void CValueDlg::PaintContent(QPainter& p) {
  p.drawText(QRect(20, 28, width() - 40, 30), Qt::AlignCenter | Qt::TextWordWrap, prompt_);
  if (mode_ == Mode::kStep) {
    p.drawText(QRect(20, 70, 96, 22), Qt::AlignVCenter | Qt::AlignRight, QStringLiteral("X  (-127 ~ 127)  "));
    p.drawText(QRect(226, 70, 100, 22), Qt::AlignVCenter | Qt::AlignRight, QStringLiteral("Y  (-127 ~ 127)  "));
  } else if (mode_ == Mode::kMove || mode_ == Mode::kScroll) {
    p.drawText(QRect(370, 70, 80, 22), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("0 ~ 127"));
  }
}

}  // namespace nimbrel
