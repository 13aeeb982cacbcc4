// The report-rate page: one drop-down with the rates the mouse offers in
// the current mode (the sensor's RATE1..4, or in the second mode of some
// variants the ShowUsbRateForPUBG list). A choice is stored at once; the
// mouse's rate button arrives through OnDeviceRate and shows at once.
#pragma once

#include <QImage>
#include <QPoint>

#include "ui/controls/page_backdrop.h"
#include "ui/main/page.h"

namespace nimbrel {

class CComboBtn;

class CRateDlg : public CPage {
 public:
  static constexpr int kWidth = 245;
  static constexpr int kHeight = 124;

  CRateDlg(UiServices& services, QWidget* parent, QPoint at);

  void LoadFromProfile() override;
  void SaveToProfile() override {}  // a choice is stored when it is made
  void UpdateTexts() override;
  void ReloadSkin() override;

  // A report-rate notification of the mouse: 1..4 for 125, 250, 500, 1000 Hz.
  void OnDeviceRate(int code);
  // The list the current mode offers (the window calls it on a mode change).
  void SelectActiveList();
  CComboBtn* DropDown() const { return combo_; }

 protected:
  void OnMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override;
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  void Build();
  void FillLists();

  QPoint at_;
  PageBackdrop backdrop_;
  CComboBtn* combo_ = nullptr;
};

}  // namespace nimbrel
