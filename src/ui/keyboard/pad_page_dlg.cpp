/*
 * Stacks the pad picture above the pad lighting strip and sizes the page to fit both. Profile and
 * text calls go to the lighting strip, and background or skin changes re-crop both parts.
 */
#include "ui/keyboard/pad_page_dlg.h"

#include <algorithm>

#include "descriptions/device_descriptions.h"

namespace nimbrel {

CPadPageDlg::CPadPageDlg(UiServices& services, QWidget* parent)
    : CPage(services, parent), picture_(new CPadMarkDlg(services.skin, this)), lighting_(new CLedPadDlg_Std(services, this)) {
  // The picture is built first because its height decides where the strip goes.
  picture_->BuildPicture(services.desc->Pad);
  lighting_->move(0, picture_->height() + kGap);
  lighting_->SetPicture(picture_);
  // The page is as wide as the wider part and ends at the strip's bottom edge.
  setFixedSize(std::max(picture_->width(), lighting_->width()), lighting_->y() + lighting_->height());
}

void CPadPageDlg::SetBackground(const QImage& main_background, const QRect& page_rect) {
  // The background and rectangle are kept so that ReloadSkin can crop them again.
  main_background_ = main_background;
  page_rect_ = page_rect;
  const QRect pic(page_rect.topLeft(), picture_->size());
  // Each part gets the slice of the main background under its own position: the picture's slice
  // starts at the page origin, the strip's slice at the strip's offset inside the page.
  picture_->ReloadPicture(CropBackground(main_background, pic));
  lighting_->SetBackground(PageBackground(services().skin, main_background,
                                          QRect(page_rect.topLeft() + lighting_->pos(), lighting_->size())));
}

void CPadPageDlg::ReloadSkin() {
  // The skin is reloaded without re-cropping until SetBackground has been called once.
  if (!main_background_.isNull()) SetBackground(main_background_, page_rect_);
  lighting_->ReloadSkin();
}

}  // namespace nimbrel
