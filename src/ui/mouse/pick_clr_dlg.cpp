/*
 * Builds and runs the palette picker. PickColours turns the description's list into at most
 * kMaxSwatches colours. The constructor lays them out as a centred row with the first selected,
 * and adds OK, close and a hidden cancel button. OK copies the first selected swatch's colour into
 * clrResult and accepts; close and cancel reject. Without the background image, the dialog shrinks
 * to 1×1 with no swatches or buttons, and exec rejects at once.
 */
#include "ui/mouse/pick_clr_dlg.h"

#include <QPainter>

#include "descriptions/mouse_description.h"
#include "ui/controls/png_btn.h"
#include "ui/controls/ui_message.h"
#include "ui/main/page.h"
#include "ui/mouse/color_btn_dlg.h"
#include "ui/mouse/mouse_ui_common.h"

namespace nimbrel {
namespace {
constexpr int kOkId = 1;
constexpr int kCloseId = 2;
constexpr int kCancelId = 3;
}  // namespace

std::vector<Colour> PickColours(const MouseDescription& ms) {
  std::vector<Colour> out;
  for (const PickColourEntry& e : ms.PickColor) {
    // The list ends at the first zero entry or once kMaxSwatches colours are taken; each colour's
    // top byte is dropped.
    if (e.clr == 0 || static_cast<int>(out.size()) == CPickClrDlg::kMaxSwatches) break;
    out.push_back(e.clr & 0xFFFFFF);
  }
  return out;
}

CPickClrDlg::CPickClrDlg(const UiServices* services, QWidget* parent, std::vector<Colour> colours,
                         const QString& title, const QString& message, Colour initial)
    : MessageDialog(parent), services_(services), title_(title.isEmpty() ? QStringLiteral("Tips") : title),
      message_(message), clrResult(initial & 0xFFFFFF) {
  if (services_) background_ = LoadDefaultSkinImage(services_->skin, "msg_nr.png");
  if (background_.isNull() || background_.width() == 0) {
    resize(1, 1);
    return;
  }
  setFixedSize(background_.size());
  CenterOverParent(this, background_.width(), background_.height());
  // Row width example: 10 swatches get a gap of 10, so the row is 10*28 + 9*10 = 370 px, and it
  // starts at (width - 370) / 2.
  if (static_cast<int>(colours.size()) > kMaxSwatches) colours.resize(kMaxSwatches);
  const int n = static_cast<int>(colours.size());
  const int gap = SwatchGap(n);
  const int row = n * kSwatch + (n > 0 ? (n - 1) * gap : 0);
  int x = (width() - row) / 2;
  for (int i = 0; i < n; ++i) {
    auto* sw = new CColorBtnDlg(services_, this);
    sw->setGeometry(x, kSwatchY, kSwatch, kSwatch);
    sw->nOpenMode = 0;
    // nIndex is the value that OnMessage compares with lParam when a swatch is released.
    sw->nIndex = i;
    sw->SetColour(colours[static_cast<std::size_t>(i)]);
    sw->SetSelected(i == 0);
    swatches_.push_back(sw);
    x += kSwatch + gap;
  }
  // services_ is non-null here, because a null one leaves the background empty and returns above.
  const SkinContext& ctx = services_->skin;
  if (auto* ok = CreatePngBtn(ctx, this, background_, "button3_nr.png", "button3_ov.png", "button3_dn.png", false,
                              false, Tr(*services_, "tc_ok"), 315, 150))
    ok->SetCtrlId(kOkId);
  if (auto* close = CreatePngBtn(ctx, this, background_, "exit_nr.png", "exit_ov.png", "exit_ov.png", false, false,
                                 QString(), 489, 8))
    close->SetCtrlId(kCloseId);
  // The second, hidden button cancels (Escape reaches it the same way).
  if (auto* cancel = CreatePngBtn(ctx, this, background_, "button3_nr.png", "button3_ov.png", "button3_dn.png",
                                  false, false, Tr(*services_, "tc_cancel"), 315, 150)) {
    cancel->SetCtrlId(kCancelId);
    cancel->hide();
  }
}

int CPickClrDlg::exec() {
  if (!HasBackground()) {
    setResult(QDialog::Rejected);
    return QDialog::Rejected;
  }
  return MessageDialog::exec();
}

// If no swatch is selected, clrResult keeps the initial colour given to the constructor.
void CPickClrDlg::OnOk() {
  for (CColorBtnDlg* sw : swatches_) {
    if (sw->bSelected) {
      clrResult = sw->clrValue;
      break;
    }
  }
  accept();
}

void CPickClrDlg::OnMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
  if (message == msg::kSwatchRelease) {
    // A release selects exactly the swatch whose nIndex equals lParam and clears all the others.
    for (CColorBtnDlg* sw : swatches_) sw->SetSelected(sw->nIndex == lParam);
  } else if (message == msg::kCommand) {
    if (wParam == kOkId) OnOk();
    if (wParam == kCloseId || wParam == kCancelId) reject();
  }
}

void CPickClrDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (!background_.isNull()) p.drawImage(QPoint(0, 0), background_);
  p.setFont(PageFont(services_));
  // The background is the default skin's, whatever skin is chosen.
  const Colour txt = services_ && services_->gVar ? services_->gVar->clrDefaultSkinTxt : Rgb(200, 200, 200);
  // Title and message are single-line labels in fixed bands of the background image.
  DrawLabel(p, QRect(QPoint(12, 9), QPoint(112, 29)), title_, txt);
  DrawLabel(p, QRect(QPoint(110, 98), QPoint(510, 118)), message_, txt);
}

}  // namespace nimbrel
