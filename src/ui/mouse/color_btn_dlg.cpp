/*
 * Paints a colour swatch and, on the click that nOpenMode asks for, runs a modal RGB panel or
 * palette picker. OpenPicker tells the owner window through kPickerOpen before and after the
 * picker, and on OK it stores the colour and posts kColourChosen to the page.
 */
#include "ui/mouse/color_btn_dlg.h"

#include <QMouseEvent>
#include <QPainter>

#include "ui/controls/skin.h"
#include "ui/controls/ui_message.h"
#include "ui/main/page.h"
#include "ui/mouse/color_panel_dlg.h"
#include "ui/mouse/mouse_ui_common.h"
#include "ui/mouse/pick_clr_dlg.h"

namespace nimbrel {

CColorBtnDlg::CColorBtnDlg(const UiServices* services, QWidget* page) : QWidget(page), services_(services) {}

void CColorBtnDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect r = rect();
  // Unframed: the colour fills the whole widget and no selection ring is drawn.
  if (!bFramed) {
    p.fillRect(r, ToQColor(clrValue));
    return;
  }
  p.fillRect(r, ToQColor(clrFrame));
  if (bNoColour) {
    p.setPen(QColor(255, 0, 0));
    p.drawLine(r.bottomLeft(), r.topRight());
  } else {
    // A 3-pixel frame on each side, so an 18 by 18 swatch shows a 12 by 12 colour.
    p.fillRect(r.adjusted(3, 3, -3, -3), ToQColor(clrValue));
  }
  if (bSelected) {
    p.setPen(ToQColor(clrSelectFrame));
    p.drawRect(r.adjusted(0, 0, -1, -1));
  }
}

std::optional<Colour> CColorBtnDlg::OpenPicker() {
  QWidget* owner = owner_ ? owner_.data() : window();
  // Tells whether the swatch was deleted while the picker's exec() ran.
  QPointer<CColorBtnDlg> self(this);
  SendUiMessage(owner, msg::kPickerOpen, 1, 0);
  std::optional<Colour> chosen;
  if (bRgbPanel) {
    CColorPanelDlg dlg(services_, window(), clrValue);
    if (dlg.exec() == QDialog::Accepted) chosen = dlg.Result();
  } else {
    std::vector<Colour> colours;
    // Without services or a description, the palette picker opens with no colours.
    if (services_ && services_->desc) colours = PickColours(services_->desc->Ms);
    const QString title = services_ ? Tr(*services_, "tc_ms8") : QString();
    CPickClrDlg dlg(services_, window(), colours, title, QString(), clrValue);
    if (dlg.exec() == QDialog::Accepted) chosen = dlg.Result();
  }
  // The page may have been rebuilt while the picker was open.
  if (!self) return chosen;
  if (chosen) {
    SetColour(*chosen);
    PostUiMessage(parentWidget(), msg::kColourChosen, clrValue, nIndex);
  }
  SendUiMessage(owner_ ? owner_.data() : window(), msg::kPickerOpen, 0, 0);
  return chosen;
}

void CColorBtnDlg::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && nOpenMode == 1) OpenPicker();
}

void CColorBtnDlg::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && nOpenMode == 2) OpenPicker();
}

void CColorBtnDlg::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  // The selection itself is not changed here; the page decides and calls SetSelected.
  PostUiMessage(parentWidget(), msg::kSwatchRelease, bSelected ? 0 : 1, nIndex);
}

}  // namespace nimbrel
