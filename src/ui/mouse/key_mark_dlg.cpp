/*
 * Shows the mouse picture with a key button on each mark rectangle, and plays a lighting preview
 * over it. BuildPicture lays the normal and pressed pictures over the main background slice at
 * at_, loads the mark map's alpha on the first build, places the key buttons and renders a frame.
 * SetPreview starts a preview whose frames a timer steps through while the page is visible, not
 * frozen and has a mark map. The frame's pixels and image are made on first use in PreparePreview
 * and dropped on each rebuild; key clicks go to onKeyClicked and then to the parent.
 */
#include "ui/mouse/key_mark_dlg.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>
#include <QWindow>

#include "base/user_prompts.h"
#include "descriptions/device_descriptions.h"
#include "ui/controls/png_btn.h"
#include "ui/mouse/mouse_ui_common.h"

namespace nimbrel {
namespace {

constexpr std::string_view kNormalPicture = "mouse\\mouse_nr.png";
constexpr std::string_view kPressedPicture = "mouse\\mouse_dn.png";
constexpr std::string_view kMarkMap = "mouse\\ms_mk.skn";
constexpr std::string_view kMarkMapOld = "ms_mk.skn";  // the same, at the top of the folder

// The chosen skin's picture, else the default skins folder's.
QImage PictureImage(const SkinContext& ctx, std::string_view name) {
  QImage img = LoadSkinImage(ctx, name);
  return img.isNull() ? LoadDefaultSkinImage(ctx, name) : img;
}

}  // namespace

// Picture files come from the skin folder, else the default folder, and the mark map from either
// default location; files found nowhere are left out, so 0 to 3 paths come back.
std::vector<std::filesystem::path> CKeyMarkDlg::PictureFiles(const SkinContext& ctx) {
  std::vector<std::filesystem::path> files;
  // ec takes any filesystem error, so a path that cannot be checked counts as absent.
  std::error_code ec;
  auto first_present = [&](std::initializer_list<std::filesystem::path> candidates) {
    for (const auto& path : candidates) {
      if (std::filesystem::is_regular_file(path, ec)) {
        files.push_back(path);
        return;
      }
    }
  };
  for (std::string_view picture : {kNormalPicture, kPressedPicture})
    first_present({SkinPath(ctx.skin_dir, picture), SkinPath(ctx.default_dir, picture)});
  first_present({SkinPath(ctx.default_dir, kMarkMap), SkinPath(ctx.default_dir, kMarkMapOld)});
  return files;
}

CKeyMarkDlg::CKeyMarkDlg(UiServices& services, QWidget* parent, QPoint at, std::function<void()> close_request)
    : CPage(services, parent), at_(at), close_request_(std::move(close_request)) {
  BuildPicture(true);
}

void CKeyMarkDlg::BuildPicture(bool first) {
  const SkinContext& ctx = services().skin;
  // The skins also hold a second picture (mouse2_nr.png); nothing shows it,
  // so it is not read.
  const QImage normal = PictureImage(ctx, kNormalPicture);
  const QImage pressed = PictureImage(ctx, kPressedPicture);
  // Without a normal picture the page becomes 0 by 0.
  const QSize size = normal.isNull() ? QSize(0, 0) : normal.size();
  setFixedSize(size);
  const QImage main = LoadSkinImage(ctx, "main_nr.png");
  const QImage background = main.isNull() ? QImage() : CropImage(main, at_.x(), at_.y(), size.width(), size.height());
  auto compose = [&](const QImage& img) {
    if (img.isNull()) return QImage();
    // Without a main background the pictures are used as they are.
    if (background.isNull()) return img.copy();
    return ComposeImage(background, QRect(QPoint(0, 0), size), img, QRect(QPoint(0, 0), img.size()), size.width(),
                        size.height());
  };
  imgNormal = compose(normal);
  imgPressed = compose(pressed);
  // The preview's copy of the pixels and its frame are made when a preview
  // first shows.
  picture_.width = size.width();
  picture_.height = size.height();
  picture_.pixels.clear();
  frame_image_ = QImage();
  const std::size_t pixels = static_cast<std::size_t>(size.width()) * static_cast<std::size_t>(size.height());
  // Only the first build loads the mark map; later builds keep it unless the picture's pixel count
  // changed (e.g. a 200 by 150 picture needs 30000 entries).
  if (first) {
    LoadMarkMap();
  } else if (!picture_.alpha.empty() && picture_.alpha.size() != pixels) {
    // A reloaded picture of another size has no mark map any more.
    picture_.alpha.clear();
    picture_.runs.clear();
  }
  RelayoutKeys();
  RenderFrame();
}

void CKeyMarkDlg::PreparePreview() {
  // Runs once per build: BuildPicture nulls frame_image_ so the next preview copies the new
  // picture.
  if (!frame_image_.isNull()) return;
  const QSize size(picture_.width, picture_.height);
  // The preview blends over the normal picture's own pixels.
  picture_.pixels.assign(static_cast<std::size_t>(size.width()) * static_cast<std::size_t>(size.height()), 0xFF000000u);
  if (!imgNormal.isNull()) {
    const QImage rgb = imgNormal.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
      const auto* line = reinterpret_cast<const std::uint32_t*>(rgb.constScanLine(y));
      std::copy_n(line, rgb.width(), picture_.pixels.begin() + static_cast<std::ptrdiff_t>(y) * rgb.width());
    }
  }
  frame_image_ = QImage(size, QImage::Format_RGB32);
}

void CKeyMarkDlg::LoadMarkMap() {
  picture_.alpha.clear();
  picture_.runs.clear();
  const SkinContext& ctx = services().skin;
  // The mark map is read from the default skins folder only, at either of its two paths.
  QImage mark = LoadDefaultSkinImage(ctx, kMarkMap);
  if (mark.isNull()) mark = LoadDefaultSkinImage(ctx, kMarkMapOld);
  if (mark.isNull()) {
    // A missing map is only reported when the description enables the effect display.
    if (services().desc && services().desc->Ms.ShowEffect != 0 && services().prompts)
      services().prompts->ShowMessage("ms_mk is not exist");
    return;
  }
  if (mark.size() != QSize(picture_.width, picture_.height)) {
    if (services().prompts) services().prompts->ShowMessage("the size of ms_mk is not equals m_imgNormal");
    if (close_request_) {
      close_request_();
    } else if (QWidget* w = window(); w && w != this) {
      // Queued, so the window closes after the current call (possibly the constructor) has
      // returned.
      QMetaObject::invokeMethod(w, &QWidget::close, Qt::QueuedConnection);
    }
    return;
  }
  // In ARGB32 the top byte is alpha; only that byte is kept, one per pixel, row by row.
  const QImage argb = mark.convertToFormat(QImage::Format_ARGB32);
  picture_.alpha.resize(static_cast<std::size_t>(argb.width()) * static_cast<std::size_t>(argb.height()));
  const int width = argb.width();
  for (int y = 0; y < argb.height(); ++y) {
    const auto* line = reinterpret_cast<const std::uint32_t*>(argb.constScanLine(y));
    std::uint8_t* out = picture_.alpha.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    for (int x = 0; x < width; ++x) out[x] = static_cast<std::uint8_t>(line[x] >> 24);
  }
  IndexMarks(picture_);
}

void CKeyMarkDlg::ReloadPicture() {
  const bool had_preview = bPreview;
  BuildPicture(false);
  // A preview that was running gets its frame rendered again from the rebuilt picture.
  if (had_preview) RenderFrame();
  update();
}

void CKeyMarkDlg::RelayoutKeys() {
  const SensorCfg* sensor = services().desc ? services().desc->pSensorCfg() : nullptr;
  // The key count is clamped to 0..kKeyButtons, and is 0 without a sensor, which hides every
  // button.
  nKeyNum = sensor ? std::clamp(sensor->nKeyNum, 0, kKeyButtons) : 0;
  const GlobalSettings* g = services().gVar;
  for (int i = 0; i < kKeyButtons; ++i) {
    CPngBtn*& btn = keys_[static_cast<std::size_t>(i)];
    // Buttons are created once and reused by later layouts.
    if (!btn) {
      btn = new CPngBtn(this);
      btn->bCheckMode = true;
      btn->SetCtrlId(kKeyIdBase + i);
      if (g) btn->SetTextColours(g->clrBtnTxtNr, g->clrBtnTxtOv, g->clrBtnTxtDn);
      btn->bFrameDebug = FrameDebugOn(services().skin);
    }
    Rect r{};
    if (sensor && i < static_cast<int>(sensor->marks.size())) r = sensor->marks[static_cast<std::size_t>(i)];
    const QRect rect(r.left, r.top, r.Width(), r.Height());
    // A button is hidden when its index is past the key count or its rectangle is empty.
    if (i >= nKeyNum || rect.width() <= 0 || rect.height() <= 0) {
      btn->hide();
      continue;
    }
    btn->setGeometry(rect);
    btn->SetImages(imgNormal, imgNormal, imgPressed, rect);
    btn->show();
  }
}

void CKeyMarkDlg::SelectKey(int i) {
  for (CPngBtn* b : keys_)
    if (b) b->SetChecked(false);
  // All buttons are unchecked first, so an out-of-range index leaves none checked.
  if (i >= 0 && i < nKeyNum && keys_[static_cast<std::size_t>(i)]) keys_[static_cast<std::size_t>(i)]->SetChecked(true);
}

void CKeyMarkDlg::SetPreview(const MousePreviewInput& input) {
  timer_.stop();
  preview_.Set(input);
  // A kind of 0 turns the preview off; otherwise one step is taken at once so the first frame
  // shows without waiting for the timer.
  bPreview = input.kind != 0;
  if (bPreview) preview_.Step();
  RenderFrame();
  UpdateTimer();
  update();
}

void CKeyMarkDlg::SetFrozen(bool frozen) {
  bFrozen = frozen;
  UpdateTimer();
}

void CKeyMarkDlg::UpdateTimer() {
  const bool run = bPreview && !bFrozen && isVisible() && HasMarkMap() && preview_.IntervalMs() > 0;
  // A running timer is not restarted, so its interval stays; SetPreview stops it first so a new
  // interval takes effect.
  if (run && !timer_.isActive()) timer_.start(preview_.IntervalMs(), this);
  if (!run) timer_.stop();
}

void CKeyMarkDlg::NextFrame() {
  if (!bPreview || bFrozen) return;
  preview_.Step();
  RenderFrame();
  update();
}

void CKeyMarkDlg::RenderFrame() {
  // Nothing is rendered without a preview, a mark map or a picture of positive size.
  if (!bPreview || !HasMarkMap() || picture_.width <= 0 || picture_.height <= 0) return;
  PreparePreview();
  auto* bits = reinterpret_cast<std::uint32_t*>(frame_image_.bits());
  BlendMouseFrame(picture_, preview_.Frame(),
                  std::span<std::uint32_t>(bits, static_cast<std::size_t>(frame_image_.width()) *
                                                     static_cast<std::size_t>(frame_image_.height())));
}

const QImage& CKeyMarkDlg::Shown() const {
  // The frame shows only while a preview runs, a mark map exists and the frame is lit; otherwise
  // the plain normal picture shows.
  return bPreview && HasMarkMap() && preview_.Frame().lit ? frame_image_ : imgNormal;
}

void CKeyMarkDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QImage& img = Shown();
  if (!img.isNull()) p.drawImage(QPoint(0, 0), img);
}

void CKeyMarkDlg::timerEvent(QTimerEvent* e) {
  // Only this page's own timer steps the preview.
  if (e->timerId() == timer_.timerId()) NextFrame();
}

void CKeyMarkDlg::showEvent(QShowEvent* e) {
  CPage::showEvent(e);
  UpdateTimer();
}

void CKeyMarkDlg::hideEvent(QHideEvent* e) {
  CPage::hideEvent(e);
  // Hiding always stops the preview; showEvent starts it again through UpdateTimer.
  timer_.stop();
}

void CKeyMarkDlg::mousePressEvent(QMouseEvent* e) {
  // A press on the picture itself moves the main window, like its title bar.
  if (e->button() == Qt::LeftButton && window() && window()->windowHandle()) window()->windowHandle()->startSystemMove();
}

void CKeyMarkDlg::OnMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
  // Key clicks go on to the window that owns the picture (the key page).
  if (message != msg::kCommand || wParam < kKeyIdBase || wParam >= kKeyIdBase + kKeyButtons) return;
  if (onKeyClicked) onKeyClicked(static_cast<int>(wParam - kKeyIdBase));
  // After the callback the command is passed on unchanged.
  PostUiMessage(parentWidget(), message, wParam, lParam);
}

}  // namespace nimbrel
