/*
 * Pins KeyInfo's byte layout and its accessors. The first test sets each field and reads it back
 * at its little-endian offset; the second checks that a default KeyInfo is all zero bytes and that
 * the Fn-layer function converts to a full KeyInfo.
 */
#include "descriptions/key_info.h"

#include <gtest/gtest.h>

#include <cstring>

namespace nimbrel {
namespace {

// Param's three low bytes are fire count, rate and target, so FireTarget reads byte 34 (0xF1),
// which equals kVkRightButton. rcKey spans offsets 4 to 19.
TEST(KeyInfo, FieldsLandOnTheirLittleEndianBytes) {
  KeyInfo ki;
  ki.FunID = MakeFunID(kKindSpecial, kIdFire);
  ki.rcKey.set(Rect{45, 35, 224, 60});
  ki.nMatrixInx = 3;
  ki.MacroID = 0x123456;
  ki.Modifiers = kModLCtrl | kModLShift;
  ki.Key1 = 'C';
  ki.Param = 0x00F1'0A03;
  ki.nFnInx = -1;
  ki.nLedInx = 131;
  ki.clrGun = 0x0000FF;

  std::uint8_t bytes[sizeof(KeyInfo)];
  std::memcpy(bytes, &ki, sizeof ki);
  EXPECT_EQ(GetLe32(bytes + 0), 0x080000A4u);
  EXPECT_EQ(GetLe32(bytes + 4), 45u);
  EXPECT_EQ(GetLe32(bytes + 16), 60u);
  EXPECT_EQ(GetLe32(bytes + 20), 3u);
  EXPECT_EQ(GetLe32(bytes + 24), 0x123456u);
  EXPECT_EQ(bytes[28], 0x03);
  EXPECT_EQ(bytes[29], 'C');
  EXPECT_EQ(bytes[32], 3);     // fire count
  EXPECT_EQ(bytes[33], 0x0A);  // fire rate
  EXPECT_EQ(bytes[34], 0xF1);  // fire target
  EXPECT_EQ(GetLe32(bytes + 36), 0xFFFFFFFFu);
  EXPECT_EQ(GetLe32(bytes + 76), 131u);
  EXPECT_EQ(GetLe32(bytes + 80), 0xFFu);
  EXPECT_EQ(ki.kind(), kKindSpecial);
  EXPECT_EQ(ki.id(), kIdFire);
  EXPECT_EQ(ki.FireTarget(), kVkRightButton);
  EXPECT_EQ(ki.rcKey.get(), (Rect{45, 35, 224, 60}));
}

TEST(KeyInfo, StartsZeroAndCarriesTheFnLayerFunction) {
  KeyInfo ki;
  const auto* raw = reinterpret_cast<const std::uint8_t*>(&ki);
  // Every byte is checked, so a field that skips initialisation fails here.
  for (std::size_t i = 0; i < sizeof ki; ++i) ASSERT_EQ(raw[i], 0) << i;

  ki.FunID = MakeFunID(kKindKey, kIdKeyPlain);
  ki.Key1 = kVkFn;
  EXPECT_TRUE(ki.IsFnKey());
  ki.FnKey.FunID = MakeFunID(kKindMedia, kIdMute);
  ki.FnKey.Param = 7;
  KeyInfo fn = ToKeyInfo(ki.FnKey);
  EXPECT_EQ(fn.FunID, MakeFunID(kKindMedia, kIdMute));
  EXPECT_EQ(fn.Param, 7u);
  EXPECT_EQ(fn.Function().kind(), kKindMedia);
}

}  // namespace
}  // namespace nimbrel
