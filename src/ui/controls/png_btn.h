// The one button class of the skinned windows: push buttons, check boxes,
// radio-style pairs, tabs and picture buttons, drawn from a three-image set
// (_nr, _ov, _dn) with an optional icon and caption. A click is sent to the
// owner (the parent widget) as msg::kCommand with the control id. CComboBtn
// turns the button into a drop-down list shown as a skinned menu.
#pragma once

#include <QImage>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ui/controls/skin.h"
#include "ui/controls/ui_message.h"

namespace nimbrel {

class CPngBtn : public MessageWidget {
 public:
  explicit CPngBtn(QWidget* owner);

  // The three state images, each cut to src when src is valid; the disabled
  // image is a copy of the normal one. The button keeps its size.
  void SetImages(const QImage& normal, const QImage& over, const QImage& down,
                 const QRect& src = QRect());
  void SetIcon(const QImage& icon, int icon_x = 5);
  void SetBackground(const QImage& slice) { imgBkg = slice; update(); }
  void SetCaption(const QString& text, int text_x = 0);
  QString Caption() const { return strText; }
  void SetTextRect(std::optional<QRect> rect) { rcText = rect; update(); }
  void SetTextColours(Colour normal, Colour over, Colour down);
  void SetTextFormat(int qt_alignment_flags) { nTextFormat = qt_alignment_flags; update(); }
  void SetChecked(bool checked);  // repaints only on change
  bool IsChecked() const { return bChecked; }
  void SetTipText(const QString& text);
  void SetCtrlId(int id) { nCtrlId = id; }
  int CtrlId() const { return nCtrlId; }

  // Which image and caption colour a paint uses, from the state rules.
  enum class Look { None, Normal, Over, Down, Disabled };
  struct Appearance {
    Look look = Look::Normal;
    bool shifted = false;  // drawn one pixel left and down
    Colour text = 0;
  };
  Appearance CurrentAppearance() const;
  const QImage& ImageFor(Look look) const;
  // Where the caption is drawn, and the caption as drawn there: cut with an
  // ellipsis when it does not fit (never mid-letter at the edge).
  virtual QRect CaptionRect() const;
  QString ShownCaption() const;
  bool IsPressed() const { return bPressed; }
  bool IsHover() const { return bHover; }

  bool bCheckMode = false;
  bool bAutoToggle = false;
  bool bPressShift = false;
  bool bFrameDebug = false;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void changeEvent(QEvent* e) override;
  // The click: by default the command to the owner.
  virtual void Clicked();

  QImage imgNormal, imgOver, imgDown, imgDisabled, imgIcon, imgBkg;
  int nIconX = 5;
  QString strText;
  int nTextX = 0;
  std::optional<QRect> rcText;
  Colour clrTextNr = Rgb(200, 200, 200);
  Colour clrTextOv = Rgb(100, 100, 100);
  Colour clrTextDn = Rgb(0, 0, 0);
  int nTextFormat = 0;
  bool bChecked = false;
  bool bHover = false;
  bool bPressed = false;
  int nCtrlId = 0;
};

// One item of a drop-down list: a value and a text of at most 40 characters.
struct ComboItem {
  std::int32_t value = 0;
  QString text;
};

class CComboBtn : public CPngBtn {
 public:
  static constexpr int kLists = 4;
  static constexpr int kMaxShown = 20;  // items offered by the pop-up and SelectValue
  static constexpr int kItemHeight = 25;
  static constexpr int kMaxText = 40;

  explicit CComboBtn(QWidget* owner);

  // The caption stays left of the arrow, which takes the square at the
  // right end of the drop-down's image.
  QRect CaptionRect() const override;

  // The skin the pop-up list is drawn from and the menu colours; kept as a
  // copy, and renewed by ReskinButtons after a skin change.
  void SetContext(const SkinContext& ctx) { ctx_ = ctx; }
  void AddItem(int list, std::int32_t value, const QString& text);
  void ClearList(int list);
  void SetActiveList(int list);
  int ActiveList() const { return nActiveList; }
  const std::vector<ComboItem>& Items(int list) const;
  // position < 0 clears the selection.
  void SelectItem(int position);
  // Selects the first of the first 20 items with this value; 0 when none.
  int SelectValue(std::int32_t value);
  int SelectedPos() const { return nSelPos; }
  std::int32_t SelectedValue() const { return nSelValue; }
  void SetPopupWidth(int width) { nPopWidth = width; }
  // Builds and shows the pop-up list (what a click does).
  void OpenList();

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void OnMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override;

 private:
  SkinContext ctx_;
  std::array<std::vector<ComboItem>, kLists> lists_;
  int nActiveList = 0;
  int nSelPos = -1;
  std::int32_t nSelValue = -1;
  int nPopWidth = 0;
  bool bTipForCut = false;  // the tip shows a caption cut to fit
};

// Loads the three images from the skin folder and creates the button at
// (x, y) with the normal image's size. Unequal sizes show "The size of %s is
// not equal" and go on; when any image is absent nothing is created and the
// result is null. The button belongs to owner.
CPngBtn* CreatePngBtn(const SkinContext& ctx, QWidget* owner, const QImage& owner_bkg,
                      std::string_view normal, std::string_view over, std::string_view down,
                      bool bCheckMode, bool bTips, const QString& caption, int x, int y,
                      bool bPressShift = false);
CComboBtn* CreateComboBtn(const SkinContext& ctx, QWidget* owner, const QImage& owner_bkg,
                          std::string_view normal, std::string_view over, std::string_view down,
                          bool bTips, const QString& caption, int x, int y);

// Re-applies a skin to existing buttons (null entries are skipped): missing
// over or down images fall back to the normal one; a missing normal image
// leaves the buttons as they were.
void ReskinButtons(const SkinContext& ctx, const QImage& owner_bkg,
                   const std::vector<CPngBtn*>& buttons, std::string_view normal,
                   std::string_view over, std::string_view down);

}  // namespace nimbrel
