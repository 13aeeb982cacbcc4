/*
 * Implements the macro editor dialog on top of CMacroEditorBase. It shows the current macro's
 * lines in a list, records key presses and releases into lines while the record button is on, and
 * offers an auto-delay check and an insert menu. The list control holds the lines during editing:
 * Lines reads them back and TakeLines writes them into an StMacro. Each change calls Mark with the
 * event or header flag. Editing is refused while no macro is current or it is protected. Button
 * commands reach OnEditorCommand in the top byte, and insert menu commands carry their item in
 * bits 16..23.
 */
#include "ui/keys/macro_dlg.h"

#include <QCursor>
#include <QKeyEvent>
#include <QPainter>
#include <algorithm>
#include <cstdio>

#include "base/user_prompts.h"
#include "model/macro_limits.h"
#include "ui/controls/caption_fit.h"
#include "ui/keys/combo_capture.h"
#include "ui/keys/event_lines.h"

namespace nimbrel {

namespace {
// A capture of modifiers alone becomes the first of them that was held.
std::uint8_t CapturedCode(const CapturedKeys& k) {
  // A real key wins. Otherwise each two-bit mask is tested in this order, so modifiers 0x22 give
  // 160, while 0x33 give 162 because 0x11 is tested first.
  if (k.key1 != 0) return k.key1;
  if (k.modifiers & 0x11) return 162;
  if (k.modifiers & 0x22) return 160;
  if (k.modifiers & 0x44) return 164;
  if (k.modifiers & 0x88) return 91;
  return 0;
}
// A command carrying this bit is also treated as an insert, with the item taken from bits 16..23.
constexpr std::uint32_t kInsertMark = 0x8000;
// recbtn_nr.png and recbtn_dn.png draw the record mark in their left 22
// pixels; the caption must not stand on it.
constexpr int kRecordGlyphRight = 22;
}  // namespace

CMacroDlg::CMacroDlg(UiServices& services, KeyPopups& popups, const MacroUsers* users, QWidget* owner)
    : CMacroEditorBase(services, popups, MacroKind::kMacro, users, owner) {
  clock_.start();
  // Line pictures indexed by line kind 0..4; LineImage returns an empty image for any other kind.
  static const char* const kImages[] = {"UP_N.png", "DN_N.png", "TM_N.png", "MV_N.png", "SR_N.png"};
  for (int i = 0; i < 5; ++i) line_images_[static_cast<std::size_t>(i)] = LoadSkinImage(services.skin, kImages[i]);
  record_btn_ = MakeButton("recbtn_nr.png", "recbtn_dn.png", "recbtn_dn.png", T("tc_macro_start"), opt_x_, 50,
                           kRecordId);
  auto_delay_ = MakeButton("check_nr.png", "check_ov.png", "check_dn.png", T("tc_macro_auto"), opt_x_, 92,
                           kAutoDelayId, true);
  if (record_btn_) PlaceCaptionAfterGlyph(*record_btn_, kRecordGlyphRight);
  if (auto_delay_) {
    auto_delay_->bAutoToggle = true;
    SetBackgroundCaptionColours(*auto_delay_, G());
    // The loop radios start 28 pixels below: one line only.
    FitLabel(*auto_delay_, 18, width() - 4, auto_delay_->height());
  }
  // The insert menu's anchor; PaintContent draws its label above it.
  insert_btn_ = MakeButton("combo2_nr.png", "combo2_ov.png", "combo2_ov.png", QString(), opt_x_, 262, kInsertId);
  // The four list buttons, placed 98 pixels apart under each list, exist only when nMacOperBtn is
  // set; otherwise PaintContent draws a hint line there instead.
  if (G().nMacOperBtn != 0) {
    const QRect t = tree_->geometry(), l = list_->geometry();
    MakeButton("button3_nr.png", "button3_ov.png", "button3_ov.png", T("tc_macro_msg5"), t.left(), t.bottom() + 6,
               kNewBtnId);
    MakeButton("button3_nr.png", "button3_ov.png", "button3_ov.png", T("tc_macro_msg10"), t.left() + 98,
               t.bottom() + 6, kDeleteBtnId);
    MakeButton("button3_nr.png", "button3_ov.png", "button3_ov.png", T("tc_macro_msg7"), l.left(), l.bottom() + 6,
               kChangeLineBtnId);
    MakeButton("button3_nr.png", "button3_ov.png", "button3_ov.png", T("tc_macro_msg10"), l.left() + 98,
               l.bottom() + 6, kDeleteLineBtnId);
  }
  setFocusPolicy(Qt::StrongFocus);
  ShowOptions(nullptr);
}

QImage CMacroDlg::LineImage(int kind) const {
  return kind >= 0 && kind < 5 ? line_images_[static_cast<std::size_t>(kind)] : QImage();
}

bool CMacroDlg::AutoDelayChecked() const { return auto_delay_ && auto_delay_->IsChecked(); }

void CMacroDlg::SetAutoDelay(bool on) {
  if (!auto_delay_ || !Current() || Protected()) return;
  auto_delay_->SetChecked(on);
  Mark(kMacroHeaderChanged);
}

// Each time the options are shown or hidden, the auto-delay check takes the current macro's stored
// flag, or is unchecked when no macro is current.
void CMacroDlg::OnOptionControls(bool shown) {
  for (CPngBtn* b : {record_btn_, auto_delay_, insert_btn_})
    if (b) b->setVisible(shown);
  if (auto_delay_) {
    const StMacro* m = Current();
    auto_delay_->SetChecked(m && m->auto_delay.get() != 0);
  }
}

// ------------------------------------------------------------------ lines

TreeNode CMacroDlg::AddLine(TreeNode after, const MacroLine& line, bool select) {
  // Appends at the end when after is the top node, otherwise inserts directly after it. The new
  // node is returned, so callers can chain calls to keep the lines in order.
  const std::string label = MacroLineLabel(line, names_);
  if (after == kTreeTop) return list_->AppendItem(kTreeTop, select, LineImage(line.kind), label, line.value, line.kind);
  return list_->InsertAfter(after, select, false, LineImage(line.kind), label, line.value, line.kind);
}

void CMacroDlg::SetLines(const std::vector<MacroLine>& lines) {
  list_->ClearAll();
  for (const MacroLine& l : lines) AddLine(kTreeTop, l, false);
}

// Rebuilt on each call from the kind and value of every top-level node, in list order.
std::vector<MacroLine> CMacroDlg::Lines() const {
  std::vector<MacroLine> out;
  for (TreeNode n : list_->Children(kTreeTop)) out.push_back({list_->Kind(n), list_->Value(n)});
  return out;
}

void CMacroDlg::ShowRecord(StMacro* m) {
  list_->ClearAll();
  if (!m) return;
  // A protected macro shows a single placeholder line of kind -1 instead of its events.
  if (m->protection == kMacroProtected) {
    list_->AppendItem(kTreeTop, false, QImage(), services().Text("tc_macro_msg34"), 0, -1);
    return;
  }
  SetLines(MacroToLines(*m));
  // The lines are still shown when the macro is too large; the message only warns.
  if (is_macro_too_large(*m, G()) && services().prompts) services().prompts->ShowMessage("This macro is too large.");
}

void CMacroDlg::TakeLines(StMacro& m) { LinesToMacro(Lines(), m); }

// ------------------------------------------------------------------ recording

RecordLimits CMacroDlg::Limits() const {
  RecordLimits r;
  const GlobalSettings& g = G();
  // Counting is off only when the mouse firmware value is 0 and the keyboard's is not. The event
  // limit falls back to 170 when unset.
  r.count_events = g.nMsFw != 0 || g.nKbFw == 0;
  r.max_events = g.limits.nMacroMaxEvents > 0 ? g.limits.nMacroMaxEvents : 170;
  r.max_delay = g.limits.nMacroMaxDelay;
  r.kb_type = g.nKbType;
  const GlobalSettings* settings = &g;
  // The lambda holds a pointer to the settings, so the limits are usable only while those settings
  // live.
  r.buffer_full = [settings](const std::vector<MacroLine>& lines) { return is_macro_buffer_out(lines, *settings); };
  return r;
}

// Starting needs an editable current macro; it clears the list, hides the loop count and grabs the
// keyboard so every key reaches event(). Stopping releases the grab and shows the count only when
// the first loop radio is checked. It then marks both events and header as changed.
void CMacroDlg::ToggleRecording() {
  if (!recording_) {
    if (!Current() || Protected()) return ShowMessageText("tc_macro_msg1");
    recording_ = true;
    recorder_.Start();
    list_->ClearAll();
    if (record_btn_) record_btn_->SetCaption(T("tc_macro_stop"));
    count_->hide();
    setFocus(Qt::OtherFocusReason);
    grabKeyboard();
  } else {
    releaseKeyboard();
    recording_ = false;
    if (record_btn_) record_btn_->SetCaption(T("tc_macro_start"));
    count_->setVisible(loops_[0] && loops_[0]->IsChecked());
    Mark(kMacroEventsChanged | kMacroHeaderChanged);
  }
}

// The recorder works on a copy of the current lines. On a false result the list is left unchanged.
// Otherwise only the lines beyond the old size are appended to the list, and the last one is
// selected.
void CMacroDlg::RecordKey(std::uint8_t vk, bool down, std::uint64_t now_ms) {
  if (!recording_) return;
  std::vector<MacroLine> lines = Lines();
  const std::size_t before = lines.size();
  if (!recorder_.OnKey(vk, down, now_ms, AutoDelayChecked(), Limits(), lines)) return;
  TreeNode last = kTreeTop;
  for (std::size_t i = before; i < lines.size(); ++i) last = AddLine(kTreeTop, lines[i], false);
  if (last != kTreeTop) list_->Select(last);
}

// While recording every key goes to the recording (system keys too).
bool CMacroDlg::event(QEvent* e) {
  if (recording_ && (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease ||
                     e->type() == QEvent::ShortcutOverride)) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (e->type() != QEvent::ShortcutOverride && !k->isAutoRepeat()) {
      const std::uint8_t vk = popups_.VirtualKeyOf(*k);
      if (vk != 0) RecordKey(vk, e->type() == QEvent::KeyPress, static_cast<std::uint64_t>(clock_.elapsed()));
    }
    e->accept();
    return true;
  }
  return CMacroEditorBase::event(e);
}

// ------------------------------------------------------------------ editing

std::optional<std::uint8_t> CMacroDlg::AskKey() {
  // Captures without combo checks; a cancel, or a capture that maps to code 0, gives no key.
  const auto k = popups_.CaptureKey(this, services().Text("tc_msg10"), false);
  if (!k) return std::nullopt;
  const std::uint8_t code = CapturedCode(*k);
  if (code == 0) return std::nullopt;
  return code;
}

std::vector<MenuItem> CMacroDlg::InsertItems() const {
  std::vector<MenuItem> items;
  auto add = [&](const char* id, int item) {
    // The menu id holds the insert command in its low bits and the item in bits 16..23, so item
    // 240 gives kInsert | 0xF00000.
    items.push_back({kMenuTopLevel, static_cast<std::int32_t>(macro_cmd::kInsert | (item << 16)), T(id)});
  };
  add("tc_stroke", insert_item::kKey);
  add("tc_macro_msg16", insert_item::kDelay);
  static const struct {
    const char* id;
    int item;
    int bit;
  } kMouse[] = {{"tc_click", 240, 0x01},   {"tc_menu", 241, 0x02},     {"tc_middle", 242, 0x04},
                {"tc_forward", 243, 0x08}, {"tc_back", 244, 0x10},     {"tc_scrollup", 245, 0x20},
                {"tc_scrolldown", 246, 0x40}};
  // Each mouse entry appears only when its bit is set in nMacroHasMsKey; for example, 0x05 shows
  // the tc_click and tc_middle entries.
  for (const auto& m : kMouse)
    if (G().nMacroHasMsKey & m.bit) add(m.id, m.item);
  if (G().nShowMovingItem != 0) {
    add("tc_macro_msg23", insert_item::kScroll);
    add("tc_macro_msg24", insert_item::kMove);
  }
  return items;
}

void CMacroDlg::Insert(int item) {
  StMacro* m = Current();
  if (!m || Protected()) return ShowMessageText("tc_macro_msg1");
  // Refused once the existing lines fill the buffer; a built-in sentence is used when the text
  // table has none.
  if (is_macro_buffer_out(Lines(), G())) {
    const std::string& text = services().Text("tc_macro_msg36");
    if (services().prompts)
      services().prompts->ShowMessage(text.empty() ? "The number of key has reached its maximum." : text);
    return;
  }
  std::vector<MacroLine> add;
  const bool delay = m->auto_delay.get() != 0;
  // The minimum delay is at least 1 ms, and a maximum of 0 or less means no upper bound.
  const int min_delay = std::max(1, G().limits.nMacroMinDelay);
  const int max_delay = G().limits.nMacroMaxDelay;
  // Items 240..244 become a press and a release, with a 50 ms delay between them when the macro's
  // auto delay is on. Item 245 adds only a release line and item 246 only a press line.
  if (item >= 240 && item <= 244) {
    add.push_back({MacroLine::kPress, static_cast<std::uint32_t>(item)});
    if (delay) add.push_back({MacroLine::kDelay, 50});
    add.push_back({MacroLine::kRelease, static_cast<std::uint32_t>(item)});
  } else if (item == 245) {
    add.push_back({MacroLine::kRelease, 245});
  } else if (item == 246) {
    add.push_back({MacroLine::kPress, 246});
  } else if (item == insert_item::kKey) {
    const auto key = AskKey();
    if (!key) return;
    add.push_back({MacroLine::kPress, *key});
    if (delay) add.push_back({MacroLine::kDelay, 50});
    add.push_back({MacroLine::kRelease, *key});
  } else if (item == insert_item::kDelay) {
    const auto v = popups_.AskNumber(this, services().Text("tc_macro_msg12"), 50);
    if (!v) return;
    // Held to the device's range, as a changed delay is.
    long ms = std::max<long>(*v, min_delay);
    // With a minimum of 10 and a maximum of 1000, 5 becomes 10 and 5000 becomes 1000.
    if (max_delay > 0) ms = std::min<long>(ms, max_delay);
    add.push_back({MacroLine::kDelay, static_cast<std::uint32_t>(ms)});
  } else if (item == insert_item::kScroll || item == insert_item::kMove) {
    const bool scroll = item == insert_item::kScroll;
    // The value dialog starts at code 245 for scroll or 249 for move, with an amount of 10.
    const auto v = popups_.AskMoveValue(this, scroll, MoveValue{static_cast<std::uint8_t>(scroll ? 245 : 249), 10});
    if (!v) return;
    // The code goes in the low byte and the amount's low seven bits above it, so code 249 with
    // amount 10 gives 0x0AF9.
    add.push_back({scroll ? MacroLine::kScroll : MacroLine::kMove,
                   v->code | (static_cast<std::uint32_t>(v->amount & 0x7F) << 8)});
  } else {
    return;
  }
  // Lines go after the selected line, or at the end when none is selected; each new line is
  // selected in turn.
  TreeNode at = list_->Selected();
  for (const MacroLine& l : add) at = AddLine(at, l, true);
  Mark(kMacroEventsChanged);
}

// Edits the selected line in place, keeping its kind. A delay uses the number prompt with Insert's
// range, and move and scroll lines use the value dialog seeded from the packed code and amount.
// Any other kind takes a newly captured key.
void CMacroDlg::ChangeLine() {
  if (!Current() || Protected()) return;
  const TreeNode n = list_->Selected();
  if (n == kTreeTop) return;
  MacroLine line{list_->Kind(n), list_->Value(n)};
  if (line.kind == MacroLine::kDelay) {
    const auto v = popups_.AskNumber(this, services().Text("tc_macro_msg12"), static_cast<long>(line.value));
    if (!v) return;
    long ms = std::max<long>(*v, std::max(1, G().limits.nMacroMinDelay));
    if (G().limits.nMacroMaxDelay > 0) ms = std::min<long>(ms, G().limits.nMacroMaxDelay);
    line.value = static_cast<std::uint32_t>(ms);
  } else if (line.kind == MacroLine::kMove || line.kind == MacroLine::kScroll) {
    const bool scroll = line.kind == MacroLine::kScroll;
    const auto v = popups_.AskMoveValue(
        this, scroll, MoveValue{static_cast<std::uint8_t>(line.value & 0xFF), static_cast<std::uint8_t>(line.value >> 8)});
    if (!v) return;
    line.value = v->code | (static_cast<std::uint32_t>(v->amount & 0x7F) << 8);
  } else {
    const auto key = AskKey();
    if (!key) return;
    line.value = *key;
  }
  list_->SetNode(n, MacroLineLabel(line, names_), line.value);
  Mark(kMacroEventsChanged);
}

void CMacroDlg::DeleteLine() {
  if (!Current() || Protected()) return;
  const TreeNode n = list_->Selected();
  if (n == kTreeTop) return;
  list_->DeleteNode(n);
  Mark(kMacroEventsChanged);
}

// A protected macro ignores all list actions; right-click opens menu 0x440 only when it lands on a
// line.
void CMacroDlg::OnListMessage(std::uint32_t message, TreeNode node) {
  if (Protected()) return;
  if (message == msg::kTreeDblClick && node != kTreeTop) ChangeLine();
  else if (message == msg::kTreeDeleteKey) DeleteLine();
  else if (message == msg::kTreeRClick && node != kTreeTop) OpenMenu(0x440);
}

void CMacroDlg::OnEditorCommand(std::uint32_t command) {
  // Button commands arrive shifted into the top byte.
  const int button = static_cast<int>(command >> 24);
  // A nonzero top byte is a button's control id; ids not handled by this dialog are dropped.
  if (button != 0) {
    switch (button) {
      case kRecordId: ToggleRecording(); return;
      // The check's current state goes to SetAutoDelay, which stores it on the macro and marks the
      // header changed.
      case kAutoDelayId: if (auto_delay_) SetAutoDelay(auto_delay_->IsChecked()); return;
      case kInsertId: {
        if (!Current() || Protected()) return ShowMessageText("tc_macro_msg1");
        // The insert menu opens just below the insert button, and only for an editable current
        // macro.
        OpenItems(InsertItems(), insert_btn_->mapToGlobal(QPoint(0, insert_btn_->height())));
        return;
      }
      case kNewBtnId: RunCommand(macro_cmd::kNew); return;
      case kDeleteBtnId: RunCommand(macro_cmd::kDelete); return;
      case kChangeLineBtnId: ChangeLine(); return;
      case kDeleteLineBtnId: DeleteLine(); return;
      default: return;
    }
  }
  if (command == macro_cmd::kChangeLine) return ChangeLine();
  if (command == macro_cmd::kDeleteLine) return DeleteLine();
  // A low byte equal to kInsert, or the insert mark, selects Insert with the item from bits
  // 16..23; any other command is ignored here.
  if ((command & 0xFF) == macro_cmd::kInsert || (command & kInsertMark)) Insert(static_cast<int>((command >> 16) & 0xFF));
}

void CMacroDlg::PaintContent(QPainter& p) {
  const QRect t = tree_->geometry(), l = list_->geometry();
  p.drawText(QRect(t.left(), t.top() - 22, t.width(), 20), Qt::AlignVCenter | Qt::AlignLeft, T("tc_macro_list"));
  p.drawText(QRect(l.left(), l.top() - 22, l.width(), 20), Qt::AlignVCenter | Qt::AlignLeft, T("tc_macro_key_list"));
  if (G().nMacOperBtn == 0)
    p.drawText(QRect(t.left(), t.bottom() + 4, l.right() - t.left(), 20), Qt::AlignVCenter | Qt::AlignLeft,
               T("tc_macro_msg9"));
  // The loop count's range hint is formatted with nMacroMaxLoop into a 32-byte buffer and drawn
  // just right of the count edit.
  if (count_->isVisibleTo(this)) {
    char hint[32];
    std::snprintf(hint, sizeof hint, CountHintFormat(), G().limits.nMacroMaxLoop);
    p.drawText(QRect(count_->geometry().right() + 6, count_->y(), 80, count_->height()),
               Qt::AlignVCenter | Qt::AlignLeft, QString::fromLatin1(hint));
  }
  // The tc_macro_loop text is drawn 22 pixels above the insert button and only while that button
  // is visible.
  if (insert_btn_ && insert_btn_->isVisibleTo(this))
    p.drawText(QRect(opt_x_, insert_btn_->y() - 22, 160, 20), Qt::AlignVCenter | Qt::AlignLeft, T("tc_macro_loop"));
}

}  // namespace nimbrel
