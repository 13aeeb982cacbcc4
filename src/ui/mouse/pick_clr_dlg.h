// The palette picker: a modal pop-up offering only the colours the mouse
// description lists (PickColor, at most 15). A swatch whose bRgbPanel is
// false opens it; to open it yourself:
//
//   CPickClrDlg dlg(services, parent, PickColours(services->desc->Ms), title, message);
//   if (dlg.exec() == QDialog::Accepted) use(dlg.Result());   // 0x00BBGGRR
//
// Swatch 0 starts selected; a click selects one swatch; OK takes the first
// selected one. Without "msg_nr.png" in the default skins folder the picker
// closes at once (a cancel).
#pragma once

#include <QImage>
#include <QString>
#include <vector>

#include "descriptions/global_settings.h"
#include "ui/mouse/message_dialog.h"

namespace nimbrel {

struct UiServices;
struct MouseDescription;
class CColorBtnDlg;
class CPngBtn;

// The leading non-zero colours of PickColor, at most 15.
std::vector<Colour> PickColours(const MouseDescription& ms);

class CPickClrDlg : public MessageDialog {
 public:
  static constexpr int kMaxSwatches = 15;
  static constexpr int kSwatch = 28;
  static constexpr int kSwatchY = 90;
  // The gap between swatches for n of them.
  static int SwatchGap(int n) { return n <= 9 ? 20 : (n <= 12 ? 10 : 6); }

  // title: the title text (default "Tips" when empty). initial: what OK
  // gives when no swatch is selected (a swatch passes its own colour, so an
  // empty PickColor never changes it).
  CPickClrDlg(const UiServices* services, QWidget* parent, std::vector<Colour> colours,
              const QString& title = QString(), const QString& message = QString(), Colour initial = 0x0000FF);

  // Whether the background image was found (without it exec() cancels).
  bool HasBackground() const { return !background_.isNull(); }
  Colour Result() const { return clrResult; }
  const std::vector<CColorBtnDlg*>& Swatches() const { return swatches_; }
  void OnOk();
  int exec() override;

 protected:
  void OnMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override;
  void paintEvent(QPaintEvent*) override;

 private:
  const UiServices* services_;
  QImage background_;
  QString title_;
  QString message_;
  Colour clrResult = 0x0000FF;
  std::vector<CColorBtnDlg*> swatches_;
};

}  // namespace nimbrel
