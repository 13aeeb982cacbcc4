// The two-light mouse lighting page: light 1 and light 2 each have their
// own effect (five fixed ones), speed, brightness and seven colours; both
// effects are packed into one word by the core's editor.
#pragma once

#include <array>

#include "ui/mouse/led_dlg.h"

namespace nimbrel {

class CLedMsDlg_2Light : public CLedDlg {
 public:
  static constexpr int kHeight = 320;
  static constexpr int kColours = 7;
  static constexpr int kLight2SpeedId = 153;

  CLedMsDlg_2Light(UiServices& services, QWidget* parent, QPoint at);

  void LoadFromProfile() override;
  void ShowLight(int light, int effect);
  int Effect(int light) const { return light == 1 ? nEffect2 : nEffect1; }
  CComboBtn* EffectCombo(int light) const { return lights_[static_cast<std::size_t>(light)].combo; }
  CPngSliderBar* SpeedSlider(int light) const { return lights_[static_cast<std::size_t>(light)].speed; }
  CPngSliderBar* BrightnessSlider(int light) const { return lights_[static_cast<std::size_t>(light)].brightness; }
  CColorBtnDlg* Swatch(int light, int i) const {
    return lights_[static_cast<std::size_t>(light)].swatches[static_cast<std::size_t>(i)];
  }

 protected:
  void Build() override;
  void RefillEffects() override;
  void OnMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override;

 private:
  struct Light {
    CComboBtn* combo = nullptr;
    CPngSliderBar* speed = nullptr;
    CPngSliderBar* brightness = nullptr;
    CPngBtn* option = nullptr;  // kept hidden on this mouse
    std::array<CColorBtnDlg*, kColours> swatches{};
  };
  void Store(int light);
  void SetValueTexts();
  int LightOfSlider(int id) const;

  std::array<Light, 2> lights_{};
  int nEffect1 = -1;
  int nEffect2 = -1;
};

}  // namespace nimbrel
