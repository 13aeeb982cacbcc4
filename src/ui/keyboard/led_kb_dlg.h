// The keyboard lighting page: the effect list with the per-key colour
// ("custom") effect last, the controls each effect's description switches
// on, the colour groups with the brush and all-keys swatches, and the
// keyboard picture in colour mode, which previews the effect or shows the
// group's key colours for painting. Every change goes through the profile
// editor, which stores it and asks for the keyboard's immediate apply.
#pragma once

#include <QImage>
#include <QPointer>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "ui/main/page.h"
#include "ui/preview/keyboard_descriptor.h"

class QKeyEvent;

namespace nimbrel {

class CComboBtn;
class CPngBtn;
class CPngSliderBar;
class CColorBtnDlg;
class CKBColorDlg;
struct KeyboardDescription;
struct KbLedSlot;

namespace msg {
inline constexpr std::uint32_t kKbViewChanged = 1430;  // to the main window; wParam 1 = lighting view
inline constexpr std::uint32_t kColourForTarget = 1479;  // wParam colour, lParam target (272 brush, 273 all keys)
}  // namespace msg

class CLedKbDlg_TarnStd : public CPage {
 public:
  // Under the keyboard picture, as wide as it.
  static constexpr int kPageWidth = 674;
  static constexpr int kPageHeight = 150;
  static constexpr int kBrushTarget = 272;
  static constexpr int kAllKeysTarget = 273;
  enum CtrlId { kEffectCombo = 300, kGroupCombo, kOptionCheck, kLightView, kOtherView, kDirLeft, kDirRight };

  CLedKbDlg_TarnStd(UiServices& services, QWidget* parent, std::unique_ptr<KbRandom> rng = nullptr);
  ~CLedKbDlg_TarnStd() override;

  // The keyboard picture in the device area (may change or go away).
  void SetPicture(CKBColorDlg* picture);
  // The page's slice of the main background; with a source, it is taken
  // again from there on every skin change.
  void SetBackground(const QImage& slice);
  void SetBackgroundSource(std::function<QImage()> source) { background_source_ = std::move(source); }
  // Where the view change (1430) goes; the parent until set.
  void SetViewTarget(QObject* target) { view_target_ = target; }
  // The window's table from key events to virtual-key codes (every capture
  // point uses the same one).
  void SetKeyMapper(std::function<int(const QKeyEvent&)> mapper) { key_mapper_ = std::move(mapper); }

  void LoadFromProfile() override;
  void SaveToProfile() override;
  void UpdateTexts() override;
  void ReloadSkin() override;

  // What the page shows (tests and the tour).
  int Effect() const { return nEffect; }
  bool IsCustom() const;
  int Group() const { return nGroup; }
  Colour BrushColour() const { return clrBrush; }
  bool LightView() const { return bLightView; }
  CComboBtn* EffectCombo() const { return effect_combo_; }
  CComboBtn* GroupCombo() const { return group_combo_; }
  CPngSliderBar* SpeedSlider() const { return speed_; }
  CPngSliderBar* BrightnessSlider() const { return bright_; }
  CPngBtn* OptionCheck() const { return option_; }
  CPngBtn* DirectionButton(int i) const { return dir_[static_cast<std::size_t>(i)]; }
  CPngBtn* ViewButton(int i) const { return view_[static_cast<std::size_t>(i)]; }
  CColorBtnDlg* MainSwatch() const { return main_swatch_; }
  CColorBtnDlg* BrushSwatch() const { return brush_swatch_; }
  CColorBtnDlg* AllKeysSwatch() const { return all_swatch_; }

  // A key event as the main window passes it on; true when swallowed.
  bool HandleKey(const QKeyEvent& e);

 protected:
  void OnMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override;
  void paintEvent(QPaintEvent*) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;

 private:
  const KeyboardDescription& Kb() const;
  const KbLedSlot* Slot(int effect) const;
  int CustomEffect() const;
  bool InCustomRange(int group) const;
  void BuildPage();
  void FillEffectList();
  void ShowEffectControls(int effect);
  void ShowLightingControls(bool shown);
  void UpdatePicture();
  void LoadGroupColours();
  void RestartPreview();
  void OnCommand(int id);
  void OnSlider(int id, int value, bool committed);
  void OnColour(Colour c, int target);
  void OnKeyClicked(int cell);
  void OnKeysSelected();
  void PaintAllKeys(Colour c);
  void Commit(const KbLightEdit& e);
  int MatrixOf(int cell) const;

  std::unique_ptr<KbRandom> rng_;
  QPointer<CKBColorDlg> picture_;
  QPointer<QObject> view_target_;
  std::function<int(const QKeyEvent&)> key_mapper_;
  std::function<QImage()> background_source_;
  QImage imgBkg;
  QImage imgThumb;

  CComboBtn* effect_combo_ = nullptr;
  CComboBtn* group_combo_ = nullptr;
  CPngSliderBar* speed_ = nullptr;
  CPngSliderBar* bright_ = nullptr;
  CPngBtn* option_ = nullptr;
  std::array<CPngBtn*, 2> view_{};
  std::array<CPngBtn*, 2> dir_{};
  CColorBtnDlg* main_swatch_ = nullptr;
  std::array<CColorBtnDlg*, 6> more_swatches_{};
  CColorBtnDlg* brush_swatch_ = nullptr;
  CColorBtnDlg* all_swatch_ = nullptr;

  int nEffect = -1;
  int nGroup = 0;
  Colour clrBrush = 0x0000FF;
  Colour clrAllKeys = 0xFFFFFF;
  bool bLightView = true;
  // Which controls the shown effect has (for the labels).
  bool has_speed_ = false, has_bright_ = false, has_dir_ = false, has_option_ = false, has_colour_ = false;
};

}  // namespace nimbrel
