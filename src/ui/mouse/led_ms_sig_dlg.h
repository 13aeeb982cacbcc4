// The single-light mouse lighting page: five fixed effects with timed
// sliders (4..8 s or 1..6 s), a brightness, and for some effects a
// sub-option with up to two values of its own, packed into the effect's
// options word by the core's editor.
#pragma once

#include <array>

#include "ui/mouse/led_dlg.h"

namespace nimbrel {

class CLedMsDlg_VeskSig : public CLedDlg {
 public:
  static constexpr int kHeight = 320;
  static constexpr int kColours = 7;

  CLedMsDlg_VeskSig(UiServices& services, QWidget* parent, QPoint at);

  void LoadFromProfile() override;
  void ShowEffect(int e, int sub_option);
  int SelectedEffect() const { return nEffect; }
  CComboBtn* EffectCombo() const { return combo_; }
  CComboBtn* SubCombo() const { return sub_; }
  CPngSliderBar* Slider(int id) const;
  CColorBtnDlg* Swatch(int i) const { return swatches_[static_cast<std::size_t>(i)]; }

 protected:
  void Build() override;
  void RefillEffects() override;
  void OnMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override;

 private:
  void Store();
  void SetValueTexts();

  CComboBtn* combo_ = nullptr;
  CComboBtn* sub_ = nullptr;
  CPngSliderBar* timing_ = nullptr;      // 148
  CPngSliderBar* period_ = nullptr;      // 152
  CPngSliderBar* brightness_ = nullptr;  // 149
  CPngSliderBar* value1_ = nullptr;      // 150
  CPngSliderBar* value2_ = nullptr;      // 151
  std::array<CColorBtnDlg*, kColours> swatches_{};
  int nEffect = -1;
};

}  // namespace nimbrel
