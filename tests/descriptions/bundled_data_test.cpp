// The product data that ships with the program loads without a single
// message, and says what the demo devices are.
#include <gtest/gtest.h>

#include <set>

#include "description_fixture.h"
#include "descriptions/settings_loader.h"

namespace nimbrel {
namespace {

struct Bundled {
  // The loaders run in the order of the calls below. gVar is filled by LoadGlobalSettings before
  // the later steps, which take it. Every step records its messages into prompts.
  Bundled() {
    const auto data = test::SourceDir() / "data";
    cfg = IniFile::Load(data / "cfg.ini");
    LoadGlobalSettings(cfg, prompts, gVar);
    LoadDeviceDescriptions(cfg, gVar, prompts, *d);
    ReadProfileTemplates(IniFile::Load(data / "ProCfg.ini"), prompts, *d);
    BuildDefaultMouseKeys(gVar, prompts, *d, nullptr);
    LoadKeyboardKeyTables(cfg, gVar, prompts, d->Kb);
  }
  IniFile cfg;
  GlobalSettings gVar;
  test::RecordingPrompts prompts;
  std::unique_ptr<DeviceDescriptions> d = std::make_unique<DeviceDescriptions>();
};

TEST(BundledData, LoadsWithoutAnyMessage) {
  test::LogCapture log;
  Bundled b;
  // Any message recorded while loading the bundled data fails the test.
  EXPECT_TRUE(b.prompts.messages().empty()) << b.prompts.messages().front().text;
  EXPECT_TRUE(b.d->bMouseRead);
  EXPECT_TRUE(b.d->bKeyboardRead);
  EXPECT_TRUE(b.d->bPadRead);
}

TEST(BundledData, DemoMouse) {
  Bundled b;
  const DeviceDescriptions& d = *b.d;
  ASSERT_NE(d.pSensorCfg(), nullptr);
  const SensorCfg& s = *d.pSensorCfg();
  EXPECT_EQ(s.Sensor, 0x3360);
  EXPECT_EQ(s.nModeNum, 3);
  EXPECT_GE(d.nUIKeyNum(), 14);
  int sensors = 0;
  // Counts the sensor slots whose Sensor is not zero. The bundled data must describe at least two.
  for (const auto& slot : d.sensors) sensors += slot.Sensor != 0;
  EXPECT_GE(sensors, 2);

  // Every kind of function among the keys of the modes.
  std::set<std::uint32_t> kinds;
  std::set<std::uint32_t> specials;
  // Collects the kind of every key in every mode, and the id of each special key. Each listed kind
  // and special must then appear at least once.
  for (const auto& mode : s.keys) {
    for (int i = 0; i < s.nKeyNum; ++i) {
      kinds.insert(mode[i].kind());
      if (mode[i].kind() == kKindSpecial) specials.insert(mode[i].id());
    }
  }
  for (std::uint32_t k : {kKindMouseButton, kKindKey, kKindMedia, kKindMacro, kKindSpecial, kKindHardware, kKindExtra}) {
    EXPECT_TRUE(kinds.count(k)) << k;
  }
  for (std::uint32_t id : {kIdDpiUp, kIdDpiDown, kIdFire, kIdSnipe}) EXPECT_TRUE(specials.count(id)) << id;
  EXPECT_TRUE(d.SnipeLockCode(1).has_value());

  // The marks fit the 300 x 420 mouse picture the key page draws.
  ASSERT_EQ(s.nMarkNum, s.nKeyNum);
  // One mark per key, and each must be a non-empty rectangle inside the 300 by 420 picture.
  for (int i = 0; i < s.nMarkNum; ++i) {
    const Rect& r = s.marks[i];
    EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= 300 && r.bottom <= 420 && r.Width() > 0 && r.Height() > 0)
        << "Mark" << i + 1;
  }
  EXPECT_EQ(d.g_defMsKey[0][0].FunID, 0x01000011u);
  EXPECT_TRUE(d.HasTemplates());
  for (const auto& t : d.templates) EXPECT_NE(t[2][0].FunID, 0u);
}

TEST(BundledData, DemoKeyboardAndPad) {
  Bundled b;
  const KeyboardDescription& kb = b.d->Kb;
  EXPECT_EQ(kb.nKeyNum, 104);
  std::set<int> matrix, leds;
  int fn_keys = 0;
  const Rect pic = kb.rcKB;
  // Every key's matrix index and LED index go into sets. 104 distinct values in each mean no two
  // keys share an index.
  for (int i = 0; i < kb.nKeyNum; ++i) {
    const KeyInfo& k = kb.g_defKEY[i];
    matrix.insert(k.nMatrixInx);
    leds.insert(static_cast<int>(k.nLedInx.get()));
    const Rect r = k.rcKey.get();
    // Each key's rectangle must lie inside the keyboard picture rcKB, measured from its origin.
    EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= pic.Width() && r.bottom <= pic.Height()) << "K" << i + 1;
    fn_keys += k.nFnInx >= 0;
    // Any key whose Key1 is 0x0D must sit at matrix index 81 or 130.
    if (k.Key1 == 0x0D) {
      EXPECT_TRUE(k.nMatrixInx == 81 || k.nMatrixInx == 130);
    }
  }
  EXPECT_EQ(matrix.size(), 104u);
  EXPECT_EQ(leds.size(), 104u);
  EXPECT_GE(fn_keys, 12);
  EXPECT_GE(kb.groups.size(), 2u);
  EXPECT_NE(b.d->Pad.PID, 0);
}

}  // namespace
}  // namespace nimbrel
