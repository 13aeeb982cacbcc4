/*
 * Checks the mouse description loader through the LoadMouse fixture: the [MS] section, the
 * SENSOR_n sections, the per-chip DPI table, key lines, lighting slots, default key tables and
 * profile templates. Sensor3360 builds a SENSOR section for chip 0x3360, and any extra lines
 * passed to it are appended. After loading, the current sensor is chosen by chip number, and the
 * accessors on d (mode count, DPI levels, snipe codes) read through it or fall back to section
 * defaults when there is none. The tests check both stored values and the prompts raised, and a
 * later call to set_cur_sensor or BuildDefaultMouseKeys works on the already loaded description.
 */
#include <gtest/gtest.h>

#include "description_fixture.h"
#include "devices/hid/mouse_sensor_access.h"

namespace nimbrel {
namespace {

using test::LoadMouse;
using test::Sensor3360;

// 13152 is 0x3360, the chip Sensor3360 describes, so this [MS] section selects that section as the
// current sensor.
constexpr const char* kMs = "[MS]\nSensor=13152\n";

// With no SENSOR sections, the current chip stays at 0x3050 and its lookup fails. The accessors
// below must still answer from their defaults rather than through the null pointer.
TEST(MouseDescription, WithoutSensorSectionsThereIsNoCurrentSensor) {
  auto l = LoadMouse("[MS]\n");
  EXPECT_EQ(l->d.pSensorCfg(), nullptr);
  EXPECT_EQ(l->d.nCfgSensor, 0x3050);
  EXPECT_EQ(l->TitleOf("set_cur_sensor:  pSensorCfg=null for 0x3050"), "Error");
  EXPECT_EQ(l->TitleOf("pSensorCfg is null"), "Warning");
  // Users fall back to the section defaults.
  EXPECT_EQ(l->d.nUIKeyNum(), 7);
  EXPECT_EQ(l->d.DpiLevelCount(), 6);
  EXPECT_EQ(l->d.ModeCount(), 3);
  EXPECT_EQ(l->d.DefaultRate(1), 0x500);
  EXPECT_FALSE(l->d.SnipeLockCode(1).has_value());
  EXPECT_EQ(l->d.SnipeDpi(1), 0);
}

TEST(MouseDescription, SectionDefaults) {
  // With no DPI list, the sensor takes the chip's built-in levels, and -1 means no default level
  // was chosen.
  auto l = LoadMouse(std::string(kMs) + Sensor3360());
  const MouseDescription& ms = l->d.Ms;
  EXPECT_EQ(ms.VID, 0x258A);
  EXPECT_EQ(ms.PID, 0x1007);  // PID 0 with MsFw low nibble 1
  EXPECT_EQ(ms.ScrollKey, 0xFFFFFFFFu);
  EXPECT_EQ(ms.LODVal, 0xECA86420u);
  EXPECT_EQ(ms.ApplyMode, -1);
  EXPECT_EQ(ms.DpiSW, 0x0201u);
  EXPECT_EQ(ms.PickColor.size(), 7u);
  EXPECT_EQ(ms.PickColor[3].clr, 0xFFFF00u);
  EXPECT_EQ(ms.PickColor[3].code, 4);
  // With 2 as the second argument instead, the empty PID resolves to 0x0028 rather than 0x1007.
  EXPECT_EQ(LoadMouse(std::string(kMs) + Sensor3360(), 2)->d.Ms.PID, 0x0028);
  const SensorCfg* s = l->d.pSensorCfg();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->nDM, 6);
  EXPECT_EQ(s->nDefLevel, -1);
  EXPECT_EQ(s->dpi[0], 1000);  // the built-in levels of the chip
  EXPECT_EQ(s->dpi[5], 8000);
  EXPECT_EQ(s->dc[1], 0xFF0000u);
  EXPECT_EQ(s->RATE[3], 0x1000);
  EXPECT_EQ(s->DR[2], 0x500);
  EXPECT_EQ(s->nKeyY, 10);  // one mode
  EXPECT_EQ(l->d.nUIKeyNum(), 2);
  EXPECT_TRUE(l->prompts.messages().empty());
}

TEST(MouseDescription, SensorWithoutTableEntryIsNotUsed) {
  // Chip 0x1234 has no table entry, so SENSOR_1 is refused and its Sensor is set to 0. The current
  // sensor is then sensors[1], from SENSOR_2, which shows that entries are indexed by section
  // number minus one.
  auto l = LoadMouse(std::string(kMs) + "[SENSOR_1]\nSensor=4660\n" +
                     "[SENSOR_2]\nSensor=13152\nMDNUM=3\nKM=2\nK1_1=1,11,0,1\n");
  EXPECT_EQ(l->TitleOf("Error, Sensor vaulue of SENSOR_1 section is 0x1234"), "Error");
  EXPECT_EQ(l->d.sensors[0].Sensor, 0);
  EXPECT_EQ(l->d.pSensorCfg(), &l->d.sensors[1]);
}

TEST(MouseDescription, DpiRangeReplacesTheChipList) {
  // DPIRANGE is read as start, end, step, code. 1000 to 1000 in steps of 100 gives one level, and
  // that entry takes 5 as both its hardware and lock code.
  auto l = LoadMouse(std::string(kMs) + Sensor3360("DPIRANGE=1000, 1000, 100, 5\nDPI=1000,1000,1000,1000,1000,1000\n"));
  const SensorDpiEntry* e = FindSensorDpiEntry(l->d.sensorTable, 0x3360);
  EXPECT_EQ(e->nCount, 1);
  EXPECT_EQ(e->dpi[0], 1000);
  EXPECT_EQ(e->hw[0], 5);
  EXPECT_EQ(e->lk[0], 5);
  EXPECT_TRUE(l->prompts.messages().empty());

  // Too few numbers, no step, or an end below the start: the chip list stays.
  for (const char* bad : {"DPIRANGE=100,200,50", "DPIRANGE=100,200,0,1", "DPIRANGE=300,200,50,1"}) {
    auto b = LoadMouse(std::string(kMs) + Sensor3360(std::string(bad) + "\n"));
    EXPECT_EQ(b->TitleOf("Wrong DPIRANGE"), "Warning") << bad;
    EXPECT_EQ(FindSensorDpiEntry(b->d.sensorTable, 0x3360)->nCount, 21) << bad;
  }
  // At most 250 values.
  auto big = LoadMouse(std::string(kMs) + Sensor3360("DPIRANGE=1,4000000000,1,0\n"));
  // A range of about four billion single steps is cut to kMaxSensorDpi entries.
  EXPECT_EQ(FindSensorDpiEntry(big->d.sensorTable, 0x3360)->nCount, kMaxSensorDpi);
}

TEST(MouseDescription, DpiSetWithShorterHwListKeepsBoth) {
  // Five DPI values but four hardware codes: the fifth code is left 0 and one message is shown.
  // DpiToHwCode then maps 3200, the fourth value, to its code 6.
  auto l = LoadMouse(std::string(kMs) +
                     Sensor3360("DPISET=400,800,1600,3200,6400\nDPIHW=9,8,7,6\nDM=5\nDPI=400,800,1600,3200,6400\n"));
  const SensorDpiEntry* e = FindSensorDpiEntry(l->d.sensorTable, 0x3360);
  EXPECT_EQ(e->nCount, 5);
  EXPECT_EQ(e->dpi[4], 6400);
  EXPECT_EQ(e->hw[3], 6);
  EXPECT_EQ(e->hw[4], 0);
  EXPECT_TRUE(l->Shown("DPISET Num != DPIHW Num, sensor=0x3360"));
  EXPECT_EQ(l->prompts.messages().size(), 1u);
  EXPECT_EQ(DpiToHwCode(l->d.sensorTable, 0x3360, 3200), 6);
}

TEST(MouseDescription, LockCodesOnlyWithTheLockMenu) {
  const std::string sensor = Sensor3360("DPISET=400,800,1600\nDPIHW=3,4,5\nDM=3\nDPI=400,800,1600\n");
  // Without SnipMenu, DPILK is ignored and lock codes come from the chip table.
  auto off = LoadMouse(std::string(kMs) + sensor + "DPILK=1,2\n");
  EXPECT_EQ(FindSensorDpiEntry(off->d.sensorTable, 0x3360)->lk[0], 1);  // the chip's own code
  EXPECT_TRUE(off->prompts.messages().empty());

  // With SnipMenu and no DPILK, each lock code copies the hardware code, so lk[2] is DPIHW's third
  // value, 5.
  auto lk_as_hw = LoadMouse(std::string(kMs) + "SnipMenu=1,0\n" + sensor);
  EXPECT_EQ(FindSensorDpiEntry(lk_as_hw->d.sensorTable, 0x3360)->lk[2], 5);

  // A DPILK list one short of DPISET is kept as far as it goes, with a message. SnipeLockCode and
  // SnipeDpi count from 1 here, so 2 selects code 21 and 800 DPI.
  auto own = LoadMouse(std::string(kMs) + "SnipMenu=1,0\n" + sensor + "DPILK=20,21\n");
  EXPECT_EQ(FindSensorDpiEntry(own->d.sensorTable, 0x3360)->lk[1], 21);
  EXPECT_TRUE(own->Shown("DPISET Num != DPILK Num, sensor=0x3360"));
  EXPECT_EQ(*own->d.SnipeLockCode(2), 21);
  EXPECT_EQ(own->d.SnipeDpi(2), 800);
  // Outside the list: no code (the key cannot be stored), DPI 0 in its name.
  EXPECT_FALSE(own->d.SnipeLockCode(0).has_value());
  EXPECT_FALSE(own->d.SnipeLockCode(4).has_value());
  EXPECT_FALSE(own->d.SnipeLockCode(0xFFFFFFFF).has_value());
  EXPECT_EQ(own->d.SnipeDpi(0), 0);
  EXPECT_EQ(own->d.SnipeDpi(0x80000000u), 0);
}

TEST(MouseDescription, DefaultLevelsAndColours) {
  // A DPI value the chip does not offer is kept, after one warning per value.
  auto l = LoadMouse(std::string(kMs) + Sensor3360("DM=3\nDPI=800,801,900\nDC=1,2,3,4,5,6,7,8,9\n"));
  const SensorCfg* s = l->d.pSensorCfg();
  EXPECT_EQ(s->dpi[1], 801);
  EXPECT_EQ(l->TitleOf("Wrong default dpi value: 801"), "Warning");
  EXPECT_TRUE(l->Shown("Wrong default dpi value: 900"));
  EXPECT_EQ(l->prompts.messages().size(), 2u);
  EXPECT_EQ(s->dc[0], 0x030201u);
  EXPECT_EQ(s->dc[2], 0x090807u);

  // A count that differs from DM: the chip's default levels, and DC of the
  // wrong length leaves the default colours.
  auto m = LoadMouse(std::string(kMs) + Sensor3360("DPI=800,1600\nDC=1,2,3\n"));
  EXPECT_TRUE(m->Shown("DPI != DM., sensor=0x3360"));
  EXPECT_EQ(m->d.pSensorCfg()->dpi[0], 1000);
  EXPECT_EQ(m->d.pSensorCfg()->dc[0], 0x0000FFu);
}

TEST(MouseDescription, CountsAndIndexesAreClamped) {
  struct Case {
    std::string extra;
    int dm, def_level;
  };
  // DM above 10 becomes 10, and DM of 0 or less becomes 1. DEFLEVEL must be at least 0 and below
  // nDM, otherwise it becomes -1: with six levels, 5 is kept and 6 is not.
  const Case cases[] = {
      {"DM=50\nDPI=500\n", 10, -1},  // only the chip's 6 defaults: the other levels are 0 and warned
      {"DM=0\n", 1, -1},
      {"DM=-5\n", 1, -1},
      {"DEFLEVEL=5\n", 6, 5},
      {"DEFLEVEL=6\n", 6, -1},
      {"DEFLEVEL=-7\n", 6, -1},
      {"DM=2\nDEFLEVEL=3\n", 2, -1},
  };
  for (const Case& c : cases) {
    auto l = LoadMouse(std::string(kMs) + Sensor3360(c.extra));
    EXPECT_EQ(l->d.pSensorCfg()->nDM, c.dm) << c.extra;
    EXPECT_EQ(l->d.pSensorCfg()->nDefLevel, c.def_level) << c.extra;
  }
}

TEST(MouseDescription, MsCountsAreClamped) {
  // LOD 3855 is 0x0F0F, and 1538 is 0x0602. The low byte is the level count, capped at 8, and the
  // high byte is the default level, cut to the last level. EffectNum is cut to kMouseLedSlots and
  // a colour count of 200 to 8. LedParam's first value, 20, becomes 13, and LedParam2 FFFFFFFF
  // also becomes 13.
  auto l = LoadMouse("[MS]\nSensor=13152\nLOD=3855\nEffectNum=99\nSnipMenu=1,20,1,2,3\n"
                     "LedOpt1=1,0,1,1,0,0,200\nLedParam=20,1,2\nLedParam2=FFFFFFFF\n" +
                     Sensor3360());
  const MouseDescription& ms = l->d.Ms;
  EXPECT_EQ(ms.LodLevels(), 8);  // 0x0F0F: 15 levels asked
  EXPECT_EQ(ms.LodDefault(), 7);
  EXPECT_EQ(ms.EffectNum, kMouseLedSlots);
  EXPECT_TRUE(ms.bSnipMenu);
  EXPECT_EQ(ms.SnipMenu.size(), 3u);  // 15 asked for after the message, 3 given
  EXPECT_TRUE(l->Shown("Dpi lock menus > 15"));
  EXPECT_EQ(ms.ledSlots[0].colourCount(), 8);
  EXPECT_EQ(ms.LedParam[0], 13u);
  EXPECT_EQ(ms.LedParam[2], 2u);
  EXPECT_EQ(ms.nLedParam, 3);
  EXPECT_EQ(ms.LedParam2[0], 13u);

  auto none = LoadMouse("[MS]\nSensor=13152\nLOD=1538\nLedParam=5\n" + Sensor3360());
  EXPECT_EQ(none->d.Ms.LodLevels(), 2);
  EXPECT_EQ(none->d.Ms.LodDefault(), 1);  // default level 6 of 2
  EXPECT_EQ(none->d.Ms.LedParam2[0], 5u);  // LedParam2 defaults to LedParam
}

TEST(MouseDescription, MarksAndRejectedSlots) {
  std::string marks;
  for (int i = 1; i <= 25; ++i) marks += "Mark" + std::to_string(i) + "=10,20,30,40\n";
  // Twenty-five marks are cut to kMaxMarks. A mark line is x, y, width, height: 10,20,30,40 gives
  // the rectangle 10,20 to 40,60. The later Mark3 line is ignored without a message.
  auto l = LoadMouse(std::string(kMs) + Sensor3360(marks + "Mark3=1,2,3\n"));
  const SensorCfg* s = l->d.pSensorCfg();
  EXPECT_EQ(s->nMarkNum, kMaxMarks);
  EXPECT_EQ(s->marks[0], (Rect{10, 20, 40, 60}));
  EXPECT_TRUE(l->prompts.messages().empty());  // Mark3 is the first occurrence

  // Three or five numbers are refused with a message and leave an empty rectangle. Four numbers
  // are read normally.
  auto bad = LoadMouse(std::string(kMs) + Sensor3360("Mark1=1,2,3\nMark2=1,2,3,4,5\nMark3=5,5,5,5\n"));
  EXPECT_EQ(bad->Count("Mark value error"), 2);
  EXPECT_EQ(bad->d.pSensorCfg()->marks[0], Rect{});
  EXPECT_EQ(bad->d.pSensorCfg()->marks[2], (Rect{5, 5, 10, 10}));

  // KM 15, KM 44, KM 0 and MDNUM 4 each mark the section as rejected. Its key and mark tables are
  // cleared, but the config itself stays reachable as the current sensor.
  for (const char* reject : {"[SENSOR_1]\nSensor=13152\nKM=15\nK1_1=1,11,0,1\nMark1=1,1,1,1\n",
                             "[SENSOR_1]\nSensor=13152\nMDNUM=4\nK1_1=1,11,0,1\n",
                             "[SENSOR_1]\nSensor=13152\nKM=44\nK1_1=1,11,0,1\n",
                             "[SENSOR_1]\nSensor=13152\nKM=0\n"}) {
    auto r = LoadMouse(std::string(kMs) + reject);
    const SensorCfg* s = r->d.pSensorCfg();
    ASSERT_NE(s, nullptr) << reject;  // what came before the rejection stays
    EXPECT_TRUE(s->bRejected);
    EXPECT_EQ(s->keys[0][0].FunID, 0u);
    EXPECT_EQ(s->nMarkNum, 0);
  }
}

TEST(MouseDescription, ModesAndKeyRows) {
  // MDNUM 6 gives two modes with a key top of 35. Without MDNUM the section has three modes.
  auto two = LoadMouse(std::string(kMs) + "[SENSOR_1]\nSensor=13152\nMDNUM=6\nKM=2\nK1_1=1,11,0,1\n");
  EXPECT_EQ(two->d.pSensorCfg()->nModeNum, 2);
  EXPECT_EQ(two->d.pSensorCfg()->nKeyY, 35);
  auto three = LoadMouse(std::string(kMs) + "[SENSOR_1]\nSensor=13152\nKM=2\nK1_1=1,11,0,1\n");
  EXPECT_EQ(three->d.pSensorCfg()->nModeNum, 3);
}

// One key line and what the KeyInfo holds.
struct KeyCase {
  std::string line;
  std::uint32_t fun_id;
  std::uint32_t param;
  int matrix;
  std::string message;  // empty: none
};

// Each line goes into a fresh description as K1_1, and the result is read from keys[0][0]. ExKey2
// is set so that the kind B cases have one filled value to find.
TEST(MouseDescription, KeyLinesOfEveryKind) {
  const KeyCase cases[] = {
      {"1,11,0,1", 0x01000011, 0, 1, ""},
      {"1,111,0,1FF", 0x01000011, 0, 0xFF, ""},  // code and matrix keep their low byte
      {"3,26,0,2", 0x03000026, 0, 2, ""},
      {"5,7,A001,3", 0x05000000, 0, 3, ""},
      {"C,7,B002,3", 0x0C000000, 0, 3, ""},
      {"8,A4,F00A03,4", 0x080000A4, 0xF00A03, 4, ""},
      {"8,A6,2,4", 0x080000A6, 2, 4, ""},
      {"8,AD,1234,4", 0x080000AD, 0x1234, 4, ""},
      {"8,AF,9,4", 0x080000AF, 9, 4, ""},
      {"8,A8,77,4", 0x080000A8, 0, 4, ""},  // other ids take no parameter
      {"9,3,411,5", 0x09000003, 0x411, 5, ""},
      {"9,4,411,5", 0x09000004, 0x411, 5, "Wrong FUN_HW Index"},
      {"B,1,0,6", 0x0B000001, 592, 6, ""},
      {"B,2,0,6", 0x0B000002, 0, 6, "UnSet ExKey Value"},
      {"B,6,0,6", 0x0B000006, 0, 6, "Wrong ExKey Index"},
      {"B,FFFFFFFF,0,6", 0x0B0000FF, 0, 6, "Wrong ExKey Index"},
  };
  for (const KeyCase& c : cases) {
    auto l = LoadMouse("[MS]\nSensor=13152\nExKey2=592\n[SENSOR_1]\nSensor=13152\nMDNUM=3\nKM=2\nK1_1=" + c.line + "\n");
    const KeyInfo& k = l->d.pSensorCfg()->keys[0][0];
    EXPECT_EQ(k.FunID, c.fun_id) << c.line;
    EXPECT_EQ(k.Param, c.param) << c.line;
    EXPECT_EQ(k.nMatrixInx, c.matrix) << c.line;
    if (c.message.empty()) {
      EXPECT_TRUE(l->prompts.messages().empty()) << c.line;
    } else {
      EXPECT_EQ(l->TitleOf(c.message), "Error") << c.line;
    }
  }
}

TEST(MouseDescription, KeyCombinationMacroAndCustomKey) {
  // For kind 2, code 4443 splits into Key1 0x43 and Key2 0x44, and FunID carries 0xA1 as its low
  // byte. For kind 5 the parameter becomes MacroID. For kind 8 with id AD, the parameter is also
  // copied to dwCustomKey.
  auto l = LoadMouse(std::string(kMs) +
                     "[SENSOR_1]\nSensor=13152\nMDNUM=3\nKM=6\nK1_1=2,4443,13,1\nK2_1=5,0,A001,2\nK3_1=8,AD,950,3\n");
  const auto& keys = l->d.pSensorCfg()->keys[0];
  EXPECT_EQ(keys[0].FunID, 0x020000A1u);
  EXPECT_EQ(keys[0].Key1, 0x43);
  EXPECT_EQ(keys[0].Key2, 0x44);
  EXPECT_EQ(keys[0].Modifiers, 0x03);  // only Ctrl, Shift, Alt and Win
  EXPECT_EQ(keys[1].MacroID, 0xA001u);
  EXPECT_EQ(l->d.Ms.dwCustomKey, 0x950u);
}

TEST(MouseDescription, GunPresets) {
  struct Case {
    std::string param;
    std::uint32_t expect_param;
    std::uint32_t colour;
  };
  // GunValue default: gun g mode k at 3g + k; rate: ShootSpeed 1 gives 25.
  const Case cases[] = {
      {"0", 0x190D0000, 0x0000FF},         // gun 0 mode 0: value 13
      {"121", 0x190A0021, 0xFF0000},       // gun 1 mode 2 colour 1: value 10
      {"0A0B0653", 0x0A0B0003, 0xFFFFFF},  // value and rate given, gun 3, mode 5 counts as 0, colour 6
      {"9F7", 0x190D0000, 0x0000FF},       // gun 7, mode 15, colour 9: the first entries
  };
  for (const Case& c : cases) {
    // 0x11 is a firmware number that firmware_variants_test decodes as gun-capable. Without it,
    // kind 8 id C0 would not build a gun preset.
    auto l = LoadMouse("[MS]\nSensor=13152\n[SENSOR_1]\nSensor=13152\nMDNUM=3\nKM=2\nK1_1=8,C0," + c.param + ",1\n",
                       0x11);
    const KeyInfo& k = l->d.pSensorCfg()->keys[0][0];
    EXPECT_EQ(k.Param, c.expect_param) << c.param;
    EXPECT_EQ(k.clrGun, c.colour) << c.param;
  }
  // ShootSpeed replaces the default rate byte of 25 with 40.
  auto fast = LoadMouse("[MS]\nSensor=13152\nShootSpeed=40\n[SENSOR_1]\nSensor=13152\nMDNUM=3\nKM=2\nK1_1=8,C0,0,1\n", 0x11);
  EXPECT_EQ(fast->d.pSensorCfg()->keys[0][0].Param >> 24, 40u);
}

TEST(MouseDescription, GunTablesOnlyOnGunCapableMice) {
  // With 1 as the second argument, the gun tables are not read at all. With 0x11, a GunValue list
  // that is not 21 long is refused and the default 13 stays. GunColor takes triples until a zero
  // triple, so only its first colour is replaced.
  const std::string cfg = "[MS]\nSensor=13152\nGunValue=1,2,3\nGunColor=1,2,3,0,0,0\n" + Sensor3360();
  auto plain = LoadMouse(cfg, 1);
  EXPECT_TRUE(plain->prompts.messages().empty());
  auto gun = LoadMouse(cfg, 0x11);
  EXPECT_EQ(gun->TitleOf("GunValue number!=21"), "Error");
  EXPECT_EQ(gun->d.Ms.GunValue[0], 13);
  EXPECT_EQ(gun->d.Ms.GunColor[0], 0x030201u);
  EXPECT_EQ(gun->d.Ms.GunColor[1], 0xFF0000u);  // the list ends at the zero triple
}

TEST(MouseDescription, ShortModesAndCopies) {
  // With MDNUM 9, the section has three modes. Mode 2 has one of its two keys, and in mode 3, K2_3
  // is too short to count, so each of these modes gives one message.
  auto l = LoadMouse(std::string(kMs) + "[SENSOR_1]\nSensor=13152\nMDNUM=9\nKM=6\n"
                     "K1_1=1,11,0,1\nK2_1=1,13,0,2\nK3_1=1,12,0,3\nK1_2=1,14,0,1\nK1_3=1,15,0,1\nK2_3=1,15\n");
  EXPECT_EQ(l->Count("Key num to small"), 2);  // modes 2 and 3; K2_3 has too few numbers
  // When later modes have no lines at all, they copy mode 1 silently, so mode 3's second key
  // equals K2_1.
  auto c = LoadMouse(std::string(kMs) + "[SENSOR_1]\nSensor=13152\nKM=4\nK1_1=1,11,0,1\nK2_1=1,13,0,2\n");
  EXPECT_EQ(c->d.pSensorCfg()->keys[2][1].FunID, 0x01000013u);
  EXPECT_TRUE(c->prompts.messages().empty());
}

TEST(MouseDescription, IndexListsAndColours) {
  // RGBIndex 0,1,3 is refused with an error, and its third entry reads 2 rather than 3.
  // clrEffectTail has one triple, so the second colour keeps its default. PickColor needs whole
  // entries: the extra numbers after 10,20,30,9 leave a single entry. A [KB] section with a VID
  // but no PID raises an error, yet the VID is still copied to KbVID.
  auto l = LoadMouse("[MS]\nSensor=13152\nRGBIndex=0,1,3\nDPIRGBIndex=2,1,0\nclrDpiMark=1,2,3\nKeySwVk=10,11,12,13\n"
                     "KeySwVkMatrix=1,2\nShowEffect=1\nclrEffectTail=1,1,1\nPickColor=10,20,30,9,1,1,1\n"
                     "[KB]\nVID=1\n" +
                     Sensor3360());
  const MouseDescription& ms = l->d.Ms;
  EXPECT_EQ(l->TitleOf("Wrong RGBIndex value"), "Error");
  EXPECT_EQ(ms.RGBIndex[2], 2);
  EXPECT_EQ(ms.DPIRGBIndex[0], 2);
  EXPECT_EQ(ms.clrDpiMark, 0x030201u);
  EXPECT_EQ(ms.KeySwVk[2], 0x12);
  EXPECT_EQ(ms.KeySwVkMatrix[1], 2);
  EXPECT_EQ(ms.clrEffectTail[0], 0x010101u);
  EXPECT_EQ(ms.clrEffectTail[1], 0xFF0000u);
  ASSERT_EQ(ms.PickColor.size(), 1u);
  EXPECT_EQ(ms.PickColor[0].clr, 0x1E140Au);
  EXPECT_EQ(ms.KbVID, 1);
  EXPECT_EQ(l->TitleOf("KB PID is Null"), "Error");
}

TEST(MouseDescription, LightingVariants) {
  struct Case {
    int msfw, reaction, stream;
    LedVariant variant;
    int slots;  // enabled built-in slots
  };
  // The variant comes from the firmware number alone. How many built-in slots are enabled then
  // depends on the reaction and stream arguments: variant A goes from 10 to 11 with reaction 1.
  const Case cases[] = {
      {2, 0, 0, LedVariant::A, 10},   {2, 1, 0, LedVariant::A, 11},  {2, 2, 1, LedVariant::A, 10},
      {3, 2, 1, LedVariant::B, 12},   {0x103, 0, 0, LedVariant::B, 10}, {768, 0, 0, LedVariant::C, 5},
      {0x302, 0, 0, LedVariant::C, 5}, {1, 0, 0, LedVariant::D, 4},   {0x402, 0, 0, LedVariant::D, 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MouseLedVariant(c.msfw), c.variant) << c.msfw;
    const auto slots = BuiltInMouseLedSlots(c.variant, c.reaction, c.stream);
    int enabled = 0;
    for (const auto& s : slots) enabled += s.enabled();
    EXPECT_EQ(enabled, c.slots) << c.msfw;
  }
  // Slot details of variant B with both options on. The last slot has no effect yet still holds a
  // full colour table.
  const auto b = BuiltInMouseLedSlots(LedVariant::B, 2, 1);
  EXPECT_EQ(b[7].preview(), 8);
  EXPECT_EQ(b[9].effect(), 10);
  EXPECT_TRUE(b[9].hasOption());
  EXPECT_EQ(b[9].colourCount(), 7);
  EXPECT_EQ(b[10].effect(), 11);
  EXPECT_EQ(b[11].effect(), 0);
  EXPECT_EQ(b[11].colour(7), 0xFFFFFFu);
  const auto c = BuiltInMouseLedSlots(LedVariant::C, 0, 0);
  EXPECT_TRUE(c[0].hasOption());
  EXPECT_EQ(c[1].colourCount(), 7);
  EXPECT_EQ(c[0].colour(7), 0x0080FFu);
}

TEST(MouseDescription, LedOptReplacesASlot) {
  // LedOpt3 replaces slot 2 with effect 7, preview 2 and the speed and option flags. The 22
  // numbers that follow fill seven whole triples plus one red value. That value, 22, is merged
  // with the built-in eighth colour, as the 0x008016 expectation shows.
  std::string all = "LedOpt3=7,2,1,1,0,1,3";
  for (int i = 0; i < 22; ++i) all += "," + std::to_string(i + 1);
  auto l = LoadMouse("[MS]\nSensor=13152\n" + all + "\nLedOpt14=4,0,0,0,0,0,2\n" + Sensor3360());
  const MouseLedSlot& s = l->d.Ms.ledSlots[2];
  EXPECT_EQ(s.effect(), 7);
  EXPECT_EQ(s.preview(), 2);
  EXPECT_TRUE(s.hasSpeed());
  EXPECT_TRUE(s.hasOption());
  EXPECT_EQ(s.colourCount(), 3);
  EXPECT_EQ(s.colour(0), 0x030201u);
  EXPECT_EQ(s.colour(6), 0x151413u);
  EXPECT_EQ(s.colour(7), 0x008016u);  // red 22, green and blue of the variant's eighth colour
  // LedOpt14 lies past the built-in slots, so it is enabled with its effect but gets no colour
  // table.
  const MouseLedSlot& t = l->d.Ms.ledSlots[13];
  EXPECT_TRUE(t.enabled());
  EXPECT_EQ(t.effect(), 4);
  EXPECT_EQ(t.colour(0), 0u);  // a slot outside the built-in ones has no colours
}

TEST(MouseDescription, CurrentSensorFollowsSetCurSensor) {
  // 13109 is 0x3335. Switching to that chip selects sensors[2] from SENSOR_3, with its two modes.
  // Switching to an unknown chip leaves no current sensor and shows the error.
  auto l = LoadMouse(std::string(kMs) + Sensor3360() +
                     "[SENSOR_3]\nSensor=13109\nMDNUM=6\nKM=2\nK1_1=1,11,0,1\n");
  EXPECT_EQ(l->d.pSensorCfg()->Sensor, 0x3360);
  l->d.set_cur_sensor(0x3335, l->prompts);
  EXPECT_EQ(l->d.pSensorCfg(), &l->d.sensors[2]);
  EXPECT_EQ(l->d.ModeCount(), 2);
  EXPECT_EQ(*l->d.SnipeLockCode(1), 0);  // this chip counts from 0
  l->d.set_cur_sensor(0x3389, l->prompts);
  EXPECT_EQ(l->d.pSensorCfg(), nullptr);
  EXPECT_TRUE(l->Shown("set_cur_sensor:  pSensorCfg=null for 0x3389"));
}

TEST(DefaultMouseKeys, FromTheSensorOrTheKeyConfiguration) {
  // Rows start at KEYY, each is 25 high, and the next row starts after a KEYH gap: 40 to 65, then
  // 70 to 95. K2_1 and K2_2 give different matrix indexes for the same key, which raises one
  // warning.
  auto l = LoadMouse(std::string(kMs) + "[SENSOR_1]\nSensor=13152\nMDNUM=9\nKM=4\nKEYY=40\nKEYH=5\n"
                     "K1_1=1,11,0,1\nK2_1=1,13,0,2\nK1_2=1,11,0,1\nK2_2=1,13,0,3\n");
  BuildDefaultMouseKeys(l->gVar, l->prompts, l->d, nullptr);
  const auto& t = l->d.g_defMsKey;
  EXPECT_EQ(t[0][1].FunID, 0x01000013u);
  EXPECT_EQ(t[0][0].rcKey.get(), (Rect{45, 40, 224, 65}));
  EXPECT_EQ(t[0][1].rcKey.get(), (Rect{45, 70, 224, 95}));
  EXPECT_EQ(t[1][1].nMatrixInx, 3);
  EXPECT_EQ(l->Count("Md1 and Md2 Matrix index diff"), 1);
  EXPECT_EQ(l->TitleOf("Md1 and Md2 Matrix index diff"), "Warning");

  // With a key table passed in, FunID comes from that table but the matrix index stays the
  // sensor's. Keys past nViewKeyNum are cleared. BuildDefaultMouseKeys rewrites the same
  // g_defMsKey that t refers to, so t shows each rebuild.
  MouseKeyTables kyg{};
  kyg[0][0].FunID = 0x080000A8;
  kyg[0][0].nMatrixInx = 77;
  l->gVar.nViewKeyNum = 1;
  BuildDefaultMouseKeys(l->gVar, l->prompts, l->d, &kyg);
  EXPECT_EQ(t[0][0].FunID, 0x080000A8u);
  EXPECT_EQ(t[0][0].nMatrixInx, 1);  // always the sensor's
  EXPECT_EQ(t[0][1].FunID, 0u);
  EXPECT_EQ(t[0][5].rcKey.get(), t[0][0].rcKey.get());  // second group over the first
  l->gVar.nViewKeyNum = 4;
  BuildDefaultMouseKeys(l->gVar, l->prompts, l->d, &kyg);
  EXPECT_EQ(t[2][9].rcKey.get(), t[2][1].rcKey.get());
}

TEST(DefaultMouseKeys, WithoutSensorUsesTheLayoutDefaults) {
  // Without a sensor, the rows fall back to a top of 35 and a pitch of 31, and no prompts are
  // raised because they were cleared just before the build.
  auto l = LoadMouse("[MS]\n");
  l->prompts.Clear();
  BuildDefaultMouseKeys(l->gVar, l->prompts, l->d, nullptr);
  EXPECT_EQ(l->d.g_defMsKey[2][20].rcKey.get(), (Rect{45, 35 + 20 * 31, 224, 35 + 20 * 31 + 25}));
  EXPECT_TRUE(l->prompts.messages().empty());
}

TEST(ProfileTemplates, ModesAreCopiedAndMissingFilesLeaveZero) {
  auto l = LoadMouse(std::string(kMs) + Sensor3360());
  // An empty IniFile reads no templates. The call returns 4 and leaves HasTemplates false.
  EXPECT_EQ(ReadProfileTemplates(IniFile{}, l->prompts, l->d), 4);
  EXPECT_FALSE(l->d.HasTemplates());

  // Only PRO1 to PRO4 are read, so PRO5 is ignored. A template's single mode fills every mode,
  // which is why PRO1's second key appears in all kMouseModes.
  const IniFile pro = IniFile::ParseText(
      "[PRO1]\nK1_1=1,11,0,1\nK2_1=1,13,0,2\n[PRO2]\nK1_1=1,12,0,1\n[PRO5]\nK1_1=1,14,0,1\nK2_1=1,14,0,2\n");
  ReadProfileTemplates(pro, l->prompts, l->d);
  EXPECT_TRUE(l->d.HasTemplates());
  for (int m = 0; m < kMouseModes; ++m) EXPECT_EQ(l->d.templates[0][m][1].FunID, 0x01000013u);
  EXPECT_TRUE(l->Shown("Key num to small"));  // PRO2 has one of the sensor's two keys
  EXPECT_EQ(l->d.templates[3][0][0].FunID, 0u);
}

// A custom key (kind 8 id 0xAD) in a template sets the description's
// custom-key value, as one in a sensor section does.
TEST(ProfileTemplates, ACustomKeySetsTheCustomKeyValue) {
  // The custom-key value starts at 0 here, so the later 0x1234 can only come from the template.
  auto l = LoadMouse(std::string(kMs) + Sensor3360());
  ASSERT_EQ(l->d.Ms.dwCustomKey, 0u);
  const IniFile pro = IniFile::ParseText("[PRO1]\nK1_1=1,11,0,1\nK2_1=8,AD,1234,2\n");
  ReadProfileTemplates(pro, l->prompts, l->d);
  EXPECT_EQ(l->d.templates[0][0][1].Param, 0x1234u);
  EXPECT_EQ(l->d.Ms.dwCustomKey, 0x1234u);
}

}  // namespace
}  // namespace nimbrel

namespace nimbrel {
namespace {

TEST(DescriptionSensorAccess, WhatDiscoverySees) {
  // The access object answers through the loaded description. GetSenosr(17) returns 0x3335, the
  // SENSOR_2 chip. MDNUM 6 reads as 2 in nMDNUM. set_cur_sensor changes the description's current
  // sensor, so pSensorCfg turns empty after an unknown chip.
  auto l = test::LoadMouse("[MS]\nSensor=13152\nAutoSw=1\nLOD=2\n" + test::Sensor3360("DM=4\n") +
                           "[SENSOR_2]\nSensor=13109\nMDNUM=6\nKM=2\nK1_1=1,11,0,1\n");
  DescriptionSensorAccess access(l->d, l->prompts);
  EXPECT_EQ(access.GetSenosr(17), 0x3335);
  ASSERT_TRUE(access.pSensorCfg().has_value());
  EXPECT_EQ(access.pSensorCfg()->nDM, 4);
  EXPECT_EQ(access.FindSensorCfg(0x3335)->nMDNUM, 2);
  EXPECT_FALSE(access.FindSensorCfg(0x3389).has_value());
  access.set_cur_sensor(0x3335);
  EXPECT_EQ(access.nCfgSensor(), 0x3335);
  access.set_cur_sensor(0x3389);
  EXPECT_FALSE(access.pSensorCfg().has_value());
  EXPECT_TRUE(l->Shown("set_cur_sensor:  pSensorCfg=null for 0x3389"));

  // The driver config copies the resolved PID 0x1007, the AutoSw flag and LOD from the
  // description.
  const MouseDrvConfig c = MakeMouseDrvConfig(l->d.Ms, l->gVar);
  EXPECT_EQ(c.usb.pid, 0x1007);
  EXPECT_TRUE(c.bAutoSwitch);
  EXPECT_EQ(c.nLOD, 2);
}

}  // namespace
}  // namespace nimbrel
