// The macro picker of the key page: the macro folder as a tree (groups as
// MacroDir says); OK with a macro selected gives its id.
#pragma once

#include "ui/keys/key_popups.h"
#include "ui/keys/keys_dialog.h"
#include "ui/keys/tree_ctrl_ex.h"

namespace nimbrel {

class CPickMacroDlg : public CKeysDialog {
 public:
  static constexpr int kOkId = 10;
  static constexpr int kTreeId = 261;

  CPickMacroDlg(UiServices& services, QWidget* owner);
  void OnOk();
  std::uint32_t Picked() const { return picked_; }
  CTreeCtrlEx* Tree() const { return tree_; }

 protected:
  void OnCommand(int id) override;
  void PaintContent(QPainter& p) override;

 private:
  CTreeCtrlEx* tree_ = nullptr;
  std::uint32_t picked_ = 0;
};

// The dialogs of this area as the key page opens them; the window supplies
// the message pop-up's parts (capture, numbers, values, colours, folders,
// key codes).
class KeyPagePopups : public KeyPopups {
 public:
  explicit KeyPagePopups(UiServices& services) : services_(services) {}
  std::optional<std::uint32_t> PickMacro(QWidget* owner) override;
  std::optional<FireChoice> EditFireKey(QWidget* owner, const KeyInfo& current) override;
  std::optional<GunResult> EditGunPreset(QWidget* owner, const KeyInfo& current, int page_choice) override;

 protected:
  UiServices& services_;
};

}  // namespace nimbrel
