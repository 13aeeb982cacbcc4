// The key layouts of the keyboard preview: every layout covers the 104 keys
// of the row lists once, and the layout variants move the keys they name.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "ui/preview/keyboard_layouts.h"

namespace nimbrel {
namespace {

// A multiset keeps duplicates, so comparing it catches a key listed twice.
std::multiset<int> Keys(const std::vector<KeyIdList>& lists) {
  std::multiset<int> s;
  for (const auto& l : lists) s.insert(l.begin(), l.end());
  return s;
}

std::multiset<int> RowKeys() { return Keys(KbRowLists()); }
// Key ids that the column, band and rain lists may hold besides the row keys.
constexpr std::uint8_t kOutside[] = {226, 193, 194};

std::multiset<int> WithoutOutside(std::multiset<int> s) {
  // Erasing by value removes every copy of the key from the multiset.
  for (int k : kOutside) s.erase(k);
  return s;
}

TEST(KbLayouts, RowsHoldThe104KeysOnce) {
  const auto rows = KbRowLists();
  std::vector<std::size_t> sizes;
  for (const auto& r : rows) sizes.push_back(r.size());
  // The row sizes add up to 104: 16 + 21 + 21 + 16 + 17 + 13.
  EXPECT_EQ(sizes, (std::vector<std::size_t>{16, 21, 21, 16, 17, 13}));
  const auto keys = RowKeys();
  EXPECT_EQ(keys.size(), 104u);
  // The set and the multiset both holding 104 means no key repeats.
  EXPECT_EQ(std::set<int>(keys.begin(), keys.end()).size(), 104u);
  EXPECT_EQ(rows[4].back(), 253);
  EXPECT_EQ(rows[5][6], 250);
}

TEST(KbLayouts, EveryLayoutCoversTheRowKeysOnce) {
  for (int layout : {0, 1, 2, 3}) {
    KbLayoutOptions o;
    o.KbLayout = layout;
    EXPECT_EQ(KbColumns(o).size(), 20u);
    EXPECT_EQ(KbBands(o).size(), 18u);
    EXPECT_EQ(KbRainColumns(o).size(), 22u);
    // After dropping the outside ids, each list family must hold exactly the row keys, each once,
    // for all four layout values.
    EXPECT_EQ(WithoutOutside(Keys(KbColumns(o))), RowKeys()) << layout;
    EXPECT_EQ(WithoutOutside(Keys(KbBands(o))), RowKeys()) << layout;
    EXPECT_EQ(WithoutOutside(Keys(KbRainColumns(o))), RowKeys()) << layout;
  }
  const auto rings = KbRings();
  ASSERT_EQ(rings.size(), 26u);
  EXPECT_EQ(rings[0], KeyIdList{0x20});  // from the space bar
  // The first 13 rings together hold every row key once.
  EXPECT_EQ(Keys(std::vector<KeyIdList>(rings.begin(), rings.begin() + 13)), RowKeys());
}

TEST(KbLayouts, LayoutVariantsMoveTheirKeys) {
  KbLayoutOptions us, de;
  de.KbLayout = 2;
  const auto cu = KbColumns(us), cd = KbColumns(de);
  auto has = [](const KeyIdList& l, int k) { return std::find(l.begin(), l.end(), k) != l.end(); };
  // Layout 2 swaps keys 90 and 89 between columns 1 and 6 relative to the default.
  EXPECT_TRUE(has(cu[1], 90) && has(cu[6], 89));
  EXPECT_TRUE(has(cd[1], 89) && has(cd[6], 90));
  EXPECT_TRUE(has(KbBands(us)[1], 13));
  EXPECT_TRUE(has(KbBands(de)[1], 220));
  EXPECT_EQ(KbBands(us)[0], (KeyIdList{0x25, 0x26, 0x27, 0x28}));  // the arrows first
}

TEST(KbLayouts, ExtraKeysJoinThePathsAndKeypadLists) {
  KbLayoutOptions o;
  // The two extra keys must follow 0x13 in the marquee path for every layout and end the last list
  // of each family.
  o.EftKeyEx = {0xC1, 0xC3};
  for (int layout : {0, 1, 2, 3}) {
    o.KbLayout = layout;
    const auto path = KbMarqueePath(o);
    const auto pause = std::find(path.begin(), path.end(), 0x13);
    ASSERT_NE(pause, path.end());
    EXPECT_EQ(*(pause + 1), 0xC1) << layout;
    EXPECT_EQ(*(pause + 2), 0xC3) << layout;
  }
  EXPECT_EQ(KbColumns(o).back().back(), 0xC3);
  EXPECT_EQ(KbBands(o).back().back(), 0xC3);
  EXPECT_EQ(KbRainColumns(o).back().back(), 0xC3);
  const auto rows = KbRippleRows(o);
  EXPECT_EQ(rows[0][13], 0xC1);  // after F12
  // The layout paths differ: without the keypad for 1 and 3.
  KbLayoutOptions full, tkl;
  tkl.KbLayout = 1;
  EXPECT_EQ(KbMarqueePath(full).size(), 104u);
  // Layout 1 drops 17 keys from the 104-key path.
  EXPECT_EQ(KbMarqueePath(tkl).size(), 87u);
  KbLayoutOptions loop;
  loop.PaomaType = 1;
  EXPECT_EQ(KbMarqueePath(loop).front(), 0x1B);
}

}  // namespace
}  // namespace nimbrel
