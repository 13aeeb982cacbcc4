// The mouse pad's lighting page: the pad effects, the direction pair, speed
// and brightness, and seven colour swatches of which at least one stays
// selected. Every change is stored through the profile editor, asks for the
// pad's apply (joined to one already running) and restarts the preview on
// the pad picture.
#pragma once

#include <QImage>
#include <QPointer>
#include <array>

#include "ui/main/page.h"
#include "ui/preview/pad_preview.h"

namespace nimbrel {

class CComboBtn;
class CPngBtn;
class CPngSliderBar;
class CColorBtnDlg;
class CPadMarkDlg;

class CLedPadDlg_Std : public CPage {
 public:
  // A strip as wide as the pad picture, under it.
  static constexpr int kPageWidth = 510;
  static constexpr int kPageHeight = 145;
  static constexpr int kSwatches = 7;
  static constexpr std::int32_t kBrightnessTable[4] = {0x20, 0x50, 0x70, 0x100};
  enum CtrlId { kEffectCombo = 320, kOptionCheck, kClockwise, kAnticlockwise };

  CLedPadDlg_Std(UiServices& services, QWidget* parent);
  ~CLedPadDlg_Std() override;

  void SetPicture(CPadMarkDlg* picture);
  void SetBackground(const QImage& slice);

  void LoadFromProfile() override;
  void SaveToProfile() override;
  void UpdateTexts() override;
  void ReloadSkin() override;

  int Effect() const { return nEffect; }
  CComboBtn* EffectCombo() const { return effect_combo_; }
  CPngSliderBar* SpeedSlider() const { return speed_; }
  CPngSliderBar* BrightnessSlider() const { return bright_; }
  CPngBtn* DirectionButton(int i) const { return dir_[static_cast<std::size_t>(i)]; }
  CColorBtnDlg* Swatch(int i) const { return swatches_[static_cast<std::size_t>(i)]; }
  // The preview settings the controls give now.
  PadPreviewSettings PreviewSettings() const;

 protected:
  void OnMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override;
  void paintEvent(QPaintEvent*) override;

 private:
  void BuildPage();
  void FillEffectList();
  void ShowEffect(int e);
  void OnCommand(int id);
  void OnSwatchRelease(int index, bool was_unselected);
  void Commit();
  void RestartPreview();
  std::uint32_t SelectedMask() const;

  QPointer<CPadMarkDlg> picture_;
  QImage imgBkg;
  QImage imgThumb;
  CComboBtn* effect_combo_ = nullptr;
  CPngBtn* option_ = nullptr;
  std::array<CPngBtn*, 2> dir_{};
  CPngSliderBar* speed_ = nullptr;
  CPngSliderBar* bright_ = nullptr;
  std::array<CColorBtnDlg*, kSwatches> swatches_{};
  int nEffect = -1;
  int shown_colours_ = 0;
  bool has_speed_ = false, has_bright_ = false, has_dir_ = false;
};

}  // namespace nimbrel
