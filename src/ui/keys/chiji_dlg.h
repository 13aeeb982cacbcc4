// The gun preset page: one of seven preset guns with a trigger mode and two
// strength values, or one of the user's bullet macros. Given the key's
// current function, it shows that choice; OK returns the result block the
// key page stores.
#pragma once

#include <array>

#include "model/macro_library.h"
#include "ui/keys/key_popups.h"
#include "ui/keys/keys_dialog.h"
#include "ui/keys/tree_ctrl_ex.h"

namespace nimbrel {

inline constexpr int kGuns = 7;

struct GunInfo {
  const char* image;
  const char* name;  // shown when the language has no tc_gunname text
  std::uint32_t colour;
};
const std::array<GunInfo, kGuns>& Guns();

class ChijiDlg : public CKeysDialog {
 public:
  static constexpr int kOkId = 10;
  static constexpr int kPresetsId = 11;
  static constexpr int kBulletsId = 12;
  static constexpr int kTriggerId = 20;   // + mode 0..2
  static constexpr int kPageRadioId = 30;  // + 0..1
  static constexpr int kGunTreeId = 264;
  static constexpr int kBulletTreeId = 265;

  // page_choice: the profile's shared trigger byte (0 or 1).
  ChijiDlg(UiServices& services, const KeyInfo& current, int page_choice, QWidget* owner);

  void SelectGun(int gun);
  void SelectTrigger(int mode);
  void ShowBulletSide(bool bullets);
  void SetPageChoice(int choice);
  // OK: ends with the result, or shows tc_bullet15 when the bullet side has
  // no bullet selected.
  void OnOk();

  GunResult Result() const { return result_; }
  int SelectedGun() const { return gun_; }
  int SelectedTrigger() const { return blocks_[static_cast<std::size_t>(gun_)].trigger; }
  bool BulletSide() const { return bullets_side_; }
  QLineEdit* StrengthEdit() const { return strength_; }
  QLineEdit* SpeedEdit() const { return speed_; }
  CTreeCtrlEx* BulletTree() const { return bullet_tree_; }
  CTreeCtrlImageEx* GunTree() const { return gun_tree_; }
  CPngBtn* TriggerRadio(int m) const { return triggers_[static_cast<std::size_t>(m)]; }

 protected:
  void OnCommand(int id) override;
  void OnMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override;
  void PaintContent(QPainter& p) override;

 private:
  struct Block {
    int trigger = 0;
    int strength = 0;
    int speed = 0;
    std::uint32_t colour = 0;
    std::uint32_t bullet = 0;
  };
  void Limit(QLineEdit* e, int max);
  void Unpack(const KeyInfo& ki);
  void StoreEdits();
  QString GunName(int gun) const;

  std::array<Block, kGuns> blocks_{};
  int gun_ = 0;
  bool bullets_side_ = false;
  int page_choice_ = 0;
  CTreeCtrlImageEx* gun_tree_ = nullptr;
  CTreeCtrlEx* bullet_tree_ = nullptr;
  std::array<CPngBtn*, 3> triggers_{};
  std::array<CPngBtn*, 2> page_radios_{};
  CPngBtn* presets_btn_ = nullptr;
  CPngBtn* bullets_btn_ = nullptr;
  QLineEdit* strength_ = nullptr;
  QLineEdit* speed_ = nullptr;
  GunResult result_;
};

}  // namespace nimbrel
