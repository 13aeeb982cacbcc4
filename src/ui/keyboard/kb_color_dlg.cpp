/*
 * Draws the keyboard picture as a fixed array of key cells and turns mouse input into key clicks
 * and band selections. Cells come from a keyboard description through KeyCellsFromDescription and
 * SetCells, which also hand the layout and picture size to the preview. SetPreview, timer ticks
 * and typed keys then copy each preview frame's colour and alpha into the cells. Render paints the
 * background, keyboard image, per-cell colours and outlines according to mode and draw type, and
 * paintEvent shows the result through one buffer. Clicks and bands are posted to the notify target
 * or the parent, and in edit mode a click also goes to the click hook.
 */
#include "ui/keyboard/kb_color_dlg.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "base/log.h"
#include "descriptions/key_info.h"
#include "descriptions/keyboard_description.h"

namespace nimbrel {
namespace {

// Virtual-key codes that Render searches for. 253 is the code KeyCellsFromDescription gives the
// second Enter.
constexpr int kVkEscape = 27;
constexpr int kVkKeypadEnter = 253;
constexpr int kVkEnter = 13;

// The clamp keeps any alpha in range; for example, 300 becomes 255 and -5 becomes 0.
QColor WithAlpha(Colour c, int alpha) {
  QColor q = ToQColor(c);
  q.setAlpha(std::clamp(alpha, 0, 255));
  return q;
}

// Built from origin and size, so QRect::right() is left + width - 1.
QRect ToQRect(const Rect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

// A 1-px frame whose right and bottom edges lie 1 px inside r.
void Frame(QPainter& p, const QRect& r, const QColor& c) {
  // An empty rect draws nothing. At height 2 or less only the top and bottom lines are drawn,
  // because there is no room for sides.
  if (r.width() <= 0 || r.height() <= 0) return;
  p.fillRect(QRect(r.left(), r.top(), r.width(), 1), c);
  p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), c);
  if (r.height() > 2) {
    p.fillRect(QRect(r.left(), r.top() + 1, 1, r.height() - 2), c);
    p.fillRect(QRect(r.right(), r.top() + 1, 1, r.height() - 2), c);
  }
}

// Used when the constructor is given no generator; the seed is the steady clock's current count.
std::unique_ptr<KbRandom> ClockRandom() {
  return std::make_unique<KbSeededRandom>(
      static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
}

}  // namespace

std::vector<KeyCell> KeyCellsFromDescription(const KeyboardDescription& kb) {
  std::vector<KeyCell> cells;
  // Only the first nKeyNum entries, capped at kKbCells, become cells; a negative count gives none.
  const int n = std::clamp(kb.nKeyNum, 0, kKbCells);
  bool enter_seen = false;
  for (int i = 0; i < n; ++i) {
    const KeyInfo& def = kb.g_defKEY[static_cast<std::size_t>(i)];
    KeyCell c;
    c.rc = def.rcKey.get();
    if (def.kind() == kKindKey) {
      // A lone modifier keeps its sided code beside its modifier bit.
      c.key_id = def.Key1 != 0 ? def.Key1 : def.ModVk;
      // The first Enter in description order keeps 13 and any later one becomes 253. For example,
      // main Enter then keypad Enter give 13 and 253, which is how Render finds the keypad Enter.
      if (c.key_id == kVkEnter) {
        if (enter_seen) c.key_id = kVkKeypadEnter;
        enter_seen = true;
      }
    }
    cells.push_back(c);
  }
  return cells;
}

CKBColorDlg::CKBColorDlg(const SkinContext& ctx, QWidget* parent, std::unique_ptr<KbRandom> rng)
    : MessageWidget(parent), ctx_(ctx), preview_(rng ? std::move(rng) : ClockRandom()) {
  // With every entry -1, SelectedList is empty until the first band.
  selList.fill(-1);
  imgKeyboard = LoadDefaultSkinImage(ctx_, "keyimg.png");
  if (imgKeyboard.isNull()) g_pfnLog("CKBColorDlg: keyimg.png is missing");
  setMouseTracking(true);
  // Falls back to 674x185 when the image is missing; FillFromDescription may resize again to rcKB.
  resize(imgKeyboard.isNull() ? QSize(674, 185) : imgKeyboard.size());
}

CKBColorDlg::~CKBColorDlg() = default;

void CKBColorDlg::FillFromDescription(const KeyboardDescription& kb) {
  // Options are set and the widget resized before SetCells, because SetCells passes the effect key
  // count and the current width and height to the preview.
  SetOptions(kb.KbDrawType, kb.FrameKey, kb.ClrKeyOv, kb.MaxEftKeyIndex);
  if (kb.rcKB.Width() > 0 && kb.rcKB.Height() > 0) resize(kb.rcKB.Width(), kb.rcKB.Height());
  SetCells(KeyCellsFromDescription(kb), kb.nKeyNum);
  // A negative UnRectKey.nKey means the keyboard has no non-rectangular key.
  if (kb.UnRectKey.nKey >= 0) SetKeyPath(kb.UnRectKey.nKey, kb.UnRectKey.points);
}

void CKBColorDlg::SetCells(const std::vector<KeyCell>& cells, int key_count) {
  // The whole array is reset, so cells beyond the new list end up blank rather than keeping old
  // values.
  cells_.fill(KeyCell{});
  for (std::size_t i = 0; i < cells.size() && i < cells_.size(); ++i) cells_[i] = cells[i];
  // nKeyCount bounds what HitTestKey and Render visit; cells past it stay stored but are not
  // hit-tested or drawn there.
  nKeyCount = std::clamp(key_count, 0, kCells);
  SyncPreviewCells();
  update();
}

void CKBColorDlg::SyncPreviewCells() {
  std::vector<KbPreviewCell> pc;
  // Every one of the kCells cells is handed over, blank ones included.
  for (const auto& c : cells_) pc.push_back({c.key_id, c.rc});
  preview_.SetCells(pc, nEffectKeyCount, width(), height());
}

void CKBColorDlg::SetOptions(int draw_type, int frame_style, Colour hover_colour, int effect_key_count) {
  nDrawType = draw_type;
  nFrameStyle = frame_style;
  clrHover = hover_colour;
  // A negative count is treated as 0.
  nEffectKeyCount = std::max(effect_key_count, 0);
  SyncPreviewCells();
}

void CKBColorDlg::SetMode(int mode) {
  nMode = mode;
  // Leaving colour mode stops the timer, and returning restarts it when a moving preview is set.
  UpdateTimer();
  update();
}

void CKBColorDlg::SetBackground(const QImage& slice) {
  imgBkg = slice;
  update();
}

void CKBColorDlg::ReloadSkin(const SkinContext& ctx) {
  ctx_ = ctx;
  imgKeyboard = LoadDefaultSkinImage(ctx_, "keyimg.png");
  update();
}

void CKBColorDlg::SetKeyPath(int index, const std::vector<Point>& points) {
  // A polygon needs three points; fewer leave the key a rectangle.
  if (index < 0 || index >= kCells || points.size() <= 2) return;
  nPathKey = index;
  pathKey.clear();
  for (const Point& p : points) pathKey << QPoint(p.x, p.y);
  update();
}

void CKBColorDlg::SetKeyFrame(int index, int flag) {
  if (index > kCells - 1) return;
  // A negative index means the selected key; nothing happens when no key is selected.
  if (index < 0) index = nSelKey;
  if (index < 0) return;
  cells_[static_cast<std::size_t>(index)].frame = flag;
  update();
}

void CKBColorDlg::SetKeyColour(int index, Colour colour) {
  if (index > kCells - 1) return;
  if (index < 0) index = nSelKey;
  if (index < 0) return;
  // The top byte is masked off, so only RGB is stored; 0 means the cell is not drawn.
  cells_[static_cast<std::size_t>(index)].colour = colour & 0xFFFFFF;
  update();
}

void CKBColorDlg::ClearColours(int count) {
  // The count is capped at kCells, and a zero or negative count clears nothing.
  for (int i = 0; i < std::min(count, kCells); ++i) cells_[static_cast<std::size_t>(i)].colour = 0;
  update();
}

int CKBColorDlg::FindKeyCell(int key_id) const {
  for (int i = 0; i < kCells; ++i)
    if (cells_[static_cast<std::size_t>(i)].key_id == key_id) return i;
  return -1;
}

// Cells are tested in index order and the first hit wins. The path key is tested only against its
// polygon, never its rectangle. Right and bottom are exclusive, so x == r.right misses.
int CKBColorDlg::HitTestKey(int x, int y) const {
  for (int i = 0; i < nKeyCount; ++i) {
    if (i == nPathKey) {
      if (pathKey.containsPoint(QPoint(x, y), Qt::OddEvenFill)) return i;
      continue;
    }
    const Rect& r = cells_[static_cast<std::size_t>(i)].rc;
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return i;
  }
  return -1;
}

std::vector<int> CKBColorDlg::SelectedList() const {
  std::vector<int> out;
  for (std::int16_t i : selList) {
    // The band fills the list from the front, so the entries before the first -1 are the whole
    // selection.
    if (i < 0) break;
    out.push_back(i);
  }
  return out;
}

void CKBColorDlg::ShowBand(const QRect& band) {
  rcBand = band;
  // A null rect hides the band.
  bSelecting = !band.isNull();
  update();
}

void CKBColorDlg::Post(std::uint32_t message, std::uintptr_t wParam) {
  // lParam is always 0. With neither a notify target nor a parent, PostUiMessage drops the
  // message.
  PostUiMessage(notify_ ? notify_ : parent(), message, wParam, 0);
}

// ------------------------------------------------------------------ preview

bool CKBColorDlg::SetPreview(const KbPreviewDescriptor& d) {
  // Above the preview's key capacity the call is refused before the timer or any cell is touched.
  if (nEffectKeyCount > kKbPreviewKeys) return false;
  // Stopping first lets UpdateTimer below start the timer again with the new preview's interval,
  // since UpdateTimer never restarts a running timer.
  timer_.stop();
  // On refusal the timer stays stopped and the cells keep their colours.
  if (!preview_.SetPreview(d, nDrawType == 1)) return false;
  for (auto& c : cells_) c.colour = 0;
  // The first frame is copied at once, so the picture shows it before the first tick.
  CopyPreviewFrame();
  bCaptureKeys = preview_.CapturesKeys();
  UpdateTimer();
  update();
  return true;
}

void CKBColorDlg::StopPreview() {
  timer_.stop();
  // Cell colours from the last frame are left in place.
  preview_.Clear();
  bCaptureKeys = false;
}

void CKBColorDlg::CopyPreviewFrame() {
  const auto& lights = preview_.Lights();
  // Every cell's colour and alpha are overwritten, including colours set through SetKeyColour.
  for (int i = 0; i < kCells; ++i) {
    cells_[static_cast<std::size_t>(i)].colour = lights[static_cast<std::size_t>(i)].colour;
    cells_[static_cast<std::size_t>(i)].alpha = lights[static_cast<std::size_t>(i)].alpha;
  }
}

// The timer runs only while the picture is shown, in colour mode, not
// frozen, with a preview that moves.
void CKBColorDlg::UpdateTimer() {
  const bool run = preview_.Active() && preview_.Interval() > 0 && isVisible() && !bFreeze && nMode == kColourMode;
  // Only an inactive timer is started, so a running one keeps its phase and interval.
  if (run && !timer_.isActive())
    timer_.start(preview_.Interval(), this);
  else if (!run)
    timer_.stop();
}

void CKBColorDlg::SetFreeze(bool freeze) {
  bFreeze = freeze;
  UpdateTimer();
}

void CKBColorDlg::Tick() {
  // Applies the same gates as the timer, so a direct call does nothing while frozen, outside
  // colour mode or without a preview.
  if (bFreeze || nMode != kColourMode || !preview_.Active()) return;
  preview_.Step();
  CopyPreviewFrame();
  update();
}

void CKBColorDlg::OnKeyPressed(int key_id) {
  // A typed key changes the picture only while a preview runs, and the frame is shown at once
  // instead of at the next tick.
  if (!preview_.Active()) return;
  preview_.OnKeyPressed(key_id);
  CopyPreviewFrame();
  update();
}

void CKBColorDlg::timerEvent(QTimerEvent* e) {
  // Only the preview timer is handled here; other timers go to the base class.
  if (e->timerId() == timer_.timerId())
    Tick();
  else
    MessageWidget::timerEvent(e);
}

void CKBColorDlg::showEvent(QShowEvent* e) {
  MessageWidget::showEvent(e);
  // UpdateTimer checks isVisible, which is true once the base show handling has run.
  UpdateTimer();
}

void CKBColorDlg::hideEvent(QHideEvent* e) {
  MessageWidget::hideEvent(e);
  timer_.stop();
}

// -------------------------------------------------------------------- mouse

void CKBColorDlg::mousePressEvent(QMouseEvent* e) {
  // Only the left button counts. A band starts only in colour mode with bands allowed; otherwise
  // the release alone does the hit test.
  if (e->button() != Qt::LeftButton) return;
  if (nMode == kColourMode && bBandAllowed) {
    ptBandStart = e->position().toPoint();
    rcBand = QRect(ptBandStart, ptBandStart);
    bSelecting = true;
  }
}

void CKBColorDlg::mouseMoveEvent(QMouseEvent* e) {
  const QPoint pt = e->position().toPoint();
  // While dragging a band the rect follows the cursor and is normalized, so dragging up or left
  // works; hover is not tracked meanwhile.
  if (bSelecting && (e->buttons() & Qt::LeftButton)) {
    rcBand = QRect(ptBandStart, pt).normalized();
    update();
    return;
  }
  const int hover = HitTestKey(pt.x(), pt.y());
  if (hover != nHoverKey) {
    nHoverKey = hover;
    // The hover outline is drawn only in edit mode, so only there does a change need a repaint.
    if (nMode == kEditMode) update();
  }
}

void CKBColorDlg::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  const QPoint pt = e->position().toPoint();
  bool band = false;
  if (bSelecting) {
    g_pfnLog("OnLButtonUp: m_bSelecting");
    bSelecting = false;
    const QRect r = QRect(ptBandStart, pt).normalized();
    // A band counts only when the horizontal drag is wider than cell 0. For example, with cell 0
    // 30 px wide, a 20 px drag falls through and is handled as a click at the release point.
    band = pt != ptBandStart && std::abs(pt.x() - ptBandStart.x()) > cells_[0].rc.Width();
    if (band) {
      selList.fill(-1);
      std::size_t n = 0;
      auto inside = [&](int x, int y) { return x >= r.left() && x <= r.right() && y >= r.top() && y <= r.bottom(); };
      for (int i = 0; i < kCells; ++i) {
        const Rect& c = cells_[static_cast<std::size_t>(i)].rc;
        // A cell is taken when any of its four corners lies in the band, with band edges
        // inclusive. All kCells cells are checked, not only the first nKeyCount.
        if (inside(c.left, c.top) || inside(c.right, c.top) || inside(c.left, c.bottom) || inside(c.right, c.bottom))
          selList[n++] = static_cast<std::int16_t>(i);
      }
      rcBand = QRect();
      update();
      // A band reports through the selected list with wParam 0, and the release is not hit-tested.
      Post(msg::kKbKeysSelected, 0);
      return;
    }
    rcBand = QRect();
    update();
  }
  const int hit = HitTestKey(pt.x(), pt.y());
  // A click off every key clears the selection but posts nothing.
  if (hit != nSelKey) {
    nSelKey = hit;
    update();
  }
  if (hit < 0) return;
  // Every key click is posted whatever the mode; the hook is called in addition only in edit mode.
  Post(msg::kKbKeyClicked, static_cast<std::uintptr_t>(hit));
  if (nMode == kEditMode && edit_click_) edit_click_(hit);
}

void CKBColorDlg::leaveEvent(QEvent* e) {
  MessageWidget::leaveEvent(e);
  // Leaving the widget cancels a band without selecting anything.
  if (bSelecting || !rcBand.isNull()) {
    bSelecting = false;
    rcBand = QRect();
    update();
  }
  if (nHoverKey >= 0) {
    nHoverKey = -1;
    if (nMode == kEditMode) update();
  }
}

// ----------------------------------------------------------------- painting

void CKBColorDlg::DrawOutline(QPainter& p, int i, Colour c) const {
  // The path key is outlined by its polygon; every other cell gets the 1-px frame of its
  // rectangle.
  if (i == nPathKey && !pathKey.isEmpty()) {
    p.setPen(ToQColor(c));
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(pathKey);
    return;
  }
  Frame(p, ToQRect(cells_[static_cast<std::size_t>(i)].rc), ToQColor(c));
}

void CKBColorDlg::DrawCell(QPainter& p, int i, bool filled_style) const {
  const KeyCell& c = cells_[static_cast<std::size_t>(i)];
  const int a = std::clamp(c.alpha, 0, 255);
  if (i == nPathKey && !pathKey.isEmpty()) {
    p.setPen(filled_style ? WithAlpha(kGrey, a) : Qt::NoPen);
    p.setBrush(WithAlpha(c.colour, a));
    p.drawPolygon(pathKey);
    return;
  }
  const QRect r = ToQRect(c.rc);
  // Filled style insets the colour by 1 px and rings it with a grey frame, both at the cell's
  // alpha.
  if (filled_style) {
    p.fillRect(r.adjusted(1, 1, -1, -1), WithAlpha(c.colour, a));
    Frame(p, r, WithAlpha(kGrey, a));
    return;
  }
  // Otherwise three nested layers fade outward. With alpha 200, a2 = 150 and a3 = 100: the
  // interior inset by 2 px is at 200, the inner ring at 150 and the outer ring at 100.
  const int a2 = a - a / 4;
  const int a3 = a2 - a2 / 3;
  p.fillRect(r.adjusted(2, 2, -2, -2), WithAlpha(c.colour, a));
  Frame(p, r.adjusted(1, 1, -1, -1), WithAlpha(c.colour, a2));
  Frame(p, r, WithAlpha(c.colour, a3));
}

void CKBColorDlg::Render(QImage& image) const {
  QPainter p(&image);
  const QRect all(0, 0, image.width(), image.height());
  if (!imgBkg.isNull()) p.drawImage(all, imgBkg);
  // Draw type 1 paints a dark block under the keys, then the colours, then the keyboard image last
  // on top. Other types draw the image first and the colours over it.
  if (nDrawType == 1) {
    const int esc = FindKeyCell(kVkEscape);
    const int kp_enter = FindKeyCell(kVkKeypadEnter);
    // The block is skipped when Esc or keypad Enter is missing, or when keypad Enter's rect has
    // right 0.
    if (esc >= 0 && kp_enter >= 0 && cells_[static_cast<std::size_t>(kp_enter)].rc.right != 0) {
      const Rect& a = cells_[static_cast<std::size_t>(esc)].rc;
      const Rect& b = cells_[static_cast<std::size_t>(kp_enter)].rc;
      // QRect from two points includes both, so subtracting 1 keeps the exclusive right and bottom
      // edges.
      p.fillRect(QRect(QPoint(a.left, a.top), QPoint(b.right - 1, b.bottom - 1)), QColor(0x14, 0x14, 0x14));
    }
  } else if (!imgKeyboard.isNull()) {
    p.drawImage(all, imgKeyboard);
  }
  if (nMode == kColourMode)
    for (int i = 0; i < nKeyCount; ++i)
      if (cells_[static_cast<std::size_t>(i)].colour != 0) DrawCell(p, i, nFrameStyle != 0);
  if (nDrawType == 1 && !imgKeyboard.isNull()) p.drawImage(all, imgKeyboard);
  // Edit mode draws outlines, then colours in the ring style, and the hover outline last so it
  // sits on top.
  if (nMode == kEditMode) {
    for (int i = 0; i < nKeyCount; ++i) {
      const KeyCell& c = cells_[static_cast<std::size_t>(i)];
      if (c.frame) DrawOutline(p, i, kFrameColour);
      if (c.colour != 0) DrawCell(p, i, false);
    }
    if (nHoverKey >= 0 && nHoverKey < nKeyCount) DrawOutline(p, nHoverKey, clrHover);
  }
  // The band is drawn only while selecting, as ShowBand or a drag sets it.
  if (bSelecting && !rcBand.isNull()) {
    p.setPen(ToQColor(kGrey));
    p.setBrush(Qt::NoBrush);
    p.drawRect(rcBand);
  }
}

void CKBColorDlg::paintEvent(QPaintEvent*) {
  // Whole picture each time, into one buffer, then onto the screen.
  QImage buffer(size(), QImage::Format_ARGB32_Premultiplied);
  // The transparent fill leaves areas without a background transparent on screen.
  buffer.fill(Qt::transparent);
  Render(buffer);
  QPainter(this).drawImage(0, 0, buffer);
}

}  // namespace nimbrel
