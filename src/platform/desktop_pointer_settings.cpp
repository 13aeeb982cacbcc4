#include "platform/desktop_pointer_settings.h"

// The memory backend is declared only for code that asks for backends.
#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string_view>

#include "base/log.h"

namespace nimbrel {

namespace {

// Value mapping between what a mouse mode stores and the desktop's units:
//
//   setting            profile                       desktop key       desktop value
//   pointer speed      1..20, 10 the usual speed     speed (double)    -1..1, 0 the desktop's default
//                      1 -> -1, 10 -> 0, 20 -> 1, linear on each side of 10, so that every
//                      profile value comes back unchanged; a desktop value reads back as the
//                      nearest profile value
//   double-click time  milliseconds                  double-click      milliseconds (the same)
//   enhance precision  1 on, 0 off                   accel-profile     "adaptive" on, "flat" off;
//                                                                      "default" (the device's
//                                                                      own, adaptive for mice)
//                                                                      reads as on
//   wheel scroll lines, pointer trails: the desktop has no such setting.
//
// Values outside what the settings page offers (a damaged profile) are not
// passed on: a speed outside 1..20 or a double-click time outside 1..5000 ms
// is refused rather than pinned to an extreme.
constexpr int kSpeedMin = 1;
constexpr int kSpeedUsual = 10;
constexpr int kSpeedMax = 20;
constexpr int kDoubleClickMaxMs = 5000;

constexpr char kKeySpeed[] = "speed";
constexpr char kKeyDoubleClick[] = "double-click";
constexpr char kKeyAccelProfile[] = "accel-profile";
constexpr char kAccelFlat[] = "flat";
constexpr char kAccelAdaptive[] = "adaptive";

double SpeedToDesktop(int speed) {
  const double below = kSpeedUsual - kSpeedMin;  // 9 steps down to -1
  const double above = kSpeedMax - kSpeedUsual;  // 10 steps up to 1
  return speed <= kSpeedUsual ? (speed - kSpeedUsual) / below : (speed - kSpeedUsual) / above;
}

int SpeedFromDesktop(double speed) {
  speed = std::clamp(speed, -1.0, 1.0);
  const double steps = speed < 0 ? kSpeedUsual - kSpeedMin : kSpeedMax - kSpeedUsual;
  return static_cast<int>(std::lround(kSpeedUsual + speed * steps));
}

// The desktop key of a setting; none for the settings the desktop lacks.
const char* KeyOf(PointerSetting setting) {
  switch (setting) {
    case PointerSetting::kSpeed: return kKeySpeed;
    case PointerSetting::kDoubleClickTime: return kKeyDoubleClick;
    case PointerSetting::kEnhancePrecision: return kKeyAccelProfile;
    case PointerSetting::kScrollLines:
    case PointerSetting::kTrails: return nullptr;
  }
  return nullptr;
}

class GSettingsPointerSettings final : public PointerSettings {
 public:
  GSettingsPointerSettings(const std::string& schema_id, PointerSettingsStore store) {
    // Looked up first: creating settings for a schema that is not installed
    // would end the process.
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schema =
        source != nullptr ? g_settings_schema_source_lookup(source, schema_id.c_str(), TRUE) : nullptr;
    if (schema == nullptr) {
      g_pfnLog("PointerSettings: schema %s not installed, the pointer settings are not supported",
               schema_id.c_str());
      return;
    }
    for (PointerSetting s : {PointerSetting::kSpeed, PointerSetting::kDoubleClickTime,
                             PointerSetting::kEnhancePrecision}) {
      has_[static_cast<int>(s)] = g_settings_schema_has_key(schema, KeyOf(s)) != FALSE;
    }
    GSettingsBackend* backend = store == PointerSettingsStore::kMemory ? g_memory_settings_backend_new() : nullptr;
    settings_ = g_settings_new_full(schema, backend, nullptr);
    if (backend != nullptr) g_object_unref(backend);
    g_settings_schema_unref(schema);
  }

  ~GSettingsPointerSettings() override {
    if (settings_ != nullptr) {
      // Writes may still be on their way to the desktop's settings service.
      g_settings_sync();
      g_object_unref(settings_);
    }
  }
  GSettingsPointerSettings(const GSettingsPointerSettings&) = delete;
  GSettingsPointerSettings& operator=(const GSettingsPointerSettings&) = delete;

  std::optional<int> Get(PointerSetting setting) override {
    std::lock_guard lock(mutex_);
    if (!Has(setting)) return std::nullopt;
    switch (setting) {
      case PointerSetting::kSpeed: return SpeedFromDesktop(g_settings_get_double(settings_, kKeySpeed));
      case PointerSetting::kDoubleClickTime: return g_settings_get_int(settings_, kKeyDoubleClick);
      case PointerSetting::kEnhancePrecision: {
        gchar* profile = g_settings_get_string(settings_, kKeyAccelProfile);
        const bool flat = profile != nullptr && std::string_view(profile) == kAccelFlat;
        g_free(profile);
        return flat ? 0 : 1;
      }
      default: return std::nullopt;
    }
  }

  bool Set(PointerSetting setting, int value) override {
    std::lock_guard lock(mutex_);
    if (!Has(setting)) return false;
    gboolean ok = FALSE;
    switch (setting) {
      case PointerSetting::kSpeed:
        if (value < kSpeedMin || value > kSpeedMax) return false;
        ok = g_settings_set_double(settings_, kKeySpeed, SpeedToDesktop(value));
        break;
      case PointerSetting::kDoubleClickTime:
        if (value < 1 || value > kDoubleClickMaxMs) return false;
        ok = g_settings_set_int(settings_, kKeyDoubleClick, value);
        break;
      case PointerSetting::kEnhancePrecision:
        ok = g_settings_set_string(settings_, kKeyAccelProfile, value != 0 ? kAccelAdaptive : kAccelFlat);
        break;
      default: return false;
    }
    if (ok == FALSE) return false;
    g_settings_sync();
    return true;
  }

 private:
  bool Has(PointerSetting setting) const {
    return settings_ != nullptr && has_[static_cast<int>(setting)];
  }

  std::mutex mutex_;
  GSettings* settings_ = nullptr;
  bool has_[5] = {};
};

}  // namespace

std::unique_ptr<PointerSettings> MakeGSettingsPointerSettings(const std::string& schema_id,
                                                              PointerSettingsStore store) {
  return std::make_unique<GSettingsPointerSettings>(schema_id, store);
}

std::unique_ptr<PointerSettings> MakeDesktopPointerSettings(PointerSettingsStore store) {
  return MakeGSettingsPointerSettings(kDesktopMouseSchema, store);
}

}  // namespace nimbrel
