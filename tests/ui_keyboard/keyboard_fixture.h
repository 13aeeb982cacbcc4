// Shared by the keyboard and pad window tests: the bundled product data, a
// skin folder of our own when a test needs particular images, and a
// description of a few keys.
#pragma once

#include <memory>

#include "base/ini_file.h"
#include "descriptions/keyboard_description.h"
#include "descriptions/pad_description.h"
#include "support/test_support.h"
#include "ui/controls/skin.h"
#include "ui/ui_fixture.h"

namespace nimbrel::test {

inline SkinContext BundledSkin(UserPrompts* prompts) {
  SkinContext ctx;
  ctx.skin_dir = SourceDir() / "data" / "skins";
  ctx.default_dir = SourceDir() / "data" / "skins";
  ctx.prompts = prompts;
  return ctx;
}

inline SkinContext SkinIn(const std::filesystem::path& dir, UserPrompts* prompts) {
  SkinContext ctx;
  ctx.skin_dir = dir;
  ctx.default_dir = dir;
  ctx.prompts = prompts;
  return ctx;
}

// The bundled keyboard and pad descriptions.
struct BundledDevices {
  KeyboardDescription kb;
  PadDescription pad;
  RecordingPrompts prompts;
  BundledDevices() {
    GlobalSettings gVar;
    gVar.nKbFw = 20;
    const IniFile cfg = IniFile::Load(SourceDir() / "data" / "cfg.ini");
    ReadKeyboardDescription(cfg, gVar, prompts, kb);
    LoadKeyboardKeyTables(cfg, gVar, prompts, kb);
    ReadPadDescription(cfg, prompts, pad);
  }
};

}  // namespace nimbrel::test
