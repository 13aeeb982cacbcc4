/*
 * Implements an image button, a drop-down built on it, and factories that load their skin images.
 * CPngBtn keeps one image per look, a caption, and hover, pressed and checked flags.
 * CurrentAppearance turns these flags into a look, an offset and a text colour, and paintEvent
 * draws from that. Mouse events update the flags, and a left release inside posts kCommand with
 * the control id to the parent. CComboBtn opens its active list as a skin menu on release; when
 * kMenuChoice comes back, it selects that value and posts kCommand itself. The factories build
 * nothing unless all three images load.
 */
#include "ui/controls/png_btn.h"

#include <algorithm>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include "base/log.h"
#include "base/user_prompts.h"
#include "ui/controls/skin_menu.h"

namespace nimbrel {

CPngBtn::CPngBtn(QWidget* owner) : MessageWidget(owner) {
  // Mouse tracking lets mouseMoveEvent see moves with no button held, which is how bHover gets
  // set; Qt's own hover attribute is switched off.
  setMouseTracking(true);
  setAttribute(Qt::WA_Hover, false);
}

void CPngBtn::SetImages(const QImage& normal, const QImage& over, const QImage& down,
                        const QRect& src) {
  auto cut = [&src](const QImage& image) {
    // With a valid src every look is cut to the same rectangle; otherwise the images are used
    // whole.
    return src.isValid() ? CropImage(image, src.x(), src.y(), src.width(), src.height()) : image;
  };
  imgNormal = cut(normal);
  imgOver = cut(over);
  imgDown = cut(down);
  // copy() gives the disabled look pixels of its own, so a change to one image never shows in the
  // other.
  imgDisabled = imgNormal.copy();
  update();
}

void CPngBtn::SetIcon(const QImage& icon, int icon_x) {
  imgIcon = icon;
  nIconX = icon_x;
  update();
}

void CPngBtn::SetCaption(const QString& text, int text_x) {
  strText = text;
  nTextX = text_x;
  update();
}

void CPngBtn::SetTextColours(Colour normal, Colour over, Colour down) {
  clrTextNr = normal;
  clrTextOv = over;
  clrTextDn = down;
  update();
}

void CPngBtn::SetChecked(bool checked) {
  // No repaint when the state is unchanged.
  if (bChecked == checked) return;
  bChecked = checked;
  update();
}

void CPngBtn::SetTipText(const QString& text) { setToolTip(text); }

// For push buttons, checked overrides pressed, hover and disabled, and only a pressed, unchecked
// button shifts. For check buttons, checked shows Down, or Disabled when disabled, and shifts only
// while also pressed. Unchecked check buttons go by hover, then disabled, then normal. Hover is
// tested before disabled in both modes.
CPngBtn::Appearance CPngBtn::CurrentAppearance() const {
  const bool disabled = !isEnabled();
  Appearance a;
  if (!bCheckMode) {
    if (bChecked) {
      a = {Look::Down, false, clrTextDn};
    } else if (bPressed) {
      a = {Look::Down, bPressShift, clrTextDn};
    } else if (bHover) {
      a = {Look::Over, false, clrTextOv};
    } else if (disabled) {
      a = {Look::Disabled, false, clrTextNr};
    } else {
      a = {Look::Normal, false, clrTextNr};
    }
  } else if (bChecked) {
    if (disabled) {
      a = {Look::Disabled, false, clrTextNr};
    } else {
      a = {Look::Down, bPressShift && bPressed, clrTextDn};
    }
  } else if (bHover) {
    a = {Look::Over, false, clrTextOv};
  } else if (disabled) {
    a = {Look::Disabled, false, clrTextNr};
  } else {
    a = {Look::Normal, false, clrTextNr};
  }
  return a;
}

// Look::None returns a static empty image, so the reference stays valid and isNull() is true.
const QImage& CPngBtn::ImageFor(Look look) const {
  static const QImage kNone;
  switch (look) {
    case Look::Normal: return imgNormal;
    case Look::Over: return imgOver;
    case Look::Down: return imgDown;
    case Look::Disabled: return imgDisabled;
    case Look::None: break;
  }
  return kNone;
}

void CPngBtn::paintEvent(QPaintEvent*) {
  // Qt paints widgets through a back buffer, so this is the off-screen pass.
  QPainter p(this);
  if (!imgBkg.isNull()) p.drawImage(QPoint(0, 0), imgBkg);
  const Appearance a = CurrentAppearance();
  // The pressed offset is one pixel left and one down; the icon and caption use the same offset,
  // and the caption rectangle also loses a pixel of width.
  const QPoint shift = a.shifted ? QPoint(-1, 1) : QPoint(0, 0);
  const QImage& image = ImageFor(a.look);
  if (!image.isNull()) p.drawImage(shift, image);
  // In check mode the icon is never drawn.
  if (!bCheckMode && !imgIcon.isNull()) {
    const QPoint at(nIconX, (height() - imgIcon.height()) / 2);
    p.drawImage(at + (bPressed && bPressShift ? QPoint(-1, 1) : QPoint(0, 0)), imgIcon);
  }
  if (!strText.isEmpty()) {
    QRect r = CaptionRect();
    if (bPressed && bPressShift) r = r.translated(-1, 1).adjusted(0, 0, -1, 0);
    int flags = nTextFormat;
    // A format of 0 means none was set: one line, centred vertically, and centred horizontally
    // unless a positive nTextX aligns it left.
    if (flags == 0) {
      flags = Qt::TextSingleLine | Qt::AlignVCenter | (nTextX <= 0 ? Qt::AlignHCenter : Qt::AlignLeft);
    }
    p.setFont(font());
    p.setPen(ToQColor(a.text));
    // A word-wrapped caption is drawn whole; a single-line one goes through ShownCaption, which
    // elides it at the right.
    p.drawText(r, flags, (flags & Qt::TextWordWrap) ? strText : ShownCaption());
  }
  if (bFrameDebug) DrawDebugFrame(p, rect());
}

QRect CPngBtn::CaptionRect() const {
  // A rectangle set through SetTextRect wins; otherwise the whole button, starting at nTextX when
  // that is positive.
  return rcText ? *rcText : rect().adjusted(nTextX > 0 ? nTextX : 0, 0, 0, 0);
}

QString CPngBtn::ShownCaption() const {
  return QFontMetrics(font()).elidedText(strText, Qt::ElideRight, CaptionRect().width());
}

void CPngBtn::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  // An auto-toggling check button flips on press, so it stays flipped even when the release lands
  // outside.
  if (bCheckMode && bAutoToggle) bChecked = !bChecked;
  bPressed = true;
  update();
}

void CPngBtn::mouseReleaseEvent(QMouseEvent* e) {
  // A release with no press recorded here does nothing.
  if (e->button() != Qt::LeftButton || !bPressed) return;
  bPressed = false;
  update();
  // Clicked fires only when the release is inside the button; releasing outside cancels the click.
  if (rect().contains(e->position().toPoint())) Clicked();
}

// A double click counts as a second press, so two fast clicks post two commands.
void CPngBtn::mouseDoubleClickEvent(QMouseEvent* e) { mousePressEvent(e); }

void CPngBtn::mouseMoveEvent(QMouseEvent* e) {
  const bool inside = rect().contains(e->position().toPoint());
  // This branch clears hover only while the left button is held; otherwise leaveEvent clears it.
  if (inside && !bHover) {
    bHover = true;
    update();
  } else if (!inside && bHover && (e->buttons() & Qt::LeftButton)) {
    // Dragging off a held button: it no longer looks pressed.
    bHover = false;
    update();
  }
  // While the left button is held, the pressed look follows whether the pointer is inside, so
  // moving back in restores it before the release.
  if (e->buttons() & Qt::LeftButton) {
    const bool was = bPressed;
    bPressed = inside;
    if (was != bPressed) update();
  }
}

void CPngBtn::leaveEvent(QEvent*) {
  bHover = false;
  update();
}

void CPngBtn::changeEvent(QEvent* e) {
  if (e->type() == QEvent::EnabledChange) update();
  MessageWidget::changeEvent(e);
}

void CPngBtn::Clicked() {
  // The control id travels as wParam and the button's widget pointer as lParam.
  PostUiMessage(parentWidget(), msg::kCommand, static_cast<std::uintptr_t>(nCtrlId),
                reinterpret_cast<std::intptr_t>(static_cast<QWidget*>(this)));
}

// ---- CComboBtn ----

CComboBtn::CComboBtn(QWidget* owner) : CPngBtn(owner) {}

QRect CComboBtn::CaptionRect() const {
  const QRect r = CPngBtn::CaptionRect();
  // A square as wide as the button's height is kept free at the right, so a 120-wide rectangle on
  // a 24-high button becomes 96 wide; min keeps the width from going negative.
  return r.adjusted(0, 0, -std::min(height(), r.width()), 0);
}

void CComboBtn::AddItem(int list, std::int32_t value, const QString& text) {
  if (list < 0 || list >= kLists) return;
  // An out-of-range list index is ignored, and the text is cut to kMaxText characters.
  lists_[list].push_back({value, text.left(kMaxText)});
}

void CComboBtn::ClearList(int list) {
  if (list >= 0 && list < kLists) lists_[list].clear();
}

void CComboBtn::SetActiveList(int list) {
  if (list >= 0 && list < kLists) nActiveList = list;
}

const std::vector<ComboItem>& CComboBtn::Items(int list) const {
  // An out-of-range index reads list 0.
  return lists_[(list >= 0 && list < kLists) ? list : 0];
}

void CComboBtn::SelectItem(int position) {
  const auto& items = lists_[nActiveList];
  if (position < 0 || position >= static_cast<int>(items.size())) {
    // Beyond the list is treated like "none": a position never reads past it.
    nSelPos = -1;
    nSelValue = -1;
    SetCaption(QString(), nTextX);
    if (ctx_.settings && ctx_.settings->nBtnTips) SetTipText(QString());
    return;
  }
  nSelPos = position;
  nSelValue = items[position].value;
  SetCaption(items[position].text, nTextX);
  // A caption cut to fit is shown whole as the tip.
  const bool cut = ShownCaption() != items[position].text;
  // A tip is set when tips are on or the caption is cut. A tip that was there only for a cut
  // caption is cleared once the new caption fits; any other tip is left alone.
  if ((ctx_.settings && ctx_.settings->nBtnTips) || cut) {
    SetTipText(items[position].text);
  } else if (bTipForCut) {
    SetTipText(QString());
  }
  bTipForCut = cut;
}

int CComboBtn::SelectValue(std::int32_t value) {
  const auto& items = lists_[nActiveList];
  // Only the first kMaxShown items can be chosen, the same ones OpenList shows; a value found only
  // later returns 0 and keeps the selection.
  const int n = std::min<int>(kMaxShown, static_cast<int>(items.size()));
  for (int i = 0; i < n; ++i) {
    if (items[i].value == value) {
      SelectItem(i);
      return 1;
    }
  }
  return 0;
}

void CComboBtn::OpenList() {
  const auto& items = lists_[nActiveList];
  if (items.empty()) return;
  const int n = std::min<int>(kMaxShown, static_cast<int>(items.size()));
  std::vector<MenuItem> menu;
  for (int i = 0; i < n; ++i) menu.push_back({kMenuTopLevel, items[i].value, items[i].text});

  MenuParams params;
  params.owner = this;
  params.item_height = kItemHeight;
  // A positive nPopWidth overrides the default width: the button less 4, so a list placed at x = 2
  // stays inside the button's edges.
  params.width = nPopWidth > 0 ? nPopWidth : width() - 4;
  QPoint at = mapToGlobal(QPoint(2, height()));
  QRect usable;
  if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) usable = s->availableGeometry();
  // When the list would run past the bottom of the screen's usable area, it opens above the button
  // instead.
  if (usable.isValid() && at.y() + 20 * n > usable.bottom() + 1) {
    at = mapToGlobal(QPoint(2, 0)) - QPoint(0, kItemHeight * n);
  }
  params.anchor = at;
  if (ctx_.settings) {
    params.clr_nr = ctx_.settings->clrMenuTxtNr;
    params.clr_ov = ctx_.settings->clrMenuTxtOv;
    params.clr_dn = ctx_.settings->clrMenuTxtDn;
  }
  if (!ctx_.skin_dir.empty()) params.images = MenuImagePaths(ctx_.skin_dir);
  params.font = ctx_.app_font;
  params.tag = nCtrlId;
  // nSelValue is -1 when nothing is selected.
  params.checked_id = nSelValue;
  CreateMenuEx(params, menu);
}

void CComboBtn::mouseReleaseEvent(QMouseEvent* e) {
  // The release is not passed on: a drop-down sends its command only after
  // a choice in its list.
  if (e->button() != Qt::LeftButton) return;
  // The press flag is cleared even on a release with no press; the list opens only after a press
  // here and a release inside.
  const bool was_pressed = bPressed;
  bPressed = false;
  update();
  if (was_pressed && rect().contains(e->position().toPoint())) OpenList();
}

// Double clicks set no press, so the release that follows does not open the list again.
void CComboBtn::mouseDoubleClickEvent(QMouseEvent*) {}

void CComboBtn::OnMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t) {
  if (message != msg::kMenuChoice) return;
  // The menu is destroyed before the selection; a value outside the first kMaxShown items sends no
  // command.
  DestroyMenuEx();
  if (SelectValue(static_cast<std::int32_t>(wParam)) == 0) return;
  PostUiMessage(parentWidget(), msg::kCommand, static_cast<std::uintptr_t>(nCtrlId),
                reinterpret_cast<std::intptr_t>(static_cast<QWidget*>(this)));
}

// ---- creation helpers ----

namespace {

bool SameSize(const QImage& a, const QImage& b) { return a.size() == b.size(); }

// Loads and checks a set; empty optional when the button must not be made.
struct ImageSet {
  QImage nr, ov, dn;
};

std::optional<ImageSet> LoadButtonSet(const SkinContext& ctx, std::string_view normal,
                                      std::string_view over, std::string_view down) {
  // All three images load before any check, so a size mismatch is reported even when a missing
  // image then refuses the set.
  ImageSet set{LoadSkinImage(ctx, normal), LoadSkinImage(ctx, over), LoadSkinImage(ctx, down)};
  // Only sets that exist can be unequal; a missing image is reported by its
  // absence (no button) below.
  const bool all = !set.nr.isNull() && !set.ov.isNull() && !set.dn.isNull();
  // A mismatch is only logged and shown; a complete set is still used.
  if (!set.nr.isNull() && ((!set.ov.isNull() && !SameSize(set.nr, set.ov)) ||
                           (!set.dn.isNull() && !SameSize(set.nr, set.dn)))) {
    const std::string text = "The size of " + std::string(normal) + " is not equal";
    g_pfnLog("CreatePngBtn, %s", text.c_str());
    if (ctx.prompts) ctx.prompts->MessageBox("", text);
  }
  if (!all) {
    g_pfnLog("CreatePngBtn, %.*s: image missing", static_cast<int>(normal.size()), normal.data());
    return std::nullopt;
  }
  return set;
}

void SetupButton(const SkinContext& ctx, CPngBtn& btn, const QImage& owner_bkg, const ImageSet& set,
                 bool bCheckMode, bool bTips, const QString& caption, int x, int y, bool bPressShift) {
  // The button takes the normal image's size, and its background slice is cut from owner_bkg at
  // the same place and size.
  btn.setGeometry(x, y, set.nr.width(), set.nr.height());
  btn.SetImages(set.nr, set.ov, set.dn);
  if (ctx.settings) {
    btn.SetTextColours(ctx.settings->clrBtnTxtNr, ctx.settings->clrBtnTxtOv, ctx.settings->clrBtnTxtDn);
  } else {
    // Fixed text colours stand in when there are no settings.
    btn.SetTextColours(Rgb(200, 200, 200), Rgb(255, 255, 255), Rgb(67, 156, 200));
  }
  btn.bCheckMode = bCheckMode;
  btn.bPressShift = bPressShift;
  btn.SetCaption(caption);
  if (bTips && !caption.isEmpty()) btn.SetTipText(caption);
  if (!owner_bkg.isNull()) btn.SetBackground(CropImage(owner_bkg, x, y, set.nr.width(), set.nr.height()));
  btn.bFrameDebug = FrameDebugOn(ctx);
  btn.setFont(ButtonFont(&ctx));
  btn.show();
}

}  // namespace

CPngBtn* CreatePngBtn(const SkinContext& ctx, QWidget* owner, const QImage& owner_bkg,
                      std::string_view normal, std::string_view over, std::string_view down,
                      bool bCheckMode, bool bTips, const QString& caption, int x, int y,
                      bool bPressShift) {
  auto set = LoadButtonSet(ctx, normal, over, down);
  if (!set) return nullptr;
  auto* btn = new CPngBtn(owner);
  SetupButton(ctx, *btn, owner_bkg, *set, bCheckMode, bTips, caption, x, y, bPressShift);
  return btn;
}

CComboBtn* CreateComboBtn(const SkinContext& ctx, QWidget* owner, const QImage& owner_bkg,
                          std::string_view normal, std::string_view over, std::string_view down,
                          bool bTips, const QString& caption, int x, int y) {
  auto set = LoadButtonSet(ctx, normal, over, down);
  if (!set) return nullptr;
  auto* btn = new CComboBtn(owner);
  // The context is set before setup, so the combo's settings are there for its tips and list.
  btn->SetContext(ctx);
  SetupButton(ctx, *btn, owner_bkg, *set, false, bTips, caption, x, y, false);
  return btn;
}

void ReskinButtons(const SkinContext& ctx, const QImage& owner_bkg,
                   const std::vector<CPngBtn*>& buttons, std::string_view normal,
                   std::string_view over, std::string_view down) {
  const QImage nr = LoadSkinImage(ctx, normal);
  if (nr.isNull()) {
    g_pfnLog("ReskinButtons, %.*s: image missing", static_cast<int>(normal.size()), normal.data());
    return;
  }
  QImage ov = LoadSkinImage(ctx, over);
  QImage dn = LoadSkinImage(ctx, down);
  // A missing over or down image falls back to the normal one; unlike the factories, only the
  // normal image is required, and sizes are not compared.
  if (ov.isNull()) ov = nr;
  if (dn.isNull()) dn = nr;
  for (CPngBtn* btn : buttons) {
    if (btn == nullptr) continue;
    const QRect r = btn->geometry();
    // The background is cut at the button's current position in the new normal size, before the
    // resize.
    btn->SetBackground(owner_bkg.isNull() ? QImage() : CropImage(owner_bkg, r.x(), r.y(), nr.width(), nr.height()));
    btn->resize(nr.size());
    btn->SetImages(nr, ov, dn);
    // A skin may carry its own text colours.
    if (ctx.settings) btn->SetTextColours(ctx.settings->clrBtnTxtNr, ctx.settings->clrBtnTxtOv, ctx.settings->clrBtnTxtDn);
    // Combos also take the new context, so their lists use the new skin's images and colours.
    if (auto* combo = dynamic_cast<CComboBtn*>(btn)) combo->SetContext(ctx);
  }
}

}  // namespace nimbrel
