// The new-bullet dialog: a name and a few numbers from which a bullet is
// generated (shots, fire hold time, step delay, downward step, fire once).
#pragma once

#include "ui/keys/keys_dialog.h"

namespace nimbrel {

struct NewBulletValues {
  std::string name;
  int count = 0;
  int hold = 10;
  int step_delay = 10;
  int step_y = 10;  // 0..127: the step is a signed byte, larger would point upward
  bool fire_once = false;
};

class CNewBulletDlg : public CKeysDialog {
 public:
  static constexpr int kOkId = 10;
  static constexpr int kFireOnceId = 11;
  static constexpr int kMaxName = 50;

  CNewBulletDlg(UiServices& services, QWidget* owner);

  void OnOk();
  NewBulletValues Values() const { return values_; }
  QLineEdit* NameEdit() const { return name_; }
  QLineEdit* CountEdit() const { return count_; }
  QLineEdit* HoldEdit() const { return hold_; }
  QLineEdit* DelayEdit() const { return delay_; }
  QLineEdit* StepEdit() const { return step_; }
  void SetFireOnce(bool on);
  bool TipShown() const { return tip_; }

 protected:
  void OnCommand(int id) override;
  void PaintContent(QPainter& p) override;

 private:
  void OnNameEdited();
  void LimitCount();
  void LimitStep();

  QLineEdit* name_ = nullptr;
  QLineEdit* count_ = nullptr;
  QLineEdit* hold_ = nullptr;
  QLineEdit* delay_ = nullptr;
  QLineEdit* step_ = nullptr;
  CPngBtn* fire_once_ = nullptr;
  bool tip_ = false;
  NewBulletValues values_;
};

}  // namespace nimbrel
