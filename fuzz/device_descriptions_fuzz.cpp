// Device descriptions come with the product but are edited by hand for every
// build: whatever a cfg.ini holds, reading the mouse, sensor, keyboard, Fn,
// gesture and pad sections and the profile templates from it must end
// without a fault, with every count and index inside its table.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include <string>

#include "base/ini_file.h"
#include "descriptions/description_keys.h"
#include "descriptions/device_descriptions.h"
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

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

void CheckMouse(const nimbrel::DeviceDescriptions& d) {
  using namespace nimbrel;
  const MouseDescription& ms = d.Ms;
  Check(ms.LodLevels() <= kMaxLodLevels && ms.EffectNum >= 0 && ms.EffectNum <= kMouseLedSlots);
  Check(ms.SnipMenu.size() <= kMaxSnipMenu && ms.PickColor.size() <= kMaxPickColours);
  Check(ms.LedParam[0] <= kMaxLedRecordIndex && ms.LedParam2[0] <= kMaxLedRecordIndex);
  Check(ms.DebounceUi.size() <= 12 && ms.DebounceHw.size() <= 12 && ms.ShowUsbRateForPUBG.size() <= 4);
  for (const auto& slot : ms.ledSlots) Check(slot.colourCount() >= 0 && slot.colourCount() <= kLedSlotColours);
  for (const auto& e : d.sensorTable.entries) Check(e.nCount >= 0 && e.nCount <= kMaxSensorDpi);
  for (const SensorCfg& s : d.sensors) {
    if (s.Sensor == 0) continue;
    Check(s.nDM >= 1 && s.nDM <= kMaxDpiLevels && s.nDefLevel >= -1 && s.nDefLevel < s.nDM);
    Check(s.nKeyNum >= 1 && s.nKeyNum <= kMaxMouseKeys && s.nModeNum >= 1 && s.nModeNum <= kMouseModes);
    Check(s.nMarkNum >= 0 && s.nMarkNum <= kMaxMarks);
    Check(FindSensorDpiEntry(d.sensorTable, s.Sensor) != nullptr);
  }
}

void CheckKeyboard(const nimbrel::KeyboardDescription& kb) {
  using namespace nimbrel;
  Check(kb.nKeyNum >= 0 && kb.nKeyNum <= kMaxKbKeys);
  Check(kb.groups.size() <= kMaxColourGroups && kb.UnRectKey.points.size() <= kMaxOutlinePoints);
  Check(kb.NoColorKey >= -1 && kb.NoColorKey <= kMaxKbKeys);
  Check(kb.UsableEffectNum() <= kKbLedSlots && kb.UsableEffectOffset() < kKbConfigBlock);
  Check(kb.UsableColorIndex() >= 0 && kb.UsableColorIndex() <= kMaxColorIndex);
  for (const auto& g : kb.groups) {
    Check(g.keys.size() <= kMaxKbKeys && g.colours.size() <= kMaxKbKeys);
    for (auto c : g.colours) Check(c <= 8);
  }
  for (int i = 0; i < kb.nKeyNum; ++i) {
    const KeyInfo& k = kb.g_defKEY[i];
    Check(k.nMatrixInx >= 0 && k.nMatrixInx < kMaxKbKeys && k.nLedInx < kMaxKbKeys);
  }
  for (const KeyInfo& k : kb.g_defKEY) Check(k.nFnInx >= -1 && k.nFnInx < kFnSlots);
}

// A cfg.ini made of the keys the readers know: each input byte pair picks a
// section and a key of the description tables, the bytes that follow up to a
// zero give its value. Raw input rarely spells a key; this reaches them all.
std::string FromTables(const std::uint8_t* data, std::size_t size) {
  using namespace nimbrel;
  const auto& sections = DescriptionSections();
  std::string text;
  std::size_t i = 0;
  while (i + 2 <= size) {
    const SectionListing& s = sections[data[i] % sections.size()];
    const KeyListing& k = s.keys[data[i + 1] % s.keys.size()];
    i += 2;
    std::string name(s.section);
    if (const auto at = name.find("%d"); at != std::string::npos) name.replace(at, 2, "1");
    std::string key(k.name);
    for (int n = 1; key.find("%d") != std::string::npos; ++n) key.replace(key.find("%d"), 2, std::to_string(n));
    std::string value;
    while (i < size && data[i] != 0 && data[i] != '\n') value += static_cast<char>(data[i++]);
    ++i;
    text += "[" + name + "]\n" + key + "=" + value + "\n";
  }
  return text;
}

void ReadAll(const nimbrel::IniFile& ini, const std::uint8_t* data, std::size_t size) {
  using namespace nimbrel;
  SilentPrompts prompts;
  GlobalSettings settings;
  LoadGlobalSettings(ini, prompts, settings);
  // Every family, and a mouse variant picked by the input when the file
  // names none (the variant decides lighting slots and gun tables).
  static constexpr int kVariants[] = {1, 2, 3, 0x11, 0x103, 0x302, 0x112};
  if (settings.nMsFw == 0) settings.nMsFw = kVariants[(size ? data[0] : 0) % std::size(kVariants)];
  settings.nKbFw = 20;
  settings.nPadFw = 40;
  settings.nDebug = 1;  // the duplicate-matrix report

  auto d = std::make_unique<DeviceDescriptions>();
  LoadDeviceDescriptions(ini, settings, prompts, *d);
  ReadProfileTemplates(ini, prompts, *d);
  MouseKeyTables kyg{};
  LoadDescriptionKeyData(ini, settings, prompts, *d, size % 2 ? &kyg : nullptr);
  CheckMouse(*d);
  CheckKeyboard(d->Kb);

  const CurrentSensorLookup lookup(*d);
  for (const SensorCfg& s : d->sensors) {
    d->set_cur_sensor(s.Sensor, prompts);
    (void)d->nUIKeyNum();
    for (std::uint32_t p : {0u, 1u, 21u, 250u, 251u, 0xFFFFFFFFu}) {
      (void)d->SnipeLockCode(p);
      (void)d->SnipeDpi(p);
    }
    if (const auto levels = lookup.CurrentSensorLevels()) Check(levels->dpi.size() == levels->lk.size());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace nimbrel;
  ReadAll(IniFile::Parse(std::span<const std::uint8_t>(data, size)), data, size);
  const std::string tables = FromTables(data, size);
  ReadAll(IniFile::Parse(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(tables.data()),
                                                       tables.size())),
          data, size);
  return 0;
}
