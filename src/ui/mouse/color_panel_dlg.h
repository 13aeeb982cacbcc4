// The RGB panel: a modal pop-up with a fixed palette, a spectrum bar and
// three number fields. A colour swatch opens it; to open it yourself:
//
//   CColorPanelDlg dlg(services, parent, 0x0080FF);
//   if (dlg.exec() == QDialog::Accepted) use(dlg.Result());   // 0x00BBGGRR
//
// A click in a palette cell or on the spectrum takes the colour drawn at that
// point (computed, not read from the screen). A field above 255 shows "The
// maximum RGB value is 255." and keeps the last good colour. The panel opens
// where it was last closed, else centred on its parent.
#pragma once

#include <QDialog>
#include <QImage>
#include <QPoint>
#include <array>
#include <optional>

#include "descriptions/global_settings.h"
#include "ui/mouse/message_dialog.h"

class QLineEdit;

namespace nimbrel {

struct UiServices;
class CPngBtn;

class CColorPanelDlg : public MessageDialog {
 public:
  static constexpr int kWidth = 385;
  static constexpr int kHeight = 265;
  static constexpr int kCellW = 20, kCellH = 19;
  static constexpr int kRows = 5, kColumns = 8;
  static constexpr QRect SpectrumRect() { return QRect(30, 25 + 29 * 4 + kCellH + 25, 230, 60); }
  static constexpr QRect PreviewRect() { return QRect(285, 25, 70, 70); }
  static constexpr QRect CellRect(int row, int column) {
    return QRect(30 + 30 * column, 25 + 29 * row, kCellW, kCellH);
  }
  // The palette, row by row (0x00BBGGRR).
  static Colour PaletteColour(int row, int column);
  // The spectrum's colour at x pixels from its left edge (0..229).
  static Colour SpectrumColour(int x);
  // What a click at p (panel coordinates) takes: a cell's or the
  // spectrum's colour, nothing elsewhere.
  static std::optional<Colour> ColourAt(QPoint p);

  CColorPanelDlg(const UiServices* services, QWidget* parent, Colour initial);
  ~CColorPanelDlg() override;

  Colour Result() const { return clrCur; }
  QLineEdit* Field(int i) const { return fields_[static_cast<std::size_t>(i)]; }
  // Re-reads the three fields (as an edit does): false after the 255
  // message, the colour unchanged.
  bool ReadFields();
  // What OK does: the fields once more, then close with the colour.
  void OnOk();

  // The position the next panel opens at (the last one closed), if any.
  static std::optional<QPoint>& RememberedPos();

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void OnMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override;
  void done(int result) override;

 private:
  void SetCurrent(Colour c, bool write_fields);

  const UiServices* services_;
  Colour clrCur;
  std::array<QLineEdit*, 3> fields_{};
  CPngBtn* ok_ = nullptr;
  CPngBtn* close_ = nullptr;
  QImage spectrum_;
  std::optional<QPoint> press_;  // a press inside a cell or the spectrum
};

}  // namespace nimbrel
