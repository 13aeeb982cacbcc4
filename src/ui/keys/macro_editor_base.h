// What the macro editor and the bullet editor share: the tree of records and
// groups on the left (from the macro or bullet folder), the management menu
// (new, group, rename, delete, import and export of a record and of a
// folder), the loop-mode radios with the repeat count, marking and saving of
// the selected record, and writing every changed record when the editor
// closes. The line list on the right is each editor's own.
#pragma once

#include <QLineEdit>
#include <array>
#include <memory>

#include "base/pacer.h"
#include "model/key_context.h"
#include "model/macro_library.h"
#include "model/macro_lookup.h"
#include "model/time_id.h"
#include "ui/controls/skin_menu.h"
#include "ui/keys/key_popups.h"
#include "ui/keys/keys_dialog.h"
#include "ui/keys/tree_ctrl_ex.h"

namespace nimbrel {

class MacroUsers;

// Management menu commands (mask bits).
namespace macro_cmd {
inline constexpr std::uint32_t kNew = 0x1;
inline constexpr std::uint32_t kNewGroup = 0x2;
inline constexpr std::uint32_t kDelete = 0x4;
inline constexpr std::uint32_t kExport = 0x8;
inline constexpr std::uint32_t kImport = 0x10;
inline constexpr std::uint32_t kRename = 0x20;
inline constexpr std::uint32_t kChangeLine = 0x40;
inline constexpr std::uint32_t kInsertMenu = 0x80;
inline constexpr std::uint32_t kImportFolder = 0x100;
inline constexpr std::uint32_t kExportFolder = 0x200;
inline constexpr std::uint32_t kDeleteLine = 0x400;
inline constexpr std::uint32_t kExportProtected = 0x800;
inline constexpr std::uint32_t kExportFolderProtected = 0x1000;
// Insert commands carry the item in bits 16..23 and this marker.
inline constexpr std::uint32_t kInsert = 128;
}  // namespace macro_cmd

class CMacroEditorBase : public CKeysDialog {
 public:
  static constexpr int kTreeId = 261;
  static constexpr int kListId = 262;
  static constexpr int kCountId = 263;
  static constexpr int kLoopId = 40;  // + 0 (repeat count), 1 (second text), 2 (third text)
  static constexpr int kSaveId = 50;

  // users: who holds which record (the delete guard); may be null.
  CMacroEditorBase(UiServices& services, KeyPopups& popups, MacroKind kind, const MacroUsers* users,
                   QWidget* owner);
  ~CMacroEditorBase() override;

  // Ends the editor: every changed record is written.
  void CloseEditor();
  // Writes every record of the tree that has changes; false when one failed
  // (its changes stay in the list for the next flush).
  bool FlushAll();

  // The management menu's entries for a mask (what a right-click shows).
  std::vector<std::pair<std::uint32_t, std::string>> MenuEntries(std::uint32_t mask) const;
  // Runs a management command as its menu item does.
  void RunCommand(std::uint32_t command);
  // Selects a node as a click does.
  void SelectNode(TreeNode node);
  // The right-click menu of the tree (mask by what was hit).
  std::uint32_t TreeMenuMask(TreeNode node) const;

  CTreeCtrlEx* Tree() const { return tree_; }
  CTreeCtrlEx* List() const { return list_; }
  QLineEdit* CountEdit() const { return count_; }
  CPngBtn* SaveButton() const { return save_btn_; }
  CPngBtn* LoopRadio(int i) const { return loops_[static_cast<std::size_t>(i)]; }
  // The record of the selected node, or null.
  StMacro* Current();
  const StMacro* Current() const;
  TreeNode CurrentNode() const { return cur_node_; }
  bool Protected();
  // Edits waiting to be saved (without AutoSaveMacro).
  std::uint32_t Pending() const { return pending_; }
  void SetLoopMode(int radio);
  void Save();

 protected:
  void OnMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override;
  void OnCommand(int id) override;
  void closeEvent(QCloseEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;

  // The line list of each editor.
  virtual void ShowRecord(StMacro* record) = 0;  // null: nothing selected
  virtual void TakeLines(StMacro& record) = 0;   // the lines into the record's events
  virtual void OnListMessage(std::uint32_t message, TreeNode node) = 0;
  virtual void OnEditorCommand(std::uint32_t command) = 0;  // line commands, inserts
  virtual void OnOptionControls(bool shown) = 0;  // the editor's own controls beside the options
  // Whether a button press is refused while recording, and the one button
  // that still answers then.
  virtual bool Busy() { return false; }
  virtual int RecordButtonId() const { return -1; }
  // The macro editor's auto-delay box (saved with the options).
  virtual bool AutoDelayChecked() const { return false; }

  // Marks edits of the selected record: bit 31 events, bit 30 options.
  void Mark(std::uint32_t bits);
  void ShowOptions(const StMacro* record);
  void ShowMessageText(std::string_view text_id_or_text);
  void OpenMenu(std::uint32_t mask, std::intptr_t tag = 0);
  void OpenItems(const std::vector<MenuItem>& items, QPoint anchor);
  const std::filesystem::path& Folder() const;
  MacroList& Records();
  const MacroList& Records() const;
  MacroKind Kind() const { return kind_; }
  const char* CountHintFormat() const { return "1 ~ %d"; }
  // The group new records go into.
  TreeNode TargetGroup() const;
  std::filesystem::path FolderOf(TreeNode group) const;
  std::optional<std::filesystem::path> FileOf(TreeNode node) const;
  // Adds a new record (joined to the list) under the target group, selects
  // it and writes it at once.
  TreeNode AddRecord(const StMacro& record, TreeNode group);
  std::uint32_t NewId();
  TimeIdMaker& Ids() { return ids_; }
  KeyPopups& popups_;
  KeyContext names_;
  std::uint64_t NowMs() const;

  void CmdNew();
  void CmdNewGroup();
  void CmdRename();
  void CmdDelete();
  void CmdExport(bool protect);
  void CmdImport();
  void CmdExportFolder(bool protect);
  void CmdImportFolder();
  bool MayDelete(std::uint32_t id);
  virtual std::string NewRecordPromptId() const { return "tc_macro_msg11"; }
  virtual void NewRecord();  // command 1

  CTreeCtrlEx* tree_ = nullptr;
  CTreeCtrlEx* list_ = nullptr;
  std::array<CPngBtn*, 3> loops_{};
  QLineEdit* count_ = nullptr;
  CPngBtn* save_btn_ = nullptr;
  TreeNode cur_node_ = kTreeTop;
  std::uint32_t pending_ = 0;
  bool third_loop_ = false;
  int opt_x_ = 490;

 private:
  void OnCountEdited(bool by_user);

  MacroKind kind_;
  const MacroUsers* users_;
  RealPacer pacer_;
  LocalClock clock_;
  TimeIdMaker ids_{pacer_, clock_};
  std::unique_ptr<CurrentSensorLookup> sensor_;
  std::unique_ptr<MacroListLookup> lookup_;
  bool closing_ = false;
  bool loading_ = false;
};

}  // namespace nimbrel
