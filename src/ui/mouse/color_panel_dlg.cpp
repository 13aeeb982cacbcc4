/*
 * A modal colour dialog with a palette grid, a spectrum bar, R, G and B fields and a preview of
 * clrCur. A press and release over the palette or the spectrum sets clrCur and rewrites the
 * fields. Typing in a field re-reads all three fields into clrCur, and OK reads them once more and
 * accepts only when no value exceeds 255. The spectrum image and a click both go through
 * SpectrumColour. The dialog's last position is kept in one process-wide static for the next
 * panel.
 */
#include "ui/mouse/color_panel_dlg.h"

#include <QIntValidator>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpressionValidator>

#include "base/user_prompts.h"
#include "ui/controls/png_btn.h"
#include "ui/main/page.h"
#include "ui/mouse/mouse_ui_common.h"

namespace nimbrel {
namespace {

// Control ids of the OK and close buttons, which arrive as the wParam of msg::kCommand.
constexpr int kOkId = 1;
constexpr int kCloseId = 2;

// The palette, 0xAARRGGBB, row by row.
constexpr std::uint32_t kPalette[5][8] = {
    {0xFFFFFFFF, 0xFFFFC0C0, 0xFFFFE0C0, 0xFFFFFFC0, 0xFFC0FFC0, 0xFFC0FFFF, 0xFFC0C0FF, 0xFFFFC0FF},
    {0xFFE0E0E0, 0xFFFF8080, 0xFFFFE080, 0xFFFFFF80, 0xFF80FF80, 0xFF80FFFF, 0xFF8080FF, 0xFFFF80FF},
    {0xFFC0C0C0, 0xFFFF0000, 0xFFFFC000, 0xFFFFFF00, 0xFF00FF00, 0xFF00FFFF, 0xFF0000FF, 0xFFFF69B4},
    {0xFF808080, 0xFFC00000, 0xFFFF8000, 0xFFC0C000, 0xFF00C000, 0xFF00C0C0, 0xFF0000C0, 0xFFC000C0},
    {0xFF404040, 0xFF800000, 0xFF804000, 0xFF808000, 0xFF008000, 0xFF008080, 0xFF000080, 0xFF800080},
};

// The spectrum's stops: position along the bar and colour (0xAARRGGBB).
struct Stop {
  double at;
  std::uint32_t argb;
};
constexpr Stop kSpectrum[] = {{0.0, 0xFF0000FF},  {0.15, 0xFF670874}, {0.3, 0xFFFF0080}, {0.45, 0xFFFF8000},
                              {0.6, 0xFFFFFF00}, {0.75, 0xFF00FF00}, {1.0, 0xFFFF0000}};

// Passes the red, green and blue bytes to Rgb and drops the alpha byte.
Colour FromArgb(std::uint32_t argb) {
  return Rgb(static_cast<int>((argb >> 16) & 0xFF), static_cast<int>((argb >> 8) & 0xFF),
             static_cast<int>(argb & 0xFF));
}

constexpr std::array<QPoint, 3> kFieldAt = {QPoint(300, 110), QPoint(300, 138), QPoint(300, 166)};
constexpr int kFieldW = 55, kFieldH = 20;

}  // namespace

Colour CColorPanelDlg::PaletteColour(int row, int column) {
  // Out of range gives 0 rather than reading past the table.
  if (row < 0 || row >= kRows || column < 0 || column >= kColumns) return 0;
  return FromArgb(kPalette[row][column]);
}

Colour CColorPanelDlg::SpectrumColour(int x) {
  const int w = SpectrumRect().width();
  // The pixel's centre along the bar, 0..1; the last pixel takes the last stop.
  const double t = w <= 1 ? 0.0 : std::clamp(static_cast<double>(x) / (w - 1), 0.0, 1.0);
  // The loop stops at the last segment at the latest, so t = 1 falls in it with f = 1, and a t
  // exactly on a stop stays in the earlier segment with f = 1. Example: t = 0.5 moves past the
  // stops at 0.15, 0.3 and 0.45 and stops before 0.6, so f = (0.5 - 0.45) / 0.15 ≈ 0.33.
  std::size_t i = 0;
  while (i + 2 < std::size(kSpectrum) && t > kSpectrum[i + 1].at) ++i;
  const Stop& a = kSpectrum[i];
  const Stop& b = kSpectrum[i + 1];
  const double f = (t - a.at) / (b.at - a.at);
  auto channel = [&](int shift) {
    const double ca = (a.argb >> shift) & 0xFF;
    const double cb = (b.argb >> shift) & 0xFF;
    return static_cast<int>(ca + (cb - ca) * f + 0.5);
  };
  return Rgb(channel(16), channel(8), channel(0));
}

std::optional<Colour> CColorPanelDlg::ColourAt(QPoint p) {
  // Palette cells are tried first, then the spectrum; a point in neither gives nothing.
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c)
      if (CellRect(r, c).contains(p)) return PaletteColour(r, c);
  if (SpectrumRect().contains(p)) return SpectrumColour(p.x() - SpectrumRect().x());
  return std::nullopt;
}

std::optional<QPoint>& CColorPanelDlg::RememberedPos() {
  // A function-local static: one position shared by every panel in the process, empty until the
  // first panel closes.
  static std::optional<QPoint> pos;
  return pos;
}

CColorPanelDlg::CColorPanelDlg(const UiServices* services, QWidget* parent, nimbrel::Colour initial)
    : MessageDialog(parent), services_(services), clrCur(initial & 0xFFFFFF) {
  setFixedSize(kWidth, kHeight);
  // The spectrum is drawn from the same function a click reads, so what the
  // user sees is what the click takes.
  spectrum_ = QImage(SpectrumRect().size(), QImage::Format_RGB32);
  for (int x = 0; x < spectrum_.width(); ++x) {
    const QColor c = ToQColor(SpectrumColour(x));
    for (int y = 0; y < spectrum_.height(); ++y) spectrum_.setPixelColor(x, y, c);
  }
  const QFont font = PageFont(services_);
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    auto* f = new QLineEdit(this);
    f->setGeometry(QRect(kFieldAt[i], QSize(kFieldW, kFieldH)));
    // Allows up to three digits, so 999 can be typed; ReadFields turns down anything over 255.
    f->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), f));
    f->setFont(font);
    f->setFrame(false);
    f->setStyleSheet(QStringLiteral("QLineEdit { color: rgb(200,200,200); background: black; }"));
    // textEdited fires on typing only, not on setText, so SetCurrent writing the fields does not
    // call back here.
    connect(f, &QLineEdit::textEdited, this, [this] { ReadFields(); });
    fields_[i] = f;
  }
  // Without services there are no buttons, so ok_ and close_ stay null, which the next lines
  // check.
  if (services_) {
    const SkinContext& ctx = services_->skin;
    ok_ = CreatePngBtn(ctx, this, QImage(), "btn_nr.png", "btn_ov.png", "btn_ov.png", false, false,
                       QString::fromStdString(services_->Text("tc_ok")), 275, 221);
    close_ = CreatePngBtn(ctx, this, QImage(), "exit_nr.png", "exit_ov.png", "exit_ov.png", false, false,
                          QString(), 350, 5);
  }
  if (ok_) ok_->SetCtrlId(kOkId);
  if (close_) close_->SetCtrlId(kCloseId);
  SetCurrent(clrCur, true);
  if (RememberedPos()) {
    move(*RememberedPos());
  } else {
    CenterOverParent(this, kWidth, kHeight);
  }
}

CColorPanelDlg::~CColorPanelDlg() = default;

void CColorPanelDlg::SetCurrent(nimbrel::Colour c, bool write_fields) {
  clrCur = c & 0xFFFFFF;
  if (write_fields) {
    // The fields go R, G, B from the low byte up, so 0x0000FF shows 255, 0, 0.
    const int parts[3] = {static_cast<int>(clrCur & 0xFF), static_cast<int>((clrCur >> 8) & 0xFF),
                          static_cast<int>((clrCur >> 16) & 0xFF)};
    for (std::size_t i = 0; i < fields_.size(); ++i) fields_[i]->setText(QString::number(parts[i]));
  }
  update();
}

bool CColorPanelDlg::ReadFields() {
  int parts[3] = {};
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    bool ok = false;
    const int v = fields_[i]->text().toInt(&ok);
    parts[i] = ok ? v : 0;  // empty or not a number counts as 0
  }
  for (int v : parts) {
    // Any part over 255 shows a warning and leaves clrCur as it was; this runs on every edit, so
    // the keystroke that makes 300 warns at once.
    if (v > 255) {
      if (services_ && services_->prompts) services_->prompts->MessageBox("Warning", "The maximum RGB value is 255.");
      return false;
    }
  }
  SetCurrent(Rgb(parts[0], parts[1], parts[2]), false);
  return true;
}

void CColorPanelDlg::OnOk() {
  // The fields are read again, so an over-range value keeps the panel open.
  if (ReadFields()) accept();
}

void CColorPanelDlg::OnMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t) {
  if (message != msg::kCommand) return;
  if (wParam == kOkId) OnOk();
  if (wParam == kCloseId) reject();
}

void CColorPanelDlg::done(int result) {
  // accept() and reject() both end here, so the position is stored on OK and on close.
  RememberedPos() = pos();
  MessageDialog::done(result);
}

void CColorPanelDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(0x0F, 0x0F, 0x0F));
  p.setPen(QColor(58, 58, 58));
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c) p.fillRect(CellRect(r, c), ToQColor(PaletteColour(r, c)));
  const QRect pv = PreviewRect();
  p.fillRect(pv, ToQColor(clrCur));
  p.setPen(QColor(200, 200, 200));
  p.drawRect(pv.adjusted(0, 0, -1, -1));
  p.drawImage(SpectrumRect().topLeft(), spectrum_);
  p.setFont(PageFont(services_));
  const char* labels[3] = {"R", "G", "B"};
  for (std::size_t i = 0; i < 3; ++i) {
    const QRect band(kFieldAt[i].x() - 20, kFieldAt[i].y(), 15, kFieldH);
    p.drawText(band, Qt::AlignRight | Qt::AlignVCenter, QString::fromLatin1(labels[i]));
  }
}

void CColorPanelDlg::mousePressEvent(QMouseEvent* e) {
  const QPoint at = e->position().toPoint();
  // A left press on a colour is only remembered; the colour is taken on release.
  if (e->button() == Qt::LeftButton && ColourAt(at)) {
    press_ = at;
    return;
  }
  MessageDialog::mousePressEvent(e);
}

void CColorPanelDlg::mouseMoveEvent(QMouseEvent* e) {
  // Moves are held back from MessageDialog while a colour press is down.
  if (!press_) MessageDialog::mouseMoveEvent(e);
}

void CColorPanelDlg::mouseReleaseEvent(QMouseEvent* e) {
  if (press_) {
    press_.reset();
    // Takes the colour under the release point, which may differ from the press point; a release
    // off any colour changes nothing.
    if (auto c = ColourAt(e->position().toPoint())) SetCurrent(*c, true);
    return;
  }
  MessageDialog::mouseReleaseEvent(e);
}

}  // namespace nimbrel
