// nimbrel-skingen: draws the bundled skins with QPainter.
//
//   nimbrel-skingen DATA_DIR [ICON_DIR]
//
// writes DATA_DIR/skins (dark), DATA_DIR/skins_light (light), and beside them
// DATA_DIR/appico.ico and DATA_DIR/DrvSound.wav; with ICON_DIR also the
// program's icon for the desktop's icon theme (desktop/icons). The key regions of the mouse
// picture come from the Mark%d rectangles of DATA_DIR/cfg.ini (first sensor
// section that has them), the pad's light ring from ptEft1, ptEft2 and
// EftGridW of its PAD section; built-in values stand in when they are absent.
// The output is committed, so a build never has to run this.
#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "base/ini_file.h"
#include "png_writer.h"

namespace fs = std::filesystem;
using nimbrel::IniFile;

namespace {

struct Palette {
  const char* name;
  QColor base;       // window body
  QColor panel;      // raised panels
  QColor face;       // control face
  QColor face_hi;    // control face, mouse over
  QColor line;       // borders
  QColor glyph;      // symbols on controls
  QColor glyph_dim;
  QColor accent;
  QColor accent_hi;
  QColor shadow;
  QColor device;     // device bodies in the pictures
  QColor device_hi;
  // This skin's own colours (skin.ini, OPT keys that override cfg.ini's);
  // none: cfg.ini's colours as they are.
  const char* colours_ini = nullptr;
};

// One accent (the pressed caption colour 67,156,200 of the default settings)
// in both skins; the light skin lightens the chrome around it. Captions and
// menu texts are drawn in the configured light colours, so control faces stay
// mid to dark in both.
const Palette kDark{"dark",
                    QColor(18, 20, 24),   QColor(26, 29, 35),   QColor(38, 42, 50),
                    QColor(50, 56, 66),   QColor(62, 69, 80),   QColor(205, 210, 218),
                    QColor(120, 128, 140), QColor(67, 156, 200), QColor(110, 190, 230),
                    QColor(0, 0, 0),      QColor(32, 35, 41),   QColor(58, 63, 73)};
const Palette kLight{"light",
                     QColor(214, 220, 228), QColor(232, 236, 241), QColor(64, 74, 88),
                     QColor(80, 92, 108),  QColor(150, 162, 178), QColor(240, 244, 248),
                     QColor(96, 108, 124),  QColor(47, 132, 182),  QColor(90, 170, 215),
                     QColor(90, 100, 115),  QColor(70, 78, 90),    QColor(104, 116, 132),
                     // Texts on the light window and on the pages, which
                     // are filled light too; control faces stay dark with
                     // cfg.ini's light captions.
                     "; Colours of the light skin: the keys of cfg.ini's OPT section set here\r\n"
                     "; replace cfg.ini's values while this skin is chosen.\r\n"
                     "[OPT]\r\n"
                     "Txt_clr=40,48,60\r\n"
                     "ClrPopWndBkg=232,236,241\r\n"
                     "ClrPopWndFrame=186,195,207\r\n"
                     "clrDpiMaskBkg=246,248,250\r\n"
                     "clrEditBkg=255,255,255\r\n"
                     "LstBox_txt_clr_nr=40,48,60\r\n"
                     // Links and labels on the light background, mouse
                     // over and pressed: cfg.ini's white would vanish.
                     "Txt_clr_ov=20,96,150\r\n"
                     "Txt_clr_dn=47,132,182\r\n"};

struct Mark {
  int x, y, w, h;
};

struct Layout {
  std::vector<Mark> marks;  // key regions on the mouse picture
  QPoint eft1{23, 47};
  QPoint eft2{484, 372};
  int eft_w = 16;
  std::vector<QRect> kb_keys;  // the keyboard's keys on its picture (KBKEY)
};

QImage Blank(int w, int h) {
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  return img;
}

QColor Mix(const QColor& a, const QColor& b, double t) {
  return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                          a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

QColor Alpha(QColor c, int a) {
  c.setAlpha(a);
  return c;
}

QFont Font(int px, bool bold = false) {
  QFont f(QStringLiteral("DejaVu Sans"));
  f.setPixelSize(px);
  f.setBold(bold);
  f.setHintingPreference(QFont::PreferFullHinting);
  return f;
}

enum class State { Normal, Over, Down };

class Generator {
 public:
  Generator(fs::path folder, const Palette& pal, const Layout& layout)
      : dir_(std::move(folder)), pal_(pal), layout_(layout) {}

  void Run();

 private:
  void WriteColours();
  struct Entry {
    std::string name;
    int w, h;
    std::string user;
  };

  void Save(const std::string& name, const QImage& img, const std::string& user, const char* format = "PNG");
  // A rounded control face for a state, crisp 1-px border.
  void Face(QPainter& p, const QRectF& r, State s, double radius, bool accent_fill = false);
  using Glyph = std::function<void(QPainter&, const QRectF&, const QColor&)>;
  // One w x h image a state, drawn by draw and saved as stem_nr/_ov/_dn.
  void StateSet(const std::string& stem, int w, int h, const std::string& user, const std::vector<State>& states,
                const std::function<void(QPainter&, State)>& draw);
  void ButtonSet(const std::string& stem, int w, int h, const std::string& user,
                 std::vector<State> states, const Glyph& glyph = {}, double radius = 4);
  void IconSet(const std::string& stem, int w, int h, const std::string& user, std::vector<State> states,
               const Glyph& glyph);

  void MainWindow();
  void Controls();
  void Popups();
  void Pages();
  void Pictures();
  void MousePictures();
  void PadPicture();
  void Keyboard();
  void Guns();
  void Menus();
  void WriteReadme();

  QImage PopupBackground(int w, int h, const QString& title_hint);

  fs::path dir_;
  const Palette& pal_;
  const Layout& layout_;
  std::vector<Entry> entries_;
};

void Generator::Save(const std::string& name, const QImage& img, const std::string& user, const char* format) {
  const fs::path path = dir_ / name;
  fs::create_directories(path.parent_path());
  bool written = false;
  if (std::string(format) == "PNG") {
    const QByteArray png = skingen::EncodeFastPng(img);
    QFile file(QString::fromStdString(path.string()));
    written = !png.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(png) == png.size();
  } else {
    const QImage out = std::string(format) == "BMP" ? img.convertToFormat(QImage::Format_RGB888) : img;
    written = out.save(QString::fromStdString(path.string()), format);
  }
  if (!written) {
    std::fprintf(stderr, "cannot write %s\n", path.string().c_str());
    std::exit(1);
  }
  entries_.push_back({name, img.width(), img.height(), user});
}

void Generator::Face(QPainter& p, const QRectF& r, State s, double radius, bool accent_fill) {
  p.setRenderHint(QPainter::Antialiasing, true);
  const QRectF box = r.adjusted(0.5, 0.5, -0.5, -0.5);
  QColor top, bottom, border;
  switch (s) {
    case State::Normal:
      top = pal_.face.lighter(112);
      bottom = pal_.face;
      border = pal_.line;
      break;
    case State::Over:
      top = pal_.face_hi.lighter(112);
      bottom = pal_.face_hi;
      border = pal_.accent;
      break;
    case State::Down: {
      // Pressed captions are drawn in the accent colour: the face goes
      // darker than normal so that they stay readable on both skins.
      const QColor deep = pal_.face.darker(std::string(pal_.name) == "light" ? 175 : 115);
      top = Mix(deep, pal_.accent, accent_fill ? 0.85 : 0.22);
      bottom = Mix(deep, pal_.accent, accent_fill ? 0.70 : 0.15);
      border = pal_.accent_hi;
      break;
    }
  }
  QLinearGradient g(box.topLeft(), box.bottomLeft());
  g.setColorAt(0, top);
  g.setColorAt(1, bottom);
  p.setPen(QPen(border, 1));
  p.setBrush(g);
  p.drawRoundedRect(box, radius, radius);
  // A faint top highlight gives the face some depth at 1x.
  if (r.height() >= 14) {
    p.setPen(QPen(Alpha(Qt::white, s == State::Down ? 30 : 18), 1));
    p.drawLine(QPointF(box.left() + radius, box.top() + 1), QPointF(box.right() - radius, box.top() + 1));
  }
}

const char* Suffix(State s) {
  return s == State::Normal ? "_nr" : s == State::Over ? "_ov" : "_dn";
}

void Generator::StateSet(const std::string& stem, int w, int h, const std::string& user,
                         const std::vector<State>& states, const std::function<void(QPainter&, State)>& draw) {
  for (State s : states) {
    QImage img = Blank(w, h);
    QPainter p(&img);
    draw(p, s);
    p.end();
    Save(stem + Suffix(s) + ".png", img, user);
  }
}

void Generator::ButtonSet(const std::string& stem, int w, int h, const std::string& user,
                          std::vector<State> states, const Glyph& glyph, double radius) {
  StateSet(stem, w, h, user, states, [&](QPainter& p, State s) {
    Face(p, QRectF(0, 0, w, h), s, radius);
    if (glyph) {
      p.setRenderHint(QPainter::Antialiasing, true);
      glyph(p, QRectF(0, 0, w, h), s == State::Normal ? pal_.glyph : s == State::Over ? Qt::white : pal_.accent_hi);
    }
  });
}

void Generator::IconSet(const std::string& stem, int w, int h, const std::string& user, std::vector<State> states,
                        const Glyph& glyph) {
  StateSet(stem, w, h, user, states, [&](QPainter& p, State s) {
    p.setRenderHint(QPainter::Antialiasing, true);
    const QColor c = s == State::Normal ? pal_.glyph_dim : s == State::Over ? pal_.accent_hi : pal_.accent;
    if (s != State::Normal) {
      p.setPen(Qt::NoPen);
      p.setBrush(Alpha(pal_.accent, s == State::Over ? 50 : 80));
      p.drawRoundedRect(QRectF(0, 0, w, h), 3, 3);
    }
    glyph(p, QRectF(0, 0, w, h), c);
  });
}

// ---- glyphs ----

void Stroke(QPainter& p, const QColor& c, double width = 1.6) {
  QPen pen(c, width);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
}

void GlyphPlus(QPainter& p, const QRectF& r, const QColor& c) {
  Stroke(p, c, 2);
  const QPointF m = r.center();
  p.drawLine(QPointF(m.x() - 5, m.y()), QPointF(m.x() + 5, m.y()));
  p.drawLine(QPointF(m.x(), m.y() - 5), QPointF(m.x(), m.y() + 5));
}

void GlyphMinus(QPainter& p, const QRectF& r, const QColor& c) {
  Stroke(p, c, 2);
  const QPointF m = r.center();
  p.drawLine(QPointF(m.x() - 5, m.y()), QPointF(m.x() + 5, m.y()));
}

void GlyphDots(QPainter& p, const QRectF& r, const QColor& c) {
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  const QPointF m = r.center();
  for (int i = -1; i <= 1; ++i) p.drawEllipse(QPointF(m.x() + i * 6, m.y()), 1.6, 1.6);
}

void GlyphChevronDown(QPainter& p, const QRectF& r, const QColor& c) {
  Stroke(p, c, 1.6);
  const double x = r.right() - 14, y = r.center().y();
  const QPointF pts[3] = {{x - 4, y - 2}, {x, y + 2}, {x + 4, y - 2}};
  p.drawPolyline(pts, 3);
}

void GlyphArrow(QPainter& p, const QRectF& r, const QColor& c, int dir /*0 up,1 down,2 left,3 right*/) {
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  const QPointF m = r.center();
  const double s = std::min(r.width(), r.height()) * 0.22;
  QPolygonF tri;
  switch (dir) {
    case 0: tri << QPointF(m.x() - s, m.y() + s * 0.6) << QPointF(m.x() + s, m.y() + s * 0.6) << QPointF(m.x(), m.y() - s * 0.8); break;
    case 1: tri << QPointF(m.x() - s, m.y() - s * 0.6) << QPointF(m.x() + s, m.y() - s * 0.6) << QPointF(m.x(), m.y() + s * 0.8); break;
    case 2: tri << QPointF(m.x() + s * 0.6, m.y() - s) << QPointF(m.x() + s * 0.6, m.y() + s) << QPointF(m.x() - s * 0.8, m.y()); break;
    default: tri << QPointF(m.x() - s * 0.6, m.y() - s) << QPointF(m.x() - s * 0.6, m.y() + s) << QPointF(m.x() + s * 0.8, m.y()); break;
  }
  p.drawPolygon(tri);
}

void GlyphRotate(QPainter& p, const QRectF& r, const QColor& c, bool clockwise) {
  Stroke(p, c, 1.6);
  const QPointF m = r.center();
  const double rad = std::min(r.width(), r.height()) * 0.27;
  const QRectF arc(m.x() - rad, m.y() - rad, 2 * rad, 2 * rad);
  p.drawArc(arc, clockwise ? 100 * 16 : 80 * 16, clockwise ? -280 * 16 : 280 * 16);
  // Arrow head at the arc's end.
  const double end = (clockwise ? 100 - 280 : 80 + 280) * M_PI / 180.0;
  const QPointF tip(m.x() + rad * std::cos(end), m.y() - rad * std::sin(end));
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  const double d = clockwise ? 1 : -1;
  const QPointF pts[3] = {tip + QPointF(-3.5, -1.5 * d), tip + QPointF(3.5, -1.5 * d), tip + QPointF(0, 3.5 * d)};
  p.drawPolygon(pts, 3);
}

// ---- backgrounds ----

QImage Generator::PopupBackground(int w, int h, const QString& title_hint) {
  QImage img = Blank(w, h);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, true);
  QLinearGradient g(0, 0, 0, h);
  g.setColorAt(0, pal_.panel.lighter(108));
  g.setColorAt(1, pal_.panel);
  p.setPen(QPen(pal_.line, 1));
  p.setBrush(g);
  p.drawRect(QRectF(0.5, 0.5, w - 1, h - 1));
  // Title strip with the accent underline.
  p.setPen(Qt::NoPen);
  p.setBrush(Alpha(pal_.base, 160));
  p.drawRect(QRectF(1, 1, w - 2, 40));
  p.setBrush(pal_.accent);
  p.drawRect(QRectF(1, 41, w - 2, 1));
  p.setBrush(Alpha(pal_.accent, 40));
  p.drawRect(QRectF(1, 42, w - 2, 2));
  if (!title_hint.isEmpty()) {
    p.setFont(Font(11, true));
    p.setPen(Alpha(pal_.glyph_dim, 200));
    p.drawText(QRectF(16, 1, 300, 40), Qt::AlignVCenter | Qt::AlignLeft, title_hint);
  }
  return img;
}

void Generator::MainWindow() {
  const int W = 1010, H = 670;
  QImage img = Blank(W, H);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, true);
  QLinearGradient g(0, 0, 0, H);
  g.setColorAt(0, pal_.base.lighter(110));
  g.setColorAt(1, pal_.base);
  p.fillRect(img.rect(), g);
  // A soft glow behind the mouse picture (ptMsMarkDlg 340,63, 300 x 420).
  QRadialGradient glow(QPointF(490, 280), 260);
  glow.setColorAt(0, Alpha(pal_.accent, pal_.name == std::string("dark") ? 38 : 50));
  glow.setColorAt(1, Alpha(pal_.accent, 0));
  p.fillRect(QRectF(190, 0, 600, 600), glow);
  // Title bar.
  p.fillRect(QRectF(0, 0, W, 36), Alpha(pal_.shadow, pal_.name == std::string("dark") ? 90 : 30));
  p.fillRect(QRectF(0, 36, W, 1), Alpha(pal_.accent, 200));
  p.setFont(Font(15, true));
  p.setPen(pal_.name == std::string("dark") ? pal_.glyph : pal_.face);
  p.drawText(QRectF(18, 0, 200, 36), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("NIMBREL"));
  p.setPen(Qt::NoPen);
  p.setBrush(pal_.accent);
  p.drawRoundedRect(QRectF(112, 15, 6, 6), 1.5, 1.5);
  // Right column (DPI page, headers from 743,41) and the lower groups.
  auto panel = [&](const QRectF& r) {
    p.setPen(QPen(Alpha(pal_.line, 160), 1));
    p.setBrush(Alpha(pal_.panel, 200));
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
  };
  panel(QRectF(735, 46, 262, 540));
  panel(QRectF(16, 420, 310, 96));   // profile group (ProfileGpY 430)
  panel(QRectF(16, 520, 310, 136));  // device list (DevListGpY 525) and driver rows
  // Footer line and reset/apply area (795,600).
  p.fillRect(QRectF(0, H - 1, W, 1), Alpha(pal_.line, 200));
  p.fillRect(QRectF(735, 592, 262, 1), Alpha(pal_.line, 160));
  p.setPen(QPen(Alpha(pal_.line, 200), 1));
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRectF(0.5, 0.5, W - 1, H - 1));
  p.end();
  Save("main_nr.png", img, "main window background; pages cut their slices from it");
}

void Generator::Controls() {
  const std::vector<State> nov{State::Normal, State::Over};
  const std::vector<State> all{State::Normal, State::Over, State::Down};

  IconSet("min", 16, 16, "main window minimise button", nov, [](QPainter& p, const QRectF& r, const QColor& c) {
    Stroke(p, c, 1.6);
    p.drawLine(QPointF(r.left() + 4, r.center().y() + 3), QPointF(r.right() - 4, r.center().y() + 3));
  });
  IconSet("exit", 16, 16, "close button of the main window and every pop-up", nov,
          [](QPainter& p, const QRectF& r, const QColor& c) {
            Stroke(p, c, 1.6);
            p.drawLine(QPointF(r.left() + 4.5, r.top() + 4.5), QPointF(r.right() - 4.5, r.bottom() - 4.5));
            p.drawLine(QPointF(r.right() - 4.5, r.top() + 4.5), QPointF(r.left() + 4.5, r.bottom() - 4.5));
          });
  IconSet("drvset", 16, 16, "driver settings button (main window)", all,
          [](QPainter& p, const QRectF& r, const QColor& c) {
            Stroke(p, c, 1.5);
            const QPointF m = r.center();
            p.drawEllipse(m, 2.6, 2.6);
            for (int i = 0; i < 8; ++i) {
              const double a = i * M_PI / 4;
              p.drawLine(m + QPointF(4.4 * std::cos(a), 4.4 * std::sin(a)), m + QPointF(6.4 * std::cos(a), 6.4 * std::sin(a)));
            }
          });
  ButtonSet("button3", 92, 27, "apply, reset, OK and Cancel buttons", all);
  ButtonSet("btn", 100, 24, "macro and bullet buttons, tabs, Save", all);
  ButtonSet("button2", 179, 25, "key buttons of the key assignment page", all);
  ButtonSet("button", 200, 28, "capture box of the function picker (button_nr.png)", {State::Normal});
  ButtonSet("combo", 189, 25, "profile selector and drop-downs", nov, GlyphChevronDown);
  ButtonSet("combo2", 149, 22, "effect, insert and value drop-downs", nov, GlyphChevronDown);
  ButtonSet("add", 46, 20, "add buttons (profiles, bullets), browse", all, GlyphPlus);
  ButtonSet("del", 46, 20, "delete buttons (profiles, bullets)", all, GlyphMinus);
  ButtonSet("dot", 46, 20, "profile menu button", all, GlyphDots);
  ButtonSet("edit", 46, 20, "small editor buttons (macro and bullet lines)", all,
            [](QPainter& p, const QRectF& r, const QColor& c) {
              Stroke(p, c, 1.5);
              const QPointF m = r.center();
              p.drawLine(m + QPointF(-5, 5), m + QPointF(4, -4));
              p.drawLine(m + QPointF(-5, 5), m + QPointF(-2, 5));
            });
  ButtonSet("mode", 60, 24, "mode buttons of the main window", all);
  ButtonSet("keygroup", 100, 24, "key-group buttons of the key page", all);
  ButtonSet("view", 104, 24, "keyboard view buttons", all);
  IconSet("devstatus", 20, 20, "device-status button (rcDevStatusBtn)", all,
          [](QPainter& p, const QRectF& r, const QColor& c) {
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawEllipse(r.center(), 4, 4);
            Stroke(p, c, 1.2);
            p.drawEllipse(r.center(), 7, 7);
          });

  // Headers of the right column: a strip with a left accent mark.
  StateSet("header", 245, 25, "section headers of the right column (245 x 25)", nov, [&](QPainter& p, State s) {
    p.setRenderHint(QPainter::Antialiasing, true);
    QLinearGradient g(0, 0, 245, 0);
    g.setColorAt(0, s == State::Over ? Mix(pal_.face_hi, pal_.accent, 0.25) : pal_.face);
    g.setColorAt(1, Alpha(s == State::Over ? pal_.face_hi : pal_.face, 90));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(0, 0, 245, 25), 3, 3);
    p.setBrush(s == State::Over ? pal_.accent_hi : pal_.accent);
    p.drawRect(QRectF(0, 4, 3, 17));
    p.setPen(QPen(s == State::Over ? pal_.accent : Alpha(pal_.line, 140), 1));
    p.drawLine(QPointF(0, 24.5), QPointF(245, 24.5));
  });

  // Check boxes: 12 x 12 on pages, 17 x 17 for the modifier boxes.
  auto check = [&](const std::string& stem, int size, std::vector<State> states, const std::string& user) {
    StateSet(stem, size, size, user, states, [&](QPainter& p, State s) {
      p.setRenderHint(QPainter::Antialiasing, true);
      const QRectF box(0.5, 0.5, size - 1, size - 1);
      p.setPen(QPen(s == State::Normal ? pal_.line : pal_.accent, 1));
      p.setBrush(s == State::Down ? pal_.accent : s == State::Over ? pal_.face_hi : pal_.face);
      p.drawRoundedRect(box, 2.5, 2.5);
      if (s == State::Down) {
        QPen pen(Qt::white, size >= 16 ? 2.0 : 1.6);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        p.setPen(pen);
        const double k = size / 12.0;
        const QPointF pts[3] = {{2.8 * k, 6.2 * k}, {5.0 * k, 8.4 * k}, {9.2 * k, 3.6 * k}};
        p.drawPolyline(pts, 3);
      }
    });
  };
  check("check", 12, {State::Normal, State::Over, State::Down}, "check boxes of the pages and the settings dialog");
  check("Check", 17, {State::Normal, State::Over, State::Down}, "modifier check boxes of the pop-ups (17 x 17)");

  StateSet("radio", 15, 15, "radio buttons (key modes, loop modes)", all, [&](QPainter& p, State s) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(s == State::Normal ? pal_.line : pal_.accent, 1));
    p.setBrush(s == State::Over ? pal_.face_hi : pal_.face);
    p.drawEllipse(QRectF(0.5, 0.5, 14, 14));
    if (s == State::Down) {
      p.setPen(Qt::NoPen);
      p.setBrush(pal_.accent_hi);
      p.drawEllipse(QRectF(4, 4, 7, 7));
    }
  });
}

void Generator::Popups() {
  Save("msg_nr.png", PopupBackground(520, 200, QString()), "message, query, input and value pop-ups; fire key page");
  // Message icon: an accent disc with an "i".
  {
    QImage img = Blank(36, 36);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(pal_.accent);
    p.drawEllipse(QRectF(1, 1, 34, 34));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(16, 8, 4, 4));
    p.drawRoundedRect(QRectF(16, 15, 4, 13), 1.5, 1.5);
    p.end();
    Save("msgico.png", img, "icon of the message pop-up");
  }
  // On-screen notification: shape on the exact key colour 34,32,32, which
  // the window cuts out; no shape pixel may be exactly that colour.
  {
    const QColor key(34, 32, 32);
    QImage img(220, 72, QImage::Format_ARGB32_Premultiplied);
    img.fill(key);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, 220, 72), 14, 14);
    p.setClipPath(shape);
    QLinearGradient g(0, 0, 0, 72);
    g.setColorAt(0, QColor(44, 50, 60));
    g.setColorAt(1, QColor(24, 28, 34));
    p.fillRect(img.rect(), g);
    p.fillRect(QRectF(0, 0, 6, 72), pal_.accent);
    p.setClipping(false);
    p.end();
    for (int y = 0; y < img.height(); ++y) {
      for (int x = 0; x < img.width(); ++x) {
        if (!shape.contains(QPointF(x + 0.5, y + 0.5))) {
          img.setPixel(x, y, key.rgb());
        } else if (QColor(img.pixel(x, y)) == key) {
          img.setPixel(x, y, QColor(35, 32, 32).rgb());
        }
      }
    }
    Save("notify.png", img, "on-screen notification (DPI, mode); RGB 34,32,32 is cut out");
  }
  {
    QImage img = PopupBackground(520, 130, QString());
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(pal_.line, 1));
    p.setBrush(pal_.base);
    p.drawRoundedRect(QRectF(44.5, 100.5, 442, 23), 4, 4);
    p.end();
    Save("progress_nr.png", img, "progress pop-up; bar at (45,101)-(486,123)");
  }
  {
    QImage img = Blank(441, 22);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    QLinearGradient g(0, 0, 441, 0);
    g.setColorAt(0, pal_.accent.darker(120));
    g.setColorAt(1, pal_.accent_hi);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(1, 1, 439, 20), 3, 3);
    p.end();
    Save("progress_ov.png", img, "progress bar fill (441 x 22)");
  }
  {
    QImage img = PopupBackground(480, 320, QString());
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(pal_.line, 1));
    p.setBrush(pal_.base);
    p.drawRoundedRect(QRectF(39.5, 69.5, 351, 21), 3, 3);  // path field (40,70)-(390,90)
    p.setPen(QPen(Alpha(pal_.line, 120), 1));
    p.drawLine(QPointF(40, 140.5), QPointF(440, 140.5));
    p.drawLine(QPointF(40, 215.5), QPointF(440, 215.5));
    p.end();
    Save("pickfundlg.png", img, "driver settings dialog background (also the function picker)");
  }
  Save("macro_nr.png", PopupBackground(660, 420, QString()), "macro and bullet editors' background");
  {
    QImage img = Blank(64, 64);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    Stroke(p, pal_.accent, 3);
    p.drawEllipse(QRectF(8, 8, 48, 48));
    p.drawLine(QPointF(32, 2), QPointF(32, 18));
    p.drawLine(QPointF(32, 46), QPointF(32, 62));
    p.drawLine(QPointF(2, 32), QPointF(18, 32));
    p.drawLine(QPointF(46, 32), QPointF(62, 32));
    p.setPen(Qt::NoPen);
    p.setBrush(pal_.accent_hi);
    p.drawEllipse(QPointF(32, 32), 4, 4);
    p.end();
    Save("firekeylogo.png", img, "logo of the fire key page");
  }
}

void Generator::Pages() {
  // Slider tracks: the bar (outlined) or, given its gradient, the fill.
  auto bar = [&](int w, int h, const QRectF& track, const QLinearGradient* fill) {
    QImage img = Blank(w, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(fill ? QPen(Qt::NoPen) : QPen(pal_.line, 1));
    if (fill) {
      p.setBrush(*fill);
    } else {
      p.setBrush(pal_.base);
    }
    p.drawRoundedRect(track, 2.5, 2.5);
    return img;
  };
  // Slider parts: horizontal bar 185 x 18 with its fill, thumb, scale dot.
  const QRectF htrack(0.5, 6.5, 184, 5);
  QLinearGradient hfill(0, 0, 185, 0);
  hfill.setColorAt(0, pal_.accent.darker(130));
  hfill.setColorAt(1, pal_.accent_hi);
  Save("bar.png", bar(185, 18, htrack, nullptr), "slider bar (185 x 18; shorter bars use its left part)");
  Save("bar_ov.png", bar(185, 18, htrack, &hfill), "slider fill drawn up to the thumb");
  {
    QImage img = Blank(18, 18);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(pal_.accent_hi, 1.5));
    p.setBrush(pal_.face_hi);
    p.drawEllipse(QRectF(2, 2, 14, 14));
    p.setPen(Qt::NoPen);
    p.setBrush(pal_.accent);
    p.drawEllipse(QRectF(6.5, 6.5, 5, 5));
    p.end();
    Save("slider2.png", img, "slider thumb of the value, lighting and pad pages (18 x 18)");
  }
  {
    QImage img = Blank(3, 3);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(pal_.glyph_dim);
    p.drawEllipse(QRectF(0, 0, 3, 3));
    p.end();
    Save("bar_dot.png", img, "scale dot drawn at every slider position");
  }
  // DPI bar: vertical, 30 x 302 for six levels, with fill and thumb.
  const QRectF vtrack(12.5, 0.5, 5, 301);
  QLinearGradient vfill(0, 0, 0, 302);
  vfill.setColorAt(0, pal_.accent_hi);
  vfill.setColorAt(1, pal_.accent.darker(130));
  Save("mouse/dpi-bar.png", bar(30, 302, vtrack, nullptr), "DPI slider bar (vertical, 30 x 302)");
  Save("mouse/dpi-bar-ov.png", bar(30, 302, vtrack, &vfill), "DPI slider fill");
  {
    QImage img = Blank(30, 12);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(pal_.accent_hi, 1));
    p.setBrush(pal_.face_hi);
    p.drawRoundedRect(QRectF(0.5, 0.5, 29, 11), 5.5, 5.5);
    p.setPen(QPen(pal_.accent, 1.5));
    p.drawLine(QPointF(9, 6), QPointF(21, 6));
    p.end();
    Save("mouse/slider.png", img, "DPI slider thumb (30 x 12)");
  }
  const std::vector<State> ndn{State::Normal, State::Down};
  const std::vector<State> nov{State::Normal, State::Over};
  // The tiles carry their level numbers in the skin's text colour: where a
  // skin has dark texts of its own (skin.ini), its tiles are light.
  const QColor tile = pal_.colours_ini ? pal_.panel.lighter(104) : pal_.face;
  StateSet("mouse/dpigrid", 42, 42, "DPI level tiles (42 x 42)", ndn, [&](QPainter& p, State s) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(s == State::Down ? pal_.accent : pal_.line, s == State::Down ? 1.5 : 1));
    p.setBrush(s == State::Down ? Mix(tile, pal_.accent, 0.35) : tile);
    p.drawRoundedRect(QRectF(1, 1, 40, 40), 5, 5);
  });
  // Direction pairs of the lighting pages.
  auto dir_set = [&](const std::string& stem, std::vector<State> states, const Glyph& g, const std::string& user) {
    ButtonSet(stem, 30, 24, user, states, g);
  };
  dir_set("up", ndn, [](QPainter& p, const QRectF& r, const QColor& c) { GlyphArrow(p, r, c, 0); },
          "mouse lighting direction (up)");
  dir_set("down", ndn, [](QPainter& p, const QRectF& r, const QColor& c) { GlyphArrow(p, r, c, 1); },
          "mouse lighting direction (down)");
  dir_set("lbtn", nov, [](QPainter& p, const QRectF& r, const QColor& c) { GlyphArrow(p, r, c, 2); },
          "keyboard lighting direction (left)");
  dir_set("rbtn", nov, [](QPainter& p, const QRectF& r, const QColor& c) { GlyphArrow(p, r, c, 3); },
          "keyboard lighting direction (right)");
  dir_set("cow", ndn, [](QPainter& p, const QRectF& r, const QColor& c) { GlyphRotate(p, r, c, true); },
          "pad lighting direction (clockwise)");
  dir_set("acow", ndn, [](QPainter& p, const QRectF& r, const QColor& c) { GlyphRotate(p, r, c, false); },
          "pad lighting direction (anticlockwise)");

  // Macro page parts.
  StateSet("recbtn", 100, 24, "record button of the macro editor", ndn, [&](QPainter& p, State s) {
    Face(p, QRectF(0, 0, 100, 24), s, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(s == State::Down ? QColor(235, 70, 70) : QColor(190, 60, 60));
    p.drawEllipse(QPointF(14, 12), s == State::Down ? 4.5 : 4, s == State::Down ? 4.5 : 4);
  });
  auto icon16 = [&](const std::string& name, const std::string& user, const std::function<void(QPainter&)>& draw) {
    QImage img = Blank(16, 16);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    draw(p);
    p.end();
    Save(name, img, user);
  };
  const QRectF r16(0, 0, 16, 16);
  icon16("open.png", "open group of the macro tree", [&](QPainter& p) {
    Stroke(p, pal_.glyph, 1.6);
    const QPointF pts[3] = {{4, 6}, {8, 10}, {12, 6}};
    p.drawPolyline(pts, 3);
  });
  icon16("close.png", "closed group of the macro tree", [&](QPainter& p) {
    Stroke(p, pal_.glyph, 1.6);
    const QPointF pts[3] = {{6, 4}, {10, 8}, {6, 12}};
    p.drawPolyline(pts, 3);
  });
  icon16("UP_N.png", "macro event: release", [&](QPainter& p) { GlyphArrow(p, r16, QColor(120, 200, 140), 0); });
  icon16("DN_N.png", "macro event: press", [&](QPainter& p) { GlyphArrow(p, r16, pal_.accent_hi, 1); });
  icon16("TM_N.png", "macro event: delay", [&](QPainter& p) {
    Stroke(p, QColor(220, 180, 90), 1.4);
    p.drawEllipse(QPointF(8, 8), 5.5, 5.5);
    p.drawLine(QPointF(8, 8), QPointF(8, 4.5));
    p.drawLine(QPointF(8, 8), QPointF(10.5, 9.5));
  });
  icon16("MV_N.png", "macro event: move", [&](QPainter& p) {
    Stroke(p, QColor(180, 150, 230), 1.4);
    p.drawLine(QPointF(8, 2.5), QPointF(8, 13.5));
    p.drawLine(QPointF(2.5, 8), QPointF(13.5, 8));
    p.drawEllipse(QPointF(8, 8), 2, 2);
  });
  icon16("SR_N.png", "macro event: scroll", [&](QPainter& p) {
    Stroke(p, QColor(150, 200, 220), 1.4);
    p.drawRoundedRect(QRectF(5, 2.5, 6, 11), 3, 3);
    p.drawLine(QPointF(8, 5), QPointF(8, 7.5));
  });
  icon16("flag.png", "bullet editor line mark", [&](QPainter& p) {
    Stroke(p, pal_.glyph, 1.4);
    p.drawLine(QPointF(4, 2.5), QPointF(4, 14));
    p.setPen(Qt::NoPen);
    p.setBrush(pal_.accent);
    const QPointF pts[4] = {{4.5, 3}, {13, 5.5}, {4.5, 8.5}, {4.5, 3}};
    p.drawPolygon(pts, 4);
  });
  icon16("fire.png", "bullet editor shot", [&](QPainter& p) {
    p.setPen(Qt::NoPen);
    QPainterPath flame;
    flame.moveTo(8, 1.5);
    flame.cubicTo(13, 6, 13.5, 10, 11.5, 12.5);
    flame.cubicTo(10, 14.5, 6, 14.5, 4.5, 12.5);
    flame.cubicTo(2.5, 10, 4, 6.5, 8, 1.5);
    p.setBrush(QColor(235, 120, 50));
    p.drawPath(flame);
    p.setBrush(QColor(250, 210, 90));
    p.drawEllipse(QPointF(8, 11), 2, 2.5);
  });
  // Key numbers beside the key buttons.
  for (int n = 1; n <= 21; ++n) {
    QImage img = Blank(26, 26);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(pal_.accent, 1.2));
    p.setBrush(Alpha(pal_.accent, 40));
    p.drawEllipse(QRectF(2.5, 2.5, 21, 21));
    p.setFont(Font(n >= 10 ? 10 : 11, true));
    p.setPen(pal_.name == std::string("dark") ? pal_.glyph : pal_.face);
    p.drawText(QRectF(2, 2, 22, 22), Qt::AlignCenter, QString::number(n));
    p.end();
    Save("mouse/number" + std::to_string(n) + ".png", img, "key number beside key " + std::to_string(n));
  }
  // Device list icons.
  auto device_icon = [&](const std::string& name, const std::function<void(QPainter&)>& draw, const std::string& user) {
    QImage img = Blank(40, 40);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    Stroke(p, pal_.name == std::string("dark") ? pal_.glyph : pal_.face, 1.8);
    draw(p);
    p.end();
    Save(name, img, user);
  };
  device_icon("ms.png", [&](QPainter& p) {
    p.drawRoundedRect(QRectF(12, 5, 16, 30), 8, 8);
    p.drawLine(QPointF(20, 5), QPointF(20, 16));
    p.setPen(QPen(pal_.accent, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(20, 9), QPointF(20, 12));
  }, "device list: mouse");
  device_icon("kb.png", [&](QPainter& p) {
    p.drawRoundedRect(QRectF(3, 11, 34, 18), 3, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(pal_.name == std::string("dark") ? pal_.glyph : pal_.face);
    for (int row = 0; row < 2; ++row)
      for (int col = 0; col < 6; ++col) p.drawRect(QRectF(7 + col * 4.8, 14.5 + row * 4.5, 2.6, 2.4));
    p.setBrush(pal_.accent);
    p.drawRect(QRectF(12, 24, 16, 2.4));
  }, "device list: keyboard");
  device_icon("pad.png", [&](QPainter& p) {
    p.drawRoundedRect(QRectF(4, 9, 32, 22), 4, 4);
    p.setPen(QPen(pal_.accent, 1.6));
    p.drawRoundedRect(QRectF(7, 12, 26, 16), 2.5, 2.5);
  }, "device list: mouse pad");
}

// ---- pictures ----

void Generator::MousePictures() {
  const int W = 300, H = 420;
  // The shell is widened where key marks sit further out (side buttons).
  double left = 26, right = 274;
  for (const Mark& m : layout_.marks) {
    if (m.w <= 0 || m.h <= 0) continue;
    left = std::min(left, m.x - 5.0);
    right = std::max(right, m.x + m.w + 5.0);
  }
  left = std::max(left, 3.0);
  right = std::min(right, W - 3.0);
  const double cx = (left + right) / 2;
  QPainterPath body;
  body.moveTo(cx, 12);
  body.cubicTo(right - 12, 12, right, 36, right, 160);
  body.cubicTo(right + 2, 250, right - 12, 330, cx + 76, 378);
  body.cubicTo(cx + 50, 410, cx - 50, 410, cx - 76, 378);
  body.cubicTo(left + 12, 330, left - 2, 250, left, 160);
  body.cubicTo(left, 36, left + 12, 12, cx, 12);

  auto picture = [&](bool pressed, bool second) {
    QImage img = Blank(W, H);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    // Soft shadow, then the shell.
    p.setPen(Qt::NoPen);
    p.setBrush(Alpha(pal_.shadow, 90));
    p.drawPath(body.translated(0, 6));
    QLinearGradient g(0, 0, W, H);
    g.setColorAt(0, second ? pal_.device_hi.lighter(110) : pal_.device_hi);
    g.setColorAt(1, pal_.device);
    p.setBrush(g);
    p.setPen(QPen(Alpha(pal_.line, 220), 1.2));
    p.drawPath(body);
    // Button split and palm ridge.
    p.setPen(QPen(Alpha(pal_.shadow, 160), 2));
    p.drawLine(QPointF(150, 13), QPointF(150, 180));
    p.setPen(QPen(Alpha(Qt::white, 22), 1));
    p.drawLine(QPointF(151.5, 13), QPointF(151.5, 180));
    QPainterPath ridge;
    ridge.moveTo(40, 200);
    ridge.cubicTo(100, 186, 200, 186, 260, 200);
    p.setPen(QPen(Alpha(pal_.shadow, 110), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(ridge);
    // Lighting zones (what ms_mk.skn marks): logo and the lower strip.
    p.setPen(QPen(Alpha(pal_.accent, second ? 220 : 150), 2));
    p.drawEllipse(QPointF(150, 290), 22, 22);
    p.drawLine(QPointF(128, 290), QPointF(172, 290));
    // Key regions from the Mark rectangles: each a plate with a fine edge.
    for (const Mark& m : layout_.marks) {
      const QRectF r(m.x + 1.5, m.y + 1.5, m.w - 3, m.h - 3);
      const double radius = std::min(6.0, std::min(m.w, m.h) / 3.0);
      if (pressed) {
        p.setPen(QPen(pal_.accent_hi, 1.5));
        p.setBrush(Alpha(pal_.accent, 110));
      } else {
        p.setPen(QPen(Alpha(pal_.line, 200), 1));
        p.setBrush(Alpha(Qt::white, 10));
      }
      p.drawRoundedRect(r, radius, radius);
    }
    p.end();
    return img;
  };
  Save("mouse/mouse_nr.png", picture(false, false), "mouse picture (300 x 420); key regions at the Mark%d rectangles");
  Save("mouse/mouse_dn.png", picture(true, false), "mouse picture, every key region pressed");
  Save("mouse/mouse2_nr.png", picture(false, true), "second mouse picture (lighting zones lit)");

  // Mark map: alpha marks the lit areas (logo ring and lower glow strip).
  QImage mark = Blank(W, H);
  {
    QPainter p(&mark);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(255, 255, 255, 255), 6));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(150, 290), 22, 22);
    p.drawLine(QPointF(128, 290), QPointF(172, 290));
    QPainterPath strip;
    strip.moveTo(74, 378);
    strip.cubicTo(100, 410, 200, 410, 226, 378);
    p.setPen(QPen(QColor(255, 255, 255, 200), 5));
    p.drawPath(strip);
    p.end();
  }
  Save("mouse/ms_mk.skn", mark, "mark map of the mouse picture (PNG data; alpha = light weight)");
}

void Generator::PadPicture() {
  const int x1 = layout_.eft1.x(), y1 = layout_.eft1.y(), x2 = layout_.eft2.x(), y2 = layout_.eft2.y();
  const int w = layout_.eft_w;
  const int W = x2 + w + 10, H = y2 + w + 12;
  QImage img = Blank(W, H);
  const QRectF outer(x1 - w - 6, y1 - w - 6, (x2 - x1) + 2 * w + 12, (y2 - y1) + 2 * w + 12);
  {
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(Alpha(pal_.shadow, 90));
    p.drawRoundedRect(outer.translated(0, 5), 18, 18);
    QLinearGradient g(outer.topLeft(), outer.bottomRight());
    g.setColorAt(0, pal_.device_hi);
    g.setColorAt(1, pal_.device);
    p.setBrush(g);
    p.setPen(QPen(pal_.line, 1.2));
    p.drawRoundedRect(outer, 18, 18);
    // The light ring: the strips between the corner points.
    p.setPen(QPen(Alpha(pal_.accent, 130), 1));
    p.setBrush(Alpha(pal_.accent, 45));
    p.drawRoundedRect(QRectF(x1 - w, y1 - w, (x2 - x1) + 2 * w, (y2 - y1) + 2 * w), 10, 10);
    // The surface inside the ring.
    p.setPen(QPen(Alpha(pal_.line, 200), 1));
    QLinearGradient s(0, y1, 0, y2);
    s.setColorAt(0, pal_.device.lighter(105));
    s.setColorAt(1, pal_.device.darker(110));
    p.setBrush(s);
    p.drawRoundedRect(QRectF(x1, y1, x2 - x1, y2 - y1), 6, 6);
    // A faint grid texture on the surface.
    p.setPen(QPen(Alpha(Qt::white, 8), 1));
    for (int x = x1 + 20; x < x2; x += 20) p.drawLine(QPointF(x + 0.5, y1 + 2), QPointF(x + 0.5, y2 - 2));
    for (int y = y1 + 20; y < y2; y += 20) p.drawLine(QPointF(x1 + 2, y + 0.5), QPointF(x2 - 2, y + 0.5));
    p.setFont(Font(18, true));
    p.setPen(Alpha(pal_.glyph_dim, 120));
    p.drawText(QRectF(x1, y2 - 40, x2 - x1 - 16, 32), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("NIMBREL"));
  }
  Save("pad_nr.png", img, "mouse pad picture; light ring from ptEft1 to ptEft2 widened by EftGridW");
  QImage mark = Blank(W, H);
  {
    QPainter p(&mark);
    const QColor on(255, 255, 255, 255);
    p.fillRect(QRect(x1 - w / 2, y1 - w, (x2 + w / 2) - (x1 - w / 2), w), on);  // top
    p.fillRect(QRect(x1 - w, y1, w, y2 - y1), on);                              // left
    p.fillRect(QRect(x1 - w / 2, y2, (x2 + w / 2) - (x1 - w / 2), w), on);      // bottom
    p.fillRect(QRect(x2, y1, w, y2 - y1), on);                                   // right
  }
  Save("pd_mk.skn", mark, "mark map of the pad picture (PNG data; the ring strips)");
}

void Generator::Keyboard() {
  // A full-size layout in 674 x 185: six rows, keys on a 1-unit grid.
  const int W = 674, H = 185;
  QImage img = Blank(W, H);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(QPen(pal_.line, 1));
  p.setBrush(pal_.device);
  p.drawRoundedRect(QRectF(0.5, 0.5, W - 1, H - 1), 8, 8);
  const double u = 29.0;  // unit
  const double ox = 8, oy = 8;
  struct Row {
    double y;
    std::vector<std::pair<double, double>> keys;  // x offset (units), width (units)
  };
  auto seq = [](double start, int n, double w = 1.0) {
    std::vector<std::pair<double, double>> v;
    for (int i = 0; i < n; ++i) v.push_back({start + i * w, w});
    return v;
  };
  auto cat = [](std::vector<std::pair<double, double>> a, const std::vector<std::pair<double, double>>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  std::vector<Row> rows;
  rows.push_back({0, cat(cat(cat(seq(0, 1), seq(2, 4)), cat(seq(6.5, 4), seq(11, 4))), seq(15.25, 3))});
  const double r1 = 1.25;
  rows.push_back({r1, cat(cat(seq(0, 13), {{13, 2}}), cat(seq(15.25, 3), seq(18.5, 4)))});
  rows.push_back({r1 + 1, cat(cat(cat(std::vector<std::pair<double, double>>{{0, 1.5}}, seq(1.5, 12)), {{13.5, 1.5}}),
                             cat(seq(15.25, 3), seq(18.5, 4)))});
  rows.push_back({r1 + 2, cat(cat(std::vector<std::pair<double, double>>{{0, 1.75}}, seq(1.75, 11)),
                             cat({{12.75, 2.25}}, seq(18.5, 3)))});
  rows.push_back({r1 + 3, cat(cat(std::vector<std::pair<double, double>>{{0, 2.25}}, seq(2.25, 10)),
                             cat({{12.25, 2.75}, {16.25, 1}}, seq(18.5, 4)))});
  rows.push_back({r1 + 4, cat(cat(seq(0, 3, 1.25), {{3.75, 6.25}}),
                             cat(cat(seq(10, 4, 1.25), seq(15.25, 3)), {{18.5, 2}, {20.5, 1}, {21.5, 1}}))});
  const double scale = (W - 2 * ox) / (22.5 * u);
  const double uy = (H - 2 * oy) / 6.25;  // six rows and the gap under the function row
  std::vector<QRectF> keys;
  for (const Row& row : rows)
    for (const auto& [x, w] : row.keys)
      keys.push_back(QRectF(ox + x * u * scale + 1.5, oy + row.y * uy + 1.5, w * u * scale - 3, uy - 3));
  // The keys where the keyboard description puts them, so that the key
  // cells of the lighting and key pages lie on the keys drawn.
  if (!layout_.kb_keys.empty()) {
    keys.clear();
    for (const QRect& k : layout_.kb_keys) keys.push_back(QRectF(k).adjusted(0.5, 0.5, -0.5, -0.5));
  }
  {
    for (const QRectF& r : keys) {
      QLinearGradient g(r.topLeft(), r.bottomLeft());
      g.setColorAt(0, pal_.device_hi.lighter(108));
      g.setColorAt(1, pal_.device_hi);
      p.setPen(QPen(Alpha(pal_.shadow, 180), 1));
      p.setBrush(g);
      p.drawRoundedRect(r, 3, 3);
    }
  }
  p.end();
  Save("keyimg.png", img, "keyboard picture (674 x 185, stretched over rcKB)");
}

void Generator::Guns() {
  {
    QImage img = PopupBackground(660, 420, QString());
    Save("chiji/chiji_nr.png", img, "gun preset page background");
  }
  const char* guns[] = {"gun-m4", "gun-akm", "gun-m16", "gun-p9", "gun-scar-l", "gun-TOMPSON", "gun-UZI"};
  int variant = 0;
  for (const char* gun : guns) {
    for (bool over : {false, true}) {
      QImage img = Blank(120, 40);
      QPainter p(&img);
      p.setRenderHint(QPainter::Antialiasing, true);
      const QColor c = over ? pal_.accent_hi : pal_.glyph_dim;
      p.setPen(Qt::NoPen);
      p.setBrush(c);
      // A side silhouette: barrel, body, grip, stock, magazine; proportions
      // vary per gun so the list reads at a glance.
      const double len = 70 + (variant % 4) * 8;
      const bool pistol = std::string(gun) == "gun-p9";
      const double bx = pistol ? 30 : 10;
      p.drawRoundedRect(QRectF(bx + 20, 12, pistol ? 50 : len, 9), 2, 2);                 // body
      p.drawRect(QRectF(bx + 20 + (pistol ? 50 : len), 14.5, pistol ? 10 : 22, 3));       // barrel
      p.drawRoundedRect(QRectF(bx + 30, 19, 8, 14), 2, 2);                                // grip
      if (!pistol) {
        p.drawRoundedRect(QRectF(bx, 13, 22, 11), 3, 3);                                  // stock
        p.drawRoundedRect(QRectF(bx + 46 + (variant % 3) * 3, 20, 8, 13 + (variant % 2) * 3), 2, 2);  // magazine
      }
      p.end();
      Save(std::string("chiji/") + gun + (over ? "-ov" : "") + ".png", img,
           std::string("gun list of the gun preset page") + (over ? " (selected)" : ""));
    }
    ++variant;
  }
}

void Generator::Menus() {
  auto item = [&](bool over, bool sub) {
    QImage img(200, 25, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QColor bg = pal_.name == std::string("dark") ? QColor(30, 33, 40) : QColor(70, 80, 94);
    p.fillRect(img.rect(), bg);
    if (over) {
      p.fillRect(QRectF(0, 0, 200, 25), Mix(bg, pal_.accent, 0.22).lighter(125));
      p.fillRect(QRectF(0, 0, 3, 25), pal_.accent_hi);
    }
    p.fillRect(QRectF(0, 0, 1, 25), Alpha(pal_.line, 255));
    p.fillRect(QRectF(199, 0, 1, 25), Alpha(pal_.line, 255));
    if (sub) {
      p.setPen(Qt::NoPen);
      p.setBrush(over ? QColor(Qt::white) : pal_.glyph);
      const QPointF pts[3] = {{186, 8.5}, {191, 12.5}, {186, 16.5}};
      p.drawPolygon(pts, 3);
    }
    p.end();
    return img;
  };
  Save("menu_nr.bmp", item(false, false), "skinned menu item", "BMP");
  Save("menu_ov.bmp", item(true, false), "skinned menu item, highlighted", "BMP");
  Save("menusub_nr.bmp", item(false, true), "skinned menu item that opens a submenu", "BMP");
  Save("menusub_ov.bmp", item(true, true), "skinned menu item that opens a submenu, highlighted", "BMP");
}

void Generator::Pictures() {
  MousePictures();
  PadPicture();
  Keyboard();
}

void Generator::WriteReadme() {
  std::ofstream out(dir_ / "README.md");
  out << "# Skin: " << pal_.name << "\n\n"
      << "Drawn by `tools/skin_gen` (`nimbrel-skingen`); do not edit by hand, change the generator and run it\n"
      << "again. Button sets follow the `_nr` (normal), `_ov` (mouse over), `_dn` (pressed, checked) convention and\n"
      << "the images of one set have equal sizes. Every picture of the default skins folder is also present here,\n"
      << "so each skin folder is complete on its own.\n\n"
      << "| file | size | used by |\n|---|---|---|\n";
  for (const Entry& e : entries_) out << "| " << e.name << " | " << e.w << " x " << e.h << " | " << e.user << " |\n";
  if (pal_.colours_ini)
    out << "\n`skin.ini` holds this skin's own colours: the colour keys of cfg.ini's `OPT` section that it sets\n"
        << "replace cfg.ini's values while the skin is chosen.\n";
}

void Generator::WriteColours() {
  if (!pal_.colours_ini) return;
  std::ofstream(dir_ / "skin.ini", std::ios::binary) << pal_.colours_ini;
}

void Generator::Run() {
  MainWindow();
  Controls();
  Popups();
  Pages();
  Pictures();
  Guns();
  Menus();
  WriteColours();
  WriteReadme();
}

// ---- cfg.ini ----

Layout ReadLayout(const fs::path& cfg) {
  Layout layout;
  const IniFile ini = IniFile::Load(cfg);
  std::vector<std::string> sections{"MS"};
  for (int i = 1; i <= 9; ++i) sections.push_back("SENSOR_" + std::to_string(i));
  for (const std::string& section : sections) {
    std::vector<Mark> marks;
    for (int i = 1;; ++i) {
      const auto value = ini.Get(section, "Mark" + std::to_string(i));
      if (!value) break;
      int v[4];
      if (std::sscanf(value->c_str(), "%d ,%d ,%d ,%d", &v[0], &v[1], &v[2], &v[3]) == 4) {
        marks.push_back({v[0], v[1], v[2], v[3]});
      } else {
        marks.push_back({0, 0, 0, 0});
      }
    }
    if (!marks.empty()) {
      layout.marks = marks;
      std::printf("marks from [%s]: %zu\n", section.c_str(), marks.size());
      break;
    }
  }
  if (layout.marks.empty()) {
    // Left, right, wheel, DPI up, DPI down, forward, back, mode.
    layout.marks = {{40, 30, 96, 150}, {164, 30, 96, 150}, {138, 62, 24, 52}, {138, 120, 24, 22},
                    {138, 146, 24, 22}, {18, 196, 20, 46},   {18, 248, 20, 46}, {126, 336, 48, 22}};
    std::printf("marks: built-in layout\n");
  }
  auto point = [&](const char* key, QPoint& out) {
    if (const auto v = ini.Get("PAD", key)) {
      int x, y;
      if (std::sscanf(v->c_str(), "%d ,%d", &x, &y) == 2) out = QPoint(x, y);
    }
  };
  for (int i = 1; i <= 150; ++i) {
    const auto v = ini.Get("KBKEY", "K" + std::to_string(i));
    int l, t, r, b;
    if (v && std::sscanf(v->c_str(), "%d ,%d ,%d ,%d", &l, &t, &r, &b) == 4 && r > l && b > t)
      layout.kb_keys.push_back(QRect(QPoint(l, t), QPoint(r - 1, b - 1)));
  }
  std::printf("keyboard keys: %zu\n", layout.kb_keys.size());
  point("ptEft1", layout.eft1);
  point("ptEft2", layout.eft2);
  layout.eft_w = ini.GetInt("PAD", "EftGridW", layout.eft_w);
  return layout;
}

// ---- product files ----

// The program's icon: a rounded tile with an "N" stroke, drawn at any size
// (the window's icon file and the desktop's icon theme use the same one).
QImage DrawAppIcon(int s, const Palette& pal) {
  QImage img = Blank(s, s);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, true);
  const double k = s / 64.0;
  p.setPen(Qt::NoPen);
  p.setBrush(pal.base.lighter(150));
  p.drawRoundedRect(QRectF(2 * k, 2 * k, 60 * k, 60 * k), 14 * k, 14 * k);
  QPen pen(pal.accent, std::max(1.5, 7 * k));
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  p.setPen(pen);
  const QPointF n[4] = {{19 * k, 46 * k}, {19 * k, 18 * k}, {45 * k, 46 * k}, {45 * k, 18 * k}};
  p.drawPolyline(n, 4);
  p.end();
  return img;
}

// The icon in the desktop's icon theme: ICON_DIR/<n>x<n>/apps/nimbrel.png at
// the sizes launchers and panels ask for, and the same drawing as SVG in
// ICON_DIR/scalable/apps/nimbrel.svg.
void WriteThemeIcons(const fs::path& dir, const Palette& pal) {
  for (int s : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const fs::path folder = dir / (std::to_string(s) + "x" + std::to_string(s)) / "apps";
    fs::create_directories(folder);
    const fs::path file = folder / "nimbrel.png";
    if (!DrawAppIcon(s, pal).save(QString::fromStdString(file.string()), "PNG")) {
      std::fprintf(stderr, "cannot write %s\n", file.string().c_str());
      std::exit(1);
    }
  }
  const fs::path folder = dir / "scalable" / "apps";
  fs::create_directories(folder);
  const QColor tile = pal.base.lighter(150);
  std::ofstream svg(folder / "nimbrel.svg");
  svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" viewBox=\"0 0 64 64\">\n"
      << "  <rect x=\"2\" y=\"2\" width=\"60\" height=\"60\" rx=\"14\" ry=\"14\" fill=\""
      << tile.name().toStdString() << "\"/>\n"
      << "  <polyline points=\"19,46 19,18 45,46 45,18\" fill=\"none\" stroke=\"" << pal.accent.name().toStdString()
      << "\" stroke-width=\"7\" stroke-linecap=\"round\" stroke-linejoin=\"round\"/>\n"
      << "</svg>\n";
  if (!svg) {
    std::fprintf(stderr, "cannot write %s\n", (folder / "nimbrel.svg").string().c_str());
    std::exit(1);
  }
}

void WriteIco(const fs::path& path, const Palette& pal) {
  std::vector<QByteArray> pngs;
  const int sizes[] = {16, 32, 48, 64};
  for (int s : sizes) {
    const QImage img = DrawAppIcon(s, pal);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    pngs.push_back(bytes);
  }
  // ICONDIR, then one 16-byte entry per image, then the PNG streams.
  QByteArray ico;
  auto le16 = [&](int v) { ico.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
  auto le32 = [&](quint32 v) { le16(v & 0xFFFF); le16(v >> 16); };
  le16(0);
  le16(1);
  le16(static_cast<int>(pngs.size()));
  quint32 offset = 6 + 16 * static_cast<quint32>(pngs.size());
  for (std::size_t i = 0; i < pngs.size(); ++i) {
    ico.append(char(sizes[i])).append(char(sizes[i])).append(char(0)).append(char(0));
    le16(1);
    le16(32);
    le32(static_cast<quint32>(pngs[i].size()));
    le32(offset);
    offset += static_cast<quint32>(pngs[i].size());
  }
  for (const QByteArray& png : pngs) ico.append(png);
  QFile f(QString::fromStdString(path.string()));
  if (!f.open(QIODevice::WriteOnly) || f.write(ico) != ico.size()) {
    std::fprintf(stderr, "cannot write %s\n", path.string().c_str());
    std::exit(1);
  }
}

// A short two-note chime: 22050 Hz, 16-bit mono PCM.
void WriteWav(const fs::path& path) {
  const int rate = 22050;
  const double seconds = 0.42;
  const int n = static_cast<int>(rate * seconds);
  std::vector<int16_t> samples(n);
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / rate;
    double v = 0;
    auto note = [&](double start, double freq, double decay) {
      if (t < start) return;
      const double u = t - start;
      const double env = std::exp(-u * decay) * std::min(1.0, u * 400);
      v += env * (std::sin(2 * M_PI * freq * u) + 0.25 * std::sin(2 * M_PI * 2 * freq * u));
    };
    note(0.0, 880.0, 9.0);
    note(0.11, 1318.5, 7.0);
    const double fade = std::min(1.0, (seconds - t) * 40);
    samples[i] = static_cast<int16_t>(std::clamp(v * 0.32 * fade, -1.0, 1.0) * 32767);
  }
  std::ofstream out(path, std::ios::binary);
  auto le16 = [&](uint16_t v) { out.put(char(v & 0xFF)).put(char(v >> 8)); };
  auto le32 = [&](uint32_t v) { le16(v & 0xFFFF); le16(v >> 16); };
  const uint32_t data_bytes = static_cast<uint32_t>(n * 2);
  out.write("RIFF", 4);
  le32(36 + data_bytes);
  out.write("WAVEfmt ", 8);
  le32(16);
  le16(1);  // PCM
  le16(1);  // mono
  le32(rate);
  le32(rate * 2);
  le16(2);
  le16(16);
  out.write("data", 4);
  le32(data_bytes);
  for (int16_t s : samples) le16(static_cast<uint16_t>(s));
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", path.string().c_str());
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: nimbrel-skingen DATA_DIR [ICON_DIR]\n");
    return 2;
  }
  const fs::path data = argv[1];
  const Layout layout = ReadLayout(data / "cfg.ini");
  for (const auto& [folder, pal] : {std::pair<const char*, const Palette*>{"skins", &kDark}, {"skins_light", &kLight}}) {
    const fs::path dir = data / folder;
    // Start from an empty folder so that no stale file survives.
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    Generator(dir, *pal, layout).Run();
    std::printf("wrote %s\n", dir.string().c_str());
  }
  WriteIco(data / "appico.ico", kDark);
  WriteWav(data / "DrvSound.wav");
  std::printf("wrote appico.ico and DrvSound.wav\n");
  if (argc == 3) {
    WriteThemeIcons(argv[2], kDark);
    std::printf("wrote the theme icons in %s\n", argv[2]);
  }
  return 0;
}
