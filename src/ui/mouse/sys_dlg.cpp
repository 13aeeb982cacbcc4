/*
 * Builds and runs the system page: three fixed slider rows (speed, scroll lines, double-click
 * time), up to two optional rows (lift-off level, debounce) and two check boxes, stacked in one
 * column. The page height depends on which optional rows exist. Build makes every control over a
 * backdrop cut from the main background. LoadFromProfile then sets thumbs, boxes and value texts
 * from the current mouse mode and section. Slider messages refresh a row's text while the thumb
 * moves and commit through the profile editor on the final value. Box clicks are stored first and
 * shown as checked only when the editor does not refuse them.
 */
#include "ui/mouse/sys_dlg.h"

#include <QPainter>
#include <vector>

#include "base/user_prompts.h"
#include "descriptions/device_descriptions.h"
#include "model/profile_mouse.h"
#include "ui/controls/png_btn.h"
#include "ui/controls/png_slider.h"
#include "ui/controls/skin_menu.h"
#include "ui/mouse/mouse_ui_common.h"

namespace nimbrel {
namespace {

// Command ids of the two check boxes, compared against wParam of a kCommand message in OnMessage.
constexpr int kPrecisionId = 1;
constexpr int kOneScreenId = 2;
// The bars start at x 12 rather than 20 so that a value text
// such as "14 mm" fits between the bar and the page's right edge.
constexpr int kLeft = 12;
constexpr int kBarLength = 185;
constexpr int kBarHeight = 18;
constexpr int kBarMargin = 18;  // the thumb's width
// Handed to the speed slider as its value table, one entry for each position of its 1..11 range.
constexpr std::int32_t kMoveSpeeds[] = {1, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20};
// The double-click table falls as the position rises: 900 ms at the first position down to 200 ms
// at the last, in 70 ms steps.
constexpr std::int32_t kDblClickTimes[] = {900, 830, 760, 690, 620, 550, 480, 410, 340, 270, 200};

}  // namespace

CSysDlg::CSysDlg(UiServices& services, QWidget* parent, QPoint at) : CPage(services, parent), at_(at) { Build(); }

// Linear search over the five slots. Slots reset to SliderRow{} keep id 0 and a null bar, so ids
// of rows that were not built find nothing.
CSysDlg::SliderRow* CSysDlg::Row(int id) {
  for (SliderRow& r : rows_)
    if (r.id == id) return &r;
  return nullptr;
}

// Reuses the non-const search; Row only reads the slots, so the cast changes nothing.
const CSysDlg::SliderRow* CSysDlg::Row(int id) const { return const_cast<CSysDlg*>(this)->Row(id); }

CPngSliderBar* CSysDlg::Slider(int id) const {
  const SliderRow* r = Row(id);
  return r ? r->bar : nullptr;
}

// Empty for an unknown id, and for the double-click row whenever paintEvent draws its end labels
// in place of a value.
QString CSysDlg::ValueText(int id) const {
  const SliderRow* r = Row(id);
  if (!r || (id == kDblClickId && EndLabels())) return QString();
  return r->value;
}

// End labels are used whenever the current language has a non-empty "tc_param1".
bool CSysDlg::EndLabels() const { return !services().Text("tc_param1").empty(); }

// Deletes the previous controls first, because ReloadSkin calls Build again on a live page.
void CSysDlg::Build() {
  for (SliderRow& r : rows_) delete r.bar;
  delete precision_;
  delete one_screen_;
  precision_ = one_screen_ = nullptr;
  UiServices& s = services();
  const MouseDescription& ms = s.desc->Ms;
  std::vector<int> debounce;
  // The debounce choices are read before the layout so that the page height can allow for their
  // row.
  QueryEditor(s, [&](const ProfileEditor& ed) { debounce = ed.DebounceChoices(); });
  const int lod = ms.LodLevels();
  // Each slider's label stands 28 pixels above it. Compact enough that with
  // the lift-off and debounce rows the page and every header below it still
  // fit above the window's Reset and Apply buttons.
  const int y129 = 50;
  // With y129 = 50 and bars 18 tall: y_box_a = 78, y131 = 134, y_box_b = 162, y130 = 218, y150 =
  // 294, and y151 = 352 when lift-off levels exist (otherwise 294).
  const int y_box_a = y129 + kBarHeight + 10;
  const int y131 = y_box_a + 11 + 45;
  const int y_box_b = y131 + kBarHeight + 10;
  const int y130 = y_box_b + 11 + 45;
  const int y150 = y130 + kBarHeight + 20 + 38;  // below the double-click slider's end labels
  const int y151 = lod != 0 ? y150 + kBarHeight + 40 : y150;
  // The page ends 28 below the last bar: 256 + 28 = 284 with no optional rows, and 352 + 18 + 28 =
  // 398 with both.
  int last = y130 + kBarHeight + 20;
  if (lod != 0) last = y150 + kBarHeight;
  if (!debounce.empty()) last = y151 + kBarHeight;
  setFixedSize(kWidth, last + 28);
  // Must follow setFixedSize, since the backdrop rectangle takes the page's new size.
  backdrop_ = PageBackdrop::OverMainBackground(s.skin, QRect(at_, size()));
  const QImage background = backdrop_.Image();  // what the controls cut theirs from
  const QImage thumb = LoadSkinImage(s.skin, "slider2.png");
  QImage dot = LoadSkinImage(s.skin, "bar_dot.png");
  // An image of width zero is replaced by a null QImage before it reaches the sliders.
  if (dot.width() == 0) dot = QImage();

  // Fills one slot. If the slider cannot be created, the slot keeps its id, rect and label but a
  // null bar, which painting and loading skip.
  auto make = [&](std::size_t slot, int id, int y, int min, int max, std::span<const std::int32_t> table,
                  const char* label) {
    SliderRow& r = rows_[slot];
    r.id = id;
    r.rect = QRect(kLeft, y, kBarLength, kBarHeight);
    r.label = label;
    r.bar = CreateSliderBar(s.skin, this, background, thumb, dot, min, max, id, 0, r.rect);
    if (!r.bar) return;
    // One scale position per value, e.g. 11 for range 1..11. Only the count that
    // average_scale_on_bar reports as filled is passed on.
    const int n = max - min + 1;
    std::vector<int> pos(static_cast<std::size_t>(std::max(n, 0)));
    const int got = average_scale_on_bar(kBarLength, kBarMargin, n, pos, s.prompts);
    r.bar->SetScalePos(std::span<const int>(pos.data(), static_cast<std::size_t>(got)), s.prompts);
    if (!table.empty()) r.bar->SetValueTable(table);
  };
  make(0, kSpeedId, y129, 1, 11, kMoveSpeeds, "tc_sys_str1");
  // No table, so the scroll value is the position itself: 1..10 lines.
  make(1, kScrollId, y131, 1, 10, {}, "tc_sys_str3");
  make(2, kDblClickId, y130, 1, 11, kDblClickTimes, "tc_sys_str5");
  // Slots 3 and 4 are emptied on every build, so a rebuild with fewer optional rows leaves no row
  // whose bar was just deleted.
  rows_[3] = SliderRow{};
  rows_[4] = SliderRow{};
  // Lift-off levels run 0..lod-1, and debounce positions index the editor's list of choices.
  if (lod != 0) make(3, kLodId, y150, 0, lod - 1, {}, "tc_adv_str9");
  if (!debounce.empty()) make(4, kDebounceId, y151, 0, static_cast<int>(debounce.size()) - 1, {}, "tc_adv_str3");

  const bool tips = s.gVar->nBtnTips != 0;
  precision_ = CreatePngBtn(s.skin, this, background, "check_nr.png", "check_ov.png", "check_dn.png", true, false,
                            QString(), kLeft, y_box_a);
  if (precision_) {
    precision_->SetCtrlId(kPrecisionId);
    // Hidden when the description's EnhancePrecision is 3; paintEvent then also leaves out the
    // box's label.
    precision_->setVisible(ms.EnhancePrecision != 3);
    if (tips) precision_->SetTipText(Tr(s, "tc_sys_str2"));
  }
  // The label starts 16 pixels right of the box (x 28), is 213 wide and 20 tall, and begins 5
  // pixels above the box top.
  precision_text_ = QRect(kLeft + 11 + 5, y_box_a + 5 - 10, kWidth - (kLeft + 16) - 4, 20);
  one_screen_ = CreatePngBtn(s.skin, this, background, "check_nr.png", "check_ov.png", "check_dn.png", true, false,
                             QString(), kLeft, y_box_b);
  if (one_screen_) {
    one_screen_->SetCtrlId(kOneScreenId);
    if (tips) one_screen_->SetTipText(Tr(s, "tc_sys_str4"));
  }
  one_screen_text_ = QRect(kLeft + 11 + 5, y_box_b + 5 - 10, kWidth - (kLeft + 16) - 4, 20);

  // Until the first load: speed 2, double-click 900, three lines.
  for (auto [id, value] : {std::pair{kSpeedId, 2}, std::pair{kDblClickId, 900}, std::pair{kScrollId, 3}}) {
    // The text is taken from the bar's GetValue after SetPos, so it shows what the slider settled
    // on.
    if (SliderRow* r = Row(id); r && r->bar) {
      r->bar->SetPos(value, false);
      r->value = FormatValue(id, r->bar->GetValue());
    }
  }
  update();
}

// Lift-off and debounce values are positions that are turned into display text; every other id is
// shown as the plain number.
QString CSysDlg::FormatValue(int id, int value) const {
  const MouseDescription& ms = services().desc->Ms;
  if (id == kLodId) {
    // LODShowVal: nibble i is the distance in millimetres shown for level i.
    const int shift = 4 * std::clamp(value, 0, 7);
    return QStringLiteral("%1 mm").arg((ms.LODShowVal >> shift) & 0xF);
  }
  if (id == kDebounceId) {
    std::vector<int> debounce;
    // The choices are read again on each call. A position outside the list gives an empty text.
    QueryEditor(services(), [&](const ProfileEditor& ed) { debounce = ed.DebounceChoices(); });
    if (value < 0 || value >= static_cast<int>(debounce.size())) return QString();
    return QString::number(debounce[static_cast<std::size_t>(value)]);
  }
  return QString::number(value);
}

// Leaves every control untouched when there is no current mouse mode or section.
void CSysDlg::LoadFromProfile() {
  const MouseModeBlock* mode = CurrentMouseMode(services());
  const MouseSection* section = CurrentMouseSection(services());
  if (!mode || !section) return;
  if (precision_) precision_->SetChecked(mode->bEnhancePrecision.get() != 0);
  // The one-screen box is checked exactly when the mode stores -1 scroll lines.
  if (one_screen_) one_screen_->SetChecked(mode->nScrollLines.get() == -1);
  const std::pair<int, int> values[] = {{kSpeedId, mode->nMoveSpeed},
                                        {kScrollId, mode->nScrollLines},
                                        {kDblClickId, mode->nDblClickTime},
                                        {kLodId, mode->nLodLevel},
                                        {kDebounceId, section->nDebounce}};
  for (auto [id, value] : values) {
    SliderRow* r = Row(id);
    if (!r || !r->bar) continue;
    r->bar->SetPos(value, false);  // -1 lines (one screen) puts the thumb on the first position
    r->value = FormatValue(id, r->bar->GetValue());
  }
  update();
}

void CSysDlg::ReloadSkin() {
  Build();
  LoadFromProfile();
}

// While the one-screen box is checked, the scroll row stores -1 whatever the slider shows.
// Lift-off and debounce go through their own editor calls, and an unknown id reports Unchanged.
void CSysDlg::Commit(int id, int value) {
  const bool one_screen = one_screen_ && one_screen_->IsChecked();
  services().Edit([&](ProfileEditor& ed) {
    PointerValues v;
    switch (id) {
      case kSpeedId: v.move_speed = value; break;
      case kScrollId: v.scroll_lines = one_screen ? -1 : value; break;
      case kDblClickId: v.dbl_click_ms = value; break;
      case kLodId: return ed.SetLodLevel(value);
      case kDebounceId: return ed.SetDebounce(value);
      default: return EditResult::Unchanged();
    }
    return ed.SetPointer(v);
  });
}

void CSysDlg::OnMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
  // The value is the low 32 bits of wParam read as signed, and lParam carries the slider's id.
  const int value = static_cast<std::int32_t>(static_cast<std::uint32_t>(wParam));
  // Moving only refreshes the text beside the bar; the final kSliderValue also commits it.
  if (message == msg::kSliderMoving || message == msg::kSliderValue) {
    SliderRow* r = Row(static_cast<int>(lParam));
    if (!r) return;
    r->value = FormatValue(r->id, value);
    update();
    if (message == msg::kSliderValue) Commit(r->id, value);
    return;
  }
  if (message != msg::kCommand) return;
  DestroyMenuEx();
  CPngBtn* box = wParam == kPrecisionId ? precision_ : wParam == kOneScreenId ? one_screen_ : nullptr;
  if (!box) return;
  // The new state is applied to the box only after the editor accepts it, so a refused edit leaves
  // the box showing the stored state.
  const bool checked = !box->IsChecked();
  const EditResult r = services().Edit([&](ProfileEditor& ed) {
    PointerValues v;
    if (box == precision_) {
      v.precision = checked;
    } else {
      const CPngSliderBar* scroll = Slider(kScrollId);
      // Unchecking one-screen stores the slider's current line count, or 3 when there is no scroll
      // slider.
      v.scroll_lines = checked ? -1 : (scroll ? scroll->GetValue() : 3);
    }
    return ed.SetPointer(v);
  });
  if (!r.refused()) box->SetChecked(checked);
}

// Each row gets its label 28 pixels above the bar. The double-click row shows its two end labels
// below the bar when they exist; every other row shows its value text 8 pixels right of the bar,
// e.g. from x 205 with a width of 38.
void CSysDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  UiServices& s = services();
  PaintPageBackground(p, s, backdrop_, rect());
  p.setFont(PageFont(&s));
  const Colour txt = s.gVar->clrTxt;
  for (const SliderRow& r : rows_) {
    if (!r.bar) continue;
    DrawLabel(p, QRect(r.rect.x(), r.rect.y() - 28, r.rect.width(), 24), Tr(s, r.label), txt);
    if (r.id == kDblClickId && EndLabels()) {
      const int y = r.rect.bottom() + 1 + 2;
      DrawLabel(p, QRect(r.rect.x(), y, 80, 17), Tr(s, "tc_param1"), txt, Qt::AlignLeft);
      DrawLabel(p, QRect(r.rect.right() + 1 - 70, y, 70, 17), Tr(s, "tc_param2"), txt, Qt::AlignRight);
    } else {
      const int x = r.rect.right() + 1 + 8;
      DrawLabel(p, QRect(x, r.rect.y(), width() - 2 - x, r.rect.height()), r.value, txt);
    }
  }
  if (precision_ && precision_->isVisibleTo(this)) DrawLabel(p, precision_text_, Tr(s, "tc_sys_str2"), txt);
  DrawLabel(p, one_screen_text_, Tr(s, "tc_sys_str4"), txt);
}

}  // namespace nimbrel
