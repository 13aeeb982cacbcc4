// The driver settings dialog: language and skin (they take effect at once),
// the current profile's sound file and whether it plays. lang.ini is
// written on OK only.
#pragma once

#include <functional>

#include "ui/popups/popup_base.h"

class QLineEdit;

namespace nimbrel {

class CComboBtn;
class CNimbrelApp;
class CPngBtn;
class SoundPlayer;
struct UiServices;

class CDrvcfgDlg : public CPopup {
 public:
  enum : int { kCloseId = 1, kOkId, kCancelId, kBrowseId, kPlayId, kLangId, kSkinId };

  CDrvcfgDlg(UiServices& services, CNimbrelApp& app, QWidget* owner, SoundPlayer* sound);

  // The window's ReloadTexts and ReloadSkin.
  std::function<void()> on_language;
  std::function<void()> on_skin;

  void PickLanguage(int index);
  void PickSkin(int index);
  void TogglePlay();
  void Browse();
  // OK: false when the dialog stays open ("Invalid File Path.").
  bool Ok();

  QLineEdit* SoundField() const { return path_; }
  CPngBtn* PlayBox() const { return play_; }
  CComboBtn* LanguageSelector() const { return lang_; }
  CComboBtn* SkinSelector() const { return skin_; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void OnMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override;

 private:
  void CreateControls();

  UiServices& services_;
  CNimbrelApp& app_;
  SoundPlayer* sound_;
  QLineEdit* path_ = nullptr;
  CPngBtn* browse_ = nullptr;
  CPngBtn* play_ = nullptr;
  CComboBtn* lang_ = nullptr;
  CComboBtn* skin_ = nullptr;
  CPngBtn* ok_ = nullptr;
  CPngBtn* close_ = nullptr;
};

}  // namespace nimbrel
