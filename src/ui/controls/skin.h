// Skin folders and the image helpers every skinned window uses. An image is
// a QImage in premultiplied ARGB; a null image (width 0) is an absent one
// and is drawn as nothing.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <filesystem>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "descriptions/global_settings.h"

class QPainter;
class QWidget;

namespace nimbrel {

class UserPrompts;

// What the controls need from the running program, passed in rather than
// reached globally.
struct SkinContext {
  std::filesystem::path skin_dir;     // the chosen skin's folder (GetSkinDir)
  std::filesystem::path default_dir;  // <data>/skins/, whatever skin is chosen
  const GlobalSettings* settings = nullptr;  // colours, FrameDebug, BtnTips, PopWndTrans
  UserPrompts* prompts = nullptr;            // message boxes; may be null
  std::optional<QFont> app_font;             // the font of appfont.ttf, when it loaded
};

// The context of the running program: the skin folder from the chosen skin
// (GetSkinDir), the default skins folder under the product data folder.
SkinContext MakeSkinContext(const GlobalSettings& settings, const std::filesystem::path& exe_dir,
                            UserPrompts* prompts);

// Images larger than this on either side are refused as not ours (a skin
// picture is at most a window); the pixel budget keeps one decode bounded.
inline constexpr int kMaxSkinImageSide = 8192;

// Decodes a PNG or BMP file; absent (null) when the file is missing, corrupt,
// empty or too large. Names may use '\' as the folder separator and are
// matched without regard to letter case when the exact name is missing.
QImage LoadImageFile(const std::filesystem::path& folder, std::string_view name);
// While one of these lives, LoadImageFile reads each file once and hands out
// shared copies of what it read (QImage copies share their pixels until one
// is changed). Building the window from a skin reads the same backgrounds
// and button images for every page; with this in place they are decoded
// once. Scopes nest; the outermost one drops what was kept, so a skin's
// images live only as long as the windows that use them, and a file changed
// on disk is read afresh the next time. GUI thread only.
class SkinImageCache {
 public:
  SkinImageCache();
  ~SkinImageCache();
  SkinImageCache(const SkinImageCache&) = delete;
  SkinImageCache& operator=(const SkinImageCache&) = delete;

  // Starts decoding these files (full paths) on a thread of its own, in
  // this order, while the GUI thread goes on building; a load of one of
  // them takes what that thread read, waiting for it when it is not done
  // yet. For the large images a window needs first: two cores decode them
  // side by side. Once per cache, and only by the outermost one.
  void Prefetch(std::vector<std::filesystem::path> files);

 private:
  bool outermost_;
  std::jthread reader_;
};

// From the skin folder ("%s%s" with GetSkinDir).
QImage LoadSkinImage(const SkinContext& ctx, std::string_view name);
// From the default skins folder (pop-up backgrounds, pictures).
QImage LoadDefaultSkinImage(const SkinContext& ctx, std::string_view name);

// folder + name with '\' turned into '/', resolved without regard to case.
std::filesystem::path SkinPath(const std::filesystem::path& folder, std::string_view name);

// A copy of a region; absent in, absent out. Parts outside the image are
// transparent.
QImage CropImage(const QImage& image, int x, int y, int width, int height);
// The background under rect; with a colour, the whole result is then filled
// with it at alpha (0..255).
QImage CropBackground(const QImage& background, const QRect& rect,
                      std::optional<Colour> colour = std::nullopt, int alpha = 255);
// background's region drawn first, foreground's region over it at (0,0) with
// its alpha, in an image of width x height; absent when the result would be
// smaller than the foreground region.
QImage ComposeImage(const QImage& background, const QRect& background_src, const QImage& foreground,
                    const QRect& foreground_src, int width, int height);
// Moves window so that it is centred on its parent (overhanging equally on
// both sides where it is larger). Top-level windows centre on their
// transient parent or the screen.
void CenterOverParent(QWidget* window, int width, int height);

// A child page's background: the main background under the page, with
// ClrPopWndBkg laid over it at PopWndTrans.
QImage PageBackground(const SkinContext& ctx, const QImage& main_background, const QRect& page_rect);

QColor ToQColor(Colour colour);
// The 1-pixel layout frame of FrameDebug, colour 0xFF000A.
void DrawDebugFrame(QPainter& painter, const QRect& rect);
QFont ButtonFont(const SkinContext* ctx);
bool FrameDebugOn(const SkinContext& ctx);

}  // namespace nimbrel
