// The desktop backend of the pointer settings: GSettings, with the mouse
// schema of the GNOME desktop (org.gnome.desktop.peripherals.mouse) where
// it is installed. The desktop has a pointer speed, a double-click time and
// an acceleration profile (enhanced precision); it has no wheel scroll lines
// and no pointer trails, so those give none. Without the schema every
// setting gives none: a desktop without it is never an error.
//
//   auto pointer = MakeDesktopPointerSettings();
//   mouse_model.SetPointerSettings(pointer.get());
#pragma once

#include <memory>
#include <string>

#include "devices/models/pointer_settings.h"

namespace nimbrel {

enum class PointerSettingsStore {
  kDesktop,  // the user's own settings (GSettings' default backend)
  kMemory,   // a store of this process only: a simulated run changes nothing outside it
};

inline constexpr char kDesktopMouseSchema[] = "org.gnome.desktop.peripherals.mouse";

// The pointer settings of the user's desktop. Safe to call from any thread.
std::unique_ptr<PointerSettings> MakeDesktopPointerSettings(PointerSettingsStore store = PointerSettingsStore::kDesktop);

// The same over another schema id (the tests use one that is not installed).
std::unique_ptr<PointerSettings> MakeGSettingsPointerSettings(const std::string& schema_id,
                                                              PointerSettingsStore store);

}  // namespace nimbrel
