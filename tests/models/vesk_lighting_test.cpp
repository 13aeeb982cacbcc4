// The lighting bytes of the general data, per firmware layout, byte by byte:
// each case states the bytes that must reach the mouse, written out by hand,
// over a page whose lighting area the mouse holds as 0xA5 (so that kept
// nibbles and bytes left alone show), and compares all 140 bytes written.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "models/vesk_apply_fixture.h"

namespace nimbrel {
namespace {

using test::MouseRig;

constexpr std::uint8_t kFill = 0xA5;
constexpr int kLedOff = 0x7E;

// Colour n of the test records: R 0x10 + n, G 0x20 + n, B 0x30 + n.
std::uint32_t Clr(int n) { return 0x302010u + 0x010101u * static_cast<std::uint32_t>(n); }

// Colours as the mouse gets them with RGBIndex 2,1,0: blue, green, red.
std::vector<std::uint8_t> Sent(std::initializer_list<int> colours) {
  std::vector<std::uint8_t> out;
  for (int n : colours) {
    out.push_back(static_cast<std::uint8_t>(0x30 + n));
    out.push_back(static_cast<std::uint8_t>(0x20 + n));
    out.push_back(static_cast<std::uint8_t>(0x10 + n));
  }
  return out;
}

struct Put {
  int at;
  std::vector<std::uint8_t> bytes;
};
using Puts = std::vector<Put>;

// Bytes 0..44 of page 1 for the rig's profile: magic, the mouse's sensor
// index, 500 Hz (code 3), six levels with level 1 current (position 2),
// levels 6 and 7 off, the 0x3360 codes of 1000..8000 DPI and the default
// level colours in R, G, B order.
Puts Header() {
  return {{0, {0x64, 6, 0x03, 0x26, 0xC0}},
          {5, {3, 5, 6, 12, 15, 17, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
          {21, {0xFF, 0, 0, 0, 0, 0xFF, 0, 0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0}}};
}

// What page 1 must hold after the apply: the mouse's page with the lighting
// area filled, the header, then the given bytes.
std::array<std::uint8_t, 140> Expected(const VirtualMouseState& before, const std::vector<Puts>& parts) {
  std::array<std::uint8_t, 140> page{};
  std::copy_n(before.general[0].begin(), 140, page.begin());
  std::vector<Puts> all = {Header()};
  all.insert(all.end(), parts.begin(), parts.end());
  for (const Puts& puts : all) {
    for (const Put& p : puts) std::copy(p.bytes.begin(), p.bytes.end(), page.begin() + p.at);
  }
  return page;
}

void ExpectPage(const MouseRig& r, const std::array<std::uint8_t, 140>& want) {
  const VirtualMouseState s = r.mouse->State();
  EXPECT_EQ(s.general_writes[0], 1);
  for (int i = 0; i < 140; ++i) {
    EXPECT_EQ(s.general[0][i], want[i]) << "byte " << i;
  }
}

// A rig whose mouse holds 0xA5 over bytes 45..139 of page 1, with lighting
// colours in blue, green, red order.
struct LightRig : MouseRig {
  explicit LightRig(int ms_fw) : MouseRig(ms_fw) {
    desc.Ms.RGBIndex = {2, 1, 0};
    desc.Ms.LedOffVal = kLedOff;
    mouse->Edit([](VirtualMouseState& s) { std::fill(s.general[0].begin() + 45, s.general[0].begin() + 140, kFill); });
  }
  MouseModeBlock& Block() { return Ms().mode[0]; }
  void Record(int e, int speed, int brightness, std::uint32_t mask, int direction = 4, int option = 0,
              std::uint32_t options = 0) {
    MouseLedRecord& r = Block().led[e];
    r.nSpeed = speed;
    r.nBrightness = brightness;
    r.nDirection = direction;
    r.bOption = option;
    for (int i = 0; i < 8; ++i) r.clr[i] = Clr(8 * e + i);
    r.dwColorMask = mask;
    r.dwOptions = options;
  }
  VirtualMouseState before() const { return mouse->State(); }
};

// ---------------------------------------------------------- standard and V3

// Slot e shows effect id kSlotEffect[e], so that a record index and an
// effect id are never the same number.
constexpr int kSlotEffect[12] = {10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 11};

int RecordOf(int h) {
  for (int e = 0; e < 12; ++e) {
    if (kSlotEffect[e] == h) return e;
  }
  return -1;
}

// Record e: speed 1 + e % 3, brightness 1 + e % 4; colour masks that make
// the colour rules visible; record 9 (effect 1) points up, record 0
// (effect 10) has its option set.
void SetSlotsAndRecords(LightRig& r, int slots) {
  for (int e = 0; e < slots; ++e) r.desc.Ms.ledSlots[e].w = {1, 0, kSlotEffect[e]};
  for (int e = 0; e < 12; ++e) {
    std::uint32_t mask = 0x01;
    if (e == 8) mask = 0x04;   // effect 2: its first colour is colour 2
    if (e == 7) mask = 0xFF;   // effect 3: eight selected, seven sent
    if (e == 3) mask = 0x0A;   // effect 7: colours 1 and 3
    r.Record(e, 1 + e % 3, 1 + e % 4, mask, e == 9 ? 3 : 4, e == 0 ? 1 : 0);
  }
}

// The bytes of each effect id in the standard layout, for the records above.
const std::map<int, Puts>& StandardBytes() {
  static const std::map<int, Puts> m = {
      {0, {{122, {kLedOff}}}},
      {1, {{46, {0x21, 1}}}},                                  // record 9: speed 1, brightness 2, up
      {2, {{48, {0x15}}, {49, Sent({66})}}},                    // record 8: brightness 1 over the kept 5
      {3, {{52, {0x42, 7}}, {54, Sent({56, 57, 58, 59, 60, 61, 62})}}},  // record 7
      {4, {{75, {0x31}}}},                                      // record 6
      {5, {{76, {0x23}}}},                                      // record 5
      {6, {{77, {0x15}}, {78, Sent({32, 33, 34, 35, 36, 37, 38, 39})}}},  // record 4: all 8 slots
      {7, {{108, {0x41}}, {109, Sent({25, 27})}}},              // record 3
      {8, {{115, {0x33}}}},                                     // record 2
      {9, {{116, {0x22}}}},                                     // record 1
      {10, {{117, {0xA1}}}},                                    // record 0: speed in the low nibble
      {11, {}},                                                 // no bytes in this layout
  };
  return m;
}

// Layout V3: byte 122 is left alone, effects 7..11 have their own places.
const std::map<int, Puts>& V3Bytes() {
  static const std::map<int, Puts> m = [] {
    std::map<int, Puts> v = StandardBytes();
    v[0] = {};
    v[7] = {{102, {0x41}}, {103, Sent({25, 27})}};
    v[8] = {{109, {0x33}}};
    v[9] = {{110, {0x22}}};
    v[10] = {{111, {0xA1}}};
    v[11] = {{112, {0xA3}}};  // record 11: speed 3
    return v;
  }();
  return m;
}

TEST(VeskLighting, StandardLayoutOneEffect) {
  for (int h = 0; h <= 10; ++h) {
    SCOPED_TRACE(testing::Message() << "effect id " << h);
    LightRig r(1);
    SetSlotsAndRecords(r, 11);
    r.Block().nLedEffect = RecordOf(h);
    const auto want = Expected(r.before(), {{{45, {static_cast<std::uint8_t>(h)}}}, StandardBytes().at(h)});
    ASSERT_EQ(r.Apply(ApplyFlags::kGeneral), 1);
    ExpectPage(r, want);
  }
}

TEST(VeskLighting, V3LayoutOneEffect) {
  for (int h = 0; h <= 11; ++h) {
    SCOPED_TRACE(testing::Message() << "effect id " << h);
    LightRig r(3);
    SetSlotsAndRecords(r, 12);
    r.Block().nLedEffect = RecordOf(h);
    const auto want = Expected(r.before(), {{{45, {static_cast<std::uint8_t>(h)}}}, V3Bytes().at(h)});
    ASSERT_EQ(r.Apply(ApplyFlags::kGeneral), 1);
    ExpectPage(r, want);
  }
}

// With ShowReaction 2, effect 10 of layout V3 also sends its colours: the
// count with bit 7 for the option, then the colours from byte 113.
TEST(VeskLighting, V3ReactionColours) {
  LightRig r(3);
  r.desc.Ms.ShowReaction = 2;
  SetSlotsAndRecords(r, 12);
  r.Block().led[0].dwColorMask = 0x0D;  // colours 0, 2 and 3
  r.Block().nLedEffect = RecordOf(10);
  const auto want = Expected(r.before(), {{{45, {10}}, {111, {0xA1, 0x83}}, {113, Sent({0, 2, 3})}}});
  ASSERT_EQ(r.Apply(ApplyFlags::kGeneral), 1);
  ExpectPage(r, want);
}

// All eight colours of a full mask go: the count 8 (with bit 7 for the
// record's option), then bytes 113..136.
TEST(VeskLighting, V3ReactionSendsAllEightColours) {
  LightRig r(3);
  r.desc.Ms.ShowReaction = 2;
  SetSlotsAndRecords(r, 12);
  r.Block().led[0].dwColorMask = 0xFF;
  r.Block().nLedEffect = RecordOf(10);
  const auto want =
      Expected(r.before(), {{{45, {10}}, {111, {0xA1, 0x88}}, {113, Sent({0, 1, 2, 3, 4, 5, 6, 7})}}});
  ASSERT_EQ(r.Apply(ApplyFlags::kGeneral), 1);
  ExpectPage(r, want);
}

// ApplyAllLed: byte 45 is the effect shown, byte 122 is 0 and every offered
// effect's bytes go in one write; the light-off value only when the effect
// shown is the off effect. EffectNum 0 counts the enabled slots.
TEST(VeskLighting, ApplyAllLed) {
  struct Row {
    int fw;
    int effect_num;
    int shown;  // effect id
    const std::map<int, Puts>& bytes;
    Puts fixed;
  };
  const Row rows[] = {
      {1, 0, 3, StandardBytes(), {{45, {3}}, {122, {0}}}},
      {1, 0, 0, StandardBytes(), {{45, {0}}, {122, {kLedOff}}}},
      {3, 0, 3, V3Bytes(), {{45, {3}}}},
      {3, 0, 0, V3Bytes(), {{45, {0}}}},
      // EffectNum 4: records 0..3 only (effect ids 10, 9, 8, 7).
      {1, 4, 7, StandardBytes(), {{45, {7}}, {122, {0}}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "MsFw " << row.fw << ", EffectNum " << row.effect_num << ", effect id "
                                    << row.shown);
    LightRig r(row.fw);
    r.desc.Ms.ApplyAllLed = 1;
    r.desc.Ms.EffectNum = row.effect_num;
    SetSlotsAndRecords(r, 12);
    r.Block().nLedEffect = RecordOf(row.shown);
    std::vector<Puts> parts;
    for (const auto& [h, puts] : row.bytes) {
      const bool offered = row.effect_num == 0 || RecordOf(h) < row.effect_num;
      if (h != 0 && offered) parts.push_back(puts);
    }
    parts.push_back(row.fixed);
    const auto want = Expected(r.before(), parts);
    ASSERT_EQ(r.Apply(ApplyFlags::kGeneral), 1);
    ExpectPage(r, want);
  }
}

// ----------------------------------------------------------- single light

// Records 0..4: speed 2 + e, brightness 1 + e, colour 0 = colour 8e; the
// packed options give sub-option 3 (values 5, 6) to effect 2, sub-option 2
// (value 4) to effect 3 and sub-option 1 to effect 4.
void SingleLightRecords(LightRig& r) {
  const std::uint32_t options[5] = {0, 0, 0x060503, 0x000402, 0x000201};
  for (int e = 0; e < 5; ++e) r.Record(e, 2 + e, 1 + e, 0x01, 4, 0, options[e]);
}

TEST(VeskLighting, SingleLightLayouts) {
  struct Row {
    int fw;
    int effect;
    int show_dpi_colour;
    Puts bytes;
  };
  const Row rows[] = {
      // S1: byte 46 = 2 (3 for effect 3), the sub-option in byte 45's low nibble.
      {0x101, 0, 1, {{45, {0x00}}, {122, {1}}}},
      {0x101, 1, 1, {{45, {0x11, 2}}, {48, {2}}, {122, {0}}}},
      {0x101, 2, 1, {{45, {0x23, 2}}, {52, {4}}, {77, {5, 6}}, {122, {0}}}},
      {0x101, 3, 1, {{45, {0x22, 3}}, {52, {5}}, {77, {4}}, {122, {0}}}},
      {0x101, 4, 1, {{45, {0x31, 2}}, {76, {6}}, {122, {0}}}},
      // S2: colour 0 for hardware numbers 1 and 2 (not for effect 3).
      {0x201, 0, 1, {{45, {0x00}}, {122, {1}}}},
      {0x201, 1, 1, {{45, {0x15, 1}}, {48, {2}}, {49, Sent({8})}, {122, {0}}}},
      {0x201, 2, 1, {{45, {0x25, 1}}, {49, Sent({16})}, {52, {4}}, {122, {0}}}},
      {0x201, 3, 1, {{45, {0x25, 3}}, {52, {5}}, {122, {0}}}},
      {0x201, 4, 1, {{45, {0x35}}, {76, {6}}, {122, {0}}}},
      {0x201, 4, 0, {{45, {0x30}}, {76, {6}}, {122, {0}}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "MsFw 0x" << std::hex << row.fw << std::dec << ", effect " << row.effect
                                    << ", ShowDpiColor " << row.show_dpi_colour);
    LightRig r(row.fw);
    r.desc.Ms.ShowDpiColor = row.show_dpi_colour;
    SingleLightRecords(r);
    r.Block().nLedEffect = row.effect;
    const auto want = Expected(r.before(), {row.bytes});
    ASSERT_EQ(r.Apply(ApplyFlags::kGeneral), 1);
    ExpectPage(r, want);
  }
}

// -------------------------------------------------------------- two lights

TEST(VeskLighting, TwoLightLayout) {
  struct Row {
    std::uint32_t effects;  // light 1 in byte 0, light 2 in byte 2
    Puts bytes;
  };
  // Light 1 = record 0: speed 3, brightness 2, all eight colours selected
  // (seven sent). Light 2 = record 1: speed 4, brightness 1, colours 0 and 2
  // of the record (colours 8 and 10).
  const Puts light1 = {{81, {2}}, {85, {3, 7}}, {87, Sent({0, 1, 2, 3, 4, 5, 6})}, {108, {3, 3}}};
  const Puts light2 = {{48, {1}}, {52, {4, 2}}, {54, Sent({8, 10})}, {75, {4, 4}}};
  const Row rows[] = {
      // Light 1 effect 0 (number 1, with colour 0), light 2 effect 3 (number 4).
      {0x00030000, {{79, {0x15, 1}}, {82, Sent({0})}, {45, {0x45, 2}}}},
      // Light 1 effect 4 (number 0), light 2 effect 1 (number 2).
      {0x00010004, {{79, {0x05, 2}}, {45, {0x25, 1}}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "nLedEffect 0x" << std::hex << row.effects);
    LightRig r(0x301);
    r.Record(0, 3, 2, 0xFF);
    r.Record(1, 4, 1, 0x05);
    r.Block().nLedEffect = static_cast<std::int32_t>(row.effects);
    const auto want = Expected(r.before(), {light1, light2, row.bytes});
    ASSERT_EQ(r.Apply(ApplyFlags::kGeneral), 1);
    ExpectPage(r, want);
  }
}

}  // namespace
}  // namespace nimbrel
