// The system page: pointer speed, wheel scroll lines (or one screen per
// notch), double-click time and the precision box that a mouse mode
// carries, and, when the mouse description has them, the lift-off distance
// and the debounce time. Each committed value is stored at once through the
// core's editor.
#pragma once

#include <QImage>
#include <QPoint>
#include <QString>
#include <array>

#include "ui/controls/page_backdrop.h"
#include "ui/main/page.h"

namespace nimbrel {

class CPngBtn;
class CPngSliderBar;

class CSysDlg : public CPage {
 public:
  static constexpr int kWidth = 245;
  static constexpr int kSpeedId = 129;
  static constexpr int kDblClickId = 130;
  static constexpr int kScrollId = 131;
  static constexpr int kLodId = 150;
  static constexpr int kDebounceId = 151;

  CSysDlg(UiServices& services, QWidget* parent, QPoint at);

  void LoadFromProfile() override;
  void SaveToProfile() override {}  // every committed value is stored at once
  void UpdateTexts() override { update(); }
  void ReloadSkin() override;

  CPngSliderBar* Slider(int id) const;
  CPngBtn* PrecisionBox() const { return precision_; }
  CPngBtn* OneScreenBox() const { return one_screen_; }
  // The text beside a slider ("" while its end labels stand instead).
  QString ValueText(int id) const;

 protected:
  void OnMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override;
  void paintEvent(QPaintEvent*) override;

 private:
  struct SliderRow {
    int id = 0;
    CPngSliderBar* bar = nullptr;
    QRect rect;
    const char* label = "";
    QString value;
  };
  void Build();
  void Commit(int id, int value);
  QString FormatValue(int id, int value) const;
  SliderRow* Row(int id);
  const SliderRow* Row(int id) const;
  bool EndLabels() const;

  QPoint at_;
  PageBackdrop backdrop_;
  std::array<SliderRow, 5> rows_{};
  CPngBtn* precision_ = nullptr;
  CPngBtn* one_screen_ = nullptr;
  QRect precision_text_, one_screen_text_;
};

}  // namespace nimbrel
