// The mouse picture of the main window: the picture of the attached mouse
// with one invisible check button over each of its keys (hovering or
// selecting a key shows the pressed picture in exactly that region), and
// the live lighting preview, laid over the lit parts of the picture through
// the mark map. The preview timer runs only while the picture is visible
// and not frozen.
#pragma once

#include <QBasicTimer>
#include <QImage>
#include <QPoint>
#include <array>
#include <filesystem>
#include <functional>
#include <vector>

#include "ui/main/page.h"
#include "ui/preview/mouse_preview.h"

namespace nimbrel {

class CPngBtn;

class CKeyMarkDlg : public CPage {
 public:
  static constexpr int kKeyButtons = 21;
  static constexpr int kKeyIdBase = 2000;  // msg::kCommand id of key button i: kKeyIdBase + i

  // at: the picture's place in the main window (ptMsMarkDlg), for its
  // slice of the main background. close_request: how to ask the main
  // window to close when the mark map does not fit the picture (by default
  // a queued close of the top-level window).
  CKeyMarkDlg(UiServices& services, QWidget* parent, QPoint at, std::function<void()> close_request = {});

  // The picture shows no profile values: loading, saving and texts have
  // nothing to do; a skin change loads the pictures again.
  void LoadFromProfile() override {}
  void SaveToProfile() override {}
  void UpdateTexts() override {}
  void ReloadSkin() override { ReloadPicture(); }

  // The files a picture is built from (the pictures, then the mark map),
  // for reading them ahead.
  static std::vector<std::filesystem::path> PictureFiles(const SkinContext& ctx);

  // The pictures again from the skin folder (skin change).
  void ReloadPicture();
  // Key count and rectangles of the current sensor again (sensor change).
  void RelayoutKeys();
  // Un-presses every key, then presses key i (when it is a key of the mouse).
  void SelectKey(int i);
  // Shows a lighting preview (a kind of 0 or an unknown kind shows none).
  void SetPreview(const MousePreviewInput& input);
  // A frozen preview keeps its frame and stops its timer.
  void SetFrozen(bool frozen);

  // A click on key i (the key page selects it).
  std::function<void(int)> onKeyClicked;

  bool HasMarkMap() const { return !picture_.alpha.empty(); }
  bool PreviewTimerActive() const { return timer_.isActive(); }
  int KeyCount() const { return nKeyNum; }
  CPngBtn* KeyButton(int i) const { return keys_[static_cast<std::size_t>(i)]; }
  const MarkedPicture& Picture() const { return picture_; }
  // The image painted now (the picture, with the preview frame when one shows).
  const QImage& Shown() const;
  // Computes the next preview frame (what the timer does).
  void NextFrame();

 protected:
  void paintEvent(QPaintEvent*) override;
  void timerEvent(QTimerEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void OnMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override;

 private:
  void BuildPicture(bool first);
  void LoadMarkMap();
  // The preview's pixels and frame, when not made yet.
  void PreparePreview();
  void UpdateTimer();
  void RenderFrame();

  QPoint at_;
  std::function<void()> close_request_;
  QImage imgNormal, imgPressed;
  QImage frame_image_;
  MarkedPicture picture_;
  std::array<CPngBtn*, kKeyButtons> keys_{};
  int nKeyNum = 0;
  MousePreview preview_;
  bool bPreview = false;
  bool bFrozen = false;
  QBasicTimer timer_;
};

}  // namespace nimbrel
