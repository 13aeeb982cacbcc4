/*
 * Implements a skinned slider: a bar widget owning a draggable thumb child, whose positions
 * nMin..nMax map to pixel offsets either through a scale table (vScale) or even spacing, and to
 * reported values through an optional value table (vValues). Dragging moves the thumb freely and,
 * with tracking on, posts a moving message each time the nearest value changes; releasing snaps it
 * through SetPos. A click on the bar snaps to the nearest position the same way. Value messages
 * are posted to the bar itself, whose OnMessage forwards them to the parent with the slider id.
 * The creation functions compose the bar and fill pictures over the owner's background and place
 * the thumb at the minimum; ReskinSliders repeats that for existing bars.
 */
#include "ui/controls/png_slider.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/log.h"
#include "base/user_prompts.h"

namespace nimbrel {

namespace {

// Logs the text and, only when a prompts object is given, also shows it in a message box under the
// title.
void Tell(UserPrompts* prompts, const char* title, const std::string& text) {
  g_pfnLog("%s", text.c_str());
  if (prompts != nullptr) prompts->MessageBox(title, text);
}

// The bar picture over the owner's background under rect, limited to the
// smaller of picture and rectangle. A missing background leaves the picture
// on transparency.
QImage ComposeBar(const QImage& owner_bkg, const QRect& rect, const QImage& image) {
  // A null result is what SetBarImages stores, and paintEvent skips null images, so an empty fill
  // or rectangle paints nothing.
  if (image.isNull() || rect.width() <= 0 || rect.height() <= 0) return {};
  const QImage slice = CropImage(owner_bkg, rect.x(), rect.y(), rect.width(), rect.height());
  // Only the part of the picture that fits is used; e.g. a 200x20 picture in a 150x30 rectangle
  // uses its 150x20 top-left part.
  const QRect src(0, 0, std::min(image.width(), rect.width()), std::min(image.height(), rect.height()));
  return ComposeImage(slice, QRect(0, 0, rect.width(), rect.height()), image, src, rect.width(),
                      rect.height());
}

}  // namespace

// Spreads n positions evenly from half the margin to length minus half the margin, writing at most
// out.size() entries and returning how many were written. Example: length 185, margin 18, n 11
// gives half 9 and step 16.7, so the first positions are 9, 25 and 42.
int average_scale_on_bar(int length, int margin, int n, std::span<int> out, UserPrompts* prompts) {
  if (n <= 0) return 0;
  const int half = margin / 2;
  if (n == 1) {
    // One position has no spacing: it sits at the start, where the thumb's
    // half-width puts it (never a division by zero).
    if (!out.empty()) out[0] = half;
    return 1;
  }
  const double step = static_cast<double>(length - margin) / static_cast<double>(n - 1);
  // A margin at least as long as the bar gives a step of zero or less; the warning is shown, but
  // the positions are still written.
  if (!(step > 0)) Tell(prompts, "Warning", "Scale num too much");
  // Kept in single precision on purpose: the positions that pages and
  // stored layouts expect come from this rounding (185/18/11 ends at 175).
  const float fstep = static_cast<float>(step);
  float sum = static_cast<float>(half);
  // Positions past the end of out are dropped, and the returned count says so.
  const int count = std::min<int>(n, static_cast<int>(out.size()));
  for (int i = 0; i < count; ++i) {
    out[i] = static_cast<int>(std::floor(sum));
    sum += fstep;
  }
  return count;
}

// Returns a position in min..max. With a scale table it is min plus the index of the closest pixel
// offset; without one the bar is split evenly and the offset is rounded to the nearer step.
// Example: length 100, range 0..4 gives step 25; offset 60 gives k 2 and stays 2, while offset 70
// gives k 2 and rounds up to 3.
int NearestScalePos(int offset, int length, int min, int max, std::span<const int> scale) {
  int result = min;
  if (!scale.empty()) {
    int best = -1;
    for (std::size_t i = 0; i < scale.size(); ++i) {
      const int d = std::abs(offset - scale[i]);
      if (best < 0 || d <= best) {  // a tie goes to the later position
        best = d;
        result = static_cast<int>(i) + min;
      }
    }
  } else {
    const long long range = static_cast<long long>(max) - min;
    // A single position (or no length) maps every offset to the minimum.
    if (range <= 0 || length <= 0) return min;
    const long long step = length / range;
    // Computed in 64 bits so range times offset cannot overflow int.
    const long long k = range * offset / length;
    result = static_cast<int>(min + k);
    if (std::llabs(offset - step * (k + 1)) < std::llabs(offset - step * k)) ++result;
  }
  return std::clamp(result, min, std::max(min, max));
}

// ---- CPngSlider (thumb) ----

CPngSlider::CPngSlider(CPngSliderBar* bar) : QWidget(bar), bar_(bar) {}

// A null image keeps the thumb's current size.
void CPngSlider::SetThumbImage(const QImage& image) {
  imgThumb = image;
  if (!image.isNull()) resize(image.size());
  update();
}

void CPngSlider::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The bar shows through where no solid colour is set: Qt composes a child
  // over its parent, so the bar and its fill lie under the thumb already.
  if (clrBkg) p.fillRect(rect(), *clrBkg);
  if (!imgThumb.isNull()) p.drawImage(QPoint(0, 0), imgThumb);
}

// The press point is kept in global coordinates because the thumb itself moves during the drag, so
// coordinates local to it would shift under the mouse.
void CPngSlider::mousePressEvent(QMouseEvent* e) {
  if (!bEnabled || e->button() != Qt::LeftButton) return;
  bDragging = true;
  ptPress = e->globalPosition().toPoint();
  nStartAlong = bVertical ? y() : x();
  nValueBefore = bar_->GetValue();
  // Starting the tracked value at the current one means a drag that never changes the value posts
  // no moving message.
  nLastTrack = nValueBefore;
}

void CPngSlider::mouseMoveEvent(QMouseEvent* e) {
  if (!bDragging) return;
  const QPoint delta = e->globalPosition().toPoint() - ptPress;
  const int thumb_len = bVertical ? height() : width();
  // The thumb's leading edge stays between 0 and the bar length minus the thumb length.
  const int room = std::max(0, bar_->Length() - thumb_len);
  const int along = std::clamp(nStartAlong + (bVertical ? delta.y() : delta.x()), 0, room);
  if (bVertical) {
    move(x(), along);
  } else {
    move(along, y());
  }
  // Positions are judged by the thumb's centre; e.g. a thumb 10 pixels wide at 40 has centre 45.
  const int centre = along + thumb_len / 2;
  if (bTrackMsg) {
    const std::int32_t value = bar_->ValueOfPos(bar_->NearestPos(centre));
    if (value != nLastTrack) {
      nLastTrack = value;
      bar_->PostValue(msg::kSliderMoving, value);
    }
  }
  // The fill reaches through the centre pixel, matching what SetPos sets.
  if (bar_->HasFill()) bar_->SetFillExtent(centre + 1);
}

// Snapping goes through SetPos, which moves the thumb to the exact offset of the position; a value
// message is sent only when the value differs from the one at the press.
void CPngSlider::mouseReleaseEvent(QMouseEvent* e) {
  if (!bDragging || e->button() != Qt::LeftButton) return;
  bDragging = false;
  const int thumb_len = bVertical ? height() : width();
  const int centre = (bVertical ? y() : x()) + thumb_len / 2;
  const std::int32_t value = bar_->ValueOfPos(bar_->NearestPos(centre));
  bar_->SetPos(value, value != nValueBefore);
}

// ---- CPngSliderBar ----

CPngSliderBar::CPngSliderBar(QWidget* owner, bool vertical)
    : MessageWidget(owner), thumb_(this), bVertical(vertical) {
  // The thumb needs the orientation for its own drag arithmetic.
  thumb_.bVertical = vertical;
}

// Moves nothing and does not check nPos; CreateSliderBar follows it with SetPos.
void CPngSliderBar::SetRange(int min, int max) {
  nMin = min;
  nMax = max;
}

void CPngSliderBar::SetScalePos(std::span<const int> positions, UserPrompts* prompts) {
  // The table should hold one offset per position from min to max; a mismatch warns but the table
  // is still stored, cut to kMaxSliderPositions.
  if (static_cast<long long>(positions.size()) != static_cast<long long>(nMax) - nMin + 1) {
    Tell(prompts, "Warning", "CPngSlider::SetScalePos  dwScale and Range unmatch!");
  }
  const std::size_t n = std::min<std::size_t>(positions.size(), kMaxSliderPositions);
  vScale.assign(positions.begin(), positions.begin() + n);
  update();
}

void CPngSliderBar::SetValueTable(std::span<const std::int32_t> values) {
  const std::size_t n = std::min<std::size_t>(values.size(), kMaxSliderPositions);
  vValues.assign(values.begin(), values.begin() + n);
}

// Outside the range the value is 0; without a value table the position is its own value; positions
// beyond a short table also give 0.
std::int32_t CPngSliderBar::ValueOfPos(int pos) const {
  if (pos < nMin || pos > nMax) return 0;
  if (vValues.empty()) return pos;
  const std::size_t index = static_cast<std::size_t>(pos - nMin);
  return index < vValues.size() ? vValues[index] : 0;
}

std::int32_t CPngSliderBar::GetValue() const { return ValueOfPos(nPos); }

int CPngSliderBar::NearestPos(int offset) const {
  return NearestScalePos(offset, Length(), nMin, nMax, vScale);
}

// Uses the scale entry when the table has one for this position, otherwise even spacing with an
// integer step; e.g. length 100 and range 3 give step 33, so the last position sits at 99.
int CPngSliderBar::OffsetOfPos(int pos) const {
  const long long index = static_cast<long long>(pos) - nMin;
  if (!vScale.empty() && index >= 0 && index < static_cast<long long>(vScale.size())) {
    return vScale[static_cast<std::size_t>(index)];
  }
  const long long range = static_cast<long long>(nMax) - nMin;
  if (range <= 0) return 0;  // a single position sits at the start
  return static_cast<int>((Length() / range) * index);
}

// Centres the thumb on the given offset, clamped inside the bar, and at nCross across it.
void CPngSliderBar::MoveThumbCentre(int centre) {
  const int thumb_len = bVertical ? thumb_.height() : thumb_.width();
  const int along = std::clamp(centre - thumb_len / 2, 0, std::max(0, Length() - thumb_len));
  if (bVertical) {
    thumb_.move(nCross, along);
  } else {
    thumb_.move(along, nCross);
  }
}

// Takes a value, not a position. With a value table the first matching entry picks the position,
// e.g. min 1 and values {100, 200, 400} make 200 position 2; a value not in the table returns
// without any change.
void CPngSliderBar::SetPos(std::int32_t value, bool notify) {
  int pos = value;
  if (!vValues.empty()) {
    const auto it = std::find(vValues.begin(), vValues.end(), value);
    if (it == vValues.end()) return;
    pos = static_cast<int>(it - vValues.begin()) + nMin;
  }
  // An out-of-range position falls back to the minimum, so the value reported below may differ
  // from the one asked for.
  if (pos < nMin || pos > nMax) pos = nMin;
  nPos = pos;
  const int offset = OffsetOfPos(pos);
  MoveThumbCentre(offset);
  if (HasFill()) SetFillExtent(offset + 1);
  if (notify) PostValue(msg::kSliderValue, ValueOfPos(pos));
}

// Called on every drag move; unchanged extents cause no repaint.
void CPngSliderBar::SetFillExtent(int extent) {
  if (nFill == extent) return;
  nFill = extent;
  update();
}

void CPngSliderBar::SetBarImages(const QImage& bar, const QImage& fill) {
  imgBar = bar;
  imgFill = fill;
  update();
}

void CPngSliderBar::SetDotImage(const QImage& dot, int offset_along) {
  imgDot = dot;
  nDotAlong = offset_along;
  update();
}

// After the thumb takes its new size it is centred across the bar again, e.g. bar height 20 and
// thumb height 12 give nCross 4, then placed at the current position.
void CPngSliderBar::SetThumbImage(const QImage& thumb) {
  thumb_.SetThumbImage(thumb);
  const int thickness = bVertical ? width() : height();
  const int thumb_thickness = bVertical ? thumb_.width() : thumb_.height();
  nCross = (thickness - thumb_thickness) / 2;
  MoveThumbCentre(OffsetOfPos(nPos));
}

// A new size changes the bar length, so the thumb is placed again for the same position.
void CPngSliderBar::resizeEvent(QResizeEvent* e) {
  MessageWidget::resizeEvent(e);
  MoveThumbCentre(OffsetOfPos(nPos));
}

void CPngSliderBar::PostValue(std::uint32_t message, std::int32_t value) {
  // The thumb's messages go through the bar, which forwards them.
  PostUiMessage(this, message, static_cast<std::uintptr_t>(static_cast<std::uint32_t>(value)),
                nSliderId);
}

// Forwards both slider messages to the parent with wParam unchanged and the slider id as lParam.
void CPngSliderBar::OnMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t) {
  if (message == msg::kSliderValue || message == msg::kSliderMoving) {
    PostUiMessage(parentWidget(), message, wParam, nSliderId);
  }
}

// Paints in order bar, fill cut to nFill pixels from the start, then one dot per scale offset
// shifted by nDotAlong and centred on it.
void CPngSliderBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (!imgBar.isNull()) p.drawImage(QPoint(0, 0), imgBar);
  if (!imgFill.isNull() && nFill > 0) {
    const QRect part = bVertical ? QRect(0, 0, width(), nFill) : QRect(0, 0, nFill, height());
    p.drawImage(part.topLeft(), imgFill, part);
  }
  if (!imgDot.isNull()) {
    // Recomputed on every paint so dots follow the current thickness.
    nDotAcross = (bVertical ? width() : height()) / 2 - 1;
    for (int s : vScale) {
      const QPoint at = bVertical ? QPoint(nDotAcross, s + nDotAlong - imgDot.height() / 2)
                                  : QPoint(s + nDotAlong - imgDot.width() / 2, nDotAcross);
      p.drawImage(at, imgDot);
    }
  }
  if (bFrameDebug) {
    auto tick = [&](int index, int at) {
      // Debug ticks: every 50th position blue, every 10th white, the rest red.
      p.setPen(index % 50 == 0 ? QColor(Qt::blue) : index % 10 == 0 ? QColor(Qt::white) : QColor(Qt::red));
      if (bVertical) {
        p.drawLine(0, at, width() - 1, at);
      } else {
        p.drawLine(at, 0, at, height() - 1);
      }
    };
    if (!vScale.empty()) {
      for (std::size_t i = 0; i < vScale.size(); ++i) tick(static_cast<int>(i), vScale[i]);
    } else if (nMax > nMin) {
      for (int pos = nMin; pos <= nMax; ++pos) tick(pos - nMin, OffsetOfPos(pos));
    }
    DrawDebugFrame(p, rect());
  }
}

// Accepting the press keeps the release on the bar instead of passing the press on to the parent.
void CPngSliderBar::mousePressEvent(QMouseEvent* e) { e->accept(); }

void CPngSliderBar::mouseReleaseEvent(QMouseEvent* e) {
  // A locked bar ignores clicks; the thumb can still be dragged.
  if (e->button() != Qt::LeftButton || bLocked) return;
  const QPoint at = e->position().toPoint();
  const int pos = NearestPos(bVertical ? at.y() : at.x());
  const std::int32_t value = ValueOfPos(pos);
  SetPos(value, bNotifyOnSet);
  if (HasFill()) SetFillExtent(OffsetOfPos(nPos) + 1);
  // A click reports exactly once, also when the value did not change.
  if (!bNotifyOnSet) PostValue(msg::kSliderValue, value);
}

// ---- creation ----

CPngSliderBar* CreateSliderBar(const SkinContext& ctx, QWidget* owner, const QImage& owner_bkg,
                               const std::filesystem::path& bar_path,
                               const std::filesystem::path& fill_path, const QImage& thumb,
                               const QImage& dot, int min, int max, int slider_id, bool vertical,
                               int dot_offset_along, const QRect& rect) {
  // Without a usable thumb nothing is created and the result is null.
  if (thumb.isNull() || thumb.width() == 0) {
    Tell(ctx.prompts, "Error", "Slider img is null");
    return nullptr;
  }
  // The bar picture is required; the fill is optional, and an empty path or failed load leaves it
  // null so no fill is painted.
  const QImage bar = LoadImageFile(bar_path.parent_path(), bar_path.filename().string());
  if (bar.isNull()) {
    Tell(ctx.prompts, "Error", "File not exist: " + bar_path.string());
    return nullptr;
  }
  QImage fill;
  if (!fill_path.empty()) fill = LoadImageFile(fill_path.parent_path(), fill_path.filename().string());

  // Geometry is set before the thumb image because SetThumbImage uses the bar's thickness, and the
  // range before SetPos, which places the thumb at the minimum without a message.
  auto* slider = new CPngSliderBar(owner, vertical);
  slider->setGeometry(rect);
  slider->SetBarImages(ComposeBar(owner_bkg, rect, bar), ComposeBar(owner_bkg, rect, fill));
  slider->SetRange(min, max);
  slider->nSliderId = slider_id;
  slider->SetDotImage(dot, dot_offset_along);
  // Created sliders report values while dragging, not only on release.
  slider->Thumb().bTrackMsg = true;
  slider->bFrameDebug = FrameDebugOn(ctx);
  slider->SetThumbImage(thumb);
  slider->SetPos(min, false);
  slider->show();
  return slider;
}

CPngSliderBar* CreateSliderBar(const SkinContext& ctx, QWidget* owner, const QImage& owner_bkg,
                               const QImage& thumb, const QImage& dot, int min, int max,
                               int slider_id, int dot_offset_along, const QRect& rect) {
  // Horizontal slider from the skin's default bar pictures.
  return CreateSliderBar(ctx, owner, owner_bkg, SkinPath(ctx.skin_dir, "bar.png"),
                         SkinPath(ctx.skin_dir, "bar_ov.png"), thumb, dot, min, max, slider_id,
                         false, dot_offset_along, rect);
}

CPngSliderBar* CreateDpiSliderBar(const SkinContext& ctx, QWidget* owner, const QImage& owner_bkg,
                                  const QImage& thumb, const QImage& dot, int min, int max,
                                  int slider_id, int dot_offset_along, const QRect& rect) {
  // Vertical slider from the skin's mouse DPI pictures.
  return CreateSliderBar(ctx, owner, owner_bkg, SkinPath(ctx.skin_dir, "mouse\\dpi-bar.png"),
                         SkinPath(ctx.skin_dir, "mouse\\dpi-bar-ov.png"), thumb, dot, min, max,
                         slider_id, true, dot_offset_along, rect);
}

// Loads each picture once and applies it to every non-null bar; each bar's geometry picks its
// slice of the owner background. SetPos with the current value re-places the thumb for the new
// thumb size without posting a message.
void ReskinSliders(const SkinContext& ctx, const QImage& owner_bkg,
                   const std::vector<CPngSliderBar*>& bars, std::string_view bar_name,
                   std::string_view fill_name, std::string_view thumb_name) {
  const QImage bar = LoadSkinImage(ctx, bar_name);
  const QImage fill = fill_name.empty() ? QImage() : LoadSkinImage(ctx, fill_name);
  const QImage thumb = LoadSkinImage(ctx, thumb_name);
  for (CPngSliderBar* slider : bars) {
    if (slider == nullptr) continue;
    const QRect rect = slider->geometry();
    slider->SetBarImages(ComposeBar(owner_bkg, rect, bar), ComposeBar(owner_bkg, rect, fill));
    slider->SetThumbImage(thumb);
    slider->SetPos(slider->GetValue(), false);
  }
}

}  // namespace nimbrel
