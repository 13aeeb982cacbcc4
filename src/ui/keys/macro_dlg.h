// The macro editor: the macro tree with its groups on the left, the event
// list of the selected macro on the right, recording with timing, auto
// delay, loop modes with the repeat count, the insert menu, and changing or
// deleting single events. Protected macros show one line and cannot be
// edited. Closing writes every changed macro.
#pragma once

#include <QElapsedTimer>

#include "ui/keys/macro_editor_base.h"
#include "ui/keys/macro_recorder.h"

namespace nimbrel {

// Insert menu items (menu ids, not event codes).
namespace insert_item {
inline constexpr int kKey = 247;
inline constexpr int kDelay = 249;
inline constexpr int kScroll = 250;
inline constexpr int kMove = 251;
}  // namespace insert_item

class CMacroDlg : public CMacroEditorBase {
 public:
  static constexpr int kRecordId = 60;
  static constexpr int kAutoDelayId = 61;
  static constexpr int kInsertId = 62;
  static constexpr int kNewBtnId = 63;
  static constexpr int kDeleteBtnId = 64;
  static constexpr int kChangeLineBtnId = 65;
  static constexpr int kDeleteLineBtnId = 66;

  CMacroDlg(UiServices& services, KeyPopups& popups, const MacroUsers* users, QWidget* owner);

  // Recording.
  void ToggleRecording();
  bool Recording() const { return recording_; }
  // One key event while recording (what key presses do).
  void RecordKey(std::uint8_t vk, bool down, std::uint64_t now_ms);
  // Insert menu items for the selected macro, and inserting one.
  std::vector<MenuItem> InsertItems() const;
  void Insert(int item);
  void ChangeLine();
  void DeleteLine();
  std::vector<MacroLine> Lines() const;
  void SetAutoDelay(bool on);

 protected:
  void ShowRecord(StMacro* record) override;
  void TakeLines(StMacro& record) override;
  void OnListMessage(std::uint32_t message, TreeNode node) override;
  void OnEditorCommand(std::uint32_t command) override;
  void OnOptionControls(bool shown) override;
  bool Busy() override { return recording_; }
  int RecordButtonId() const override { return kRecordId; }
  bool AutoDelayChecked() const override;
  bool event(QEvent* e) override;
  void PaintContent(QPainter& p) override;

 private:
  TreeNode AddLine(TreeNode after, const MacroLine& line, bool select);
  void SetLines(const std::vector<MacroLine>& lines);
  QImage LineImage(int kind) const;
  std::optional<std::uint8_t> AskKey();
  RecordLimits Limits() const;

  CPngBtn* record_btn_ = nullptr;
  CPngBtn* auto_delay_ = nullptr;
  CPngBtn* insert_btn_ = nullptr;
  std::array<QImage, 5> line_images_;
  bool recording_ = false;
  MacroRecorder recorder_;
  QElapsedTimer clock_;
};

}  // namespace nimbrel
