// The DPI page: ten level rows (check box, level tile, colour swatch) and
// one or two vertical sliders that snap to the current sensor's DPI list.
// Only the sensor's DM rows show; on sensors that keep X and Y apart a
// second slider and the "X and Y separately" box appear. Every committed
// change goes through the core's editor (which also keeps one level in use
// and moves the current level off a level being switched off).
#pragma once

#include <QImage>
#include <QPoint>
#include <array>
#include <vector>

#include "ui/controls/page_backdrop.h"
#include "ui/main/page.h"

namespace nimbrel {

class CDpiGridDlg;
class CColorBtnDlg;
class CPngBtn;
class CPngSliderBar;

class CDpiDlg : public CPage {
 public:
  static constexpr int kRows = 10;
  static constexpr int kSliderX = 131;
  static constexpr int kSliderY = 132;
  static constexpr int kWidth = 245;

  // at: the page's place in the main window (ptDpiDlg), for its slice of
  // the main background.
  CDpiDlg(UiServices& services, QWidget* parent, QPoint at);

  void LoadFromProfile() override;
  // Every committed change is stored at once, so nothing is pending here.
  void SaveToProfile() override {}
  void UpdateTexts() override;
  void ReloadSkin() override;

  // The level the mouse uses now (device notification); 0..9, else ignored.
  void SetCurrentLevel(int level);
  // Selects the row whose values the sliders edit; 0..9, else ignored.
  void SelectLevel(int level);
  // The sensor changed: controls, layout and DPI list again.
  void OnSensorChanged();

  // For the window's tour and the tests.
  int SelectedLevel() const { return nSel; }
  int CurrentLevel() const { return nCur; }
  int LevelCount() const { return nDM; }
  bool XYCapable() const { return bXYCapable; }
  CDpiGridDlg* Tile(int i) const { return rows_[static_cast<std::size_t>(i)].tile; }
  CColorBtnDlg* Swatch(int i) const { return rows_[static_cast<std::size_t>(i)].swatch; }
  CPngBtn* CheckBox(int i) const { return rows_[static_cast<std::size_t>(i)].check; }
  CPngBtn* XYCheckBox() const { return xy_; }
  CPngSliderBar* SliderX() const { return slider_x_; }
  CPngSliderBar* SliderY() const { return slider_y_; }
  QString CurrentLevelText() const;

 protected:
  void OnMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override;
  void paintEvent(QPaintEvent*) override;

 private:
  struct Row {
    CPngBtn* check = nullptr;
    CDpiGridDlg* tile = nullptr;
    CColorBtnDlg* swatch = nullptr;
  };
  struct Layout {
    QRect tile[kRows];
    QRect slider_x, slider_y, title, check_label, colour_label, min_label, max_label, x_label, y_label;
    QRect xy_box, xy_text, current_text;
    int separator_bottom = 0;
    int height = 0;
  };
  static Layout ComputeLayout(int dm, int row_gap, bool xy);
  void Build();
  void ClearControls();
  void OnSliderValue(int slider, int value);
  void OnCheckBox(int row);
  void OnXYCheckBox();
  bool RowInUse(int row) const;

  QPoint at_;
  PageBackdrop backdrop_;
  QImage thumb_, dot_;
  Layout layout_;
  std::array<Row, kRows> rows_{};
  CPngSliderBar* slider_x_ = nullptr;
  CPngSliderBar* slider_y_ = nullptr;
  CPngBtn* xy_ = nullptr;
  std::vector<std::int32_t> values_;
  int nDM = 0;
  int nSel = -1;
  int nCur = -1;
  bool bXYCapable = false;
};

}  // namespace nimbrel
