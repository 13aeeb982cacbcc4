// What the mouse lighting pages share: the page look (background slice,
// frame, labels), the skinned controls they are made of (effect drop-down,
// sliders, colour swatches, check box), and the commit rule: every
// committed change is stored at once through the core's editor, which asks
// for the immediate apply (flags 2) when ApplyNow is set.
#pragma once

#include <QImage>
#include <QPoint>
#include <QString>
#include <functional>
#include <span>
#include <vector>

#include "ui/controls/page_backdrop.h"
#include "ui/main/page.h"
#include "ui/preview/mouse_preview.h"

namespace nimbrel {

class CColorBtnDlg;
class CComboBtn;
class CPngBtn;
class CPngSliderBar;

// Brightness positions 1..4 are shown as these hexadecimal-coded percents.
inline constexpr int kLedBrightnessShown[4] = {0x25, 0x50, 0x75, 0x100};
QString BrightnessText(int position);

class CLedDlg : public CPage {
 public:
  static constexpr int kWidth = 245;
  static constexpr int kSpeedId = 148;
  static constexpr int kBrightnessId = 149;
  static constexpr int kValue1Id = 150;
  static constexpr int kValue2Id = 151;
  static constexpr int kPeriodId = 152;
  static constexpr int kSliderLength = 175;

  CLedDlg(UiServices& services, QWidget* parent, QPoint at, int height);

  // Every change is stored when it is committed: nothing waits for Save.
  void SaveToProfile() override {}
  void UpdateTexts() override;
  void ReloadSkin() override;

  // Where the page sends its preview (the mouse picture); pages without a
  // preview never call it.
  std::function<void(const MousePreviewInput&)> onPreview;

 protected:
  // Builds every control again (creation and skin change).
  virtual void Build() = 0;
  // The effect names again after a language change.
  virtual void RefillEffects() = 0;

  struct Label {
    QRect rect;
    const char* text_id;
    QWidget* shown_with;  // drawn only while this control is shown (null: always)
  };
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;

  void ResetBackground();
  CComboBtn* MakeEffectCombo(int id, QPoint at);
  CPngSliderBar* MakeSlider(int id, QPoint at, int min, int max, std::span<const std::int32_t> table = {});
  CColorBtnDlg* MakeSwatch(int index, QPoint at);
  CPngBtn* MakeCheckBox(int id, QPoint at);
  // Runs one editing operation; the page shows what was stored.
  EditResult Commit(const std::function<EditResult(ProfileEditor&)>& op);

  QPoint at_;
  PageBackdrop backdrop_;
  QImage thumb_, dot_;
  std::vector<Label> labels_;
  // Value texts beside sliders: (rect, text, slider).
  struct ValueText {
    QRect rect;
    QString text;
    QWidget* shown_with;
  };
  std::vector<ValueText> values_;
};

}  // namespace nimbrel
