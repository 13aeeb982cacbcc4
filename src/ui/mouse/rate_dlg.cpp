/*
 * Runs the report-rate page: a combo button with two item lists. List 0 comes from the sensor's
 * RATE codes and list 1 from the description's ShowUsbRateForPUBG codes; the current mode and
 * firmware decide which list is active. A pick goes to the editor through services().Edit, and the
 * page reloads from the profile if the edit is refused. OnDeviceRate applies a rate the mouse
 * reports in the same way. Most methods do nothing without a combo, so Build must have made one.
 */
#include "ui/mouse/rate_dlg.h"

#include <QMouseEvent>
#include <QPainter>

#include "base/log.h"
#include "descriptions/device_descriptions.h"
#include "model/profile_mouse.h"
#include "ui/controls/png_btn.h"
#include "ui/controls/skin_menu.h"
#include "ui/mouse/mouse_ui_common.h"
#include "descriptions/firmware_variants.h"

namespace nimbrel {
namespace {
constexpr int kComboId = 1;
constexpr int kPopupWidth = 184;
// Rate codes are hexadecimal-coded Hz: the digits of 0x500 read as 500.
QString RateText(const UiServices& s, int code) {
  return QStringLiteral("%1 %2").arg(QString::number(code, 16), Tr(s, "tc_hz"));
}
}  // namespace

CRateDlg::CRateDlg(UiServices& services, QWidget* parent, QPoint at) : CPage(services, parent), at_(at) {
  setFixedSize(kWidth, kHeight);
  Build();
}

void CRateDlg::Build() {
  // Build also runs on a skin reload, so the old combo is deleted before a new one is made. If
  // creation fails, combo_ stays null and the page shows only its label.
  delete combo_;
  UiServices& s = services();
  backdrop_ = PageBackdrop::OverMainBackground(s.skin, QRect(at_, size()));
  const QImage background = backdrop_.Image();  // what the controls cut theirs from
  combo_ = CreateComboBtn(s.skin, this, background, "combo_nr.png", "combo_ov.png", "combo_nr.png",
                          s.gVar->nBtnTips != 0, QString(), 30, 60);
  if (!combo_) return;
  combo_->SetCtrlId(kComboId);
  combo_->SetPopupWidth(kPopupWidth);
  FillLists();
  SelectActiveList();
  // Until LoadFromProfile runs, the combo shows the description's default rate for the current
  // mode.
  combo_->SelectValue(s.desc->DefaultRate(CurrentMouseModeIndex(s)));
}

void CRateDlg::FillLists() {
  const UiServices& s = services();
  combo_->ClearList(0);
  combo_->ClearList(1);
  const SensorCfg* sensor = s.desc->pSensorCfg();
  // Without a sensor configuration, a default-constructed SensorCfg's RATE list is used. Zero
  // codes are skipped in both lists.
  const SensorCfg fallback;
  for (int code : (sensor ? sensor : &fallback)->RATE)
    if (code != 0) combo_->AddItem(0, code, RateText(s, code));
  for (std::uint32_t code : s.desc->Ms.ShowUsbRateForPUBG)
    if (code != 0) combo_->AddItem(1, static_cast<std::int32_t>(code), RateText(s, static_cast<int>(code)));
}

void CRateDlg::SelectActiveList() {
  if (!combo_) return;
  const UiServices& s = services();
  // List 1 is used only in mode index 1, on gun_capable firmware, and when list 1 has items;
  // otherwise list 0 is used.
  const bool second = CurrentMouseModeIndex(s) == 1 && MsFwVariant(*s.gVar).gun_capable && !combo_->Items(1).empty();
  combo_->SetActiveList(second ? 1 : 0);
}

void CRateDlg::LoadFromProfile() {
  const MouseModeBlock* mode = CurrentMouseMode(services());
  if (!combo_ || !mode) return;
  SelectActiveList();
  combo_->SelectValue(mode->nReportRate);  // a rate no item has leaves the button as it was
}

// Refilling rebuilds the item texts in the current language. The active list and the selected
// value are saved first and restored afterwards.
void CRateDlg::UpdateTexts() {
  if (!combo_) return;
  const int list = combo_->ActiveList();
  const std::int32_t value = combo_->SelectedValue();
  FillLists();
  combo_->SetActiveList(list);
  combo_->SelectValue(value);
  update();
}

void CRateDlg::ReloadSkin() {
  Build();
  LoadFromProfile();
}

// Device codes 1..4 map to 0x125, 0x250, 0x500 and 0x1000; code 3, for example, gives 0x500, shown
// as 500 Hz. A rate the editor does not offer in this mode is logged and ignored. Otherwise it is
// edited in, and the combo is selected whatever Edit returns.
void CRateDlg::OnDeviceRate(int code) {
  static constexpr int kCodes[] = {0x125, 0x250, 0x500, 0x1000};
  if (code < 1 || code > 4 || !combo_) return;
  const int rate = kCodes[code - 1];
  bool offered = false;
  QueryEditor(services(), [&](const ProfileEditor& ed) {
    for (int r : ed.OfferedRates()) offered = offered || r == rate;
  });
  if (!offered) {
    g_pfnLog("OnDeviceRate: rate %x is not offered in this mode", rate);
    return;
  }
  services().Edit([&](ProfileEditor& ed) { return ed.SetReportRate(rate); });
  combo_->SelectValue(rate);
}

void CRateDlg::OnMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t) {
  if (message != msg::kCommand) return;
  DestroyMenuEx();
  // Commands from other ids, or with no selected item, are ignored. A refused rate puts the combo
  // back to the profile's value.
  if (wParam != kComboId || !combo_ || combo_->SelectedPos() < 0) return;
  const int rate = combo_->SelectedValue();
  const EditResult r = services().Edit([&](ProfileEditor& ed) { return ed.SetReportRate(rate); });
  if (r.refused()) LoadFromProfile();
}

// Any press on the page first closes an open combo menu.
void CRateDlg::mousePressEvent(QMouseEvent* e) {
  DestroyMenuEx();
  CPage::mousePressEvent(e);
}

void CRateDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  PaintPageBackground(p, services(), backdrop_, rect());
  p.setFont(PageFont(&services()));
  DrawLabel(p, QRect(QPoint(30, 32), QPoint(229, 55)), Tr(services(), "tc_ms6"), services().gVar->clrTxt);
}

}  // namespace nimbrel
