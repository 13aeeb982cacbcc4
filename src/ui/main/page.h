// What every page inside the main window is, and what it is given. The main
// window builds the pages, hands each the same services, and drives them
// alike: load from the profile when the profile, mode or key set changes,
// save to the profile before an apply, update texts after a language
// change, reload the skin after a skin change.
//
// Pages hold no rules of their own: every change goes through
// UiServices::Edit, which runs one ProfileEditor operation on the current
// profile, stores it the way the program stores every edit (under the store
// lock, with what other processes wrote taken in first), asks for the
// immediate apply when ApplyNow says so, and shows a refusal's message.
// A page can be built alone in a test with services of its own.
#pragma once

#include <QPointer>
#include <array>
#include <functional>

#include "model/profile_editor.h"
#include "ui/controls/skin.h"
#include "ui/controls/ui_message.h"

namespace nimbrel {

class CNimbrelApp;
class CProList;
class DeviceDescriptions;
class TextTable;
class UserPrompts;
struct GlobalSettings;
struct MacroLibrary;

struct UiServices {
  SkinContext skin;                      // the chosen skin's folder and the default one
  const GlobalSettings* gVar = nullptr;  // never null while a page lives
  DeviceDescriptions* desc = nullptr;    // mouse, keyboard, pad descriptions and sensor tables
  const TextTable* texts = nullptr;      // the language texts by tc_ id
  CProList* store = nullptr;             // the profiles; its current one is what pages show
  MacroLibrary* macros = nullptr;        // macro and bullet lists and their folders
  UserPrompts* prompts = nullptr;        // the window's skinned pop-ups
  ApplyRequester* apply = nullptr;       // quiet applies (ApplyNow); may be null
  std::array<int, 3>* cur_dpi_level = nullptr;  // the mouse's current DPI level per mode; may be null
  const KeyContext* keys = nullptr;      // key names and conversions (texts, layout, sensor, macros)

  // Runs one editing operation on the current profile and stores it (see
  // above). Returns the operation's result; a refusal has been shown.
  std::function<EditResult(const std::function<EditResult(ProfileEditor&)>&)> Edit;
  // The language text of an id ("" for an unknown one).
  const std::string& Text(std::string_view id) const;
};

class CPage : public MessageWidget {
 public:
  CPage(UiServices& services, QWidget* parent) : MessageWidget(parent), services_(services) {}

  // Shows the current profile's values (current mode, active key set).
  virtual void LoadFromProfile() = 0;
  // Stores what the controls hold that is not stored yet (before an apply).
  virtual void SaveToProfile() = 0;
  // Every caption and tip from the language table again.
  virtual void UpdateTexts() = 0;
  // Every image from the skin folder again, then a repaint.
  virtual void ReloadSkin() = 0;

 protected:
  UiServices& services() { return services_; }
  const UiServices& services() const { return services_; }

 private:
  UiServices& services_;
};

}  // namespace nimbrel
