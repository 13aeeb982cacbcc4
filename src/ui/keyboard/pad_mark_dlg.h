// The pad picture: "pad_nr.png" over the main background, with the light
// ring's cells recoloured by the pad lighting preview where the mark map
// ("pd_mk.skn", whose alpha says how strongly each pixel is lit) marks them.
#pragma once

#include <QBasicTimer>
#include <QImage>
#include <cstdint>
#include <functional>
#include <vector>

#include "descriptions/global_settings.h"
#include "ui/controls/skin.h"
#include "ui/controls/ui_message.h"
#include "ui/preview/pad_preview.h"
#include "ui/preview/pad_ring.h"

namespace nimbrel {

struct PadDescription;

class CPadMarkDlg : public MessageWidget {
 public:
  CPadMarkDlg(const SkinContext& ctx, QWidget* parent);
  ~CPadMarkDlg() override;

  // Loads the picture and the mark map, composes the picture over the
  // background and cuts the light ring from the pad description. A mark map
  // of another size than the picture shows its message and asks for the
  // main window to close (close_request); a missing one leaves the picture
  // without a preview (with a message when the pad's ShowEffect is set).
  void BuildPicture(const PadDescription& pad, const QImage& background = QImage());
  // The same after a skin change.
  void ReloadPicture(const QImage& background);
  void SetCloseRequest(std::function<void()> close_request) { close_request_ = std::move(close_request); }

  bool HasMarkMap() const { return !MarkAlpha.empty(); }
  const PadRing& Ring() const { return ring_; }

  void SetPreview(const PadPreviewSettings& s);
  void StopPreview();
  const PadPreview& Preview() const { return preview_; }
  void SetFreeze(bool freeze);
  bool TimerRunning() const { return timer_.isActive(); }
  // One timer tick: the next frame, painted into the frame image.
  void Tick();
  // The picture as painted now.
  const QImage& Frame() const { return imgFrame; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  void timerEvent(QTimerEvent* e) override;

 private:
  void LoadImages(const QImage& background);
  void BuildCellPixels();
  void RenderFrame();
  void UpdateTimer();

  SkinContext ctx_;
  int show_effect_ = 0;
  Point pt1_{}, pt2_{};
  int grid_w_ = 0;
  QImage imgNormal;              // composed over the background
  std::vector<std::uint8_t> MarkAlpha;  // width x height, row by row
  PadRing ring_;
  // Per cell: the marked pixels inside it (offset into the picture, alpha).
  struct MarkedPixel {
    std::uint32_t offset;
    std::uint8_t alpha;
  };
  std::vector<std::vector<MarkedPixel>> cell_pixels_;
  PadPreview preview_;
  bool preview_on_ = false;
  bool bFreeze = false;
  QImage imgFrame;
  QBasicTimer timer_;
  std::function<void()> close_request_;
};

}  // namespace nimbrel
