// The colour swatch of the DPI and lighting pages, and how a page uses it.
//
//   auto* sw = new CColorBtnDlg(&services, page);   // page receives the messages
//   sw->setGeometry(x, y, 18, 18);
//   sw->nIndex = 3;            // reported back in lParam
//   sw->nOpenMode = 1;         // 0 inert, 1 single click, 2 double click opens a picker
//   sw->bRgbPanel = true;      // RGB panel, or false: palette picker of PickColor
//   sw->SetColour(0x0000FF);   // 0x00BBGGRR
//
// The page then gets, as private messages (MessageWidget::OnMessage):
//   msg::kSwatchRelease (1086)  on every release; wParam 1 when the swatch was
//                               not selected, lParam nIndex
//   msg::kColourChosen  (1121)  after a picker ended with OK; wParam the
//                               colour, lParam nIndex (the swatch shows it already)
// The owner window (SetOwnerWindow, else the top-level window) gets
// msg::kPickerOpen (1645) with wParam 1 before a picker opens and 0 after it
// closed, so that it can hold back its own reactions meanwhile.
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <optional>

#include "descriptions/global_settings.h"

namespace nimbrel {

struct UiServices;

namespace msg {
inline constexpr std::uint32_t kSwatchRelease = 1086;  // 0x43E
inline constexpr std::uint32_t kColourChosen = 1121;   // 0x461
inline constexpr std::uint32_t kPickerOpen = 1645;     // 0x66D
}  // namespace msg

class CColorBtnDlg : public QWidget {
 public:
  // services gives the skin, texts, prompts and the mouse's PickColor
  // table to the pickers; it may be null for a swatch that never opens one.
  CColorBtnDlg(const UiServices* services, QWidget* page);

  Colour clrValue = 0x00FF00;
  Colour clrFrame = 0x121212;
  Colour clrSelectFrame = 0x969696;
  int nOpenMode = 2;
  bool bSelected = false;
  bool bFramed = true;
  bool bNoColour = false;
  int nIndex = 0;
  bool bRgbPanel = true;

  void SetColour(Colour c) { clrValue = c & 0xFFFFFF; update(); }
  void SetSelected(bool selected) { if (bSelected != selected) { bSelected = selected; update(); } }
  void SetOwnerWindow(QWidget* owner) { owner_ = owner; }

  // Opens the picker this swatch is set up for (what the click does);
  // the chosen colour, or nothing when it was cancelled.
  std::optional<Colour> OpenPicker();

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  const UiServices* services_;
  QPointer<QWidget> owner_;
};

}  // namespace nimbrel
