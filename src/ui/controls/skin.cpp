/*
 * Resolves skin file names to paths without regard to letter case and decodes skin images, plus
 * the small image and window helpers the skinned controls share. LoadImageFile is the single way
 * images are read. When a SkinImageCache scope is alive, it goes through a process-wide map that
 * the outermost scope creates and later drops. The first load of a path takes the image that the
 * Prefetch reader thread decoded, if that path was queued, and otherwise reads the file directly.
 * Later loads return the cached copy. The outermost scope's destructor stops and joins the reader
 * before clearing the prefetch table and the cache.
 */
#include "ui/controls/skin.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <future>
#include <memory>
#include <string>
#include <unordered_map>

#include "base/file_io.h"
#include "base/log.h"
#include "descriptions/settings_loader.h"
#include "ui/controls/page_backdrop.h"

namespace nimbrel {

namespace fs = std::filesystem;

fs::path SkinPath(const fs::path& folder, std::string_view name) {
  std::string relative(name);
  // Backslashes become slashes first so that fs::path splits a Windows-style name into its
  // components. Each component is then matched by ResolveNoCase against the path built so far.
  // Empty and "/" parts are skipped, because appending "/" would replace the folder with the root.
  for (char& c : relative) {
    if (c == '\\') c = '/';
  }
  // Resolve each component, so that "Mouse\Slider.png" finds mouse/slider.png.
  fs::path path = folder;
  for (const auto& part : fs::path(relative)) {
    if (part.empty() || part == "/") continue;
    path = ResolveNoCase(path / part);
  }
  return path;
}

SkinContext MakeSkinContext(const GlobalSettings& settings, const fs::path& exe_dir,
                            UserPrompts* prompts) {
  SkinContext ctx;
  ctx.skin_dir = GetSkinDir(settings, exe_dir);
  // The default folder is always exe_dir/skins, whichever skin is chosen; app_font is left unset
  // here.
  ctx.default_dir = SkinPath(exe_dir, "skins");
  ctx.settings = &settings;
  ctx.prompts = prompts;
  return ctx;
}

namespace {

// The images read while a SkinImageCache lives, by path; null when none does.
std::unique_ptr<std::unordered_map<std::string, QImage>> g_image_cache;
// The images its reader thread decodes, by path. Filled before that thread
// starts and only read afterwards; each future is set by the reader.
std::unordered_map<std::string, std::shared_future<QImage>> g_prefetched;

// Returns a null image for anything that is not a regular file, without logging. The size is
// checked from the header before decoding so that an oversized image is refused without decoding
// it.
QImage ReadImageFile(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return {};
  QImageReader reader(QString::fromStdString(path.string()));
  const QSize size = reader.size();
  if (size.isValid() &&
      (size.width() > kMaxSkinImageSide || size.height() > kMaxSkinImageSide)) {
    g_pfnLog("LoadSkinImage, %s is %dx%d, too large", path.string().c_str(), size.width(),
             size.height());
    return {};
  }
  QImage image;
  if (!reader.read(&image) || image.isNull() || image.width() <= 0 || image.height() <= 0) {
    g_pfnLog("LoadSkinImage, %s: %s", path.string().c_str(),
             reader.errorString().toUtf8().constData());
    return {};
  }
  // Checked again after decoding, because the header size may have been invalid and skipped the
  // first check.
  if (image.width() > kMaxSkinImageSide || image.height() > kMaxSkinImageSide) return {};
  return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

// Only a scope constructed while no cache exists owns it; nested scopes see the map and leave it
// untouched.
SkinImageCache::SkinImageCache() : outermost_(g_image_cache == nullptr) {
  if (outermost_) g_image_cache = std::make_unique<std::unordered_map<std::string, QImage>>();
}

SkinImageCache::~SkinImageCache() {
  if (!outermost_) return;
  if (reader_.joinable()) {
    // Requesting a stop first makes the remaining files resolve to null images instead of being
    // decoded, so the join waits at most for the decode in progress.
    reader_.request_stop();
    reader_.join();
  }
  g_prefetched.clear();
  g_image_cache.reset();
}

void SkinImageCache::Prefetch(std::vector<fs::path> files) {
  // Works only in the outermost scope, and only once, since a started reader stays joinable until
  // destruction.
  if (!outermost_ || reader_.joinable()) return;
  std::vector<std::promise<QImage>> results(files.size());
  for (std::size_t i = 0; i < files.size(); ++i)
    g_prefetched.try_emplace(files[i].string(), results[i].get_future().share());
  reader_ = std::jthread([files = std::move(files), results = std::move(results)](std::stop_token stop) mutable {
    // A cache that ends early stops the reading; nothing waits for the rest.
    for (std::size_t i = 0; i < files.size(); ++i)
      results[i].set_value(stop.stop_requested() ? QImage() : ReadImageFile(files[i]));
  });
}

QImage LoadImageFile(const fs::path& folder, std::string_view name) {
  const fs::path path = SkinPath(folder, name);
  // Keys are SkinPath results, so a prefetched file is found only when its path string matches
  // that resolution exactly.
  if (!g_image_cache) return ReadImageFile(path);
  const auto [it, inserted] = g_image_cache->try_emplace(path.string());
  if (inserted) {
    const auto prefetched = g_prefetched.find(path.string());
    // get() blocks until the reader has reached this file. A failed read is cached as a null
    // image, so it is not retried within the scope.
    it->second = prefetched != g_prefetched.end() ? prefetched->second.get() : ReadImageFile(path);
  }
  return it->second;
}

QImage LoadSkinImage(const SkinContext& ctx, std::string_view name) {
  return LoadImageFile(ctx.skin_dir, name);
}

QImage LoadDefaultSkinImage(const SkinContext& ctx, std::string_view name) {
  return LoadImageFile(ctx.default_dir, name);
}

QImage CropImage(const QImage& image, int x, int y, int width, int height) {
  if (image.isNull() || width <= 0 || height <= 0) return {};
  QImage out(width, height, QImage::Format_ARGB32_Premultiplied);
  out.fill(Qt::transparent);
  QPainter p(&out);
  // Source mode copies pixels and alpha unblended. Parts of the rectangle outside the image keep
  // the transparent fill; for example, cropping (5,5,10,10) from a 10x10 image fills only the
  // top-left 5x5.
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.drawImage(QPoint(0, 0), image, QRect(x, y, width, height));
  return out;
}

QImage CropBackground(const QImage& background, const QRect& rect, std::optional<Colour> colour,
                      int alpha) {
  if (rect.width() <= 0 || rect.height() <= 0) return {};
  QImage out = CropImage(background, rect.x(), rect.y(), rect.width(), rect.height());
  // With a colour but no usable background, a rect-sized transparent image is still produced so
  // that the colour can fill it.
  if (out.isNull()) {
    if (!colour) return {};
    out = QImage(rect.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
  }
  if (colour) {
    QColor fill = ToQColor(*colour);
    fill.setAlpha(std::clamp(alpha, 0, 255));
    QPainter p(&out);
    // The default SourceOver blends the colour over the crop; at alpha 128 the crop shows through
    // at about half strength.
    p.fillRect(out.rect(), fill);
  }
  return out;
}

QImage ComposeImage(const QImage& background, const QRect& background_src, const QImage& foreground,
                    const QRect& foreground_src, int width, int height) {
  if (width <= 0 || height <= 0) return {};
  // Only the foreground region is required to fit; a larger background region is simply clipped.
  if (width < foreground_src.width() || height < foreground_src.height()) return {};
  QImage out(width, height, QImage::Format_ARGB32_Premultiplied);
  out.fill(Qt::transparent);
  QPainter p(&out);
  if (!background.isNull()) p.drawImage(QPoint(0, 0), background, background_src);
  if (!foreground.isNull()) p.drawImage(QPoint(0, 0), foreground, foreground_src);
  return out;
}

void CenterOverParent(QWidget* window, int width, int height) {
  if (window == nullptr) return;
  QRect area;
  QPoint origin(0, 0);
  if (QWidget* parent = window->parentWidget()) {
    area = parent->rect();
    // Child widgets are positioned in parent coordinates, so only top-level windows add the
    // parent's global origin. With no parent and no screen, the area stays empty and the window
    // ends up at negative half its size.
    if (window->isWindow()) origin = parent->mapToGlobal(QPoint(0, 0));
  } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
    area = screen->availableGeometry();
  }
  // Integer halving of the difference: a larger window overhangs equally.
  const int x = area.x() + (area.width() - width) / 2;
  const int y = area.y() + (area.height() - height) / 2;
  window->setGeometry(origin.x() + x, origin.y() + y, width, height);
}

QImage PageBackground(const SkinContext& ctx, const QImage& main_background, const QRect& page_rect) {
  return PageBackdrop(ctx, main_background, page_rect).Image();
}

QColor ToQColor(Colour colour) {
  // Red sits in the low byte, green in the next and blue in bits 16–23; for example, 0x000080
  // gives red 128.
  return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

void DrawDebugFrame(QPainter& painter, const QRect& rect) {
  painter.save();
  painter.setPen(ToQColor(0xFF000A));
  painter.setBrush(Qt::NoBrush);
  // The rectangle is shrunk by one pixel so that the 1-pixel outline stays inside rect.
  // save/restore leave the caller's pen and brush as they were.
  painter.drawRect(rect.adjusted(0, 0, -1, -1));
  painter.restore();
}

QFont ButtonFont(const SkinContext* ctx) {
  if (ctx != nullptr && ctx->app_font) return *ctx->app_font;
  // Fallback when there is no context or no loaded app font: a 15-pixel normal-weight font.
  QFont font(QStringLiteral("MS Shell Dlg"));
  font.setPixelSize(15);
  font.setWeight(QFont::Normal);
  return font;
}

bool FrameDebugOn(const SkinContext& ctx) {
  // A null settings pointer counts as off.
  return ctx.settings != nullptr && ctx.settings->nFrameDebug != 0;
}

}  // namespace nimbrel
