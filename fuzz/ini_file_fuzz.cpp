// Settings files come from anywhere the user copies them: whatever the
// bytes, reading them and the global settings and lists from them must end
// without a fault, with values inside the record's limits.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "base/ini_file.h"
#include "descriptions/settings_loader.h"

namespace {

class SilentPrompts final : public nimbrel::UserPrompts {
 public:
  void MessageBox(std::string_view, std::string_view) override {}
  void ShowMessage(std::string_view) override {}
  bool AskYesNo(std::string_view) override { return false; }
  std::optional<std::string> AskText(std::string_view, std::string_view) override { return std::nullopt; }
  std::optional<std::filesystem::path> ChooseFile(const nimbrel::FileChoice&) override { return std::nullopt; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace nimbrel;
  const IniFile ini = IniFile::Parse(std::span<const std::uint8_t>(data, size));
  for (const auto& key : ini.Keys("OPT")) {
    (void)ini.GetString("OPT", key);
    (void)ini.GetInt("OPT", key, 0);
  }
  SilentPrompts prompts;
  GlobalSettings settings;
  LoadGlobalSettings(ini, prompts, settings);
  LoadSkinAndLangLists(ini, ini, prompts, settings);
  SetDerivedLimits(settings);
  if (settings.szTitle.size() > 99 * 4 || settings.szVer.size() > 9 * 4) __builtin_trap();
  if (settings.skins.size() > kMaxSkins || settings.languages.size() > kMaxLanguages) __builtin_trap();
  for (const auto& e : settings.languages) {
    if (e.name.size() > 29 * 4 || e.folder.size() > 29 * 4) __builtin_trap();
  }
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::int32_t ints[8];
  std::uint8_t bytes[8];
  if (ParseIntList(text, 16, ints, 8) > 8 || ParseByteList(text, 10, bytes, 8) > 8) __builtin_trap();
  return 0;
}
