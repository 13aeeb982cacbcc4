// The small pop-ups the key pages ask for: a key capture (the message
// pop-up's keystroke mode), a number, a move or scroll value, and a bullet
// step. Drawn on the message background like the other pop-ups.
#pragma once

#include <QElapsedTimer>
#include <array>

#include "model/key_context.h"
#include "ui/keys/combo_capture.h"
#include "ui/keys/key_popups.h"
#include "ui/keys/keys_dialog.h"

namespace nimbrel {

class CComboBtn;

class CKeyCaptureDlg : public CKeysDialog {
 public:
  static constexpr int kOkId = 10;
  static constexpr int kCancelId = 11;
  static constexpr int kCheckId = 30;

  CKeyCaptureDlg(UiServices& services, const KeyPopups& keys, std::string_view prompt, bool combo_rec,
                 QWidget* owner);
  void CaptureKey(std::uint8_t vk, bool down, std::uint64_t now_ms);
  CapturedKeys Result() const;

 protected:
  bool event(QEvent* e) override;
  void OnCommand(int id) override;
  void PaintContent(QPainter& p) override;

 private:
  const KeyPopups& keys_;
  QString prompt_;
  bool combo_rec_;
  ComboCapture capture_;
  QElapsedTimer clock_;
  CPngBtn* box_ = nullptr;
  std::array<CPngBtn*, 4> checks_{};
  KeyContext names_;
};

// A prompt with one edit: a number (digits only), or X and Y of a step.
class CValueDlg : public CKeysDialog {
 public:
  static constexpr int kOkId = 10;
  static constexpr int kCancelId = 11;
  static constexpr int kCodeId = 12;
  enum class Mode { kNumber, kStep, kMove, kScroll };

  CValueDlg(UiServices& services, Mode mode, std::string_view prompt, long initial, QWidget* owner,
            MoveValue move = {});
  std::optional<long> Number() const;
  std::pair<int, int> Step() const;
  MoveValue Move() const;
  QLineEdit* First() const { return first_; }
  QLineEdit* Second() const { return second_; }

 protected:
  void OnCommand(int id) override;
  void PaintContent(QPainter& p) override;

 private:
  Mode mode_;
  QString prompt_;
  QLineEdit* first_ = nullptr;
  QLineEdit* second_ = nullptr;
  CComboBtn* code_ = nullptr;
};

}  // namespace nimbrel
