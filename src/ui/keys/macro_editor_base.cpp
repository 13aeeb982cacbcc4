/*
 * Shared base of the macro and bullet editors: it builds a record tree and an event list from the
 * settings and skin, scans the kind's folder into the tree, and keeps the tree, the in-memory
 * record list and the files on disk in step. Selecting a node clears unsaved edits, fills the loop
 * radios and repeat count, then hands the record to the subclass through ShowRecord. Edits only
 * set pending_ bits through Mark; Save turns them into record fields and writes the file, either
 * at once under auto save or when the save button is pressed. Menu picks, buttons and key releases
 * all go through OnMessage, OnCommand and RunCommand, and are refused while the subclass reports
 * Busy. FlushAll on close writes every record still marked changed.
 */
#include "ui/keys/macro_editor_base.h"

#include <QCloseEvent>
#include <QCursor>
#include <QKeyEvent>
#include <chrono>
#include <cstdio>
#include <system_error>

#include "base/log.h"
#include "base/user_prompts.h"
#include "descriptions/text_table.h"
#include "model/macro_files.h"
#include "model/macro_guard.h"
#include "ui/controls/caption_fit.h"
#include "ui/controls/skin_menu.h"
#include "ui/keys/macro_names.h"

namespace nimbrel {

namespace fs = std::filesystem;

namespace {
// A stored rectangle is used only if it has positive width and height; {0,0,0,0} or one with right
// <= left falls back to the built-in rectangle.
Rect SettingRect(const Rect& r, const Rect& fallback) { return r.right > r.left && r.bottom > r.top ? r : fallback; }

// One management menu row: the command bit that the menu returns and the text table id of its
// caption.
struct MenuRow {
  std::uint32_t bit;
  const char* text_id;
};
// The management menu in its order.
constexpr MenuRow kMenuRows[] = {
    {macro_cmd::kNew, "tc_macro_msg5"},          {macro_cmd::kNewGroup, "tc_macro_msg6"},
    {macro_cmd::kExport, "tc_macro_msg4"},       {macro_cmd::kExportProtected, "tc_macro_msg32"},
    {macro_cmd::kImport, "tc_macro_msg3"},       {macro_cmd::kRename, "tc_macro_msg20"},
    {macro_cmd::kChangeLine, "tc_macro_msg7"},   {macro_cmd::kDelete, "tc_macro_msg10"},
    {macro_cmd::kDeleteLine, "tc_macro_msg10"},  {macro_cmd::kImportFolder, "tc_macro_msg21"},
    {macro_cmd::kExportFolder, "tc_macro_msg22"}, {macro_cmd::kExportFolderProtected, "tc_macro_msg33"},
    {macro_cmd::kInsertMenu, "tc_macro_loop"},
};
}  // namespace

// Bullet editors use fixed tree and list rectangles, while macro editors take them from the
// settings with fallbacks.
CMacroEditorBase::CMacroEditorBase(UiServices& services, KeyPopups& popups, MacroKind kind, const MacroUsers* users,
                                   QWidget* owner)
    : CKeysDialog(services, owner, "macro_nr.png", QSize(660, 420)), popups_(popups), kind_(kind), users_(users) {
  const GlobalSettings& g = G();
  // The third loop radio is offered only when the mouse firmware value is non-zero and the
  // keyboard one is zero.
  third_loop_ = g.nMsFw != 0 && g.nKbFw == 0;
  opt_x_ = g.nMacroOptX > 0 ? g.nMacroOptX : 490;
  // names_ keeps raw pointers to sensor_ and lookup_, so both must live as long as this editor.
  sensor_ = std::make_unique<CurrentSensorLookup>(*services.desc);
  if (services.macros) {
    lookup_ = std::make_unique<MacroListLookup>(services.macros->macros, services.macros->bullets);
    // From the first opening on, the mouse events the product allows.
    services.macros->mouse_mask.EditorOpened(g.nMacroHasMsKey);
  }
  names_.settings = services.gVar;
  const TextTable* texts = services.texts;
  // The lambda keeps the table pointer, not the text, and gives an empty string when no table
  // exists.
  names_.texts = [texts](std::string_view id) { return texts ? texts->Text(id) : std::string(); };
  names_.sensor = sensor_.get();
  names_.macros = lookup_.get();

  const Rect tr = kind == MacroKind::kBullet ? Rect{25, 44, 240, 354} : SettingRect(g.rcMacroList, {40, 46, 230, 356});
  const Rect lr = kind == MacroKind::kBullet ? Rect{255, 44, 470, 354} : SettingRect(g.rcKeyList, {250, 46, 440, 356});
  const QImage open = LoadSkinImage(services.skin, "open.png");
  const QImage closed = LoadSkinImage(services.skin, "close.png");
  tree_ = new CTreeCtrlEx(this, kTreeId);
  list_ = new CTreeCtrlEx(this, kListId);
  tree_->setGeometry(tr.left, tr.top, tr.right - tr.left, tr.bottom - tr.top);
  list_->setGeometry(lr.left, lr.top, lr.right - lr.left, lr.bottom - lr.top);
  for (CTreeCtrlEx* t : {tree_, list_}) {
    t->SetColours(g.clrLstBoxTxtNr, g.clrBtnTxtDn, g.clrBtnTxtOv);
    t->SetGroupImages(open, closed);
    // With transparent lists, each tree gets the part of the dialog background that lies under its
    // own geometry.
    if (g.nListTrans != 0) t->SetBackground(CropImage(Background(), t->x(), t->y(), t->width(), t->height()));
  }
  // The list reports repeated clicks, so a click on a line that is already selected still reaches
  // OnListMessage.
  list_->SetReportRepeatClicks(true);

  static const char* const kLoopTexts[] = {"tc_macro_loop1", "tc_macro_loop2", "tc_macro_loop3"};
  for (int i = 0; i < 3; ++i) {
    // Radios sit 36 pixels apart from y 120 and use ids kLoopId, kLoopId+1 and kLoopId+2, which
    // OnCommand maps back to 0..2.
    CPngBtn* r = MakeButton("radio_nr.png", "radio_ov.png", "radio_dn.png", T(kLoopTexts[i]), opt_x_, 120 + i * 36,
                            kLoopId + i, true);
    if (r) {
      // The caption beside the radio is part of the button; the rows are
      // 36 pixels apart, room for a second line.
      SetBackgroundCaptionColours(*r, g);
      FitLabel(*r, 20, width() - 4, 36);
    }
    // A null button is stored too; every later use of loops_ checks for null.
    loops_[static_cast<std::size_t>(i)] = r;
  }
  count_ = MakeEdit(QRect(opt_x_ + 20, 138, 60, 18), 5);
  // Only user edits reach OnCountEdited this way; setText from ShowOptions does not fire
  // textEdited.
  connect(count_, &QLineEdit::textEdited, this, [this] { OnCountEdited(true); });
  save_btn_ = MakeButton("btn_nr.png", "btn_ov.png", "btn_ov.png", T("tc_macro_msg19"), opt_x_, 330, kSaveId);
  // The save button stays hidden until Mark finds pending changes with auto save off.
  if (save_btn_) save_btn_->hide();

  // Without a macro store the tree stays empty and Folder() is an empty path.
  if (services.macros) {
    if (kind == MacroKind::kBullet)
      ScanBulletFolder(Folder(), tree_, kTreeTop, nullptr,
                       MacroScan::Load(kind, g, services.macros->mouse_mask.Current()));
    else
      ScanMacroFolder(Folder(), tree_, kTreeTop, nullptr, MacroScan::Load(kind, g, services.macros->mouse_mask.Current()));
  }
  // The editors show the empty options once their own controls exist.
}

CMacroEditorBase::~CMacroEditorBase() = default;

// Milliseconds of the steady clock; only differences between two calls mean anything, not the
// absolute value.
std::uint64_t CMacroEditorBase::NowMs() const {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

const fs::path& CMacroEditorBase::Folder() const {
  // A function-local static lets the reference stay valid when there is no macro store.
  static const fs::path kNone;
  return services().macros ? services().macros->FolderFor(kind_) : kNone;
}

// Both Records() overloads assume services().macros is set; callers check it first.
MacroList& CMacroEditorBase::Records() { return services().macros->ListFor(kind_); }
const MacroList& CMacroEditorBase::Records() const {
  return kind_ == MacroKind::kBullet ? services().macros->bullets : services().macros->macros;
}

// Null for the tree top, a node no longer in the tree, a group, or a missing store; otherwise the
// record whose id the node holds.
const StMacro* CMacroEditorBase::Current() const {
  if (cur_node_ == kTreeTop || !tree_->Contains(cur_node_) || tree_->IsGroup(cur_node_) || !services().macros)
    return nullptr;
  return Records().FindMacro(tree_->Value(cur_node_));
}

StMacro* CMacroEditorBase::Current() {
  // Reuses the const checks, then looks the record up again to get a mutable pointer.
  if (!static_cast<const CMacroEditorBase*>(this)->Current()) return nullptr;
  return Records().FindMacro(tree_->Value(cur_node_));
}

bool CMacroEditorBase::Protected() {
  const StMacro* m = Current();
  return m && m->protection == kMacroProtected;
}

void CMacroEditorBase::ShowMessageText(std::string_view id) {
  if (!services().prompts) return;
  const std::string& text = services().Text(id);
  // When the table has no text for the id, the id itself is shown.
  services().prompts->ShowMessage(text.empty() ? std::string(id) : text);
}

std::uint32_t CMacroEditorBase::NewId() { return NewMacroId(ids_, Records()); }

// ------------------------------------------------------------------ selection

void CMacroEditorBase::SelectNode(TreeNode node) {
  // The tree top is always accepted, so SelectNode(kTreeTop) clears the editor even with an empty
  // tree.
  if (node != kTreeTop && !tree_->Contains(node)) return;
  // Leaving a record drops the edits that were not saved.
  pending_ = 0;
  if (save_btn_) save_btn_->hide();
  tree_->Select(node);
  cur_node_ = node;
  // Current() reads cur_node_, so it must be set before this call.
  StMacro* m = Current();
  ShowOptions(m);
  ShowRecord(m);
}

void CMacroEditorBase::ShowOptions(const StMacro* m) {
  // loading_ tells OnCountEdited that text changes now come from code and must not mark the
  // record.
  loading_ = true;
  const bool shown = m != nullptr && m->protection != kMacroProtected;
  for (int i = 0; i < 3; ++i)
    if (CPngBtn* r = loops_[static_cast<std::size_t>(i)]) r->setVisible(shown && (i < 2 || third_loop_));
  int radio = 0;
  if (m) {
    const std::uint32_t mode = m->loop_mode.get();
    // Stored loop mode and radio index differ: mode 0 is radio 0 (repeat count), mode 2 is radio
    // 1, mode 1 is radio 2; Save reverses the mapping.
    radio = mode == 2 ? 1 : mode == 1 ? 2 : 0;
    for (int i = 0; i < 3; ++i)
      if (CPngBtn* r = loops_[static_cast<std::size_t>(i)]) r->SetChecked(i == radio);
    count_->setText(QString::number(m->repeat_count.get()));
  }
  // The count edit is shown only for radio 0, the mode that uses the repeat count.
  count_->setVisible(shown && radio == 0);
  OnOptionControls(shown);
  loading_ = false;
  update();
}

void CMacroEditorBase::SetLoopMode(int radio) {
  // Radio indices outside 0..2 and protected or missing records are ignored.
  if (!Current() || Protected() || radio < 0 || radio > 2) return;
  for (int i = 0; i < 3; ++i)
    if (CPngBtn* r = loops_[static_cast<std::size_t>(i)]) r->SetChecked(i == radio);
  count_->setVisible(radio == 0);
  Mark(kMacroHeaderChanged);
}

// Empty stays empty; 0 becomes 1; above the maximum becomes the maximum.
void CMacroEditorBase::OnCountEdited(bool by_user) {
  const QString t = count_->text();
  if (t.isEmpty()) return;
  bool ok = false;
  const long v = t.toLong(&ok);
  // A limit of 0 or less in the settings means 65535.
  const int max = G().limits.nMacroMaxLoop > 0 ? G().limits.nMacroMaxLoop : 65535;
  // Examples with max 65535: "0" becomes "1"; "70000" or text that is not a number becomes "65535"
  // with the cursor at the end; "12" typed by the user marks the header.
  if (ok && v == 0) {
    count_->setText(QStringLiteral("1"));
  } else if (!ok || v > max) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", max);
    count_->setText(QString::fromLatin1(buf));
    count_->setCursorPosition(static_cast<int>(count_->text().size()));
  } else if (by_user && !loading_) {
    Mark(kMacroHeaderChanged);
  }
}

// ------------------------------------------------------------------ saving

void CMacroEditorBase::Mark(std::uint32_t bits) {
  // Protected records and an empty selection collect no pending bits.
  if (!Current() || Protected()) return;
  pending_ |= bits;
  // With auto save on, each edit writes the record at once; otherwise the bits pile up until Save
  // or until the selection changes.
  if (G().nAutoSaveMacro != 0) {
    Save();
  } else if (save_btn_) {
    save_btn_->show();
  }
}

void CMacroEditorBase::Save() {
  StMacro* m = Current();
  if (!m) return;
  if (m->protection != kMacroProtected) {
    if (pending_ & kMacroHeaderChanged) {
      // The last checked radio wins; with none checked the mode falls back to radio 0.
      int radio = 0;
      for (int i = 0; i < 3; ++i)
        if (loops_[static_cast<std::size_t>(i)] && loops_[static_cast<std::size_t>(i)]->IsChecked()) radio = i;
      // Only the macro kind stores the auto delay flag.
      if (kind_ == MacroKind::kMacro) m->auto_delay = AutoDelayChecked() ? 1 : 0;
      m->loop_mode = radio == 1 ? 2u : radio == 2 ? 1u : 0u;
      if (radio == 0) {
        bool ok = false;
        const long c = count_->text().toLong(&ok);
        // A count that is unreadable or 0 or less is stored as 1.
        m->repeat_count = static_cast<std::uint16_t>(ok && c > 0 ? c : 1);
      }
    }
    // Events are copied from the list into the record only when they were marked changed.
    if (pending_ & kMacroEventsChanged) TakeLines(*m);
    // The pending bits go into the record's flags, which the flush functions read to decide what
    // to write.
    m->flags = m->flags.get() | pending_;
  }
  pending_ = 0;
  if (save_btn_) save_btn_->hide();
  // Even a protected record goes through the flush, though nothing was changed in it.
  if (kind_ == MacroKind::kBullet) Flush_Dirty_Macro_MCB(*tree_, cur_node_, Records(), Folder());
  else Flush_Dirty_Macro(*tree_, cur_node_, Records(), Folder());
}

bool CMacroEditorBase::FlushAll() {
  if (!services().macros) return true;
  bool ok = true;
  tree_->ForEachChild(
      kTreeTop,
      [&](TreeNode n, const CTreeCtrlEx::NodeRecord& rec, const std::string&) {
        if (rec.type == kTreeItem) {
          // The flush runs before "&& ok", so a failure does not skip writing the later records.
          ok = (kind_ == MacroKind::kBullet ? Flush_Dirty_Macro_MCB(*tree_, n, Records(), Folder())
                                            : Flush_Dirty_Macro(*tree_, n, Records(), Folder())) &&
               ok;
        }
        return false;
      },
      true);
  return ok;
}

void CMacroEditorBase::CloseEditor() {
  // closing_ makes a nested call during FlushAll or EndDialog return at once.
  if (closing_) return;
  closing_ = true;
  FlushAll();
  EndDialog(kCancel);
  closing_ = false;
}

void CMacroEditorBase::closeEvent(QCloseEvent* e) {
  // Records are written before the base class handles the close.
  FlushAll();
  CKeysDialog::closeEvent(e);
}

// ------------------------------------------------------------------ menus

std::vector<std::pair<std::uint32_t, std::string>> CMacroEditorBase::MenuEntries(std::uint32_t mask) const {
  std::vector<std::pair<std::uint32_t, std::string>> out;
  for (const MenuRow& r : kMenuRows) {
    // Rows keep the order of kMenuRows; a row appears only if its bit is set in the mask.
    if (!(mask & r.bit)) continue;
    // The protected export rows are hidden when the setting for the encrypt option is 0.
    if ((r.bit == macro_cmd::kExportProtected || r.bit == macro_cmd::kExportFolderProtected) &&
        G().nShowEncryptOpt == 0)
      continue;
    out.emplace_back(r.bit, services().Text(r.text_id));
  }
  return out;
}

std::uint32_t CMacroEditorBase::TreeMenuMask(TreeNode node) const {
  const bool bullets = kind_ == MacroKind::kBullet;
  // Masks depend on node kind, editor kind and whether the folder setting is on; the top node has
  // its own masks.
  if (node == kTreeTop) {
    if (bullets) return G().nMacroDir != 0 ? 0x1312 : 0x10;
    return G().nMacroDir != 0 ? 0x1313 : 0x11;
  }
  if (tree_->IsGroup(node)) return 0x1337;
  return bullets ? 0x1B28 : 0x1B3F;
}

void CMacroEditorBase::OpenItems(const std::vector<MenuItem>& items, QPoint anchor) {
  MenuParams params;
  params.owner = this;
  params.anchor = anchor;
  params.clr_nr = G().clrMenuTxtNr;
  params.clr_ov = G().clrMenuTxtOv;
  params.clr_dn = G().clrMenuTxtDn;
  params.images = MenuImagePaths(services().skin.skin_dir);
  params.font = font();
  CreateMenuEx(params, items);
}

// The second argument is not used.
void CMacroEditorBase::OpenMenu(std::uint32_t mask, std::intptr_t) {
  std::vector<MenuItem> items;
  for (const auto& [bit, text] : MenuEntries(mask))
    items.push_back({kMenuTopLevel, static_cast<std::int32_t>(bit), QString::fromStdString(text)});
  OpenItems(items, QCursor::pos());
}

void CMacroEditorBase::OnMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
  // For tree messages lParam carries the node and wParam the id of the control that sent it.
  const auto node = static_cast<TreeNode>(lParam);
  if (message == msg::kTreeSelect || message == msg::kTreeRClick || message == msg::kTreeDblClick ||
      message == msg::kTreeDeleteKey) {
    if (Busy()) {
      // While busy, a Delete key is dropped without a message; other tree actions show the busy
      // text.
      if (message != msg::kTreeDeleteKey) ShowMessageText("tc_macro_msg17");
      return;
    }
    if (static_cast<int>(wParam) == kTreeId) {
      if (message == msg::kTreeSelect) SelectNode(node);
      else if (message == msg::kTreeRClick) {
        // A right click on the top opens its menu without changing the selection.
        if (node != kTreeTop) SelectNode(node);
        OpenMenu(TreeMenuMask(node));
      }
    } else if (static_cast<int>(wParam) == kListId) {
      OnListMessage(message, node);
    }
    return;
  }
  if (message == msg::kMenuChoice) {
    RunCommand(static_cast<std::uint32_t>(wParam));
    return;
  }
  // The close button ends the editor as closing it does: every change is
  // written first.
  if (message == msg::kCommand && static_cast<int>(wParam) == kCloseId) {
    // The busy check runs before CloseEditor, so nothing closes during recording.
    if (Busy()) return ShowMessageText("tc_macro_msg17");
    CloseEditor();
    return;
  }
  CKeysDialog::OnMessage(message, wParam, lParam);
}

void CMacroEditorBase::OnCommand(int id) {
  // While busy only the record button gets through, so recording can still be stopped.
  if (Busy() && id != RecordButtonId()) {
    ShowMessageText("tc_macro_msg17");
    return;
  }
  // Any other id is moved into the top byte, e.g. id 60 becomes 0x3C000000, and given to
  // OnEditorCommand, which RunCommand also calls for commands it does not handle.
  if (id >= kLoopId && id < kLoopId + 3) SetLoopMode(id - kLoopId);
  else if (id == kSaveId) Save();
  else OnEditorCommand(static_cast<std::uint32_t>(id) << 24);
}

void CMacroEditorBase::RunCommand(std::uint32_t command) {
  switch (command) {
    case macro_cmd::kNew: NewRecord(); break;
    case macro_cmd::kNewGroup: CmdNewGroup(); break;
    case macro_cmd::kRename: CmdRename(); break;
    case macro_cmd::kDelete: CmdDelete(); break;
    case macro_cmd::kExport: CmdExport(false); break;
    case macro_cmd::kExportProtected: CmdExport(true); break;
    case macro_cmd::kImport: CmdImport(); break;
    case macro_cmd::kExportFolder: CmdExportFolder(false); break;
    case macro_cmd::kExportFolderProtected: CmdExportFolder(true); break;
    case macro_cmd::kImportFolder: CmdImportFolder(); break;
    default: OnEditorCommand(command); break;
  }
}

// Up and Down move the selection of the tree that has the focus (on
// release, as the keys come back); the frame swallows Enter, Esc, Space, F1.
void CMacroEditorBase::keyReleaseEvent(QKeyEvent* e) {
  // Other keys go to the base class unchanged.
  if (e->key() != Qt::Key_Up && e->key() != Qt::Key_Down) return CKeysDialog::keyReleaseEvent(e);
  CTreeCtrlEx* t = list_->hasFocus() ? list_ : tree_;
  const TreeNode from = t->Selected();
  const TreeNode to = e->key() == Qt::Key_Up ? t->PrevVisible(from) : t->NextVisible(from);
  // Nothing moves when there is no neighbour, at the first or last visible node.
  if (to == kTreeTop || to == from) return;
  // The tree goes through SelectNode so the new record is shown; the list reports the move as if
  // the line had been clicked.
  if (t == tree_) SelectNode(to);
  else {
    t->Select(to);
    OnListMessage(msg::kTreeSelect, to);
  }
}

// ------------------------------------------------------------------ places

TreeNode CMacroEditorBase::TargetGroup() const {
  const TreeNode sel = tree_->Selected();
  // A selected record gives the top, not the record's own group.
  return sel != kTreeTop && tree_->IsGroup(sel) ? sel : kTreeTop;
}

fs::path CMacroEditorBase::FolderOf(TreeNode group) const {
  if (group == kTreeTop) return Folder();
  auto p = TreeItemToFilePath(*tree_, group, Folder(), kind_);
  // An empty path is returned when the group's path cannot be worked out.
  return p ? *p : fs::path();
}

std::optional<fs::path> CMacroEditorBase::FileOf(TreeNode node) const {
  return TreeItemToFilePath(*tree_, node, Folder(), kind_);
}

TreeNode CMacroEditorBase::AddRecord(const StMacro& record, TreeNode group) {
  // A null result means the list did not accept the record.
  StMacro* added = Records().AddMacro(record);
  if (!added) return kTreeTop;
  const TreeNode n = tree_->InsertNode(group, false, true, {}, added->Name(), added->MacroID.get());
  if (n == kTreeTop) {
    // A failed tree insert removes the record again, so list and tree stay in step.
    Records().RemoveMacro(added->MacroID.get());
    return kTreeTop;
  }
  // All change bits are set so that the flush writes the whole new record file at once.
  added->flags = added->flags.get() | kMacroChangeBits;
  if (kind_ == MacroKind::kBullet) Flush_Dirty_Macro_MCB(*tree_, n, Records(), Folder());
  else Flush_Dirty_Macro(*tree_, n, Records(), Folder());
  SelectNode(n);
  return n;
}

// ------------------------------------------------------------------ commands

void CMacroEditorBase::NewRecord() { CmdNew(); }

void CMacroEditorBase::CmdNew() {
  if (!services().macros || !services().prompts) return;
  // The full check runs before the name prompt, so no name is asked in vain.
  if (Records().Full()) {
    services().prompts->ShowMessage("The number of macro is up to the maximum");
    return;
  }
  const auto typed = services().prompts->AskText(services().Text(NewRecordPromptId()), "");
  if (!typed) return;
  const TreeNode group = TargetGroup();
  // The false argument checks the name as a record, against the siblings in the target group and
  // its folder.
  const NameCheck check = CheckTypedName(*typed, *tree_, group, FolderOf(group), kind_, false,
                                         services().Text("tc_macro_msg8"));
  if (!check.name) return services().prompts->ShowMessage(check.refusal);
  AddRecord(InitMacro(*check.name, ids_, Records()), group);
}

void CMacroEditorBase::CmdNewGroup() {
  if (!services().prompts) return;
  const auto typed = services().prompts->AskText(services().Text("tc_macro_msg13"), "");
  if (!typed) return;
  const TreeNode group = TargetGroup();
  const NameCheck check =
      CheckTypedName(*typed, *tree_, group, FolderOf(group), kind_, true, services().Text("tc_macro_msg8"));
  if (!check.name) return services().prompts->ShowMessage(check.refusal);
  // Its folder is made when the first record is written into it.
  const TreeNode n = tree_->InsertNode(group, true, true, {}, *check.name, 0);
  // A returned top node means the group was not inserted; it is logged only.
  if (n == kTreeTop) g_pfnLog("CmdNewGroup: %s nests too deep", check.name->c_str());
}

void CMacroEditorBase::CmdRename() {
  const TreeNode node = tree_->Selected();
  if (node == kTreeTop || !services().prompts) return;
  const bool group = tree_->IsGroup(node);
  const auto typed = services().prompts->AskText(services().Text(group ? "tc_macro_msg13" : "tc_macro_msg11"),
                                                 tree_->Text(node));
  if (!typed) return;
  const TreeNode parent = tree_->Parent(node);
  // node is passed so the record or group being renamed does not clash with its own old name.
  const NameCheck check = CheckTypedName(*typed, *tree_, parent, FolderOf(parent), kind_, group,
                                         services().Text("tc_macro_msg8"), node);
  if (!check.name) return services().prompts->ShowMessage(check.refusal);
  // The old path is taken before the tree node gets its new name.
  const auto old_path = FileOf(node);
  if (!old_path) return services().prompts->ShowMessage("Rename failed.");
  std::error_code ec;
  if (!group) {
    StMacro* m = Records().FindMacro(tree_->Value(node));
    if (!m) return services().prompts->ShowMessage("Rename failed.");
    // The record is written while the tree node still has its old name, then the node is renamed,
    // then the file is moved from the old path to the new one.
    m->SetName(*check.name);
    m->flags = m->flags.get() | kMacroHeaderChanged;
    const bool written = kind_ == MacroKind::kBullet ? Flush_Dirty_Macro_MCB(*tree_, node, Records(), Folder())
                                                     : Flush_Dirty_Macro(*tree_, node, Records(), Folder());
    tree_->SetNode(node, *check.name, tree_->Value(node));
    const auto new_path = FileOf(node);
    if (!written || !new_path) return services().prompts->ShowMessage("Rename failed.");
    // A rename error lands in ec and is reported below.
    fs::rename(*old_path, *new_path, ec);
  } else {
    const fs::path old_folder = *old_path;
    const fs::path new_folder = old_folder.parent_path() / *check.name;
    // The group's picture travels with it.
    std::error_code img_ec;
    const fs::path old_img = old_folder / (tree_->Text(node) + ".png");
    // A failed picture rename goes only into img_ec and is not reported.
    if (fs::exists(old_img, img_ec)) fs::rename(old_img, old_folder / (*check.name + ".png"), img_ec);
    // A group whose folder was never made leaves ec clear, so only the tree node is renamed.
    if (fs::exists(old_folder, ec)) fs::rename(old_folder, new_folder, ec);
    if (!ec) {
      tree_->SetNode(node, *check.name, 0);
      // The children are dropped and read again from the new folder, so their nodes match the
      // moved files.
      for (TreeNode c : tree_->Children(node)) tree_->DeleteNode(c);
      if (kind_ == MacroKind::kBullet)
        ScanBulletFolder(new_folder, tree_, node, nullptr,
                         MacroScan::Load(kind_, G(), services().macros->mouse_mask.Current()));
      else
        ScanMacroFolder(new_folder, tree_, node, nullptr,
                        MacroScan::Load(kind_, G(), services().macros->mouse_mask.Current()));
    }
  }
  if (ec) {
    g_pfnLog("Rename %s, err=0x%x", old_path->string().c_str(), ec.value());
    char text[64];
    std::snprintf(text, sizeof text, "Rename failed. err=0x%x", ec.value());
    services().prompts->ShowMessage(text);
  }
}

bool CMacroEditorBase::MayDelete(std::uint32_t id) {
  if (!services().prompts) return false;
  const std::string& in_use = services().Text("tc_macro_msg18");
  // The id is checked against the users of this kind of record; a refusal stops the delete.
  return kind_ == MacroKind::kBullet ? MayDeleteBullet(id, G(), users_, *services().prompts, in_use)
                                     : MayDeleteMacro(id, G(), users_, *services().prompts, in_use);
}

void CMacroEditorBase::CmdDelete() {
  const TreeNode node = tree_->Selected();
  if (node == kTreeTop || !services().prompts) return;
  // Nothing is touched unless the user confirms.
  if (!services().prompts->AskYesNo(services().Text("tc_msg6"))) return;
  std::vector<std::uint32_t> ids;
  if (tree_->IsGroup(node)) {
    bool refused = false;
    tree_->ForEachChild(
        node,
        [&](TreeNode, const CTreeCtrlEx::NodeRecord& rec, const std::string&) {
          // Only items are collected; subgroups are walked through but not checked.
          if (rec.type != kTreeItem) return false;
          ids.push_back(rec.value);
          // refused holds the answer for the last item checked, and the callback returns it to
          // ForEachChild.
          refused = !MayDelete(rec.value);
          return refused;
        },
        true);
    if (refused) return;
  } else {
    if (!MayDelete(tree_->Value(node))) return;
    ids.push_back(tree_->Value(node));
  }
  const auto path = FileOf(node);
  if (!path) return services().prompts->ShowMessage("Get file path failed.");
  char text[80];
  if (tree_->IsGroup(node)) {
    const DeleteResult r = DeleteMacroFolder(*path);
    if (!r.ok()) {
      if (r.what == DeleteResult::kFileFailed) std::snprintf(text, sizeof text, "Delete File failed, err = %d.", r.err);
      else std::snprintf(text, sizeof text, "Remove Directory failed, err = %d.", r.err);
      return services().prompts->ShowMessage(text);
    }
  } else {
    std::error_code ec;
    // A file that is already missing counts as deleted.
    if (!fs::remove(*path, ec) && ec && ec != std::errc::no_such_file_or_directory) {
      g_pfnLog("DeleteFile %s, err=%d", path->string().c_str(), ec.value());
      std::snprintf(text, sizeof text, "Delete File failed, err = %d.", ec.value());
      return services().prompts->ShowMessage(text);
    }
  }
  // Records leave the list only after the files are gone, so a failed delete keeps them.
  for (std::uint32_t id : ids) Records().RemoveMacro(id);
  tree_->DeleteNode(node);
  // The deleted node must not stay current; SelectNode(kTreeTop) then clears the options and the
  // list.
  cur_node_ = kTreeTop;
  SelectNode(kTreeTop);
}

void CMacroEditorBase::CmdExport(bool protect) {
  StMacro* m = Current();
  if (!m || !services().prompts) return;
  const char* ext = MacroExtension(kind_);
  FileChoice choice;
  choice.save = true;
  choice.filter = std::string(ext) + "(*." + ext + ")|*." + ext + "|";
  choice.default_name = m->Name() + "." + ext;
  const auto file = services().prompts->ChooseFile(choice);
  if (!file) return;
  // The copy gets a fresh id, the configured Mid when that setting is non-zero, and protection on
  // request; the record in the editor is unchanged.
  StMacro copy = *m;
  copy.MacroID = NewId();
  if (G().nMid != 0) copy.Mid = static_cast<std::uint8_t>(G().nMid);
  if (protect) copy.protection = kMacroProtected;
  fs::path target = *file;
  // A chosen name without extension gets the kind's one, e.g. "fire" becomes "fire.<ext>".
  if (target.extension().empty()) target += std::string(".") + ext;
  if (!save_macro_to_file_mcb(target, copy, protect)) {
    g_pfnLog("Export %s failed", target.string().c_str());
    services().prompts->ShowMessage("Export failed.");
  }
}

void CMacroEditorBase::CmdImport() {
  if (!services().prompts || !services().macros) return;
  const char* ext = MacroExtension(kind_);
  FileChoice choice;
  choice.filter = std::string(ext) + "(*." + ext + ")|*." + ext + "|";
  const auto file = services().prompts->ChooseFile(choice);
  if (!file) return;
  const TreeNode group = TargetGroup();
  // The name comes from the file stem and is checked before the file is read.
  const NameCheck check = CheckTypedName(file->stem().string(), *tree_, group, FolderOf(group), kind_, false,
                                         services().Text("tc_macro_msg8"));
  if (!check.name) return services().prompts->ShowMessage(check.refusal);
  MacroImport imp = ReadMacroForImport(*file, kind_, G().nMid, services().macros->mouse_mask.Current());
  if (!imp.record) return services().prompts->ShowMessage(imp.message);
  // The full check comes after reading, so a bad file reports its own message first.
  if (Records().Full()) return services().prompts->ShowMessage("The number of macro is up to the maximum");
  imp.record->SetName(*check.name);
  // The imported record always gets a new id here, whatever id it had in the file.
  imp.record->MacroID = NewId();
  AddRecord(*imp.record, group);
}

void CMacroEditorBase::CmdExportFolder(bool protect) {
  if (!services().prompts) return;
  const auto dest = popups_.ChooseFolder(this, services().Text("tc_macro_msg22"));
  if (!dest) return;
  TreeNode sel = tree_->Selected();
  // A selected record exports its parent group.
  if (sel != kTreeTop && !tree_->IsGroup(sel)) sel = tree_->Parent(sel);
  const fs::path source = FolderOf(sel);
  // The top exports under the name of the kind's own folder, a group under its tree text.
  const fs::path target = *dest / (sel == kTreeTop ? source.filename() : fs::path(tree_->Text(sel)));
  const FolderCopyResult r = CopyMacroFolder(target, source, protect, true, G().nMid);
  if (r.failed > 0) {
    g_pfnLog("Export folder %s: %d failed", target.string().c_str(), r.failed);
    services().prompts->ShowMessage("Export failed.");
  }
}

void CMacroEditorBase::CmdImportFolder() {
  if (!services().prompts || !services().macros) return;
  const auto source = popups_.ChooseFolder(this, services().Text("tc_macro_msg21"));
  if (!source) return;
  const TreeNode group = TargetGroup();
  const std::string name = source->filename().string();
  const NameCheck check =
      CheckTypedName(name, *tree_, group, FolderOf(group), kind_, true, services().Text("tc_macro_msg8"));
  if (!check.name) return services().prompts->ShowMessage(check.refusal);
  const fs::path target = FolderOf(group) / *check.name;
  // The import is copied unprotected into the kind's folder under the checked name before it is
  // read.
  const FolderCopyResult copied = CopyMacroFolder(target, *source, false, false, G().nMid);
  if (copied.failed > 0) {
    g_pfnLog("Import folder %s: %d failed", source->string().c_str(), copied.failed);
    // A failed copy also removes what was already copied.
    DeleteMacroFolder(target);  // nothing half-copied stays behind
    return services().prompts->ShowMessage("Import failed.");
  }
  // The group node gets the picture path inside the copied folder.
  const TreeNode node = tree_->InsertNode(group, true, true, target / (*check.name + ".png"), *check.name, 0);
  if (node == kTreeTop) return;
  const MacroScan scan = MacroScan::Import(kind_, G(), services().macros->mouse_mask.Current());
  // The scan adds the records to the list and takes new ids from ids_.
  if (kind_ == MacroKind::kBullet) ScanBulletFolder(target, tree_, node, &Records(), scan, &ids_);
  else ScanMacroFolder(target, tree_, node, &Records(), scan, &ids_);
  // New ids were given: every record under the new group is written.
  tree_->ForEachChild(
      node,
      [&](TreeNode n, const CTreeCtrlEx::NodeRecord& rec, const std::string&) {
        if (rec.type != kTreeItem) return false;
        // Each imported record is marked fully changed, then written.
        if (StMacro* m = Records().FindMacro(rec.value)) m->flags = m->flags.get() | kMacroChangeBits;
        if (kind_ == MacroKind::kBullet) Flush_Dirty_Macro_MCB(*tree_, n, Records(), Folder());
        else Flush_Dirty_Macro(*tree_, n, Records(), Folder());
        return false;
      },
      true);
}

}  // namespace nimbrel
