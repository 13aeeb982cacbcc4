// The value pop-up: one or two labelled integer fields (the bullet editor's
// values). OK stores the entered numbers; close and Cancel leave the
// caller's values as they were.
#pragma once

#include <QString>
#include <array>

#include "ui/popups/popup_base.h"

class QLineEdit;

namespace nimbrel {

class CPngBtn;
struct UiServices;

class CQueryDlg : public CPopup {
 public:
  static constexpr int kFirstEditId = 547;

  // count 1 or 2 (others are taken as 1).
  CQueryDlg(const UiServices& services, QWidget* owner, const std::array<QString, 2>& labels,
            const std::array<int, 2>& values, int count);

  int Count() const { return count_; }
  QLineEdit* Field(int i) const { return edits_[static_cast<std::size_t>(i)]; }
  // After OK: the numbers entered; after a cancel: 0.
  std::array<int, 2> Values() const { return values_; }
  void Ok();

 protected:
  void paintEvent(QPaintEvent*) override;
  bool event(QEvent* e) override;
  void OnMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override;

 private:
  const UiServices& services_;
  int count_;
  std::array<QString, 2> labels_;
  std::array<int, 2> values_{};
  std::array<QLineEdit*, 2> edits_{};
};

// Runs the pop-up; on OK stores the entered integers into values and
// returns 1, else 2 with values unchanged (also for a missing array).
int AskValues(const UiServices& services, QWidget* owner, const std::array<QString, 2>& labels, int count,
              int* values);

}  // namespace nimbrel
