/*
 * Places one CKBColorDlg filled from the keyboard description, sizes the page to it, and forwards
 * skin reloads.
 */
#include "ui/keyboard/kb_picture_page.h"

#include "descriptions/device_descriptions.h"

namespace nimbrel {

CKbPicturePage::CKbPicturePage(UiServices& services, QWidget* parent)
    : CPage(services, parent), picture_(new CKBColorDlg(services.skin, this)) {
  picture_->FillFromDescription(services.desc->Kb);
  setFixedSize(picture_->size());
}

void CKbPicturePage::ReloadSkin() { picture_->ReloadSkin(services().skin); }

}  // namespace nimbrel
