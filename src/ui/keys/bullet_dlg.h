// The bullet editor: the bullet tree on the left, the lines of the selected
// bullet (steps, delays, fire, press and release) on the right, a property
// panel for the selected line, add shot, the insert submenu, and the
// new-bullet dialog. Management and saving follow the macro editor.
#pragma once

#include "ui/keys/event_lines.h"
#include "ui/keys/macro_editor_base.h"
#include "ui/keys/new_bullet_dlg.h"

namespace nimbrel {

class CBulletDlg : public CMacroEditorBase {
 public:
  static constexpr int kAddId = 60;
  static constexpr int kDelId = 61;
  static constexpr int kNewId = 62;
  static constexpr int kDeleteBulletId = 63;

  CBulletDlg(UiServices& services, KeyPopups& popups, const MacroUsers* users, QWidget* owner);

  std::vector<BulletLine> Lines() const;
  void AddShot();
  void DeleteLine();
  std::vector<MenuItem> LineMenu(bool on_line) const;
  void Insert(int item);
  // The property panel's edits (value or X, and Y).
  QLineEdit* ValueEdit() const { return value_; }
  QLineEdit* YEdit() const { return y_; }
  void SelectLine(TreeNode node);
  // What OK of the new-bullet dialog does with its values.
  TreeNode CreateBullet(const NewBulletValues& v);

 protected:
  void ShowRecord(StMacro* record) override;
  void TakeLines(StMacro& record) override;
  void OnListMessage(std::uint32_t message, TreeNode node) override;
  void OnEditorCommand(std::uint32_t command) override;
  void OnOptionControls(bool shown) override;
  void NewRecord() override;
  void PaintContent(QPainter& p) override;

 private:
  TreeNode AddLine(TreeNode after, const BulletLine& line, bool select);
  bool Full() const;
  void OnPanelEdited();
  void SetLines(const std::vector<BulletLine>& lines);
  std::uint8_t FireCode();

  std::array<QImage, 5> images_;
  QLineEdit* value_ = nullptr;
  QLineEdit* y_ = nullptr;
  std::vector<CPngBtn*> own_buttons_;
  bool panel_loading_ = false;
};

}  // namespace nimbrel
