/*
 * Edits the lines of one bullet record inside the shared macro editor. The list holds one node per
 * line, each with its kind and a packed 32-bit value. AddShot, Insert, DeleteLine and the property
 * panel change the nodes and call Mark. TakeLines turns the nodes back into the record, and
 * ShowRecord fills them from it. Commands from buttons and menus all come through OnEditorCommand.
 */
#include "ui/keys/bullet_dlg.h"

#include <QCursor>
#include <QPainter>

#include "base/user_prompts.h"
#include "model/bullet.h"
#include "model/macro_limits.h"
#include "ui/keys/macro_dlg.h"
#include "ui/keys/macro_names.h"
#include "ui/keys/new_bullet_dlg.h"

namespace nimbrel {

namespace {
constexpr std::uint32_t kInsertSub = macro_cmd::kInsertMenu;
}

CBulletDlg::CBulletDlg(UiServices& services, KeyPopups& popups, const MacroUsers* users, QWidget* owner)
    : CMacroEditorBase(services, popups, MacroKind::kBullet, users, owner) {
  static const char* const kImages[] = {"flag.png", "TM_N.png", "fire.png", "DN_N.png", "UP_N.png"};
  // The images are indexed by line kind; AddLine clamps the kind into 0..4.
  for (int i = 0; i < 5; ++i) images_[static_cast<std::size_t>(i)] = LoadSkinImage(services.skin, kImages[i]);
  // The add and delete line buttons go into own_buttons_ so OnOptionControls can show and hide
  // them. The new and delete bullet buttons are not in that list.
  own_buttons_.push_back(MakeButton("add_nr.png", "add_ov.png", "add_dn.png", QString(), opt_x_, 236, kAddId));
  own_buttons_.push_back(MakeButton("del_nr.png", "del_ov.png", "del_dn.png", QString(), opt_x_ + 56, 236, kDelId));
  MakeButton("btn_nr.png", "btn_ov.png", "btn_ov.png", T("tc_bullet8"), 25, 362, kNewId);
  MakeButton("btn_nr.png", "btn_ov.png", "btn_ov.png", T("tc_bullet19"), 135, 362, kDeleteBulletId);
  value_ = MakeEdit(QRect(opt_x_ + 24, 280, 70, 20), 6);
  y_ = MakeEdit(QRect(opt_x_ + 24, 308, 70, 20), 6);
  for (QLineEdit* e : {value_, y_}) {
    // Both edits stay hidden until SelectLine shows the ones the selected line uses.
    e->hide();
    connect(e, &QLineEdit::textEdited, this, [this] { OnPanelEdited(); });
  }
  ShowOptions(nullptr);
}

std::uint8_t CBulletDlg::FireCode() {
  const StMacro* b = Current();
  // The fire code is the low byte of the record's auto_delay. A zero byte, or no record at all,
  // gives kBulletFireCode.
  const auto code = b ? static_cast<std::uint8_t>(b->auto_delay.get() & 0xFF) : 0;
  return code != 0 ? code : kBulletFireCode;
}

void CBulletDlg::OnOptionControls(bool shown) {
  for (CPngBtn* b : own_buttons_)
    if (b) b->setVisible(shown);
  if (!shown) {
    value_->hide();
    y_->hide();
  }
}

TreeNode CBulletDlg::AddLine(TreeNode after, const BulletLine& line, bool select) {
  const std::string label = BulletLineLabel(line, FireCode(), names_);
  const QImage& img = images_[static_cast<std::size_t>(std::clamp(line.kind, 0, 4))];
  // After kTreeTop the line is appended at the end, and after a node it is inserted right behind
  // it. SetLines relies on the append to keep the lines in order.
  if (after == kTreeTop) return list_->AppendItem(kTreeTop, select, img, label, line.value, line.kind);
  return list_->InsertAfter(after, select, false, img, label, line.value, line.kind);
}

void CBulletDlg::SetLines(const std::vector<BulletLine>& lines) {
  list_->ClearAll();
  for (const BulletLine& l : lines) AddLine(kTreeTop, l, false);
}

std::vector<BulletLine> CBulletDlg::Lines() const {
  std::vector<BulletLine> out;
  for (TreeNode n : list_->Children(kTreeTop)) out.push_back({list_->Kind(n), list_->Value(n)});
  return out;
}

void CBulletDlg::ShowRecord(StMacro* b) {
  list_->ClearAll();
  value_->hide();
  y_->hide();
  if (!b) return;
  if (b->protection == kMacroProtected) {
    // A protected record shows one message line of kind -1 instead of its lines.
    list_->AppendItem(kTreeTop, false, QImage(), services().Text("tc_macro_msg34"), 0, -1);
    return;
  }
  SetLines(BulletToLines(*b));
}

void CBulletDlg::TakeLines(StMacro& b) {
  std::vector<BulletLine> lines = Lines();
  // Adjacent delays are one delay on the device: the list shows them merged.
  MergeDelayLines(lines);
  LinesToBullet(lines, b);
  // The list is refilled from the merged lines so that it shows what the record now holds.
  SetLines(lines);
}

bool CBulletDlg::Full() const {
  const StMacro* cur = Current();
  if (!cur) return true;
  // The lines are written into a copy, so checking the size never changes the current record.
  StMacro probe = *cur;
  LinesToBullet(Lines(), probe);
  return BulletSizeEstimate(probe) >= kBulletEstimateFull;
}

void CBulletDlg::AddShot() {
  if (!Current() || Protected()) return;
  if (Full()) return ShowMessageText("tc_bullet16");
  TreeNode at = list_->Selected();
  const std::uint8_t fire = FireCode();
  // Each AddLine returns the new node and the next line goes after it, so the four lines keep this
  // order behind the selection and only the last one is selected. The fire line packs the fire
  // code in its low bits and 20 in its upper 16 bits.
  at = AddLine(at, {BulletLine::kFire, fire | (20u << 16)}, false);
  at = AddLine(at, {BulletLine::kDelay, 10}, false);
  at = AddLine(at, {BulletLine::kStep, BulletStep(0, 10)}, false);
  at = AddLine(at, {BulletLine::kDelay, 20}, true);
  Mark(kMacroEventsChanged);
}

void CBulletDlg::DeleteLine() {
  if (!Current() || Protected()) return;
  const TreeNode n = list_->Selected();
  if (n == kTreeTop) return;
  list_->DeleteNode(n);
  value_->hide();
  y_->hide();
  Mark(kMacroEventsChanged);
}

std::vector<MenuItem> CBulletDlg::LineMenu(bool on_line) const {
  std::vector<MenuItem> items;
  if (on_line) items.push_back({kMenuTopLevel, static_cast<std::int32_t>(macro_cmd::kDeleteLine), T("tc_macro_msg10")});
  items.push_back({kMenuTopLevel, static_cast<std::int32_t>(kInsertSub), T("tc_macro_loop")});
  // The insert entry's index becomes the submenu parent: 1 when the delete entry comes first,
  // otherwise 0.
  const std::int32_t parent = static_cast<std::int32_t>(items.size() - 1);
  auto add = [&](const char* id, int item) {
    // The item number goes into bits 16 and up of the command, so the top byte stays 0 and
    // OnEditorCommand reads it as a menu command, not a button.
    items.push_back({parent, static_cast<std::int32_t>(macro_cmd::kInsert | (item << 16)), T(id)});
  };
  add("tc_stroke", insert_item::kKey);
  add("tc_bullet1", insert_item::kMove);
  add("tc_macro_msg16", insert_item::kDelay);
  static const struct {
    const char* id;
    int item;
    int bit;
  } kMouse[] = {{"tc_click", 240, 0x01},   {"tc_menu", 241, 0x02},     {"tc_middle", 242, 0x04},
                {"tc_forward", 243, 0x08}, {"tc_back", 244, 0x10},     {"tc_scrollup", 245, 0x20},
                {"tc_scrolldown", 246, 0x40}};
  for (const auto& m : kMouse)
    if (G().nMacroHasMsKey & m.bit) add(m.id, m.item);
  return items;
}

void CBulletDlg::Insert(int item) {
  if (!Current() || Protected()) return;
  if (Full()) return ShowMessageText("tc_bullet16");
  std::vector<BulletLine> add;
  if (item == 240) {
    // The "tc_click" item becomes a single fire line with 20 in its upper 16 bits.
    add.push_back({BulletLine::kFire, 240u | (20u << 16)});
  } else if (item >= 241 && item <= 244) {
    // Each of these items becomes a press, a 50 ms delay and a release of the same code.
    add.push_back({BulletLine::kPress, static_cast<std::uint32_t>(item)});
    add.push_back({BulletLine::kDelay, 50});
    add.push_back({BulletLine::kRelease, static_cast<std::uint32_t>(item)});
  } else if (item == 245 || item == 246) {
    // The two scroll items become one fire line with 1 in the upper 16 bits.
    add.push_back({BulletLine::kFire, static_cast<std::uint32_t>(item) | (1u << 16)});
  } else if (item == insert_item::kKey) {
    const auto k = popups_.CaptureKey(this, services().Text("tc_msg10"), false);
    if (!k) return;
    std::uint8_t code = k->key1;
    // If the captured key has no key code, one code is chosen from the modifier bits, tested in
    // this order. No key and no modifier adds nothing.
    if (code == 0) code = (k->modifiers & 0x11) ? 162 : (k->modifiers & 0x22) ? 160 : (k->modifiers & 0x44) ? 164 : (k->modifiers & 0x88) ? 91 : 0;
    if (code == 0) return;
    add.push_back({BulletLine::kPress, code});
    add.push_back({BulletLine::kDelay, 50});
    add.push_back({BulletLine::kRelease, code});
  } else if (item == insert_item::kDelay) {
    const auto v = popups_.AskNumber(this, services().Text("tc_macro_msg12"), 10);
    if (!v) return;
    // The delay is raised to at least 1 and to the minimum delay, and cut to the maximum only when
    // a maximum is set. For example, 0 typed with a minimum of 0 gives 1.
    long ms = std::max<long>(*v, std::max(1, G().limits.nMacroMinDelay));
    if (G().limits.nMacroMaxDelay > 0) ms = std::min<long>(ms, G().limits.nMacroMaxDelay);
    add.push_back({BulletLine::kDelay, static_cast<std::uint32_t>(ms)});
  } else if (item == insert_item::kMove) {
    const auto xy = popups_.AskStep(this);
    if (!xy) return;
    add.push_back({BulletLine::kStep, BulletStep(xy->first, xy->second)});
  } else {
    return;
  }
  TreeNode at = list_->Selected();
  // Only the last inserted line ends up selected.
  for (std::size_t i = 0; i < add.size(); ++i) at = AddLine(at, add[i], i + 1 == add.size());
  Mark(kMacroEventsChanged);
}

void CBulletDlg::SelectLine(TreeNode node) {
  list_->Select(node);
  // While the edits are being filled, OnPanelEdited does nothing.
  panel_loading_ = true;
  value_->hide();
  y_->hide();
  if (node != kTreeTop && !Protected()) {
    const int kind = list_->Kind(node);
    const std::uint32_t v = list_->Value(node);
    if (kind == BulletLine::kStep) {
      // A step line shows its X and Y in the two edits, a delay its whole value, and a fire line
      // only its upper 16 bits. Other kinds show no edit.
      value_->setText(QString::number(BulletStepX(static_cast<std::uint16_t>(v))));
      y_->setText(QString::number(BulletStepY(static_cast<std::uint16_t>(v))));
      value_->show();
      y_->show();
    } else if (kind == BulletLine::kDelay) {
      value_->setText(QString::number(v));
      value_->show();
    } else if (kind == BulletLine::kFire) {
      value_->setText(QString::number(v >> 16));
      value_->show();
    }
  }
  panel_loading_ = false;
  update();
}

// A value outside its range is replaced by "0": steps -127..127, times
// 0..65535.
void CBulletDlg::OnPanelEdited() {
  if (panel_loading_ || Protected()) return;
  const TreeNode n = list_->Selected();
  if (n == kTreeTop) return;
  const int kind = list_->Kind(n);
  auto read = [](QLineEdit* e, int lo, int hi) {
    bool ok = false;
    const int v = e->text().trimmed().toInt(&ok);
    // A lone minus sign counts as 0 but is left in the edit, so a negative number can still be
    // typed.
    if (e->text().trimmed() == QStringLiteral("-")) return 0;  // a sign being typed
    if (!ok || v < lo || v > hi) {
      // An empty edit counts as 0 and stays empty; any other bad text is replaced by "0".
      if (!e->text().isEmpty()) e->setText(QStringLiteral("0"));
      return 0;
    }
    return v;
  };
  std::uint32_t value = list_->Value(n);
  if (kind == BulletLine::kStep) {
    value = BulletStep(read(value_, -127, 127), read(y_, -127, 127));
  } else if (kind == BulletLine::kDelay) {
    value = static_cast<std::uint32_t>(read(value_, 0, 65535));
  } else if (kind == BulletLine::kFire) {
    // Only the upper 16 bits change; the fire code in the low bits is kept.
    value = (value & 0xFFFF) | (static_cast<std::uint32_t>(read(value_, 0, 65535)) << 16);
  } else {
    return;
  }
  list_->SetNode(n, BulletLineLabel({kind, value}, FireCode(), names_), value);
  Mark(kMacroEventsChanged);
}

void CBulletDlg::OnListMessage(std::uint32_t message, TreeNode node) {
  if (Protected()) return;
  if (message == msg::kTreeSelect) SelectLine(node);
  else if (message == msg::kTreeDeleteKey) DeleteLine();
  else if (message == msg::kTreeRClick) {
    // A right click on a line selects it first, so the menu's delete acts on it. A right click on
    // empty space offers only the insert submenu.
    if (node != kTreeTop) SelectLine(node);
    OpenItems(LineMenu(node != kTreeTop), QCursor::pos());
  }
}

void CBulletDlg::OnEditorCommand(std::uint32_t command) {
  // Buttons send their id in the top byte; menu commands have that byte at 0.
  const int button = static_cast<int>(command >> 24);
  if (button != 0) {
    switch (button) {
      case kAddId: AddShot(); return;
      case kDelId: DeleteLine(); return;
      case kNewId: NewRecord(); return;
      case kDeleteBulletId: RunCommand(macro_cmd::kDelete); return;
      default: return;
    }
  }
  if (command == macro_cmd::kDeleteLine) return DeleteLine();
  // For an insert, the low byte names the command and bits 16..23 carry the item.
  if ((command & 0xFF) == macro_cmd::kInsert) Insert(static_cast<int>((command >> 16) & 0xFF));
}

void CBulletDlg::NewRecord() {
  if (!services().macros || !services().prompts) return;
  // This check runs before the dialog opens, so no dialog appears when the record list is full.
  if (Records().Full()) return services().prompts->ShowMessage("The number of bullet is up to the maximum");
  CNewBulletDlg dlg(services(), this);
  if (dlg.Exec() != kOk) return;
  CreateBullet(dlg.Values());
}

TreeNode CBulletDlg::CreateBullet(const NewBulletValues& v) {
  const TreeNode group = TargetGroup();
  const NameCheck check =
      CheckTypedName(v.name, *tree_, group, FolderOf(group), MacroKind::kBullet, false, services().Text("tc_macro_msg8"));
  // A refused name shows the reason and creates nothing; kTreeTop is then returned.
  if (!check.name) {
    if (services().prompts) services().prompts->ShowMessage(check.refusal);
    return kTreeTop;
  }
  const StMacro b = MakeBullet(v.count, *check.name, static_cast<std::uint16_t>(v.hold),
                               static_cast<std::uint32_t>(v.step_delay), BulletStep(0, v.step_y), v.fire_once, Ids(),
                               Records());
  return AddRecord(b, group);
}

void CBulletDlg::PaintContent(QPainter& p) {
  const QRect t = tree_->geometry(), l = list_->geometry();
  p.drawText(QRect(t.left(), t.top() - 22, t.width(), 20), Qt::AlignVCenter | Qt::AlignLeft, T("tc_bullet9"));
  p.drawText(QRect(l.left(), l.top() - 22, l.width(), 20), Qt::AlignVCenter | Qt::AlignLeft, T("tc_bullet3"));
  // "ms" is drawn only when the value edit is shown alone, which is for delay and fire lines.
  if (value_->isVisibleTo(this) && !y_->isVisibleTo(this))
    p.drawText(QRect(value_->geometry().right() + 6, value_->y(), 40, 20), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("ms"));
  if (y_->isVisibleTo(this)) {
    p.drawText(QRect(opt_x_, value_->y(), 20, 20), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("X"));
    p.drawText(QRect(opt_x_, y_->y(), 20, 20), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Y"));
  }
  if (count_->isVisibleTo(this)) {
    char hint[32];
    // The hint is built from the maximum loop count; snprintf cuts it to fit the 32-byte buffer.
    std::snprintf(hint, sizeof hint, CountHintFormat(), G().limits.nMacroMaxLoop);
    p.drawText(QRect(count_->geometry().right() + 6, count_->y(), 80, count_->height()),
               Qt::AlignVCenter | Qt::AlignLeft, QString::fromLatin1(hint));
  }
}

}  // namespace nimbrel
