// nimbrel-gallery: renders every skinned control in every state, on each
// bundled skin, into PNG files — the way the look is reviewed.
//
//   nimbrel-gallery OUT_DIR [DATA_DIR]
//
// DATA_DIR is the product data folder (default: data/ beside the program's
// folder in a build tree, else ./data). Runs offscreen; needs no display.
#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QPainter>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "descriptions/global_settings.h"
#include "ui/controls/png_btn.h"
#include "ui/controls/png_slider.h"
#include "ui/controls/skin.h"
#include "ui/controls/skin_menu.h"

namespace fs = std::filesystem;
using namespace nimbrel;

namespace {

// A surface with a background picture and text labels; the controls are its
// children, so one grab() renders the whole sheet.
class Sheet : public MessageWidget {
 public:
  // ctx_ is held by reference, so the context must outlive the sheet. WA_DontShowOnScreen lets
  // show() and grab() render the sheet offscreen.
  Sheet(const QImage& background, QSize size, const SkinContext& ctx) : background_(background), ctx_(ctx) {
    resize(size);
    setAttribute(Qt::WA_DontShowOnScreen);
  }
  // Labels are only stored here and drawn at each paint; `at` is the text baseline origin passed
  // to drawText.
  void Label(int x, int y, const QString& text, bool heading = false) { labels_.push_back({QPoint(x, y), text, heading}); }
  const QImage& Background() const { return background_; }

 protected:
  // The fill goes first, so any area a smaller or null background leaves uncovered shows the
  // pop-up background colour. Labels are painted over the picture, and child controls are painted
  // after their parent.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), ToQColor(ctx_.settings->clrPopWndBkg));
    if (!background_.isNull()) p.drawImage(QPoint(0, 0), background_);
    for (const auto& l : labels_) {
      QFont f(QStringLiteral("DejaVu Sans"));
      f.setPixelSize(l.heading ? 13 : 11);
      f.setBold(l.heading);
      p.setFont(f);
      // Labels sit on a dark plate so that they read on the light skin too.
      const QRect box = p.fontMetrics().boundingRect(l.text).translated(l.at).adjusted(-4, -2, 4, 2);
      p.fillRect(box, QColor(0, 0, 0, 150));
      p.setPen(ToQColor(l.heading ? ctx_.settings->clrBtnTxtDn : ctx_.settings->clrTxt));
      p.drawText(l.at, l.text);
    }
  }

 private:
  struct Text {
    QPoint at;
    QString text;
    bool heading;
  };
  QImage background_;
  const SkinContext& ctx_;
  std::vector<Text> labels_;
};

// The event's own button is LeftButton for press and release and none for moves; `buttons` is the
// held-button state. sendEvent delivers the event before it returns, so the control has handled it
// before the sheet is grabbed.
void Send(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
  QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)),
                type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &e);
}

enum class Pose { Normal, Over, Pressed, Checked, Disabled };
// Indexed by Pose: ButtonsSheet casts its column index to Pose, so the column headings follow this
// order.
const char* kPoseNames[] = {"normal", "over", "pressed", "checked", "disabled"};

// Over and Pressed first move to (2,2) inside the button; Pressed then sends a press and no
// release, so whatever the press sets is still in place at grab time.
void Apply(CPngBtn* b, Pose pose) {
  if (b == nullptr) return;
  switch (pose) {
    case Pose::Normal: break;
    case Pose::Over: Send(b, QEvent::MouseMove, QPoint(2, 2), Qt::NoButton); break;
    case Pose::Pressed:
      Send(b, QEvent::MouseMove, QPoint(2, 2), Qt::NoButton);
      Send(b, QEvent::MouseButtonPress, QPoint(2, 2), Qt::LeftButton);
      break;
    case Pose::Checked: b->SetChecked(true); break;
    case Pose::Disabled: b->setEnabled(false); break;
  }
}

// Each written path goes to stdout and each failure to stderr. The result is returned so that main
// can choose the exit code without stopping the other sheets.
bool Save(const QImage& image, const fs::path& path) {
  if (!image.save(QString::fromStdString(path.string()), "PNG")) {
    std::fprintf(stderr, "cannot write %s\n", path.string().c_str());
    return false;
  }
  std::printf("%s\n", path.string().c_str());
  return true;
}

// One button set per row: nr, ov and dn are skin image names passed to CreatePngBtn, check_mode
// goes with them, and caption is the text given to the button.
struct ButtonRow {
  const char* label;
  const char* nr;
  const char* ov;
  const char* dn;
  bool check_mode;
  const char* caption;
};

// Every button set of the skin, one row each, five poses across.
QImage ButtonsSheet(const SkinContext& ctx, const QImage& main_bg) {
  const ButtonRow rows[] = {
      {"button3 (OK, apply)", "button3_nr.png", "button3_ov.png", "button3_nr.png", false, "OK"},
      {"btn (tabs, Save)", "btn_nr.png", "btn_ov.png", "btn_ov.png", false, "Macro"},
      {"button2 (key)", "button2_nr.png", "button2_ov.png", "button2_ov.png", false, "Left button"},
      {"combo", "combo_nr.png", "combo_ov.png", "combo_nr.png", false, "Profile 1"},
      {"combo2", "combo2_nr.png", "combo2_ov.png", "combo2_nr.png", false, "Breathing"},
      {"header", "header_nr.png", "header_ov.png", "header_ov.png", false, "DPI"},
      {"mode / keygroup / view", "mode_nr.png", "mode_ov.png", "mode_dn.png", false, "Mode 1"},
      {"keygroup", "keygroup_nr.png", "keygroup_ov.png", "keygroup_dn.png", false, "Group A"},
      {"view", "view_nr.png", "view_ov.png", "view_dn.png", false, "Keys"},
      {"recbtn", "recbtn_nr.png", "recbtn_dn.png", "recbtn_dn.png", false, "Record"},
      {"add / del / dot / edit", "add_nr.png", "add_ov.png", "add_dn.png", false, ""},
      {"del", "del_nr.png", "del_ov.png", "del_dn.png", false, ""},
      {"dot", "dot_nr.png", "dot_ov.png", "dot_dn.png", false, ""},
      {"edit", "edit_nr.png", "edit_ov.png", "edit_dn.png", false, ""},
      {"check (12)", "check_nr.png", "check_ov.png", "check_dn.png", true, ""},
      {"Check (17)", "Check_nr.png", "Check_nr.png", "Check_dn.png", true, ""},
      {"radio", "radio_nr.png", "radio_ov.png", "radio_dn.png", true, ""},
      {"min / exit / drvset", "min_nr.png", "min_ov.png", "min_ov.png", false, ""},
      {"exit", "exit_nr.png", "exit_ov.png", "exit_ov.png", false, ""},
      {"drvset", "drvset_nr.png", "drvset_ov.png", "drvset_dn.png", false, ""},
      {"devstatus", "devstatus_nr.png", "devstatus_ov.png", "devstatus_dn.png", false, ""},
      {"up / down", "up_nr.png", "up_nr.png", "up_dn.png", true, ""},
      {"down", "down_nr.png", "down_nr.png", "down_dn.png", true, ""},
      {"lbtn / rbtn", "lbtn_nr.png", "lbtn_ov.png", "lbtn_ov.png", false, ""},
      {"rbtn", "rbtn_nr.png", "rbtn_ov.png", "rbtn_ov.png", false, ""},
      {"cow / acow", "cow_nr.png", "cow_nr.png", "cow_dn.png", true, ""},
      {"acow", "acow_nr.png", "acow_nr.png", "acow_dn.png", true, ""},
      {"dpigrid", "mouse/dpigrid_nr.png", "mouse/dpigrid_nr.png", "mouse/dpigrid_dn.png", true, "800"},
  };
  // With the 28 rows above, the sheet is 170 + 5*230 + 10 = 1330 px wide and 40 + 28*46 + 10 =
  // 1338 px high.
  const int row_h = 46, col_w = 230, left = 170, top = 40;
  const int rows_n = static_cast<int>(std::size(rows));
  const QSize size(left + 5 * col_w + 10, top + rows_n * row_h + 10);
  // The main background stretched behind, so the buttons sit on the skin.
  QImage bg = main_bg.isNull() ? QImage() : main_bg.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  Sheet real(bg, size, ctx);
  for (int c = 0; c < 5; ++c) real.Label(left + c * col_w, 24, kPoseNames[c], true);
  for (int r = 0; r < rows_n; ++r) {
    const ButtonRow& row = rows[r];
    const int y = top + r * row_h;
    real.Label(10, y + 18, row.label);
    for (int c = 0; c < 5; ++c) {
      // Each pose gets its own button instance, so all five states appear side by side; the scaled
      // background is passed along with the cell position.
      CPngBtn* b = CreatePngBtn(ctx, &real, bg, row.nr, row.ov, row.dn, row.check_mode, true, row.caption,
                                left + c * col_w, y);
      // A null button leaves "(missing)" in its cell, and the sheet goes on with the next cell.
      if (b == nullptr) {
        real.Label(left + c * col_w, y + 18, "(missing)");
        continue;
      }
      // rfind at position 0 is a prefix test: only the row whose label starts with "dpigrid" gets
      // the light caption colours.
      if (std::string(row.label).rfind("dpigrid", 0) == 0) b->SetTextColours(Rgb(200, 200, 200), Rgb(255, 255, 255), Rgb(255, 255, 255));
      // Column c doubles as the pose: 0 is normal and 4 is disabled.
      Apply(b, static_cast<Pose>(c));
    }
  }
  // The sheet is shown offscreen before grab(), which renders it together with all its child
  // buttons into one image.
  real.show();
  return real.grab().toImage();
}

QImage SlidersSheet(const SkinContext& ctx, const QImage& main_bg, bool frame_debug) {
  // Works on a copy of the settings with nFrameDebug set, reached through a copy of the context,
  // so the caller's settings are the same for both calls from main.
  GlobalSettings settings = *ctx.settings;
  settings.nFrameDebug = frame_debug ? 1 : 0;
  SkinContext local = ctx;
  local.settings = &settings;
  // Takes the top-left 760 x 420 of the main background unscaled, so the bars sit on the skin at
  // its real pixel size.
  const QImage bg = main_bg.isNull() ? QImage() : main_bg.copy(0, 0, 760, 420);
  Sheet sheet(bg, QSize(760, 420), local);
  const QImage thumb = LoadSkinImage(local, "slider2.png");
  const QImage dot = LoadSkinImage(local, "bar_dot.png");
  // Positions 1, 6 and 11 of the range 1..11 put the thumb at the left end, the middle and the
  // right end.
  const int values[] = {1, 6, 11};
  for (int i = 0; i < 3; ++i) {
    const int y = 50 + i * 60;
    sheet.Label(20, y + 13, QString("bar, position %1 of 11").arg(values[i]));
    const QRect rect(200, y, 185, 18);
    CPngSliderBar* bar = CreateSliderBar(local, &sheet, bg, thumb, dot, 1, 11, 148, 0, rect);
    if (bar == nullptr) continue;
    // average_scale_on_bar fills one entry per position for the given bar length and height, and
    // SetScalePos takes that array; each array here is sized to the position count passed.
    int scale[11];
    average_scale_on_bar(185, 18, 11, scale, local.prompts);
    bar->SetScalePos(scale, local.prompts);
    bar->SetPos(values[i], false);
  }
  {
    sheet.Label(20, 243, "bar 170 long, 4 positions");
    CPngSliderBar* bar = CreateSliderBar(local, &sheet, bg, thumb, dot, 1, 4, 149, 0, QRect(200, 230, 170, 18));
    if (bar != nullptr) {
      int scale[4];
      average_scale_on_bar(170, 18, 4, scale, local.prompts);
      bar->SetScalePos(scale, local.prompts);
      bar->SetPos(3, false);
    }
  }
  {
    sheet.Label(20, 303, "single position (n = 1)");
    // With a range of 1..1 no scale is computed, and only the thumb position is set.
    CPngSliderBar* bar = CreateSliderBar(local, &sheet, bg, thumb, dot, 1, 1, 150, 0, QRect(200, 290, 185, 18));
    if (bar != nullptr) bar->SetPos(1, false);
  }
  // DPI bars: six levels on 302 px, the thumb at level 1 and level 4.
  const QImage dpi_thumb = LoadSkinImage(local, "mouse\\slider.png");
  for (int i = 0; i < 2; ++i) {
    sheet.Label(470 + i * 120, 30, i == 0 ? "DPI, level 1" : "DPI, level 4");
    CPngSliderBar* bar = CreateDpiSliderBar(local, &sheet, bg, dpi_thumb, dot, 0, 5, 200 + i, 0,
                                            QRect(490 + i * 120, 45, 30, 302));
    if (bar == nullptr) continue;
    int scale[6];
    // The length passed is the bar's height (302) and the second value its width (30), the reverse
    // of the rectangle's order.
    average_scale_on_bar(302, 30, 6, scale, local.prompts);
    bar->SetScalePos(scale, local.prompts);
    bar->SetPos(i == 0 ? 0 : 3, false);
  }
  sheet.show();
  return sheet.grab().toImage();
}

// Menus are pop-up windows; each is grabbed alone and laid out on a sheet.
QImage MenusSheet(const SkinContext& ctx) {
  // The shown 10 x 10 sheet serves as the owner window of the menus; shots collects each grabbed
  // menu and submenu in order.
  Sheet owner(QImage(), QSize(10, 10), ctx);
  owner.show();
  std::vector<QImage> shots;
  // Builds one menu, highlights an item, grabs it and its submenu if one is open, then calls
  // DestroyMenuEx before the next call. A null menu adds no shot.
  auto open = [&](int width, int highlight, bool with_sub, std::int32_t checked) {
    MenuParams params;
    params.owner = &owner;
    params.item_height = 25;
    params.width = width;
    params.anchor = QPoint(20, 20);
    params.clr_nr = ctx.settings->clrMenuTxtNr;
    params.clr_ov = ctx.settings->clrMenuTxtOv;
    params.clr_dn = ctx.settings->clrMenuTxtDn;
    params.images = MenuImagePaths(ctx.skin_dir);
    params.checked_id = checked;
    std::vector<MenuItem> items{{kMenuTopLevel, 1, "Left click"},
                                {kMenuTopLevel, 2, "Right click"},
                                {kMenuTopLevel, 3, "Keyboard keys"},
                                {kMenuTopLevel, 4, "Macro"},
                                {kMenuTopLevel, 5, "DPI switch"},
                                {kMenuTopLevel, 6, "Disable"}};
    // These items carry 2 where the top-level ones carry kMenuTopLevel, which matches the id of
    // "Right click".
    if (with_sub) {
      items.push_back({2, 31, "Key A"});
      items.push_back({2, 32, "Key B"});
      items.push_back({2, 33, "Ctrl + C"});
    }
    CSkinMenu* menu = CreateMenuEx(params, items);
    if (menu == nullptr) return;
    menu->Highlight(highlight, true);
    shots.push_back(menu->grab().toImage());
    if (CSkinMenu* sub = menu->Submenu()) {
      sub->Highlight(1, false);
      shots.push_back(sub->grab().toImage());
    }
    DestroyMenuEx();
  };
  open(185, 1, false, 5);   // a drop-down: highlighted item 2, checked item 5
  open(0, 2, true, -1);     // key menu with a submenu open
  // The width is a 20-px start plus each shot's width and 20 px: two 200-px shots give 20 + 220 +
  // 220 = 460. The height is the tallest shot plus 40.
  int w = 20, h = 0;
  for (const QImage& s : shots) {
    w += s.width() + 20;
    h = std::max(h, s.height());
  }
  QImage out(w, h + 40, QImage::Format_ARGB32_Premultiplied);
  out.fill(ToQColor(ctx.settings->clrPopWndBkg));
  QPainter p(&out);
  int x = 20;
  for (const QImage& s : shots) {
    p.drawImage(QPoint(x, 20), s);
    x += s.width() + 20;
  }
  return out;
}

// The pictures and pop-up backgrounds, each placed as its window shows it.
QImage PicturesSheet(const SkinContext& ctx, const QImage& main_bg) {
  // The 1010-px main window fills the left part, a 540-px column on the right holds the pop-ups,
  // and the 1300-px height leaves room for the lower bands.
  const int W = 1010 + 540, H = 1300;
  QImage out(W, H, QImage::Format_ARGB32_Premultiplied);
  out.fill(QColor(60, 60, 60));
  QPainter p(&out);
  // default_folder selects LoadDefaultSkinImage; main passes a context whose default_dir is the
  // skin folder itself.
  auto img = [&](const char* name, bool default_folder = false) {
    return default_folder ? LoadDefaultSkinImage(ctx, name) : LoadSkinImage(ctx, name);
  };
  // Main window with the page slices and the mouse picture.
  if (!main_bg.isNull()) p.drawImage(QPoint(0, 0), main_bg);
  const QRect dpi_page(743, 41, 245, 540);
  // PageBackground gets the main background and the page rectangle, and its result is drawn at
  // that rectangle's corner.
  p.drawImage(dpi_page.topLeft(), PageBackground(ctx, main_bg, dpi_page));
  p.drawImage(QPoint(340, 63), img("mouse\\mouse_nr.png", true));
  p.drawImage(QPoint(743, 41), img("header_ov.png"));
  p.drawImage(QPoint(743, 71), img("header_nr.png"));
  p.drawImage(QPoint(960, 12), img("min_nr.png"));
  p.drawImage(QPoint(982, 12), img("exit_nr.png"));
  p.drawImage(QPoint(795, 600), img("button3_nr.png"));
  p.drawImage(QPoint(895, 600), img("button3_ov.png"));
  p.drawImage(QPoint(20, 440), img("combo_nr.png"));
  p.drawImage(QPoint(215, 442), img("add_nr.png"));
  p.drawImage(QPoint(265, 442), img("del_nr.png"));
  int x = 20;
  for (const char* icon : {"ms.png", "kb.png", "pad.png"}) {
    p.drawImage(QPoint(x, 530), img(icon));
    x += 60;
  }
  // Right column: pop-ups.
  int y = 0;
  // Stacks images down the right column at x 1020, each 10 px below the previous one; a null image
  // takes no space.
  auto popup = [&](const QImage& image) {
    if (image.isNull()) return;
    p.drawImage(QPoint(1020, y), image);
    y += image.height() + 10;
  };
  QImage msg = img("msg_nr.png", true);
  if (!msg.isNull()) {
    QPainter m(&msg);
    m.drawImage(QPoint(45, 85), img("msgico.png", true));
    m.drawImage(QPoint(msg.width() - 36, 10), img("exit_nr.png"));
    // The buttons are placed from the pop-up's right and bottom edges, so they follow the size of
    // msg_nr.png.
    m.drawImage(QPoint(msg.width() - 142, msg.height() - 42), img("button3_nr.png"));
    m.drawImage(QPoint(msg.width() - 244, msg.height() - 42), img("button3_ov.png"));
    m.drawImage(QPoint(100, 134), img("Check_dn.png"));
  }
  popup(msg);
  QImage progress = img("progress_nr.png", true);
  if (!progress.isNull()) {
    QPainter m(&progress);
    const QImage fill = img("progress_ov.png", true);
    // Only the left 60 % of the fill is drawn, at (45,101), showing a bar part-way along: a 441-px
    // fill gives 441*6/10 = 264 px.
    m.drawImage(QPoint(45, 101), fill, QRect(0, 0, fill.width() * 6 / 10, fill.height()));
  }
  popup(progress);
  popup(img("notify.png", true));
  // The pad picture starts at y 440 or lower, even when the pop-ups above end sooner.
  y = std::max(y, 440);
  popup(img("pad_nr.png", true));
  // Lower band: keyboard, mouse variants, gun page.
  p.drawImage(QPoint(0, 860), img("keyimg.png", true));
  p.drawImage(QPoint(900, 860), img("mouse\\mouse_dn.png", true));
  p.drawImage(QPoint(1220, 860), img("mouse\\mouse2_nr.png", true));
  x = 0;
  // Each gun's plain and -ov pictures are stacked 45 px apart, in columns 125 px wide.
  for (const char* gun : {"gun-m4", "gun-akm", "gun-m16", "gun-p9", "gun-scar-l", "gun-TOMPSON", "gun-UZI"}) {
    p.drawImage(QPoint(x, 1060), img((std::string("chiji\\") + gun + ".png").c_str()));
    p.drawImage(QPoint(x, 1105), img((std::string("chiji\\") + gun + "-ov.png").c_str()));
    x += 125;
  }
  x = 0;
  // Key numbers 1 to 21 are laid in one row, 30 px apart.
  for (int n = 1; n <= 21; ++n) {
    p.drawImage(QPoint(x, 1155), img(("mouse\\number" + std::to_string(n) + ".png").c_str()));
    x += 30;
  }
  x = 0;
  for (const char* icon : {"UP_N.png", "DN_N.png", "TM_N.png", "MV_N.png", "SR_N.png", "flag.png", "fire.png",
                           "open.png", "close.png", "bar_dot.png", "slider2.png", "firekeylogo.png"}) {
    p.drawImage(QPoint(x, 1200), img(icon));
    x += 70;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  // Set before the QApplication is built, so the offscreen platform is used and no display is
  // needed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // A usage error exits with 2, apart from the 1 returned for failed writes or missing skin
  // folders.
  if (argc < 2) {
    std::fprintf(stderr, "usage: nimbrel-gallery OUT_DIR [DATA_DIR]\n");
    return 2;
  }
  const fs::path out = argv[1];
  fs::path data;
  if (argc >= 3) {
    data = argv[2];
  } else {
    // The default data folder is ../bin/data from the program's folder if that exists, else data
    // under the working directory.
    const fs::path beside = fs::path(QCoreApplication::applicationDirPath().toStdString()) / ".." / "bin" / "data";
    data = fs::exists(beside) ? beside : fs::path("data");
  }
  std::error_code ec;
  // An error here is not reported; an output folder that cannot be made shows up as failed saves.
  fs::create_directories(out, ec);
  bool ok = true;
  // Each skin gets its own default settings, so no colour carries over between skins; default_dir
  // stays the dark "skins" folder for the control sheets.
  for (const char* skin : {"skins", "skins_light"}) {
    GlobalSettings settings;  // the default colours of the settings record
    SkinContext ctx;
    ctx.skin_dir = data / skin;
    ctx.default_dir = data / "skins";
    ctx.settings = &settings;
    // A missing skin folder fails the run, but the other skin is still rendered.
    if (!fs::is_directory(ctx.skin_dir)) {
      std::fprintf(stderr, "no skin folder %s\n", ctx.skin_dir.string().c_str());
      ok = false;
      continue;
    }
    const QImage main_bg = LoadSkinImage(ctx, "main_nr.png");
    const std::string stem = skin;
    // ok &= keeps going after a failed save, so every sheet is attempted and any failure still
    // gives exit code 1.
    ok &= Save(ButtonsSheet(ctx, main_bg), out / (stem + "-buttons.png"));
    ok &= Save(SlidersSheet(ctx, main_bg, false), out / (stem + "-sliders.png"));
    ok &= Save(SlidersSheet(ctx, main_bg, true), out / (stem + "-sliders-framedebug.png"));
    ok &= Save(MenusSheet(ctx), out / (stem + "-menus.png"));
    // Pictures from this skin folder (the default folder's own ones on the
    // default skin, as a running program would show them).
    SkinContext pictures = ctx;
    pictures.default_dir = ctx.skin_dir;
    ok &= Save(PicturesSheet(pictures, main_bg), out / (stem + "-pictures.png"));
  }
  return ok ? 0 : 1;
}
