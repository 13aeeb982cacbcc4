// The image slider: a bar (CPngSliderBar) with a thumb (CPngSlider) that
// selects one of at most 250 positions. The owner gets msg::kSliderMoving
// (2049) while the thumb is dragged and msg::kSliderValue (2048) when a value
// is committed; wParam = value, lParam = slider id.
#pragma once

#include <QColor>
#include <QImage>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "ui/controls/skin.h"
#include "ui/controls/ui_message.h"

namespace nimbrel {

class UserPrompts;
class CPngSliderBar;

inline constexpr int kMaxSliderPositions = 250;
inline constexpr int kSliderBarCtrlId = 104;

// Even scale positions: position i = floor(margin / 2 + i * step) with step =
// (length - margin) / (n - 1), the sum kept in single precision at every
// step. Writes min(n, out.size()) entries and returns that count. A step
// that is not positive shows "Scale num too much"; n = 1 gives the single
// position margin / 2.
int average_scale_on_bar(int length, int margin, int n, std::span<int> out, UserPrompts* prompts);

// The position nearest a pixel offset along a bar, clamped into [min, max].
// With scale positions the closest one wins, the later one on a tie.
int NearestScalePos(int offset, int length, int min, int max, std::span<const int> scale);

class CPngSlider : public QWidget {
 public:
  explicit CPngSlider(CPngSliderBar* bar);

  bool bVertical = false;
  bool bTrackMsg = false;
  bool bEnabled = true;

  void SetThumbImage(const QImage& image);
  const QImage& ThumbImage() const { return imgThumb; }
  void SetSolidBackground(std::optional<QColor> colour) { clrBkg = colour; update(); }
  bool IsDragging() const { return bDragging; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  friend class CPngSliderBar;
  CPngSliderBar* bar_;
  QImage imgThumb;
  std::optional<QColor> clrBkg;
  bool bDragging = false;
  QPoint ptPress;       // global press point
  int nStartAlong = 0;  // thumb offset along the bar at the press
  std::int32_t nValueBefore = 0;
  std::int32_t nLastTrack = 0;
};

class CPngSliderBar : public MessageWidget {
 public:
  explicit CPngSliderBar(QWidget* owner, bool vertical = false);

  // Positions, values and the thumb.
  void SetRange(int min, int max);
  int RangeMin() const { return nMin; }
  int RangeMax() const { return nMax; }
  // n must be max - min + 1 ("CPngSlider::SetScalePos  dwScale and Range
  // unmatch!" otherwise); at most 250 are kept.
  void SetScalePos(std::span<const int> positions, UserPrompts* prompts);
  const std::vector<int>& ScalePos() const { return vScale; }
  void SetValueTable(std::span<const std::int32_t> values);
  const std::vector<std::int32_t>& ValueTable() const { return vValues; }
  void SetPos(std::int32_t value, bool notify);
  std::int32_t GetValue() const;
  int CurPos() const { return nPos; }
  // Value of a position (table entry or the number), 0 outside.
  std::int32_t ValueOfPos(int pos) const;
  // Nearest position of an offset along this bar.
  int NearestPos(int offset) const;
  // Pixel offset of a position's centre along the bar.
  int OffsetOfPos(int pos) const;

  // Images and look.
  void SetBarImages(const QImage& bar, const QImage& fill);  // already composed over the owner
  void SetDotImage(const QImage& dot, int offset_along);
  void SetThumbImage(const QImage& thumb);
  const QImage& BarImage() const { return imgBar; }
  int FillExtent() const { return nFill; }
  void SetFillExtent(int extent);
  bool HasFill() const { return !imgFill.isNull(); }
  int Length() const { return bVertical ? height() : width(); }
  bool IsVertical() const { return bVertical; }
  CPngSlider& Thumb() { return thumb_; }

  int nSliderId = 0;
  bool bNotifyOnSet = false;
  bool bLocked = false;
  bool bFrameDebug = false;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void OnMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  friend class CPngSlider;
  void MoveThumbCentre(int centre);
  void PostValue(std::uint32_t message, std::int32_t value);

  CPngSlider thumb_;
  QImage imgBar, imgFill, imgDot;
  int nDotAcross = 0;
  int nDotAlong = 0;
  int nFill = 0;
  bool bVertical = false;
  int nMin = 0;
  int nMax = 0;
  int nPos = 0;
  int nCross = 0;
  std::vector<int> vScale;
  std::vector<std::int32_t> vValues;
};

// Creates a bar in rect (owner coordinates) with the thumb at the range
// minimum. Missing thumb: "Slider img is null"; missing bar image: "File not
// exist: %s"; in both cases nothing is created and the result is null.
CPngSliderBar* CreateSliderBar(const SkinContext& ctx, QWidget* owner, const QImage& owner_bkg,
                               const std::filesystem::path& bar_path,
                               const std::filesystem::path& fill_path, const QImage& thumb,
                               const QImage& dot, int min, int max, int slider_id, bool vertical,
                               int dot_offset_along, const QRect& rect);
// bar.png and bar_ov.png from the skin folder, horizontal.
CPngSliderBar* CreateSliderBar(const SkinContext& ctx, QWidget* owner, const QImage& owner_bkg,
                               const QImage& thumb, const QImage& dot, int min, int max,
                               int slider_id, int dot_offset_along, const QRect& rect);
// mouse\dpi-bar.png and mouse\dpi-bar-ov.png from the skin folder, vertical.
CPngSliderBar* CreateDpiSliderBar(const SkinContext& ctx, QWidget* owner, const QImage& owner_bkg,
                                  const QImage& thumb, const QImage& dot, int min, int max,
                                  int slider_id, int dot_offset_along, const QRect& rect);

// Re-applies a skin to existing bars (null entries skipped): bar, fill and
// thumb images from the skin folder, absent ones dropped.
void ReskinSliders(const SkinContext& ctx, const QImage& owner_bkg,
                   const std::vector<CPngSliderBar*>& bars, std::string_view bar_name,
                   std::string_view fill_name, std::string_view thumb_name);

}  // namespace nimbrel
