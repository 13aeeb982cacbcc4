/*
 * Shows the pad picture and animates its light ring. BuildPicture or ReloadPicture loads the
 * images and cuts the ring into cells. BuildCellPixels then lists the lit pixels of each cell
 * once. From then on, every SetPreview or timer Tick only steps the PadPreview and recolours those
 * pixels in a copy of the picture. The timer runs only while a preview is on, the widget is
 * visible and the picture is not frozen.
 */
#include "ui/keyboard/pad_mark_dlg.h"

#include <QPainter>
#include <QTimerEvent>
#include <algorithm>

#include "base/log.h"
#include "base/user_prompts.h"
#include "descriptions/pad_description.h"

namespace nimbrel {

CPadMarkDlg::CPadMarkDlg(const SkinContext& ctx, QWidget* parent) : MessageWidget(parent), ctx_(ctx) {}

CPadMarkDlg::~CPadMarkDlg() = default;

void CPadMarkDlg::BuildPicture(const PadDescription& pad, const QImage& background) {
  show_effect_ = pad.ShowEffect;
  pt1_ = pad.ptEft1;
  pt2_ = pad.ptEft2;
  grid_w_ = pad.EftGridW;
  LoadImages(background);
}

void CPadMarkDlg::ReloadPicture(const QImage& background) { LoadImages(background); }

void CPadMarkDlg::LoadImages(const QImage& background) {
  const QImage picture = LoadDefaultSkinImage(ctx_, "pad_nr.png");
  // Both caches are emptied before any load step, so a failed or missing image never leaves a
  // preview running from the old picture.
  MarkAlpha.clear();
  cell_pixels_.clear();
  if (picture.isNull()) {
    g_pfnLog("CPadMarkDlg: pad_nr.png is missing");
    // With no picture both images are null: RenderFrame and paintEvent then do nothing.
    imgNormal = QImage();
    imgFrame = QImage();
    return;
  }
  const QRect all(0, 0, picture.width(), picture.height());
  imgNormal = background.isNull() ? picture : ComposeImage(background, all, picture, all, all.width(), all.height());
  // If composing fails, the bare picture is used.
  if (imgNormal.isNull()) imgNormal = picture;
  // RGB32 has 4-byte pixels and no row padding, so RenderFrame can copy the image in one block and
  // address pixel (x, y) as offset y * width + x.
  imgNormal = imgNormal.convertToFormat(QImage::Format_RGB32);
  // The widget takes the picture's size, which CPadPageDlg uses to lay out the page.
  resize(imgNormal.size());

  const QImage mark = LoadDefaultSkinImage(ctx_, "pd_mk.skn");
  if (mark.isNull()) {
    if (show_effect_ && ctx_.prompts) ctx_.prompts->ShowMessage("pd_mk is not exist");
    g_pfnLog("pd_mk is not exist");
  } else if (mark.size() != imgNormal.size()) {
    g_pfnLog("the size of pd_mk is not equals m_imgNormal");
    if (ctx_.prompts) ctx_.prompts->ShowMessage("the size of pd_mk is not equals m_imgNormal");
    // MarkAlpha stays empty here, so the picture is still shown but gets no preview.
    if (close_request_) close_request_();
  } else {
    const QImage a = mark.convertToFormat(QImage::Format_ARGB32);
    MarkAlpha.resize(static_cast<std::size_t>(a.width()) * static_cast<std::size_t>(a.height()));
    std::size_t i = 0;
    for (int y = 0; y < a.height(); ++y) {
      const auto* line = reinterpret_cast<const QRgb*>(a.constScanLine(y));
      // Only the alpha of each pixel is kept, row by row, matching the picture's offsets.
      for (int x = 0; x < a.width(); ++x) MarkAlpha[i++] = static_cast<std::uint8_t>(qAlpha(line[x]));
    }
  }

  ring_ = BuildPadRing(pt1_, pt2_, grid_w_);
  // An overflowing ring is only reported; the cells it did produce are still used.
  if (ring_.over) {
    g_pfnLog("m_nGridNum over");
    if (ctx_.prompts) ctx_.prompts->ShowMessage("m_nGridNum over");
  }
  // The preview must know the cell count before any frame is rendered from it.
  preview_.SetCellCount(static_cast<int>(ring_.cells.size()));
  BuildCellPixels();
  RenderFrame();
}

// The marked pixels of each cell, found once, so that a frame touches only
// them.
void CPadMarkDlg::BuildCellPixels() {
  cell_pixels_.assign(ring_.cells.size(), {});
  if (MarkAlpha.empty()) return;
  const int w = imgNormal.width();
  const int h = imgNormal.height();
  for (std::size_t c = 0; c < ring_.cells.size(); ++c) {
    const Rect& r = ring_.cells[c];
    // Cell rectangles are clipped to the picture, and right and bottom are exclusive. Pixels with
    // zero alpha are skipped, so a cell over unmarked pixels gets an empty list.
    for (int y = std::max(r.top, 0); y < std::min(r.bottom, h); ++y)
      for (int x = std::max(r.left, 0); x < std::min(r.right, w); ++x) {
        const std::uint32_t off = static_cast<std::uint32_t>(y * w + x);
        if (const std::uint8_t a = MarkAlpha[off]) cell_pixels_[c].push_back({off, a});
      }
  }
}

void CPadMarkDlg::RenderFrame() {
  if (imgNormal.isNull()) return;
  if (imgFrame.size() != imgNormal.size()) imgFrame = QImage(imgNormal.size(), QImage::Format_RGB32);
  // Starting each frame from the unlit picture keeps the previous frame's colours from adding up.
  std::copy_n(imgNormal.constBits(), imgNormal.sizeInBytes(), imgFrame.bits());
  if (!preview_on_ || MarkAlpha.empty()) return;
  const auto& colours = preview_.Colours();
  const auto* base = reinterpret_cast<const QRgb*>(imgNormal.constBits());
  auto* out = reinterpret_cast<QRgb*>(imgFrame.bits());
  for (std::size_t c = 0; c < cell_pixels_.size() && c < colours.size(); ++c) {
    const Colour col = colours[c];
    // The low byte of the colour is red, the next byte green, the third byte blue.
    const float cr = static_cast<float>(col & 0xFF), cg = static_cast<float>((col >> 8) & 0xFF),
                cb = static_cast<float>((col >> 16) & 0xFF);
    for (const MarkedPixel& px : cell_pixels_[c]) {
      const float a = static_cast<float>(px.alpha) / 255.0f;
      const QRgb p = base[px.offset];
      // Each pixel is mixed with weight alpha / 255 toward the cell colour. For example, alpha 128
      // with red 255 over a base red of 0 gives 128.
      out[px.offset] = qRgb(static_cast<int>(cr * a + static_cast<float>(qRed(p)) * (1.0f - a)),
                            static_cast<int>(cg * a + static_cast<float>(qGreen(p)) * (1.0f - a)),
                            static_cast<int>(cb * a + static_cast<float>(qBlue(p)) * (1.0f - a)));
    }
  }
}

void CPadMarkDlg::SetPreview(const PadPreviewSettings& s) {
  // The timer is stopped first so that UpdateTimer restarts it with the new interval. UpdateTimer
  // leaves an already active timer alone.
  timer_.stop();
  preview_.SetPreview(s);
  // Without a mark map nothing can be recoloured, so the preview stays off.
  preview_on_ = preview_.Animation() != PadAnimation::kOff && !MarkAlpha.empty();
  RenderFrame();
  UpdateTimer();
  update();
}

void CPadMarkDlg::StopPreview() {
  timer_.stop();
  preview_on_ = false;
  RenderFrame();
  update();
}

void CPadMarkDlg::SetFreeze(bool freeze) {
  bFreeze = freeze;
  UpdateTimer();
}

void CPadMarkDlg::UpdateTimer() {
  // An interval of 0 means a still preview, which is rendered once and never ticked.
  const bool run = preview_on_ && preview_.Interval() > 0 && isVisible() && !bFreeze;
  if (run && !timer_.isActive())
    timer_.start(preview_.Interval(), this);
  else if (!run)
    timer_.stop();
}

void CPadMarkDlg::Tick() {
  // Tick is public, so it checks the state again instead of relying on the timer's conditions.
  if (bFreeze || !preview_on_) return;
  preview_.Step();
  RenderFrame();
  update();
}

void CPadMarkDlg::timerEvent(QTimerEvent* e) {
  if (e->timerId() == timer_.timerId())
    Tick();
  else
    MessageWidget::timerEvent(e);
}

void CPadMarkDlg::showEvent(QShowEvent* e) {
  MessageWidget::showEvent(e);
  // Hiding stops the timer; showing resumes it if the other conditions still hold.
  UpdateTimer();
}

void CPadMarkDlg::hideEvent(QHideEvent* e) {
  MessageWidget::hideEvent(e);
  timer_.stop();
}

void CPadMarkDlg::paintEvent(QPaintEvent*) {
  if (imgFrame.isNull()) return;
  QPainter(this).drawImage(0, 0, imgFrame);
}

}  // namespace nimbrel
