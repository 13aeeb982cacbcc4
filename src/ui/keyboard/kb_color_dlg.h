// The keyboard picture: the keyboard image with one cell over each key. In
// edit mode it outlines keys and reports clicks (the main window opens the
// function picker); in colour mode it shows a colour per key, lets the user
// click or rubber-band keys for the per-key colour effect, and plays the
// lighting preview of the effect being edited, fed with keys typed on the
// real keyboard while the effect reacts to them.
#pragma once

#include <QBasicTimer>
#include <QImage>
#include <QPolygon>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "descriptions/global_settings.h"
#include "ui/controls/skin.h"
#include "ui/controls/ui_message.h"
#include "ui/preview/keyboard_preview.h"

namespace nimbrel {

struct KeyboardDescription;

struct KeyCell {
  Colour colour = 0;  // 0 = no colour (nothing drawn)
  int alpha = 200;    // 0..255
  int frame = 0;      // edit mode: the key is outlined
  int key_id = 0;     // virtual-key code, sided modifiers, 253 keypad Enter; 0 = none
  Rect rc;            // picture pixels
};

namespace msg {
inline constexpr std::uint32_t kKbKeyClicked = 1153;   // wParam = cell index
inline constexpr std::uint32_t kKbKeysSelected = 1154;  // the selected list holds them
}  // namespace msg

class CKBColorDlg : public MessageWidget {
 public:
  static constexpr int kCells = kKbCells;
  static constexpr int kEditMode = 1;
  static constexpr int kColourMode = 2;
  static constexpr Colour kFrameColour = 0x0000FF;
  static constexpr Colour kGrey = 0xC8C8C8;

  // Loads "keyimg.png" from the default skins folder and sizes the picture
  // to rcKB; the preview's random numbers come from rng (a clock seed when
  // null). Starts in colour mode with the timer stopped.
  CKBColorDlg(const SkinContext& ctx, QWidget* parent, std::unique_ptr<KbRandom> rng = nullptr);
  ~CKBColorDlg() override;

  // The cells from the keyboard description as the main window fills them:
  // key id, the key's rectangle, alpha 200, no colour, and the outline of
  // the non-rectangular key. Also takes the picture options (KbDrawType,
  // FrameKey, ClrKeyOv, MaxEftKeyIndex).
  void FillFromDescription(const KeyboardDescription& kb);
  // Cells and options one by one (tests, the tour).
  void SetCells(const std::vector<KeyCell>& cells, int key_count);
  void SetOptions(int draw_type, int frame_style, Colour hover_colour, int effect_key_count);

  void SetMode(int mode);
  int Mode() const { return nMode; }
  // The main window's background under the picture (may be null).
  void SetBackground(const QImage& slice);
  void ReloadSkin(const SkinContext& ctx);

  void SetKeyPath(int index, const std::vector<Point>& points);
  void SetKeyFrame(int index, int flag);
  void SetKeyColour(int index, Colour colour);
  void ClearColours(int count = kCells);
  int FindKeyCell(int key_id) const;
  int HitTestKey(int x, int y) const;
  const KeyCell& Cell(int i) const { return cells_[static_cast<std::size_t>(i)]; }
  int KeyCount() const { return nKeyCount; }

  int SelectedKey() const { return nSelKey; }
  void SetSelectedKey(int i) { nSelKey = i; update(); }
  int HoverKey() const { return nHoverKey; }
  void SetHoverKey(int i) { nHoverKey = i; update(); }
  // The keys selected by the last band, in cell order (the list's entries
  // before the first -1).
  std::vector<int> SelectedList() const;
  void SetBandAllowed(bool allowed) { bBandAllowed = allowed; }
  bool BandAllowed() const { return bBandAllowed; }
  // A band as if being drawn (the tour shows one).
  void ShowBand(const QRect& band);

  // Where 1153 and 1154 go (the parent until set).
  void SetNotifyTarget(QObject* target) { notify_ = target; }
  // Called on a key click in edit mode (the function picker); may be empty.
  void SetEditClickHook(std::function<void(int cell)> hook) { edit_click_ = std::move(hook); }

  // The preview: refused (false) when the effect key count is above 140.
  bool SetPreview(const KbPreviewDescriptor& d);
  void StopPreview();
  bool PreviewActive() const { return preview_.Active(); }
  bool CapturesKeys() const { return bCaptureKeys; }
  void OnKeyPressed(int key_id);
  // The main window holds the preview still around its pop-ups.
  void SetFreeze(bool freeze);
  bool Frozen() const { return bFreeze; }
  bool TimerRunning() const { return timer_.isActive(); }
  // One timer tick (tests and the tour step frames without waiting).
  void Tick();
  const KbPreview& Preview() const { return preview_; }

  // Paints the picture into image (its size is the picture's).
  void Render(QImage& image) const;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  void timerEvent(QTimerEvent* e) override;

 private:
  void Post(std::uint32_t message, std::uintptr_t wParam);
  void UpdateTimer();
  void SyncPreviewCells();
  void CopyPreviewFrame();
  void DrawCell(QPainter& p, int i, bool filled_style) const;
  void DrawOutline(QPainter& p, int i, Colour c) const;

  SkinContext ctx_;
  std::array<KeyCell, kCells> cells_{};
  int nKeyCount = 0;
  int nMode = kColourMode;
  QImage imgKeyboard;
  QImage imgBkg;
  int nDrawType = 0;
  int nFrameStyle = 1;
  Colour clrHover = 0;
  int nEffectKeyCount = 0;
  int nSelKey = -1;
  int nHoverKey = -1;
  int nPathKey = -1;
  QPolygon pathKey;
  QRect rcBand;
  QPoint ptBandStart;
  bool bSelecting = false;
  bool bBandAllowed = false;
  std::array<std::int16_t, kCells> selList{};
  KbPreview preview_;
  bool bCaptureKeys = false;
  bool bFreeze = false;
  QBasicTimer timer_;
  QObject* notify_ = nullptr;
  std::function<void(int)> edit_click_;
};

// The virtual-key code of a key cell: the key's code for plain keys (the
// sided modifiers and Windows keys as they are), 253 for the second Enter
// (the keypad's), 0 for keys of other kinds.
std::vector<KeyCell> KeyCellsFromDescription(const KeyboardDescription& kb);

}  // namespace nimbrel
