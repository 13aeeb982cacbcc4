// The files a skin must provide, with the window that needs each one: the
// data checker lists what a product's skins lack before a user meets a
// window drawn with holes. Paths use '/' and are relative to the skin
// folder (each listed skin) or to the default skins folder "skins/", which
// holds a few files whatever skin is chosen.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "model/device_role.h"

namespace nimbrel {

enum class SkinPlace {
  kEverySkin,    // in each listed skin's folder
  kDefaultSkin,  // in the default skins folder only
};


struct SkinFile {
  std::string_view path;
  std::string_view window;
  SkinPlace place = SkinPlace::kEverySkin;
  // The device family the file serves (none: every product); files of a
  // family that is not configured are not needed.
  std::optional<DeviceRole> family = std::nullopt;
};

std::span<const SkinFile> SkinFiles();

// The mouse picture's number images "mouse/number%d.png", one per key of
// the mouse (1 .. key count), in every skin.
inline constexpr std::string_view kMouseNumberWindow = "mouse picture (key numbers)";

}  // namespace nimbrel
