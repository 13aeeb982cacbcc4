// The desktop's pointer settings that a mouse mode carries (double-click
// time, wheel scroll lines, enhanced precision, pointer speed, trails). The
// mouse model applies them through this seam; the platform gives a desktop
// backend where one exists.
#pragma once

#include <optional>

namespace nimbrel {

enum class PointerSetting { kDoubleClickTime, kScrollLines, kEnhancePrecision, kSpeed, kTrails };

const char* PointerSettingName(PointerSetting setting);

class PointerSettings {
 public:
  virtual ~PointerSettings() = default;
  // The current value; none when this desktop has no such setting.
  virtual std::optional<int> Get(PointerSetting setting) = 0;
  // true when the desktop took the value.
  virtual bool Set(PointerSetting setting, int value) = 0;
};

}  // namespace nimbrel
