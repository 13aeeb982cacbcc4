// The key assignment page of the mouse: one image button per user key,
// captioned with the function the key holds, a number picture beside each,
// and up to three radios choosing the key set (KeyMode) of the current mode.
// A key button opens the function menu; a choice may open a further dialog
// (macro picker, key capture, fire key page, gun preset page, colour panel)
// and ends in a KeyInfo that the profile editor checks and stores.
#pragma once

#include <QImage>
#include <QPointer>
#include <array>
#include <functional>
#include <memory>

#include "descriptions/device_descriptions.h"
#include "model/key_context.h"
#include "model/macro_lookup.h"
#include "ui/controls/page_backdrop.h"
#include "ui/controls/png_btn.h"
#include "ui/keys/key_popups.h"
#include "ui/main/page.h"

namespace nimbrel {

namespace msg {
inline constexpr std::uint32_t kStoreKeyInfo = 1080;  // 0x438: wParam = key slot, lParam = const KeyInfo*
}

class CKeyMsDlg : public CPage {
 public:
  static constexpr int kKeys = 21;
  static constexpr int kRadios = 3;
  static constexpr int kKeyBtnIdBase = 1000;  // command ids of the key buttons
  static constexpr int kRadioIdBase = 1100;   // and of the radios

  // popups must outlive the page.
  CKeyMsDlg(UiServices& services, KeyPopups& popups, QWidget* parent);
  ~CKeyMsDlg() override;

  void LoadFromProfile() override { RefreshKeys(); }
  void SaveToProfile() override {}  // every choice is stored when it is made
  void UpdateTexts() override;
  void ReloadSkin() override;

  // Whether a mouse is present and connected: without one every action does
  // nothing.
  void SetMouseState(bool present, bool connected);
  // The mouse picture's highlight: key index, or -1 to clear.
  void SetHighlightHook(std::function<void(int)> hook) { highlight_ = std::move(hook); }
  // The keyboard layout that names the keys (none: US).
  void SetKeyboardLayout(const KeyboardLayout* layout) { names_.layout = layout; }

  // After a device, profile or mode change.
  void RefreshKeys();
  // The main window's two group tabs (ViewKeyNum > 0).
  void ShowKeyGroup(bool second);
  bool SecondGroupShown() const { return second_group_; }
  void SwitchKeyMode(int k);
  // Opens the function menu of key slot (what a key button does).
  void OpenFunctionMenu(int slot);
  // A menu choice (message 1143) for slot; also what the tests drive.
  void OnMenuChoice(std::uint32_t fun_id, int slot);
  // Stores ki on slot (message 1080); false when refused or nothing stored.
  bool StoreKeyInfo(int slot, KeyInfo ki);

  CPngBtn* KeyButton(int slot) const { return buttons_[static_cast<std::size_t>(slot)]; }
  CPngBtn* Radio(int i) const { return radios_[static_cast<std::size_t>(i)]; }
  bool ModalOpen() const { return modal_open_; }
  int ShownKeyMode() const { return shown_key_mode_; }
  // The key under a global point among the shown user keys, or -1.
  int KeyAt(QPoint global) const;
  // Highlights on the mouse picture the key under the pointer (while the
  // window is active).
  void TrackHover();

 protected:
  void OnMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override;
  void paintEvent(QPaintEvent*) override;
  void showEvent(QShowEvent* e) override;
  void changeEvent(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  const DeviceDescriptions& Desc() const { return *services().desc; }
  const GlobalSettings& G() const { return *services().gVar; }
  const ProfileRecord* Profile() const;
  int UiKeys() const;
  int CurMode() const;
  int ActiveKeyMode(int mode) const;
  void ShowKeyMode(int mode, int k);
  void SetCaption(int slot, const KeyInfo& ki);
  int KeySwCount() const;
  void PlaceRadios();
  void ApplyKeyGroup();
  void ShowMessageText(std::string_view text_id);
  EditResult RunEdit(const std::function<EditResult(ProfileEditor&)>& op);
  std::optional<KeyInfo> ChoiceToKeyInfo(std::uint32_t fun_id, int slot);
  // Highlights key (-1: none) when the window is active and it changed.
  void Hover(int key);

  KeyPopups& popups_;
  std::array<CPngBtn*, kKeys> buttons_{};
  std::array<CPngBtn*, kRadios> radios_{};
  std::array<QImage, kKeys> numbers_;
  PageBackdrop bkg_;
  bool mouse_present_ = false;
  bool mouse_connected_ = false;
  bool modal_open_ = false;
  int shown_key_mode_ = 0;
  bool second_group_ = false;  // the group tab last chosen (ViewKeyNum > 0)
  int hovered_ = -2;
  std::function<void(int)> highlight_;
  std::unique_ptr<CurrentSensorLookup> sensor_;
  std::unique_ptr<MacroListLookup> macro_lookup_;
  KeyContext names_;
};

}  // namespace nimbrel
