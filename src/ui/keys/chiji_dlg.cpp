/*
 * Runs the gun preset dialog, in which a picture tree of seven guns and a tree of bullet macros
 * share the left area and two buttons switch between them. The right side holds the trigger-mode
 * radios, the strength and speed edits, and two page radios. Each gun keeps its own Block of
 * trigger, strength, speed, colour and bullet. Unpack decodes the key's Param into one block, and
 * SelectGun saves the edits of the gun being left before loading the next one. OnOk clamps the
 * edits into a GunResult and ends the dialog. Tree selections arrive through OnMessage and button
 * clicks through OnCommand.
 */
#include "ui/keys/chiji_dlg.h"

#include <QPainter>

#include "base/user_prompts.h"
#include "model/macro_files.h"

namespace nimbrel {

const std::array<GunInfo, kGuns>& Guns() {
  // The position in this table is the gun index used everywhere else: the value of each gun tree
  // item, the low nibble of Param, the index into blocks_ and the row of GunValue and GunColor.
  static const std::array<GunInfo, kGuns> guns = {{{"gun-m4", "M4", 0x0000FF},
                                                   {"gun-akm", "AKM", 0xFF0000},
                                                   {"gun-m16", "M16", 0x00FF00},
                                                   {"gun-p9", "UMP9", 0xFFFF00},
                                                   {"gun-scar-l", "SCAR-L", 0xFF00FF},
                                                   {"gun-TOMPSON", "TOMPSON", 0x00FFFF},
                                                   {"gun-UZI", "UZI", 0xFFFFFF}}};
  return guns;
}

namespace {
// The x of the right-hand column, where the gun name, colour swatch, radios and labels start.
constexpr int kRightX = 210;
// The edits sit at kEditX, and their range hints are drawn at kEditX + kEditW + 6.
constexpr int kEditX = 400;
constexpr int kEditW = 70;
}  // namespace

ChijiDlg::ChijiDlg(UiServices& services, const KeyInfo& current, int page_choice, QWidget* owner)
    : CKeysDialog(services, owner, "chiji\\chiji_nr.png", QSize(660, 420)) {
  // The mouse description decides which controls are offered and supplies each gun's starting
  // values.
  const MouseDescription& ms = services.desc->Ms;
  MakeButton("button3_nr.png", "button3_ov.png", "button3_ov.png", T("tc_ok"), width() - 112, height() - 44, kOkId);
  presets_btn_ = MakeButton("btn_nr.png", "btn_ov.png", "btn_ov.png", T("tc_chiji9"), 20, 40, kPresetsId, true);
  bullets_btn_ = MakeButton("btn_nr.png", "btn_ov.png", "btn_ov.png", T("tc_chiji12"), 126, 40, kBulletsId, true);

  gun_tree_ = new CTreeCtrlImageEx(this, kGunTreeId);
  gun_tree_->setGeometry(20, 96, 170, 310);
  // The tree's background is cropped from the same rectangle of the dialog image so the tree
  // blends in. The bullet tree takes almost the same area, and ShowBulletSide shows only one of
  // the two.
  gun_tree_->SetBackground(CropImage(Background(), 20, 96, 170, 310));
  const auto dir = services.skin.skin_dir / "chiji";
  for (int g = 0; g < kGuns; ++g) {
    const GunInfo& gi = Guns()[static_cast<std::size_t>(g)];
    // Each item's value is the gun index, which OnMessage reads back to select the gun.
    gun_tree_->InsertPicture(SkinPath(dir, std::string(gi.image) + ".png"),
                             SkinPath(dir, std::string(gi.image) + "-ov.png"), GunName(g).toStdString(),
                             static_cast<std::uint32_t>(g));
  }
  bullet_tree_ = new CTreeCtrlEx(this, kBulletTreeId);
  bullet_tree_->setGeometry(20, 96, kRightX - 30, 310);
  bullet_tree_->SetColours(G().clrLstBoxTxtNr, G().clrBtnTxtDn, G().clrBtnTxtOv);
  bullet_tree_->SetGroupImages(LoadSkinImage(services.skin, "open.png"), LoadSkinImage(services.skin, "close.png"));
  // The bullet tree is filled only when macro services exist.
  if (services.macros)
    ScanBulletFolder(services.macros->bullet_dir, bullet_tree_, kTreeTop, nullptr,
                     MacroScan::Load(MacroKind::kBullet, G(), services.macros->mouse_mask.Current()));

  // Three trigger radios sit at y 150, 180 and 210 with ids kTriggerId + 0..2, which OnCommand
  // maps back to a mode.
  for (int m = 0; m < 3; ++m)
    triggers_[static_cast<std::size_t>(m)] =
        MakeButton("radio_nr.png", "radio_nr.png", "radio_dn.png", QString(), kRightX, 150 + m * 30, kTriggerId + m,
                   true);
  // The page radios sit at y 342 and 368 with ids kPageRadioId + 0..1.
  for (int i = 0; i < 2; ++i)
    page_radios_[static_cast<std::size_t>(i)] =
        MakeButton("radio_nr.png", "radio_nr.png", "radio_dn.png", QString(), kRightX, 342 + i * 26,
                   kPageRadioId + i, true);
  strength_ = MakeEdit(QRect(kEditX, 250, kEditW, 22), 3);
  speed_ = MakeEdit(QRect(kEditX, 282, kEditW, 22), 3);
  // The edits are corrected on every keystroke; OnOk clamps them again.
  connect(strength_, &QLineEdit::textEdited, this, [this] { Limit(strength_, 127); });
  connect(speed_, &QLineEdit::textEdited, this, [this] { Limit(speed_, 255); });
  strength_->setVisible(ms.ShootFudu != 0);
  speed_->setVisible(ms.ShootSpeed != 0);

  // Each gun starts with the strength of trigger mode 0 from its GunValue row (gun 2 reads
  // GunValue[6]). Its speed is ShootSpeed when that is above 1, otherwise 25.
  for (int g = 0; g < kGuns; ++g) {
    Block& b = blocks_[static_cast<std::size_t>(g)];
    b.strength = ms.GunValue[static_cast<std::size_t>(g * 3)];
    b.speed = ms.ShootSpeed > 1 ? ms.ShootSpeed : 25;
    b.colour = ms.GunColor[static_cast<std::size_t>(g)];
  }
  // Any value other than 1 is treated as 0.
  page_choice_ = page_choice == 1 ? 1 : 0;
  // Unpack runs after the defaults so that the zero fields of Param keep them.
  Unpack(current);
}

QString ChijiDlg::GunName(int gun) const {
  // Guns 0..6 use the texts tc_gunname1..tc_gunname7.
  const QString text = T("tc_gunname" + std::to_string(gun + 1));
  return text.isEmpty() ? QString::fromLatin1(Guns()[static_cast<std::size_t>(gun)].name) : text;
}

void ChijiDlg::Unpack(const KeyInfo& ki) {
  // Param holds the gun in bits 0-3, the trigger in bits 4-7, the strength in bits 16-23 and the
  // speed in bits 24-31.
  const bool preset = ki.kind() == kKindSpecial && ki.id() == kIdGunPreset;
  const bool bullet = ki.kind() == kKindBullet;
  if (preset || bullet) {
    const std::uint32_t p = ki.Param.get();
    // For example, p = 0x19400023 gives gun 3, trigger 2, strength 64 and speed 25. A gun nibble
    // of 7 or more wraps, so 9 becomes 2, and a trigger nibble above 2 becomes 2.
    const int gun = static_cast<int>(p & 0x0F) % kGuns;
    Block& b = blocks_[static_cast<std::size_t>(gun)];
    b.trigger = std::min(static_cast<int>((p >> 4) & 0x0F), 2);
    if (((p >> 16) & 0xFF) != 0) b.strength = static_cast<int>((p >> 16) & 0xFF);
    if ((p >> 24) != 0) b.speed = static_cast<int>(p >> 24);
    if (ki.clrGun.get() != 0) b.colour = ki.clrGun.get();
    b.bullet = ki.MacroID.get();
    // SelectGun runs ShowBulletSide with the previous side, so the call below must follow it to
    // set the side the key needs.
    SelectGun(gun);
    if (bullet) {
      // A result other than kTreeTop means the key's macro id was found in the tree.
      const TreeNode n = bullet_tree_->FindItemByValue(ki.MacroID.get());
      if (n != kTreeTop) bullet_tree_->Select(n);
    }
    ShowBulletSide(bullet);
  } else {
    // Any other kind of key opens on gun 0 with the preset side shown.
    SelectGun(0);
    ShowBulletSide(false);
  }
}

void ChijiDlg::StoreEdits() {
  Block& b = blocks_[static_cast<std::size_t>(gun_)];
  bool ok = false;
  // Only text that parses is stored, so an empty or non-numeric edit keeps the block's value.
  if (const int v = strength_->text().toInt(&ok); ok) b.strength = v;
  if (const int v = speed_->text().toInt(&ok); ok) b.speed = v;
}

void ChijiDlg::SelectGun(int gun) {
  if (gun < 0 || gun >= kGuns) return;
  // The edits still show the old gun here, so they are stored before gun_ changes; otherwise they
  // would be lost or written into the new gun's block.
  if (gun != gun_) StoreEdits();
  gun_ = gun;
  gun_tree_->SelectByValue(static_cast<std::uint32_t>(gun));
  Block& b = blocks_[static_cast<std::size_t>(gun)];
  // Trigger mode 1 is not offered for guns 5 and 6 (see ShowBulletSide), so a stored 1 falls back
  // to 0.
  if (b.trigger == 1 && gun >= 5) b.trigger = 0;
  for (int m = 0; m < 3; ++m)
    if (CPngBtn* r = triggers_[static_cast<std::size_t>(m)]) r->SetChecked(m == b.trigger);
  strength_->setText(QString::number(b.strength));
  speed_->setText(QString::number(b.speed));
  // The radios and visibility are applied again because the trigger options depend on gun_.
  SetPageChoice(page_choice_);
  ShowBulletSide(bullets_side_);
  update();
}

void ChijiDlg::SelectTrigger(int mode) {
  if (mode < 0 || mode > 2) return;
  Block& b = blocks_[static_cast<std::size_t>(gun_)];
  b.trigger = mode;
  for (int m = 0; m < 3; ++m)
    if (CPngBtn* r = triggers_[static_cast<std::size_t>(m)]) r->SetChecked(m == mode);
  // Picking a mode replaces any typed strength with the table value, for example GunValue[5] for
  // gun 1 and mode 2.
  b.strength = services().desc->Ms.GunValue[static_cast<std::size_t>(gun_ * 3 + mode)];
  strength_->setText(QString::number(b.strength));
}

void ChijiDlg::SetPageChoice(int choice) {
  page_choice_ = choice == 1 ? 1 : 0;
  for (int i = 0; i < 2; ++i)
    if (CPngBtn* r = page_radios_[static_cast<std::size_t>(i)]) r->SetChecked(i == page_choice_);
}

void ChijiDlg::ShowBulletSide(bool bullets) {
  bullets_side_ = bullets;
  const MouseDescription& ms = services().desc->Ms;
  for (int m = 0; m < 3; ++m) {
    CPngBtn* r = triggers_[static_cast<std::size_t>(m)];
    if (!r) continue;
    // Mode 0 is always offered, mode 1 only for guns 0-4, and mode 2 only when Shoot3Fire is
    // nonzero.
    const bool offered = m == 0 || (m == 1 && gun_ < 5) || (m == 2 && ms.Shoot3Fire != 0);
    r->setVisible(!bullets && offered);
  }
  strength_->setVisible(!bullets && ms.ShootFudu != 0);
  speed_->setVisible(!bullets && ms.ShootSpeed != 0);
  gun_tree_->setVisible(!bullets);
  bullet_tree_->setVisible(bullets);
  // The two side buttons act as a pair, with exactly the current side checked.
  if (presets_btn_) presets_btn_->SetChecked(!bullets);
  if (bullets_btn_) bullets_btn_->SetChecked(bullets);
  update();
}

// Above the maximum becomes the maximum; 0 or something that is no number
// becomes 1; the caret goes to the end.
void ChijiDlg::Limit(QLineEdit* e, int max) {
  const QString t = e->text();
  // An empty edit is left alone so the user can clear it and type a new number.
  if (t.isEmpty()) return;
  bool ok = false;
  const long v = t.toLong(&ok);
  QString fixed;
  // For example, "300" with a maximum of 127 becomes "127", and "-5" becomes "1".
  if (ok && v > max) fixed = QString::number(max);
  else if (!ok || v <= 0) fixed = QStringLiteral("1");
  if (fixed.isEmpty()) return;
  e->setText(fixed);
  e->setCursorPosition(static_cast<int>(fixed.size()));
}

void ChijiDlg::OnOk() {
  GunResult r;
  r.choice.gun = gun_;
  // The trigger comes from the block, but strength and speed are read straight from the edits, so
  // values typed for the current gun are included without StoreEdits.
  r.choice.trigger_mode = blocks_[static_cast<std::size_t>(gun_)].trigger;
  bool ok = false;
  int v = strength_->text().toInt(&ok);
  // Text that does not parse, such as an empty edit, falls back to 10.
  r.choice.strength = ok ? std::clamp(v, 1, 127) : 10;
  v = speed_->text().toInt(&ok);
  r.choice.speed = ok ? std::clamp(v, 1, 255) : 10;
  r.choice.colour = blocks_[static_cast<std::size_t>(gun_)].colour;
  r.page_choice = page_choice_;
  r.bullet = bullets_side_;
  if (bullets_side_) {
    const TreeNode n = bullet_tree_->Selected();
    // No selection or a group node cannot be a bullet: the message is shown and the dialog stays
    // open.
    if (n == kTreeTop || bullet_tree_->IsGroup(n)) {
      if (services().prompts) services().prompts->ShowMessage(services().Text("tc_bullet15"));
      return;
    }
    // Only the low 24 bits of the node's value are kept as the bullet id.
    r.choice.bullet_id = bullet_tree_->Value(n) & 0xFFFFFF;
  }
  // result_ is set only on this path, so Result() before a successful OK returns a default
  // GunResult.
  result_ = r;
  EndDialog(kOk);
}

void ChijiDlg::OnCommand(int id) {
  if (id == kOkId) OnOk();
  else if (id == kPresetsId) ShowBulletSide(false);
  else if (id == kBulletsId) ShowBulletSide(true);
  else if (id >= kTriggerId && id < kTriggerId + 3) SelectTrigger(id - kTriggerId);
  else if (id >= kPageRadioId && id < kPageRadioId + 2) SetPageChoice(id - kPageRadioId);
}

void ChijiDlg::OnMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
  // lParam carries the selected gun tree node, and 0 means none. SelectGun ignores a value outside
  // 0..6.
  if (message == msg::kTreeSelect && static_cast<int>(wParam) == kGunTreeId && lParam != 0) {
    SelectGun(static_cast<int>(gun_tree_->Value(static_cast<TreeNode>(lParam))));
    return;
  }
  CKeysDialog::OnMessage(message, wParam, lParam);
}

void ChijiDlg::PaintContent(QPainter& p) {
  p.drawText(QRect(16, 8, width() - 60, 24), Qt::AlignVCenter | Qt::AlignLeft, T("tc_chiji1"));
  // The shared trigger choice holds for every gun key, presets and bullets.
  p.drawText(QRect(kRightX, 314, 400, 22), Qt::AlignVCenter | Qt::AlignLeft, T("tc_chiji18"));
  // When the language has no tc_chiji10 text, the first page radio uses tc_chiji4 instead.
  const char* first = T("tc_chiji10").isEmpty() ? "tc_chiji4" : "tc_chiji10";
  const char* const kPage[] = {first, "tc_chiji11"};
  for (int i = 0; i < 2; ++i) {
    const CPngBtn* r = page_radios_[static_cast<std::size_t>(i)];
    if (r) p.drawText(QRect(r->geometry().right() + 8, r->y() - 4, 250, 22), Qt::AlignVCenter | Qt::AlignLeft, T(kPage[i]));
  }
  // The bullet side draws only its heading, because the gun details and radios are hidden there.
  if (bullets_side_) {
    p.drawText(QRect(20, 72, 400, 22), Qt::AlignVCenter | Qt::AlignLeft, T("tc_bullet9"));
    return;
  }
  p.drawText(QRect(20, 72, 600, 22), Qt::AlignVCenter | Qt::AlignLeft, T("tc_chiji13"));
  p.drawText(QRect(kRightX, 100, 180, 22), Qt::AlignVCenter | Qt::AlignLeft, GunName(gun_));
  // A swatch of the current gun's colour is drawn under its name.
  p.fillRect(QRect(kRightX, 124, 40, 14), ToQColor(blocks_[static_cast<std::size_t>(gun_)].colour));
  // The labels are in mode order 0, 1, 2, and only radios ShowBulletSide left visible get one.
  static const char* const kTrig[] = {"tc_chiji5", "tc_chiji8", "tc_chiji6"};
  for (int m = 0; m < 3; ++m) {
    const CPngBtn* r = triggers_[static_cast<std::size_t>(m)];
    if (r && r->isVisibleTo(this))
      p.drawText(QRect(r->geometry().right() + 8, r->y() - 4, 200, 22), Qt::AlignVCenter | Qt::AlignLeft, T(kTrig[m]));
  }
  if (strength_->isVisibleTo(this)) {
    p.drawText(QRect(kRightX, 250, 185, 22), Qt::AlignVCenter | Qt::AlignLeft, T("tc_chiji16"));
    // These ranges match the limits that Limit and OnOk enforce.
    p.drawText(QRect(kEditX + kEditW + 6, 250, 90, 22), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("(1 ~ 127)"));
  }
  if (speed_->isVisibleTo(this)) {
    p.drawText(QRect(kRightX, 282, 185, 22), Qt::AlignVCenter | Qt::AlignLeft, T("tc_chiji2"));
    p.drawText(QRect(kEditX + kEditW + 6, 282, 90, 22), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("(1 ~ 255)"));
  }
}

}  // namespace nimbrel
