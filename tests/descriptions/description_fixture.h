// Loading a description from a small cfg.ini text, with recorded messages.
#pragma once

#include <memory>
#include <string>

#include "base/ini_file.h"
#include "descriptions/device_descriptions.h"
#include "descriptions/global_settings.h"
#include "support/test_support.h"

namespace nimbrel::test {

struct Loaded {
  DeviceDescriptions d;
  RecordingPrompts prompts;
  GlobalSettings gVar;

  bool Shown(const std::string& text) const {
    for (const auto& m : prompts.messages()) {
      if (m.text == text) return true;
    }
    return false;
  }
  int Count(const std::string& text) const {
    int n = 0;
    for (const auto& m : prompts.messages()) n += m.text == text;
    return n;
  }
  std::string TitleOf(const std::string& text) const {
    for (const auto& m : prompts.messages()) {
      if (m.text == text) return m.title;
    }
    return "(not shown)";
  }
};

// A mouse description of MS and sensor sections.
inline std::unique_ptr<Loaded> LoadMouse(const std::string& cfg, int msfw = 1) {
  auto l = std::make_unique<Loaded>();
  l->gVar.nMsFw = msfw;
  ReadMouseDescription(IniFile::ParseText(cfg), l->gVar, l->prompts, l->d);
  return l;
}

inline std::unique_ptr<Loaded> LoadKeyboard(const std::string& cfg, int debug = 0) {
  auto l = std::make_unique<Loaded>();
  l->gVar.nKbFw = 20;
  l->gVar.nDebug = debug;
  const IniFile ini = IniFile::ParseText(cfg);
  ReadKeyboardDescription(ini, l->gVar, l->prompts, l->d.Kb);
  LoadKeyboardKeyTables(ini, l->gVar, l->prompts, l->d.Kb);
  return l;
}

// A sensor section of 0x3360 with one mode of two keys, plus extra lines.
inline std::string Sensor3360(const std::string& extra = {}) {
  return "[SENSOR_1]\nSensor=13152\nMDNUM=3\nKM=4\nK1_1=1,11,0,1\nK2_1=1,13,0,2\n" + extra;
}

}  // namespace nimbrel::test
