/*
 * Runs the fire-key dialog: a target chosen from a menu of mouse events or from a captured
 * keystroke, plus rate and count edits. A current fire key fills these in; otherwise they start at
 * rate 10 and count 0. A menu pick comes back through OnMessage to ChooseItem, which sets target_
 * and refreshes the button caption. OnOk checks the edits and the target, stores a FireChoice and
 * ends the dialog, or stays open when a check fails.
 */
#include "ui/keys/firekey_dlg.h"

#include <QPainter>

#include "base/user_prompts.h"
#include "model/virtual_keys.h"
#include "ui/controls/skin_menu.h"

namespace nimbrel {

namespace {
// A capture holding exactly one modifier fires that modifier's own key.
std::uint8_t ModifierVk(std::uint8_t bit) {
  // Each single modifier bit maps to its own left or right key code; any other value gives 0,
  // which OnOk rejects.
  switch (bit) {
    case 0x01: return 162;  // left Ctrl
    case 0x02: return 160;  // left Shift
    case 0x04: return 164;  // left Alt
    case 0x08: return 91;   // left Windows
    case 0x10: return 163;  // right Ctrl
    case 0x20: return 161;  // right Shift
    case 0x40: return 165;  // right Alt
    case 0x80: return 92;   // right Windows
    default: return 0;
  }
}
constexpr int kEditX = 305;
constexpr int kEditW = 100;
}  // namespace

CFirekeyDlg::CFirekeyDlg(UiServices& services, KeyPopups& popups, const KeyContext& names, const KeyInfo& current,
                         QWidget* owner)
    : CKeysDialog(services, owner, "msg_nr.png", QSize(520, 200)), popups_(popups), names_(names) {
  // The logo may fail to load; PaintContent draws it only when it is not null.
  logo_ = LoadSkinImage(services.skin, "firekeylogo.png");
  MakeButton("button3_nr.png", "button3_ov.png", "button3_ov.png", T("tc_ok"), width() - 112, height() - 40, kOkId);
  key_btn_ = MakeButton("combo_nr.png", "combo_ov.png", "combo_ov.png", QString(), kEditX, 44, kKeyBtnId);
  rate_ = MakeEdit(QRect(kEditX, 84, kEditW, 24), 5);
  count_ = MakeEdit(QRect(kEditX, 122, kEditW, 24), 5);
  // Both edits are corrected on every keystroke.
  for (QLineEdit* e : {rate_, count_})
    connect(e, &QLineEdit::textEdited, this, [this, e] { LimitEdit(e); });
  // Only a special fire key carries a target, rate and count to show.
  if (current.kind() == kKindSpecial && current.id() == kIdFire) {
    target_ = current.FireTarget();
    rate_->setText(QString::number(current.FireRate()));
    count_->setText(QString::number(current.FireCount()));
  } else {
    rate_->setText(QStringLiteral("10"));
    count_->setText(QStringLiteral("0"));
  }
  ShowKey();
}

void CFirekeyDlg::ShowKey() {
  // With no target the button caption is empty.
  if (key_btn_) key_btn_->SetCaption(QString::fromStdString(target_ ? VkName(target_, names_) : std::string()));
}

// 256 or more in either edit becomes 255, with the caret at the end.
void CFirekeyDlg::LimitEdit(QLineEdit* e) {
  bool ok = false;
  const long v = e->text().toLong(&ok);
  // A number of 256 or more becomes 255, and so does non-numeric text longer than three
  // characters. Negative numbers are left for OnOk to reject.
  if ((ok && v >= 256) || (!ok && !e->text().isEmpty() && e->text().size() > 3)) {
    e->setText(QStringLiteral("255"));
    e->setCursorPosition(3);
  }
}

void CFirekeyDlg::OpenKeyMenu() {
  // Items 1-5 are always listed, 6 and 7 only when the language has tilt texts, and 8 starts a
  // keystroke capture.
  std::vector<MenuItem> items = {{kMenuTopLevel, 1, T("tc_click")},  {kMenuTopLevel, 2, T("tc_menu")},
                                 {kMenuTopLevel, 3, T("tc_middle")}, {kMenuTopLevel, 4, T("tc_forward")},
                                 {kMenuTopLevel, 5, T("tc_back")}};
  if (!T("tc_titlt1").isEmpty()) items.push_back({kMenuTopLevel, 6, T("tc_titlt1")});
  if (!T("tc_titlt2").isEmpty()) items.push_back({kMenuTopLevel, 7, T("tc_titlt2")});
  items.push_back({kMenuTopLevel, 8, T("tc_stroke")});
  MenuParams params;
  params.owner = this;
  // Without the key button, the menu uses width 189 and opens below the edit column.
  params.width = key_btn_ ? key_btn_->width() : 189;
  params.anchor = key_btn_ ? key_btn_->mapToGlobal(QPoint(0, key_btn_->height())) : mapToGlobal(QPoint(kEditX, 70));
  params.clr_nr = G().clrMenuTxtNr;
  params.clr_ov = G().clrMenuTxtOv;
  params.clr_dn = G().clrMenuTxtDn;
  params.images = MenuImagePaths(services().skin.skin_dir);
  params.font = font();
  CreateMenuEx(params, items);
}

void CFirekeyDlg::ChooseItem(int item) {
  if (item >= 1 && item <= 7) {
    // For example, item 3 gives code 242.
    target_ = static_cast<std::uint8_t>(239 + item);  // 240 left ... 246 tilt right
  } else if (item == 8) {
    const auto keys = popups_.CaptureKey(this, services().Text("tc_msg10"), false);
    // A cancelled capture leaves the target unchanged.
    if (!keys) return;
    const std::uint8_t m = keys->modifiers;
    if (m == 0) {
      if (keys->key1 != 0) target_ = keys->key1;
    } else if ((m & (m - 1)) == 0) {
      target_ = ModifierVk(m);
    }
    // Several modifiers name no single key: the code stays as it was.
  }
  ShowKey();
}

void CFirekeyDlg::OnOk() {
  bool ok = false;
  // A rate below 5 is raised to 5. Text that does not parse, or a rate of 256 or more, returns
  // silently and leaves the dialog open.
  long rate = rate_->text().trimmed().toLong(&ok);
  if (!ok) return;
  if (rate < 5) rate = 5;
  if (rate >= 256) return;
  const long count = count_->text().trimmed().toLong(&ok);
  // A count outside 0..255 also returns silently.
  if (!ok || count < 0 || count > 255) return;
  if (target_ == 0) {
    if (services().prompts) services().prompts->ShowMessage("The value of key is invalid");
    return;
  }
  result_ = FireChoice{target_, static_cast<int>(rate), static_cast<int>(count)};
  EndDialog(kOk);
}

void CFirekeyDlg::OnCommand(int id) {
  if (id == kOkId) OnOk();
  else if (id == kKeyBtnId) OpenKeyMenu();
}

void CFirekeyDlg::OnMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
  // wParam carries the chosen menu item number.
  if (message == msg::kMenuChoice) {
    ChooseItem(static_cast<int>(wParam));
    return;
  }
  CKeysDialog::OnMessage(message, wParam, lParam);
}

void CFirekeyDlg::PaintContent(QPainter& p) {
  p.drawText(QRect(16, 8, width() - 60, 24), Qt::AlignVCenter | Qt::AlignLeft, T("tc_fire"));
  if (!logo_.isNull()) p.drawImage(24, 56, logo_);
  // The labels fill the column from x 100 up to 4 pixels before the edits.
  const int lx = 100, lw = kEditX - 104;
  p.drawText(QRect(lx, 44, lw, 25), Qt::AlignVCenter | Qt::AlignLeft, T("tc_fire1"));
  p.drawText(QRect(lx, 84, lw, 24), Qt::AlignVCenter | Qt::AlignLeft, T("tc_fire2"));
  // The third label is elided to fit the column width.
  p.drawText(QRect(lx, 122, lw, 24), Qt::AlignVCenter | Qt::AlignLeft, p.fontMetrics().elidedText(T("tc_fire3"), Qt::ElideRight, lw));
  p.drawText(QRect(kEditX + kEditW + 8, 84, 80, 24), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("5 ~ 255"));
  p.drawText(QRect(kEditX + kEditW + 8, 122, 80, 24), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("0 ~ 255"));
}

}  // namespace nimbrel
