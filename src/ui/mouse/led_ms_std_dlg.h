// The standard mouse lighting page (one light): the effects of the
// description's lighting slots, with speed, brightness, direction, the
// on/off option and up to eight colours, each shown when the effect's slot
// has it. Swatches are selected by a click (the last selected one stays)
// and recoloured by a double click. With ShowEffect the page sends each
// change to the mouse picture as a preview.
#pragma once

#include <array>

#include "ui/mouse/led_dlg.h"

namespace nimbrel {

class CLedMsDlg_VeskStd : public CLedDlg {
 public:
  static constexpr int kHeight = 320;
  static constexpr int kColours = 8;

  CLedMsDlg_VeskStd(UiServices& services, QWidget* parent, QPoint at);

  void LoadFromProfile() override;

  // Shows the controls of effect e with its stored values (what picking an
  // effect does before it is stored).
  void ShowEffectControls(int e);
  int SelectedEffect() const;
  CComboBtn* EffectCombo() const { return combo_; }
  CPngSliderBar* SpeedSlider() const { return speed_; }
  CPngSliderBar* BrightnessSlider() const { return brightness_; }
  CPngBtn* UpButton() const { return up_; }
  CPngBtn* DownButton() const { return down_; }
  CPngBtn* OptionBox() const { return option_; }
  CColorBtnDlg* Swatch(int i) const { return swatches_[static_cast<std::size_t>(i)]; }
  // The preview the page would send now.
  MousePreviewInput PreviewInput() const;

 protected:
  void Build() override;
  void RefillEffects() override;
  void OnMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override;

 private:
  void Store();
  void SendPreview();
  void SetValueTexts();
  void SetDirection(bool up);
  int EffectCount() const;

  CComboBtn* combo_ = nullptr;
  CPngSliderBar* speed_ = nullptr;
  CPngSliderBar* brightness_ = nullptr;
  CPngBtn* up_ = nullptr;
  CPngBtn* down_ = nullptr;
  CPngBtn* option_ = nullptr;
  std::array<CColorBtnDlg*, kColours> swatches_{};
  int nEffect = -1;  // the effect shown; -1: none (a stored effect not offered is never overwritten)
};

}  // namespace nimbrel
