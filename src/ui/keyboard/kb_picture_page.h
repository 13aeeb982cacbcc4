// The keyboard picture as a page of the main window: it takes the picture's
// slot (rcKB) and passes the page operations to the picture (a new skin
// reloads the keyboard image; the keyboard lighting page fills the colours).
#pragma once

#include "ui/keyboard/kb_color_dlg.h"
#include "ui/main/page.h"

namespace nimbrel {

class CKbPicturePage : public CPage {
 public:
  CKbPicturePage(UiServices& services, QWidget* parent);
  CKBColorDlg* Picture() const { return picture_; }

  void LoadFromProfile() override {}
  void SaveToProfile() override {}
  void UpdateTexts() override {}
  void ReloadSkin() override;

 private:
  CKBColorDlg* picture_;
};

}  // namespace nimbrel
