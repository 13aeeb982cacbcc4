// The pad's page of the main window: the pad picture with its lighting
// preview, and the pad lighting controls in a strip under it.
#pragma once

#include <QImage>

#include "ui/keyboard/led_pad_dlg.h"
#include "ui/keyboard/pad_mark_dlg.h"
#include "ui/main/page.h"

namespace nimbrel {

class CPadPageDlg : public CPage {
 public:
  static constexpr int kGap = 5;

  CPadPageDlg(UiServices& services, QWidget* parent);
  CPadMarkDlg* Picture() const { return picture_; }
  CLedPadDlg_Std* Lighting() const { return lighting_; }
  // The main background under the page (the picture is composed over it).
  void SetBackground(const QImage& main_background, const QRect& page_rect);

  void LoadFromProfile() override { lighting_->LoadFromProfile(); }
  void SaveToProfile() override { lighting_->SaveToProfile(); }
  void UpdateTexts() override { lighting_->UpdateTexts(); }
  void ReloadSkin() override;

 private:
  CPadMarkDlg* picture_;
  CLedPadDlg_Std* lighting_;
  QImage main_background_;
  QRect page_rect_;
};

}  // namespace nimbrel
