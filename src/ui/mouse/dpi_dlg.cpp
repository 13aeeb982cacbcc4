/*
 * Builds and runs the DPI page. Build lays out up to ten rows (check box, tile, swatch) and one or
 * two sliders from the editor's DPI list and level count, and LoadFromProfile fills them from the
 * current mouse mode. Slider, tile, colour and command messages arrive through OnMessage, and each
 * committed change goes through services().Edit, after which the page reads the stored values back
 * into its tiles. nSel is the row the sliders edit and nCur the level the mouse uses now.
 * ReloadSkin and OnSensorChanged rebuild everything, always calling Build before LoadFromProfile.
 */
#include "ui/mouse/dpi_dlg.h"

#include <QPainter>
#include <algorithm>

#include "base/user_prompts.h"
#include "descriptions/device_descriptions.h"
#include "model/profile_mouse.h"
#include "ui/controls/png_btn.h"
#include "ui/controls/png_slider.h"
#include "ui/controls/skin_menu.h"
#include "ui/mouse/color_btn_dlg.h"
#include "ui/mouse/dpi_grid_dlg.h"
#include "ui/mouse/mouse_ui_common.h"

namespace nimbrel {
namespace {

// Row i's check box gets id kCheckId + i (1000..1009), so the kCommand case in OnMessage gets the
// row back by subtracting kCheckId; kXYId lies past that range.
constexpr int kCheckId = 1000;  // + row
constexpr int kXYId = 1100;
constexpr int kTileLeft = 40;
constexpr int kTileTop = 45;
// Tiles are square and as large as a CDpiGridDlg (42 pixels).
constexpr int kTile = CDpiGridDlg::kSize;
constexpr int kSliderWidth = 30;
// Passed to average_scale_on_bar as the margin at each end of the bar.
constexpr int kSliderMargin = 30;  // the thumb's length: positions start half of it in
constexpr int kSeparatorX = 138;

}  // namespace

// Build runs here, so every control and the layout exist before the first LoadFromProfile; at_ is
// already set by then for the backdrop slice.
CDpiDlg::CDpiDlg(UiServices& services, QWidget* parent, QPoint at) : CPage(services, parent), at_(at) { Build(); }

// Example: dm 3, row_gap 10, xy false gives tiles at y 45, 97 and 149 (a step of 42 + 10), bottom
// 191, and slider_x at (182, 45, 30, 146). xy_box then sits at y 199, current_text at y 216, and
// the height is 235 + 1 + 5 = 241.
CDpiDlg::Layout CDpiDlg::ComputeLayout(int dm, int row_gap, bool xy) {
  Layout l;
  for (int i = 0; i < kRows; ++i) l.tile[i] = QRect(kTileLeft, kTileTop + i * (kTile + row_gap), kTile, kTile);
  // dm is clamped to 1..kRows so the last tile index is valid for any count; the sliders span only
  // the shown rows.
  const QRect& last = l.tile[std::clamp(dm, 1, kRows) - 1];
  const int bottom = last.bottom() + 1;
  // With X and Y apart the slider moves 20 pixels closer to the tiles, leaving room for the Y
  // slider 40 pixels to its right.
  const int sx = last.right() + 1 + (xy ? 80 : 100);
  l.slider_x = QRect(sx, kTileTop, kSliderWidth, bottom - kTileTop);
  l.slider_y = l.slider_x.translated(kSliderWidth + 10, 0);
  // Titles: from 28 to 8 pixels above the first tile.
  const int band_top = kTileTop - 28;
  l.title = QRect(kTileLeft, band_top, kTile, 20);
  l.check_label = QRect(0, band_top, kTileLeft - 2, 20);
  l.colour_label = QRect(kTileLeft + kTile + 2, band_top, kSeparatorX - (kTileLeft + kTile + 2) - 2, 20);
  // The +1 offsets QRect::center(), which rounds down: for slider_x at x 182, width 30, the centre
  // is 196 and a 60-wide label spans 167..226.
  auto centred = [](const QRect& on, int w, int top, int h) { return QRect(on.center().x() - w / 2 + 1, top, w, h); };
  l.min_label = centred(l.slider_x, 60, kTileTop - 26, 20);
  l.max_label = centred(l.slider_x, 60, bottom + 6, 26);
  // X and Y name their sliders from above: below them the row of the
  // "X and Y separately" box runs, whose text would run into them.
  l.x_label = centred(l.slider_x, 30, kTileTop - 26, 20);
  l.y_label = centred(l.slider_y, 30, kTileTop - 26, 20);
  const int check_x = kTileLeft - 17;
  l.xy_box = QRect(check_x, bottom + 8, 11, 11);
  // The text is 20 pixels high, centred on the box's centre line, and reaches to 4 pixels short of
  // the page's right edge.
  l.xy_text = QRect(l.xy_box.right() + 1 + 5, l.xy_box.center().y() - 10, kWidth - (l.xy_box.right() + 6) - 4, 20);
  l.current_text = QRect(check_x, l.xy_box.bottom() + 1 + 6, 160, 20);
  l.separator_bottom = bottom + 5;
  l.height = l.current_text.bottom() + 1 + 5;
  return l;
}

// Build may run many times (skin reload, sensor change); this deletes the previous build's widgets
// and nulls every pointer, so later checks see them as absent.
void CDpiDlg::ClearControls() {
  for (Row& r : rows_) {
    delete r.check;
    delete r.tile;
    delete r.swatch;
    r = Row{};
  }
  delete slider_x_;
  delete slider_y_;
  delete xy_;
  slider_x_ = slider_y_ = nullptr;
  xy_ = nullptr;
}

void CDpiDlg::Build() {
  ClearControls();
  UiServices& s = services();
  const MouseDescription& ms = s.desc->Ms;
  // The list is refilled from the editor; at most kMaxSliderPositions values are kept, and nDM is
  // clamped to 1..kRows.
  values_.clear();
  QueryEditor(s, [&](const ProfileEditor& ed) {
    const auto v = ed.DpiValues();
    values_.assign(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(v.size(), kMaxSliderPositions)));
    nDM = std::clamp(ed.DpiLevelCount(), 1, kRows);
    bXYCapable = ed.XYCapable();
  });
  const SensorCfg* sensor = s.desc->pSensorCfg();
  // The gap between tiles comes from the sensor's nDPIH, clamped to 0..60, or is 10 when there is
  // no sensor.
  const int gap = sensor ? std::clamp(sensor->nDPIH, 0, 60) : 10;
  layout_ = ComputeLayout(nDM, gap, bXYCapable);
  setFixedSize(kWidth, layout_.height);
  // This has to follow setFixedSize, because the slice of the main background is taken at at_ with
  // the page's size.
  backdrop_ = PageBackdrop::OverMainBackground(s.skin, QRect(at_, size()));
  const QImage background = backdrop_.Image();  // what the controls cut theirs from
  thumb_ = LoadSkinImage(s.skin, "mouse\\slider.png");
  dot_ = LoadSkinImage(s.skin, "bar_dot.png");
  // A dot image of zero width is turned into a null image and treated as absent.
  if (dot_.width() == 0) dot_ = QImage();
  // Build drops the selection; ReloadSkin restores it afterwards.
  nSel = -1;
  const bool tips = s.gVar->nBtnTips != 0;
  // With an empty DPI list no sliders or rows are made and the row pointers stay null; only the XY
  // box is still created.
  if (!values_.empty()) {
    const int n = static_cast<int>(values_.size());
    // Both sliders start at the sensor's first DPI, else at the list's first value.
    const std::int32_t first_default = sensor ? sensor->dpi[0] : values_.front();
    auto make_slider = [&](int id, const QRect& r) {
      // The slider's range is 1..n, one position per DPI value.
      CPngSliderBar* bar = CreateDpiSliderBar(s.skin, this, background, thumb_, dot_, 1, n, id, 0, r);
      if (!bar) return bar;
      std::vector<int> pos(static_cast<std::size_t>(n));
      // A count other than n only raises the warning; the positions are still applied.
      if (average_scale_on_bar(r.height(), kSliderMargin, n, pos, s.prompts) != n && s.prompts)
        s.prompts->MessageBox("Warning", "CPngSlider::average_scale_on_bar error");
      bar->SetScalePos(pos, s.prompts);
      bar->SetValueTable(values_);
      bar->SetPos(first_default, false);
      return bar;
    };
    slider_x_ = make_slider(kSliderX, layout_.slider_x);
    slider_y_ = make_slider(kSliderY, layout_.slider_y);
    // The Y slider is always made but only shows on sensors that keep X and Y apart.
    if (slider_y_) slider_y_->setVisible(bXYCapable);
    // All ten rows are created, and rows at or past nDM are hidden, so Tile(i), Swatch(i) and
    // CheckBox(i) are set for every i whenever the list is not empty.
    for (int i = 0; i < kRows; ++i) {
      Row& r = rows_[static_cast<std::size_t>(i)];
      const QRect& t = layout_.tile[i];
      const bool shown = i < nDM;
      r.swatch = new CColorBtnDlg(&s, this);
      // The swatch is 18 pixels square, 5 pixels right of the tile, and 11 pixels below its top
      // ((42 - 18) / 2 - 1).
      r.swatch->setGeometry(t.right() + 1 + 5, t.y() + (kTile - 18) / 2 - 1, 18, 18);
      r.swatch->nIndex = i;
      // ShowDpiColor 2 gives open mode 0 and any other value 1; a value of 0 hides the swatch
      // (line below).
      r.swatch->nOpenMode = ms.ShowDpiColor == 2 ? 0 : 1;
      r.swatch->bRgbPanel = ms.DpiRGB != 0;
      r.swatch->setVisible(shown && ms.ShowDpiColor != 0);
      r.tile = new CDpiGridDlg(s, this, i);
      r.tile->setGeometry(t);
      r.tile->SetImages(background);
      r.tile->SetTwoValues(bXYCapable);
      r.tile->setVisible(shown);
      // The box sits 17 pixels left of the tile, 15 pixels below its top ((42 - 11) / 2).
      r.check = CreatePngBtn(s.skin, this, background, "check_nr.png", "check_ov.png", "check_dn.png", true, false,
                             QString(), t.x() - 17, t.y() + (kTile - 11) / 2);
      if (r.check) {
        r.check->SetCtrlId(kCheckId + i);
        if (tips) r.check->SetTipText(Tr(s, "tc_ms1"));
        r.check->setVisible(shown && ms.ShowDpiCheck != 0);
      }
    }
  }
  xy_ = CreatePngBtn(s.skin, this, background, "check_nr.png", "check_ov.png", "check_dn.png", true, false,
                     QString(), layout_.xy_box.x(), layout_.xy_box.y());
  if (xy_) {
    xy_->SetCtrlId(kXYId);
    if (tips) xy_->SetTipText(Tr(s, "tc_ms9"));
    xy_->setVisible(bXYCapable);
  }
  update();
}

void CDpiDlg::LoadFromProfile() {
  const MouseModeBlock* mode = CurrentMouseMode(services());
  // Without a mode or a DPI list there is nothing to load, so the page is only repainted.
  if (!mode || values_.empty()) {
    update();
    return;
  }
  for (int i = 0; i < nDM; ++i) {
    const Row& r = rows_[static_cast<std::size_t>(i)];
    const MouseDpiLevel& lv = mode->dpi[static_cast<std::size_t>(i)];
    r.tile->SetValues(lv.nDpiX, lv.nDpiY);
    // A row is checked when its level is not disabled.
    if (r.check) r.check->SetChecked(lv.bDisable.get() == 0);
    r.swatch->SetColour(lv.clrDpi);
  }
  if (xy_) xy_->SetChecked(mode->bSeparateXY.get() != 0);
  const std::array<int, 3>* cur = services().cur_dpi_level;
  // cur_dpi_level holds the device's level for each mouse mode; the entry for the current mode is
  // used, or -1 when there is none.
  const int level = cur ? (*cur)[static_cast<std::size_t>(CurrentMouseModeIndex(services()))] : -1;
  // A valid device level becomes both the current and the selected row; otherwise the earlier
  // selection is kept.
  if (level >= 0 && level < nDM) {
    SetCurrentLevel(level);
    SelectLevel(level);
  } else if (nSel >= 0) {
    SelectLevel(nSel);  // the sliders follow the reloaded values
  }
  update();
}

void CDpiDlg::UpdateTexts() {
  const bool tips = services().gVar->nBtnTips != 0;
  // Only tooltips are set here; the painted labels are translated anew on each paint, which
  // update() triggers.
  if (tips) {
    for (Row& r : rows_)
      if (r.check) r.check->SetTipText(Tr(services(), "tc_ms1"));
    if (xy_) xy_->SetTipText(Tr(services(), "tc_ms9"));
  }
  update();
}

void CDpiDlg::ReloadSkin() {
  // nSel and nCur are saved because Build clears nSel, and LoadFromProfile may select the device's
  // level; the saved ones are then restored over it.
  const int sel = nSel;
  const int cur = nCur;
  Build();
  LoadFromProfile();
  if (cur >= 0) SetCurrentLevel(cur);
  if (sel >= 0) SelectLevel(sel);
}

void CDpiDlg::OnSensorChanged() {
  Build();
  // nCur is cleared after the rebuild so a level of the old sensor does not stay marked;
  // LoadFromProfile sets it again if the device reports one.
  nCur = -1;
  LoadFromProfile();
}

void CDpiDlg::SetCurrentLevel(int level) {
  // Any level 0..9 is accepted, even past nDM; the tile whose Index matches is marked.
  if (level < 0 || level >= kRows) return;
  for (Row& r : rows_)
    if (r.tile) r.tile->SetCurrent(r.tile->Index() == level);
  nCur = level;
  // SetCurrent on a tile does not repaint, and the only visible effect here is the current-level
  // text, so just that rectangle is redrawn.
  update(layout_.current_text);
}

void CDpiDlg::SelectLevel(int level) {
  if (level < 0 || level >= kRows) return;
  for (Row& r : rows_)
    if (r.tile) r.tile->SetSelected(r.tile->Index() == level);
  nSel = level;
  const CDpiGridDlg* tile = rows_[static_cast<std::size_t>(level)].tile;
  // The sliders move to the tile's values, passing false as every programmatic move on this page
  // does.
  if (!tile) return;
  if (slider_x_) slider_x_->SetPos(tile->DpiX(), false);
  if (slider_y_) slider_y_->SetPos(tile->DpiY(), false);
}

bool CDpiDlg::RowInUse(int row) const {
  const MouseModeBlock* mode = CurrentMouseMode(services());
  // A row is in use only if it is shown (below nDM), a mode exists and that mode's level is not
  // disabled.
  return row >= 0 && row < nDM && mode && mode->dpi[static_cast<std::size_t>(row)].bDisable.get() == 0;
}

QString CDpiDlg::CurrentLevelText() const {
  const QString label = Tr(services(), "tc_ms15");
  // With no valid current row only the label is shown; otherwise the label is followed by that
  // tile's X value.
  if (nCur < 0 || nCur >= kRows || !rows_[static_cast<std::size_t>(nCur)].tile) return label;
  return label + QString::number(rows_[static_cast<std::size_t>(nCur)].tile->DpiX());
}

void CDpiDlg::OnMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
  // wParam is cut to 32 bits and read as signed, so a value sent as a 32-bit int keeps its sign.
  const int value = static_cast<std::int32_t>(static_cast<std::uint32_t>(wParam));
  switch (message) {
    case msg::kSliderValue:
      OnSliderValue(static_cast<int>(lParam), value);
      break;
    // While a slider is dragged only the selected tile shows the value; nothing is stored until
    // kSliderValue.
    case msg::kSliderMoving:
      if (nSel >= 0 && nSel < nDM) {
        CDpiGridDlg* t = rows_[static_cast<std::size_t>(nSel)].tile;
        if (lParam == kSliderX) t->SetValues(value, t->DpiY());
        if (lParam == kSliderY) t->SetValues(t->DpiX(), value);
      }
      break;
    case msg::kDpiTilePress:
      // Pressing the selected row again or a row not in use changes nothing, so a disabled level
      // cannot be selected.
      if (lParam != nSel && RowInUse(static_cast<int>(lParam))) SelectLevel(static_cast<int>(lParam));
      break;
    case msg::kColourChosen:
      if (lParam >= 0 && lParam < nDM) {
        // Only the low 24 bits (0x00BBGGRR) are stored.
        const Colour colour = static_cast<Colour>(wParam) & 0xFFFFFF;
        // Only the edit's third member, the colour, is given; the others stay empty.
        services().Edit([&](ProfileEditor& ed) { return ed.SetDpiLevel(static_cast<int>(lParam), {{}, {}, colour, {}}); });
        // The whole page is reloaded so the swatch shows the colour as stored.
        LoadFromProfile();
      }
      break;
    case msg::kCommand:
      // Any command first calls DestroyMenuEx, before it is handled.
      DestroyMenuEx();
      if (wParam == kXYId) {
        OnXYCheckBox();
      } else if (wParam >= kCheckId && wParam < kCheckId + kRows) {
        OnCheckBox(static_cast<int>(wParam - kCheckId));
      }
      break;
    default:
      break;
  }
}

void CDpiDlg::OnSliderValue(int slider, int value) {
  const MouseModeBlock* mode = CurrentMouseMode(services());
  // A committed value is dropped without a mode or a valid selected row.
  if (!mode || nSel < 0 || nSel >= nDM) return;
  const bool separate = mode->bSeparateXY.get() != 0;
  DpiLevelEdit e;
  if (slider == kSliderX) {
    e.x = value;
    // Without separate X and Y the other slider is moved to the same value, so both show one DPI.
    if (!separate && slider_y_) slider_y_->SetPos(value, false);
  } else if (slider == kSliderY) {
    e.y = value;
    if (!separate) {
      e.x = value;
      if (slider_x_) slider_x_->SetPos(value, false);
    }
  } else {
    // Messages from other slider ids are ignored.
    return;
  }
  services().Edit([&](ProfileEditor& ed) { return ed.SetDpiLevel(nSel, e); });
  // The mode is looked up again after the edit, and the tile shows the values as stored, not the
  // slider's raw value.
  const MouseDpiLevel& lv = CurrentMouseMode(services())->dpi[static_cast<std::size_t>(nSel)];
  rows_[static_cast<std::size_t>(nSel)].tile->SetValues(lv.nDpiX, lv.nDpiY);
  update(layout_.current_text);
}

void CDpiDlg::OnCheckBox(int row) {
  if (row < 0 || row >= nDM || !rows_[static_cast<std::size_t>(row)].check) return;
  CPngBtn* box = rows_[static_cast<std::size_t>(row)].check;
  // The new state is the inverse of the box's shown state; the box is only changed once the editor
  // accepts.
  const bool turn_on = !box->IsChecked();
  DpiLevelEdit e;
  e.enabled = turn_on;
  const EditResult r = services().Edit([&](ProfileEditor& ed) { return ed.SetDpiLevel(row, e); });
  if (r.refused()) return;  // the editor's message (at least one level stays in use) was shown
  box->SetChecked(turn_on);
  // Switching off the current level moved the mouse to another one.
  if (const std::array<int, 3>* cur = services().cur_dpi_level) {
    const int level = (*cur)[static_cast<std::size_t>(CurrentMouseModeIndex(services()))];
    if (level != nCur) SetCurrentLevel(level);
  }
}

void CDpiDlg::OnXYCheckBox() {
  if (!xy_) return;
  // As with the level boxes, the box shows the new state only after the editor accepts it.
  const bool separate = !xy_->IsChecked();
  const EditResult r = services().Edit([&](ProfileEditor& ed) { return ed.SetSeparateXY(separate); });
  if (r.refused()) return;
  xy_->SetChecked(separate);
  // When X and Y are joined again the Y slider snaps to X before the reload.
  if (!separate && slider_x_ && slider_y_) slider_y_->SetPos(slider_x_->GetValue(), false);
  LoadFromProfile();
}

void CDpiDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  UiServices& s = services();
  PaintPageBackground(p, s, backdrop_, rect());
  p.setFont(PageFont(&s));
  const Colour txt = s.gVar->clrTxt;
  const MouseDescription& ms = s.desc->Ms;
  DrawLabel(p, layout_.title, Tr(s, "tc_dpi"), txt, Qt::AlignHCenter);
  // Labels for the check box and colour columns show only when rows exist.
  const bool rows = !values_.empty();
  if (rows && ms.ShowDpiCheck != 0) {
    // The check boxes' column is narrow: its title may reach into the room
    // the tile column's centred title leaves free.
    const int title_w = p.fontMetrics().horizontalAdvance(Tr(s, "tc_dpi"));
    // free_right is 4 pixels left of where the centred "tc_dpi" title starts; the check label's
    // right edge is moved out to it when that is further right.
    const int free_right = layout_.title.center().x() - title_w / 2 - 4;
    QRect r = layout_.check_label;
    r.setRight(std::max(r.right(), free_right));
    DrawLabel(p, r, Tr(s, "tc_ms1"), txt, Qt::AlignHCenter);
  }
  if (rows && ms.ShowDpiColor != 0) DrawLabel(p, layout_.colour_label, Tr(s, "tc_ms8"), txt, Qt::AlignLeft);
  if (slider_x_) {
    // The DPI list's end values label the slider only with one slider; with two, the X and Y names
    // take their place.
    if (!bXYCapable) {
      DrawLabel(p, layout_.min_label, QString::number(values_.front()), txt, Qt::AlignHCenter);
      DrawLabel(p, layout_.max_label, QString::number(values_.back()), txt, Qt::AlignHCenter);
    } else {
      DrawLabel(p, layout_.x_label, Tr(s, "tc_ms10"), txt, Qt::AlignHCenter);
      DrawLabel(p, layout_.y_label, Tr(s, "tc_ms11"), txt, Qt::AlignHCenter);
    }
  }
  if (bXYCapable) DrawLabel(p, layout_.xy_text, Tr(s, "tc_ms9"), txt);
  DrawLabel(p, layout_.current_text, CurrentLevelText(), txt);
  QPen dash(QColor(100, 100, 100));
  dash.setDashPattern({7, 5});
  p.setPen(dash);
  // The dashed separator runs from y 42 to 5 pixels below the last shown tile.
  p.drawLine(kSeparatorX, 42, kSeparatorX, layout_.separator_bottom);
}

}  // namespace nimbrel
