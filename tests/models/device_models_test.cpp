/*
 * Checks the device models' profile resets, the mouse model's sensor switch and key-table lookup,
 * and the factory that picks a model for each device family. A Models fixture builds global
 * settings and device descriptions for one described sensor, a mouse, a keyboard and a pad. Each
 * test builds a model from the fixture's Services() bundle, runs ResetProfile or another call on a
 * heap-held ProfileRecord, and compares that record with the description. Several tests first fill
 * the record with a byte pattern, so bytes the reset wrote can be told apart from bytes it left
 * alone.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "devices/hid/drv_vesk.h"
#include "devices/models/dev_olm.h"
#include "devices/models/device_models.h"
#include "support/test_support.h"

namespace nimbrel {
namespace {

using test::LogCapture;
using test::RecordingPrompts;

// Descriptions of a mouse with a 0x3360 sensor, a keyboard and a pad, as
// small as the checks need.
struct Models {
  GlobalSettings gVar;
  DeviceDescriptions desc;
  RecordingPrompts prompts;
  MouseDeviceState state;
  // Held by pointer so that tests can memset the whole record, copy it and take byte views of it.
  std::unique_ptr<ProfileRecord> pro = std::make_unique<ProfileRecord>();

  Models() {
    // These firmware values become the m_nKind of the mouse, keyboard and pad models built by
    // MakeDeviceModels. The factory test switches them to 0, 21 and 41 to get no model for any
    // role.
    gVar.nMsFw = 1;
    gVar.nKbFw = 20;
    gVar.nPadFw = 40;
    SensorCfg& s = desc.sensors[0];
    s.Sensor = 0x3360;
    // Five levels are listed but nDM is 4. The reset test expects levels 0 to 3 on and level 4
    // off, so nDM, not the list length, decides how many levels are enabled.
    s.nDM = 4;
    s.dpi = {400, 800, 1600, 3200, 6400};
    s.dc = {0x11, 0x22, 0x33, 0x44, 0x55};
    // One report rate for each of the three mouse modes, in order.
    s.DR = {0x1000, 0x250, 0x125};
    desc.set_cur_sensor(0x3360, prompts);
    for (int m = 0; m < 3; ++m) {
      // Each default key gets a FunID unique across modes (100 * m + k; mode 2 key 5 gives 205),
      // so a memcmp of a copied key set shows which mode it came from.
      for (int k = 0; k < 21; ++k) desc.g_defMsKey[m][k].FunID = MakeFunID(kKindMouseButton, 100 * m + k);
    }
    MouseDescription& ms = desc.Ms;
    ms.LOD = 0x0103;
    // The reset test expects these eight nibbles as the nLodValue bytes 0, 2, 4, ..., 0xE, lowest
    // nibble first. It expects LOD 0x0103 to come out as nLodCount 3 and nLodLevel 1.
    ms.LODVal = 0xECA86420;
    ms.DefDebounce = 2;
    for (int e = 0; e < 15; ++e) {
      // The reset test expects a colour mask of (1 << count) - 1: slot 4 has count 4 and gets mask
      // 0xF, and slot 9 has count 0 and gets mask 0.
      ms.ledSlots[e].w[7] = e % 9;  // colour count
      // Colour c of slot e is 0x010000 * e + c (slot 3 colour 5 is 0x030005), so a check can see
      // both which slot and which colour index was copied.
      for (int c = 0; c < 8; ++c) ms.ledSlots[e].w[8 + c] = 0x010000 * e + c;
    }
  }
  // The state pointer lets the mouse model write g_nCurLODLevel back into the fixture, where the
  // reset test reads it.
  ModelServices Services() { return ModelServices{gVar, desc, prompts, KeyContext{}, &state}; }
  MouseSection& Ms() { return pro->Mouse(); }
};

TEST(CDevVesk, ResetFillsTheMouseSectionFromTheDescription) {
  Models t;
  // The whole record is filled with 0xA5 and the LOD levels with 7, so every expected value below
  // must have been written by ResetProfile.
  std::memset(static_cast<void*>(t.pro.get()), 0xA5, sizeof(ProfileRecord));
  t.state.g_nCurLODLevel = {7, 7, 7};
  CDevVesk vesk(t.Services());
  vesk.ResetProfile(*t.pro);
  const MouseSection& ms = t.Ms();
  EXPECT_EQ(ms.nCurMode, 0);
  EXPECT_EQ(ms.nSensor, 0x3360);
  EXPECT_EQ(ms.nDebounce, 2);
  const int rates[3] = {0x1000, 0x250, 0x125};
  for (int m = 0; m < 3; ++m) {
    SCOPED_TRACE(m);
    const MouseModeBlock& b = ms.mode[m];
    // Each of the five key sets of a mode is a full copy of that mode's default keys.
    for (int set = 0; set < 5; ++set) {
      EXPECT_EQ(std::memcmp(&b.keys[set], &t.desc.g_defMsKey[m], sizeof(MouseKeySet)), 0);
    }
    EXPECT_EQ(b.nKeyMode, 0);
    EXPECT_EQ(b.nReportRate, rates[m]);
    EXPECT_EQ(b.nScrollLines, 3);
    EXPECT_EQ(b.nDblClickTime, 550);
    EXPECT_EQ(b.nMoveSpeed, 10);
    EXPECT_EQ(b.bEnhancePrecision, 1);
    EXPECT_EQ(b.nTrails, 0);
    for (int i = 0; i < 10; ++i) {
      // Of the ten DPI slots, only the first nDM are enabled, and they take their X, Y and colour
      // from the sensor. Every other slot is switched off.
      EXPECT_EQ(b.dpi[i].bDisable, i < 4 ? 0 : 1) << i;
      if (i < 4) {
        EXPECT_EQ(b.dpi[i].nDpiX, t.desc.sensors[0].dpi[i]);
        EXPECT_EQ(b.dpi[i].nDpiY, t.desc.sensors[0].dpi[i]);
        EXPECT_EQ(b.dpi[i].clrDpi, t.desc.sensors[0].dc[i]);
      }
    }
    EXPECT_EQ(b.bSeparateXY, 0);
    EXPECT_EQ(b.nGunByte, 0);
    EXPECT_EQ(b.nLodCount, 3);
    EXPECT_EQ(b.nLodLevel, 1);
    EXPECT_EQ(b.nLodMask, 0);
    EXPECT_EQ(b.nLodValue, (std::array<std::uint8_t, 8>{0, 2, 4, 6, 8, 0xA, 0xC, 0xE}));
    EXPECT_EQ(t.state.g_nCurLODLevel[m], 1);
    EXPECT_EQ(b.nLedEffect, 0);
    // LED record e follows description slot e: colour c is copied, and the mask comes from the
    // slot's colour count.
    for (int e = 0; e < 14; ++e) {
      const MouseLedRecord& r = b.led[e];
      EXPECT_EQ(r.nSpeed, 2);
      EXPECT_EQ(r.nBrightness, 4);
      EXPECT_EQ(r.nDirection, 0);
      EXPECT_EQ(r.bOption, 0);
      EXPECT_EQ(r.clr[5], 0x010000u * e + 5);
      EXPECT_EQ(r.dwColorMask, (1u << (e % 9)) - 1) << e;
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&b);
    EXPECT_TRUE(std::all_of(bytes + 10312, bytes + 10340, [](std::uint8_t v) { return v == 0; }));
  }
  // Only the mouse section was touched.
  const auto* all = reinterpret_cast<const std::uint8_t*>(t.pro.get());
  EXPECT_EQ(all[24475], 0xA5);
  // This byte, like the one above, lies outside the mouse section and keeps the 0xA5 fill.
  EXPECT_EQ(all[55516], 0xA5);
}

// Table of description or firmware changes. Each change is applied to a fresh fixture before a
// reset, and the check runs on the mouse section that results.
TEST(CDevVesk, ResetOptions) {
  struct Case {
    const char* what;
    std::function<void(Models&)> set;
    std::function<void(const MouseSection&)> check;
  };
  const std::vector<Case> cases = {
      {"ShowOnlyModeString keeps the mode", [](Models& t) { t.desc.Ms.ShowOnlyModeString = 1; },
       [](const MouseSection& ms) { EXPECT_EQ(ms.nCurMode, 2); }},
      {"pointer values", [](Models& t) { t.desc.Ms.MsMoveSpeed = 15; t.desc.Ms.EnhancePrecision = 0; },
       [](const MouseSection& ms) {
         EXPECT_EQ(ms.mode[1].nMoveSpeed, 15);
         EXPECT_EQ(ms.mode[1].bEnhancePrecision, 0);
       }},
      {"precision out of range", [](Models& t) { t.desc.Ms.EnhancePrecision = 2; },
       [](const MouseSection& ms) { EXPECT_EQ(ms.mode[0].bEnhancePrecision, 1); }},
      {"single-light firmware", [](Models& t) { t.gVar.nMsFw = 0x201; },
       [](const MouseSection& ms) {
         // With firmware 0x201 the first five LED records of each mode get brightness 3, blue as
         // their first colour, and fixed per-record speeds and options. Record 5 keeps the
         // brightness 4 seen with the fixture's firmware.
         const int speed[5] = {0, 0, 1, 1, 2};
         const std::uint32_t options[5] = {1, 1, 0x030403, 0x030403, 0};
         for (int m = 0; m < 3; ++m) {
           for (int e = 0; e < 5; ++e) {
             EXPECT_EQ(ms.mode[m].led[e].nBrightness, 3);
             EXPECT_EQ(ms.mode[m].led[e].nSpeed, speed[e]);
             EXPECT_EQ(ms.mode[m].led[e].clr[0], 0x0000FFu);
             EXPECT_EQ(ms.mode[m].led[e].dwOptions, options[e]);
           }
           EXPECT_EQ(ms.mode[m].led[5].nBrightness, 4);
         }
       }},
      {"LedParam and LedParam2",
       [](Models& t) {
         // LedParam supplies the effect number, speed, brightness, direction, option and colour
         // mask. The effect number (3) sets nLedEffect and also picks the record that takes the
         // other values.
         t.desc.Ms.LedParam = {3, 1, 2, 4, 1, 0x7};
         // DpiSW's second byte is nonzero, so the chosen record's dwOptions is expected to become
         // 0x0301.
         t.desc.Ms.DpiSW = 0x0301;
         t.desc.Ms.LedParam2 = {5, 3, 3, 3, 0, 0x3, 9};
         t.desc.Ms.DpiSW2 = 0x0001;  // second byte 0: options stay
       },
       [](const MouseSection& ms) {
         EXPECT_EQ(ms.mode[0].nLedEffect, 3);
         const MouseLedRecord& r = ms.mode[0].led[3];
         EXPECT_EQ(r.nSpeed, 1);
         EXPECT_EQ(r.nBrightness, 2);
         EXPECT_EQ(r.nDirection, 4);
         EXPECT_EQ(r.bOption, 1);
         EXPECT_EQ(r.dwColorMask, 7u);
         EXPECT_EQ(r.dwOptions, 0x0301u);
         EXPECT_EQ(ms.mode[0].led[4].nSpeed, 1) << "LedParam value 1 is every record's speed";
         EXPECT_EQ(ms.mode[1].nLedEffect, 5);
         EXPECT_EQ(ms.mode[1].led[5].dwExtra, 9u);
         EXPECT_EQ(ms.mode[1].led[5].dwOptions, 0u);
         EXPECT_EQ(ms.mode[1].led[5].nDirection, 3);
         // Mode 2 carries the same bytes as mode 0 over this 852-byte range from offset 9444, so
         // mode 2 gets the LedParam changes too.
         EXPECT_EQ(std::memcmp(reinterpret_cast<const std::uint8_t*>(&ms.mode[2]) + 9444,
                               reinterpret_cast<const std::uint8_t*>(&ms.mode[0]) + 9444, 852),
                   0);
       }},
      {"LedParam naming no record", [](Models& t) { t.desc.Ms.LedParam = {40, 1, 1, 1}; },
       [](const MouseSection& ms) { EXPECT_EQ(ms.mode[0].nLedEffect, 40); }},
      {"no description of the sensor",
       [](Models& t) { t.desc.set_cur_sensor(0x3389, t.prompts); },
       [](const MouseSection& ms) {
         // Sensor 0x3389 has no SensorCfg, so the reset uses DefaultDpiLevels and
         // kDefaultDpiColours, enables six levels and sets each report rate to 0x500.
         const auto levels = DefaultDpiLevels(0x3389);
         ASSERT_GE(levels.size(), 6u);
         EXPECT_EQ(ms.nSensor, 0x3389);
         for (int i = 0; i < 10; ++i) {
           EXPECT_EQ(ms.mode[2].dpi[i].bDisable, i < 6 ? 0 : 1);
           if (i < 6) {
             EXPECT_EQ(ms.mode[2].dpi[i].nDpiX, levels[i]);
             EXPECT_EQ(ms.mode[2].dpi[i].clrDpi, kDefaultDpiColours[i]);
           }
         }
         EXPECT_EQ(ms.mode[0].nReportRate, 0x500);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Models t;
    c.set(t);
    // nCurMode is set to 2 before every reset, so a check can tell a cleared mode (0) from a kept
    // one (2, with ShowOnlyModeString).
    t.Ms().nCurMode = 2;
    CDevVesk(t.Services()).ResetProfile(*t.pro);
    c.check(t.Ms());
  }
}

// An undescribed sensor code leaves the record byte for byte as it was. A described one sets
// nSensor, rewrites each mode's DPI levels from that sensor, clears bSeparateXY, and switches off
// levels past nDM.
TEST(CDevVesk, SetSensorOnlyForADescribedSensor) {
  Models t;
  SensorCfg& other = t.desc.sensors[1];
  other.Sensor = 0x3389;
  other.nDM = 2;
  other.dpi = {1000, 2000};
  other.dc = {0xAA, 0xBB};
  CDevVesk vesk(t.Services());
  vesk.ResetProfile(*t.pro);
  // Set in one mode only, so the check can see SetSensor clear it.
  t.Ms().mode[1].bSeparateXY = 1;
  const ProfileRecord before = *t.pro;
  vesk.SetSensor(*t.pro, 0x1234);
  EXPECT_EQ(std::memcmp(&before, t.pro.get(), sizeof before), 0);
  vesk.SetSensor(*t.pro, 0x3389);
  EXPECT_EQ(t.Ms().nSensor, 0x3389);
  for (const MouseModeBlock& b : t.Ms().mode) {
    EXPECT_EQ(b.bSeparateXY, 0);
    EXPECT_EQ(b.dpi[1].nDpiY, 2000);
    EXPECT_EQ(b.dpi[1].clrDpi, 0xBBu);
    EXPECT_EQ(b.dpi[2].bDisable, 1);
    EXPECT_EQ(b.dpi[2].nDpiX, 1600) << "values of switched-off levels stay";
  }
}

// Mode -1 means the current mode, and set -1 means that mode's nKeyMode, so with nCurMode 1 and
// nKeyMode 3 the result is mode[1].keys[3]. Mode 0 with set -1 reads nKeyMode 9, which is out of
// range. Modes outside 0 to 2 and sets outside 0 to 4 give nullptr.
TEST(CDevVesk, GetKeyTable) {
  Models t;
  CDevVesk vesk(t.Services());
  MouseSection& ms = t.Ms();
  ms.nCurMode = 1;
  ms.mode[1].nKeyMode = 3;
  ms.mode[0].nKeyMode = 9;
  struct Case {
    int mode, set;
    MouseKeySet* want;
  };
  for (const Case c : {Case{-1, -1, &ms.mode[1].keys[3]}, Case{2, 4, &ms.mode[2].keys[4]},
                       Case{0, 0, &ms.mode[0].keys[0]}, Case{0, -1, nullptr}, Case{3, 0, nullptr},
                       Case{0, 5, nullptr}, Case{-2, 0, nullptr}, Case{1, -2, nullptr}}) {
    EXPECT_EQ(vesk.GetKeyTable(*t.pro, c.mode, c.set), c.want) << c.mode << "," << c.set;
  }
  // A current mode out of range makes a -1 lookup fail as well.
  ms.nCurMode = 7;
  EXPECT_EQ(vesk.GetKeyTable(*t.pro, -1, 0), nullptr);
  // The pad model returns no key table.
  EXPECT_EQ(CDevPad(t.Services()).GetKeyTable(*t.pro, 0, 0), nullptr);
}

TEST(CDevTarn, ResetFillsTheKeyboardSection) {
  Models t;
  KeyboardDescription& kb = t.desc.Kb;
  kb.nKeyNum = 3;
  kb.g_defKEY[0].FunID = MakeFunID(kKindKey, kIdKeyPlain);
  kb.g_defKEY[0].Key1 = 'A';
  kb.g_defKEY[0].nMatrixInx = 5;
  kb.g_defKEY[1].FunID = MakeFunID(kKindKey, kIdKeyPlain);
  kb.g_defKEY[1].Modifiers = kModLShift;
  kb.g_defKEY[1].ModVk = 0xA0;
  kb.g_defKEY[1].nMatrixInx = 7;
  kb.g_defKEY[2].FunID = MakeFunID(kKindMedia, kIdMute);
  kb.g_defKEY[2].nMatrixInx = 9;
  kb.EffectNum = 3;
  // The effect values expected below come from these four bytes together with EffectNum 3. Record
  // 3 stays at 0.
  kb.LEDParam[0] = 0x97;
  kb.LEDParam[1] = 0x23;
  kb.LEDParam[2] = 0x10;
  kb.LEDParam[3] = 0x00;
  kb.DefLed = {2, 4, 1, 0, 1};
  kb.VorirerGroupNum = 2;
  kb.clrVorirer = 0xFFFFFF;
  kb.groups = {ColourGroup{{'A', 0xA0, 'Z', 0}, {0, 3}}, ColourGroup{{'A'}, {9}}};
  for (int g = 0; g < 10; ++g) kb.gestures[g].FunID = MakeFunID(kKindMedia, 33 + g);

  // The section is filled with 0x5A first, so fields the reset leaves alone would show that fill.
  std::memset(static_cast<void*>(&t.pro->Keyboard()), 0x5A, sizeof(KeyboardSection));
  LogCapture log;
  CDevTarn(t.Services()).ResetProfile(*t.pro);
  const KeyboardSection& s = t.pro->Keyboard();
  EXPECT_EQ(s.nKeyTable, 0);
  // All 132 key slots are copied from g_defKEY, even though nKeyNum is 3.
  EXPECT_EQ(std::memcmp(s.keys.data(), kb.g_defKEY.data(), 132 * sizeof(KeyInfo)), 0);
  EXPECT_EQ(s.effect[0].nSpeed, 3);
  EXPECT_EQ(s.effect[0].nBrightness, 4);
  EXPECT_EQ(s.effect[0].nDirection, 2);
  EXPECT_EQ(s.effect[0].bOption, 1);
  EXPECT_EQ(s.effect[1].nSpeed, 1);
  EXPECT_EQ(s.effect[1].nBrightness, 1);
  EXPECT_EQ(s.effect[1].nDirection, 1);
  EXPECT_EQ(s.effect[1].bOption, 0);
  EXPECT_EQ(s.effect[1].clr[3], 0x00FFFFu);
  EXPECT_EQ(s.effect[3].nSpeed, 0) << "only EffectNum records";
  // DefLed: effect 2 with its own values; direction 0 reads as 1.
  EXPECT_EQ(s.nKbLedEffect(), 2);
  EXPECT_EQ(s.effect[2].nSpeed, 4);
  EXPECT_EQ(s.effect[2].nBrightness, 1);
  EXPECT_EQ(s.effect[2].nDirection, 1);
  EXPECT_EQ(s.effect[2].bOption, 1);
  EXPECT_EQ(s.nCurGameGroup, 0);
  EXPECT_EQ(s.groupUsed[0], 1);
  EXPECT_EQ(s.groupUsed[1], 1);
  EXPECT_EQ(s.groupUsed[2], 0);
  EXPECT_EQ(s.groupColour[0][5], 0xFFFFFFu);  // colour byte 0: clrVorirer
  EXPECT_EQ(s.groupColour[0][7], 0xFF0000u);  // palette entry 3
  EXPECT_EQ(s.groupColour[1][5], 0xFFFFFFu);  // no palette entry 9
  EXPECT_EQ(s.groupColour[0][9], 0u);
  // Exactly one error is logged, and it names the third key of group 0.
  EXPECT_EQ(log.lines(), std::vector<std::string>{"Error Value: VorirerKey[0][2]=0x5a"});
  // Only gestures 0 to 6 are checked, although the description sets ten.
  for (int g = 0; g < 7; ++g) EXPECT_EQ(s.gestures[g].FunID, MakeFunID(kKindMedia, 33 + g));
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&s);
  EXPECT_EQ(bytes[11624], 0) << "the pages' state is reset too";
}

// Without a LedParam, every effect record gets fixed defaults. Byte 619 is cleared while bytes 620
// and 739 keep the 0x77 fill, which marks where the reset stops writing.
TEST(CDevPad, ResetFillsTheRecordsAndKeepsTheRest) {
  Models t;
  PadSection& pad = t.pro->Pad();
  std::memset(static_cast<void*>(&pad), 0x77, sizeof pad);
  CDevPad padModel(t.Services());
  padModel.ResetProfile(*t.pro);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&pad);
  EXPECT_EQ(pad.nPadLedEffect(), 0);
  for (const PadEffectRecord& r : pad.effect) {
    EXPECT_EQ(r.nSpeed, 2);
    EXPECT_EQ(r.nBrightness, 0x100);
    EXPECT_EQ(r.nDirection, 5);
    EXPECT_EQ(r.bOption, 0);
    EXPECT_EQ(r.clr[4], 0x03C6FAu);
    EXPECT_EQ(r.dwColorMask, 0xFFFFu);
    EXPECT_EQ(r.reserved52, 0);
  }
  EXPECT_EQ(bytes[619], 0);
  EXPECT_EQ(bytes[620], 0x77);
  EXPECT_EQ(bytes[739], 0x77);

  // LedParam picks record 1 and gives it the speed, brightness, direction and option. The other
  // records keep the defaults.
  t.desc.Pad.LedParam = {1, 3, 0x50, 6, 1};
  padModel.ResetProfile(*t.pro);
  EXPECT_EQ(pad.nPadLedEffect(), 1);
  EXPECT_EQ(pad.effect[1].nSpeed, 3);
  EXPECT_EQ(pad.effect[1].nBrightness, 0x50);
  EXPECT_EQ(pad.effect[1].nDirection, 6);
  EXPECT_EQ(pad.effect[1].bOption, 1);
  EXPECT_EQ(pad.effect[2].nSpeed, 2);
  t.desc.Pad.LedParam = {11, 1, 1, 1};  // no such record: only the effect word
  padModel.ResetProfile(*t.pro);
  EXPECT_EQ(pad.nPadLedEffect(), 11);
}

// For each model type the test checks the family constant, the keypad-Enter matrix index, Apply's
// result with no driver, and UpdateMatrix without a driver.
TEST(DeviceModels, SlotsAndTheModelsOfACombination) {
  Models t;
  struct Slots {
    std::unique_ptr<CHidDev> dev;
    int family, enter, apply;
  };
  Slots slots[] = {{std::make_unique<CHidDev>(t.Services()), 1, 1, 1},
                   {std::make_unique<CDevVesk>(t.Services()), 10, 1, 0},  // no driver: nothing applied
                   {std::make_unique<CDevTarn>(t.Services()), 130, 130, 0},
                   {std::make_unique<CDevOlm>(t.Services()), 126, 124, 0},
                   {std::make_unique<CDevPad>(t.Services()), 1, 1, 0}};
  for (const Slots& s : slots) {
    EXPECT_EQ(s.dev->FamilyConstant(), s.family);
    EXPECT_EQ(s.dev->KeypadEnterMatrixInx(), s.enter);
    EXPECT_EQ(s.dev->Apply(*t.pro, nullptr, kFullApplyKeyboard), s.apply);
    EXPECT_EQ(s.dev->UpdateMatrix(1), 0);  // no driver
  }
  // The base leaves a profile alone.
  const ProfileRecord before = *t.pro;
  // CDevOlm's reset leaves the record unchanged as well.
  slots[0].dev->ResetProfile(*t.pro);
  slots[3].dev->ResetProfile(*t.pro);
  EXPECT_EQ(std::memcmp(&before, t.pro.get(), sizeof before), 0);

  DeviceModels all = MakeDeviceModels(t.Services());
  // Each family's row makes the family's own model type.
  ASSERT_NE(dynamic_cast<CDevVesk*>(all.Get(DeviceRole::kMouse)), nullptr);
  ASSERT_NE(dynamic_cast<CDevTarn*>(all.Get(DeviceRole::kKeyboard)), nullptr);
  ASSERT_NE(dynamic_cast<CDevPad*>(all.Get(DeviceRole::kPad)), nullptr);
  // Each model's m_nKind is the matching firmware value. Values with no row give no model for any
  // role.
  EXPECT_EQ(all.mouse()->m_nKind, 1);
  EXPECT_EQ(all.keyboard()->m_nKind, 20);
  EXPECT_EQ(all.pad()->m_nKind, 40);
  t.gVar.nMsFw = 0;
  t.gVar.nKbFw = 21;
  t.gVar.nPadFw = 41;
  DeviceModels none = MakeDeviceModels(t.Services());
  for (DeviceRole role : kDeviceRoles) EXPECT_EQ(none.Get(role), nullptr);
}

}  // namespace
}  // namespace nimbrel
