/*
 * Implements the shared base of the mouse lighting pages. A subclass's Build first calls
 * ResetBackground, which deletes every old child widget, clears the label lists and loads the
 * backdrop and slider images. It then calls the Make helpers, which lay each skinned control over
 * that backdrop. Each edit goes through Commit, which stores it through the services and repaints.
 * paintEvent draws each label or value text only while the control it belongs to is visible.
 */
#include "ui/mouse/led_dlg.h"

#include <QMouseEvent>
#include <QPainter>

#include "base/user_prompts.h"
#include "ui/controls/png_btn.h"
#include "ui/controls/png_slider.h"
#include "ui/controls/skin_menu.h"
#include "ui/mouse/color_btn_dlg.h"
#include "ui/mouse/mouse_ui_common.h"

namespace nimbrel {

// Positions outside 1..4 give an empty text. Because the table value is printed in base 16,
// position 1 reads 0x25 and shows as "25 %", and position 4 shows as "100 %".
QString BrightnessText(int position) {
  if (position < 1 || position > 4) return QString();
  return QStringLiteral("%1 %").arg(QString::number(kLedBrightnessShown[position - 1], 16));
}

CLedDlg::CLedDlg(UiServices& services, QWidget* parent, QPoint at, int height)
    : CPage(services, parent), at_(at) {
  setFixedSize(kWidth, height);
}

void CLedDlg::ResetBackground() {
  // The child list is copied before deleting, because each deletion takes the child out of the
  // live list. Only widgets are deleted, which includes every control made by an earlier Build.
  const QObjectList kids = children();
  for (QObject* child : kids)
    if (child->isWidgetType()) delete child;
  // Labels and value texts point at the deleted controls through shown_with, so they must go too.
  labels_.clear();
  values_.clear();
  UiServices& s = services();
  // The backdrop must be ready before any Make helper runs, since each one draws on
  // backdrop_.Image().
  backdrop_ = PageBackdrop::OverMainBackground(s.skin, QRect(at_, size()));
  thumb_ = LoadSkinImage(s.skin, "slider2.png");
  dot_ = LoadSkinImage(s.skin, "bar_dot.png");
  if (dot_.width() == 0) dot_ = QImage();
}

void CLedDlg::UpdateTexts() {
  RefillEffects();
  update();
}

void CLedDlg::ReloadSkin() {
  Build();
  LoadFromProfile();
}

CComboBtn* CLedDlg::MakeEffectCombo(int id, QPoint at) {
  UiServices& s = services();
  CComboBtn* c = CreateComboBtn(s.skin, this, backdrop_.Image(), "combo2_nr.png", "combo2_ov.png", "combo2_nr.png",
                                s.gVar->nBtnTips != 0, QString(), at.x(), at.y());
  if (c) {
    c->SetCtrlId(id);
    // The drop-down list is made 4 px narrower than its button.
    c->SetPopupWidth(c->width() - 4);
  }
  return c;
}

CPngSliderBar* CLedDlg::MakeSlider(int id, QPoint at, int min, int max, std::span<const std::int32_t> table) {
  UiServices& s = services();
  const QRect r(at, QSize(kSliderLength, 18));
  CPngSliderBar* bar = CreateSliderBar(s.skin, this, backdrop_.Image(), thumb_, dot_, min, max, id, 0, r);
  if (!bar) return nullptr;
  // n is the number of slider positions; a range of 1..4 gives 4. A reversed range gives an empty
  // vector instead of a negative size.
  const int n = max - min + 1;
  std::vector<int> pos(static_cast<std::size_t>(std::max(n, 0)));
  const int got = average_scale_on_bar(kSliderLength, 18, n, pos, s.prompts);
  // Only the positions that average_scale_on_bar reports as filled are handed to the bar.
  bar->SetScalePos(std::span<const int>(pos.data(), static_cast<std::size_t>(got)), s.prompts);
  if (!table.empty()) bar->SetValueTable(table);
  return bar;
}

CColorBtnDlg* CLedDlg::MakeSwatch(int index, QPoint at) {
  UiServices& s = services();
  auto* sw = new CColorBtnDlg(&s, this);
  sw->setGeometry(at.x(), at.y(), 18, 18);
  sw->nIndex = index;
  sw->clrFrame = s.gVar->clrPopWndBkg;
  sw->show();
  return sw;
}

CPngBtn* CLedDlg::MakeCheckBox(int id, QPoint at) {
  UiServices& s = services();
  CPngBtn* b = CreatePngBtn(s.skin, this, backdrop_.Image(), "check_nr.png", "check_ov.png", "check_dn.png", true, false,
                            QString(), at.x(), at.y());
  if (b) b->SetCtrlId(id);
  return b;
}

EditResult CLedDlg::Commit(const std::function<EditResult(ProfileEditor&)>& op) {
  // The page repaints whatever the result, so its value texts follow what was stored.
  const EditResult r = services().Edit(op);
  update();
  return r;
}

void CLedDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  UiServices& s = services();
  PaintPageBackground(p, s, backdrop_, rect());
  p.setFont(PageFont(&s));
  const Colour txt = s.gVar->clrTxt;
  for (const Label& l : labels_)
    if (!l.shown_with || l.shown_with->isVisibleTo(this)) DrawLabel(p, l.rect, Tr(s, l.text_id), txt);
  for (const ValueText& v : values_)
    if (!v.shown_with || v.shown_with->isVisibleTo(this)) DrawLabel(p, v.rect, v.text, txt);
}

void CLedDlg::mousePressEvent(QMouseEvent* e) {
  // Any open skinned menu is closed before the press is handled.
  DestroyMenuEx();
  CPage::mousePressEvent(e);
}

}  // namespace nimbrel
