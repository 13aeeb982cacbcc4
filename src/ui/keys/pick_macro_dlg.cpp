/*
 * Holds the macro picker and the key page's pop-up openers. The picker fills its tree from the
 * macro folder only when the services hold a macro library. OK accepts only a record node and
 * keeps the low 24 bits of its value as the picked id. Each KeyPagePopups method runs its dialog
 * modally and returns its result only when the dialog ends with kOk; otherwise it returns nullopt.
 */
#include "ui/keys/pick_macro_dlg.h"

#include <QPainter>

#include "base/user_prompts.h"
#include "descriptions/text_table.h"
#include "model/macro_files.h"
#include "model/macro_library.h"
#include "ui/keys/chiji_dlg.h"
#include "ui/keys/firekey_dlg.h"

namespace nimbrel {

CPickMacroDlg::CPickMacroDlg(UiServices& services, QWidget* owner)
    : CKeysDialog(services, owner, "pickfundlg.png", QSize(480, 320)) {
  tree_ = new CTreeCtrlEx(this, kTreeId);
  tree_->setGeometry(22, 60, width() - 44, height() - 120);
  tree_->SetColours(G().clrLstBoxTxtNr, G().clrBtnTxtDn, G().clrBtnTxtOv);
  tree_->SetGroupImages(LoadSkinImage(services.skin, "open.png"), LoadSkinImage(services.skin, "close.png"));
  if (services.macros) {
    MacroScan scan = MacroScan::Picker(MacroKind::kMacro, G());
    scan.any_extension = false;  // the .mcf files only
    ScanMacroFolder(services.macros->macro_dir, tree_, kTreeTop, nullptr, scan);
  }
  MakeButton("button3_nr.png", "button3_ov.png", "button3_ov.png", T("tc_ok"), (width() - 92) / 2, height() - 48,
             kOkId);
}

void CPickMacroDlg::OnOk() {
  const TreeNode n = tree_->Selected();
  // When nothing or a group is selected, a tip is shown if a prompt service exists, and the dialog
  // stays open.
  if (n == kTreeTop || tree_->IsGroup(n)) {
    if (services().prompts) services().prompts->MessageBox("Tips", services().Text("tc_macro_msg1"));
    return;
  }
  // The top byte of the node value is dropped, so 0x01000042 picks 0x42.
  picked_ = tree_->Value(n) & 0xFFFFFF;
  EndDialog(kOk);
}

void CPickMacroDlg::OnCommand(int id) {
  if (id == kOkId) OnOk();
}

void CPickMacroDlg::PaintContent(QPainter& p) {
  p.drawText(QRect(22, 34, width() - 44, 22), Qt::AlignVCenter | Qt::AlignLeft, T("tc_macro_list"));
}

std::optional<std::uint32_t> KeyPagePopups::PickMacro(QWidget* owner) {
  CPickMacroDlg dlg(services_, owner);
  if (dlg.Exec() != CKeysDialog::kOk) return std::nullopt;
  return dlg.Picked();
}

std::optional<FireChoice> KeyPagePopups::EditFireKey(QWidget* owner, const KeyInfo& current) {
  KeyContext names;
  names.settings = services_.gVar;
  const TextTable* texts = services_.texts;
  // The lookup holds the table pointer, so a null table gives empty strings.
  names.texts = [texts](std::string_view id) { return texts ? texts->Text(id) : std::string(); };
  CFirekeyDlg dlg(services_, *this, names, current, owner);
  if (dlg.Exec() != CKeysDialog::kOk) return std::nullopt;
  return dlg.Result();
}

std::optional<GunResult> KeyPagePopups::EditGunPreset(QWidget* owner, const KeyInfo& current, int page_choice) {
  ChijiDlg dlg(services_, current, page_choice, owner);
  if (dlg.Exec() != CKeysDialog::kOk) return std::nullopt;
  return dlg.Result();
}

}  // namespace nimbrel
