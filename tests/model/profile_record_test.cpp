/*
 * Checks three things: that ProfileRecord's bytes sit at the offsets of the file format, the cut
 * and terminate rules of its char16_t text fields, and the two ownership modes of CMyList. Item
 * counts its live instances in a static counter. The list tests use that counter to tell whether a
 * mode frees the elements it holds.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "model/my_list.h"
#include "model/profile_record.h"

namespace nimbrel {
namespace {

// The bytes of a record land where the file format has them.
TEST(ProfileRecord, FieldsSitAtTheirFileOffsets) {
  auto r = std::make_unique<ProfileRecord>();
  r->magic = kProfileMagic;
  r->id = 0x00ABCDEF;
  r->SetName("Ab");
  r->SetSoundPath("/x");
  r->Mouse().nCurMode = 2;
  r->Mouse().mode[1].nReportRate = 0x1000;
  r->Mouse().mode[2].led[3].dwColorMask = 0x7F;
  r->Mouse().mode[0].nLodValue[7] = 0xE;
  r->Keyboard().nKbLedEffect() = 5;
  r->Keyboard().effect[2].nSpeed = 3;
  r->Keyboard().groupColour[1][4] = 0x0080FF;
  r->Pad().nPadLedEffect() = 9;
  r->Pad().effect[10].dwColorMask = 0xFFFF;
  const auto* b = reinterpret_cast<const std::uint8_t*>(r.get());
  auto le32 = [b](std::size_t at) { return GetLe32(b + at); };
  // Multi-byte fields read back little-endian from fixed offsets. Name characters are two bytes
  // apart, so A at 532 is followed by b at 534.
  EXPECT_EQ(le32(4), 0xFCFB7797u);
  EXPECT_EQ(le32(8), 0x00ABCDEFu);
  EXPECT_EQ(b[532], 'A');
  EXPECT_EQ(b[534], 'b');
  EXPECT_EQ(b[12], '/');
  EXPECT_EQ(le32(24476), 2u);
  // Mouse modes start at 24496 and repeat every 10340 bytes, so mode[1].nReportRate lies at 24496
  // + 10340 + 4.
  EXPECT_EQ(le32(24496 + 10340 + 4), 0x1000u);
  EXPECT_EQ(le32(24496 + 2 * 10340 + 9448 + 3 * 60 + 48), 0x7Fu);
  EXPECT_EQ(b[24496 + 10304 + 7], 0xE);
  EXPECT_EQ(le32(13824), 5u);
  // Keyboard effects start at 13824 and are 56 bytes each; effect[2].nSpeed is 4 bytes into the
  // third one.
  EXPECT_EQ(le32(13824 + 2 * 56 + 4), 3u);
  EXPECT_EQ(le32(14860 + (150 + 4) * 4), 0x0080FFu);
  EXPECT_EQ(le32(55516), 9u);
  EXPECT_EQ(le32(55516 + 10 * 56 + 48), 0xFFFFu);
}

TEST(ProfileRecord, TextFields) {
  ProfileRecord r{};
  // Twenty characters exceed the 19 the field keeps before its terminator, so SetName stores the
  // first 19 and returns false.
  EXPECT_FALSE(r.SetName("twenty characters!!!"));
  EXPECT_EQ(r.Name(), "twenty characters!!");
  EXPECT_TRUE(r.SetName("Äpfel"));
  EXPECT_EQ(r.Name(), "Äpfel");
  EXPECT_TRUE(r.TextsTerminated());
  std::fill(std::begin(r.szName), std::end(r.szName), u'x');
  EXPECT_FALSE(r.TextsTerminated());
  // TerminateTexts returns true when it had to write a terminator, which cuts the name to 19
  // characters, and false when the texts were already terminated.
  EXPECT_TRUE(r.TerminateTexts());
  EXPECT_EQ(r.Name(), std::string(19, 'x'));
  EXPECT_FALSE(r.TerminateTexts());
}

struct Item {
  int id;
  static inline int alive = 0;
  explicit Item(int i) : id(i) { ++alive; }
  ~Item() { --alive; }
};

TEST(CMyList, OwningAndNonOwningModes) {
  {
    std::vector<int> released;
    CMyList<Item> owning(ListMode::kOwning);
    // The release hook reads the element's id, so it runs on each removed element before the
    // owning list frees it.
    owning.SetRelease([&](Item* i) { released.push_back(i->id); });
    for (int i = 1; i <= 3; ++i) ASSERT_NE(owning.Append(std::make_unique<Item>(i)), nullptr);
    EXPECT_EQ(owning.Count(), 3);
    EXPECT_EQ(owning.Head()->id, 1);
    EXPECT_EQ(owning.Tail()->id, 3);
    owning.Remove(owning.Find([](const Item& i) { return i.id == 2; }));
    EXPECT_EQ(released, std::vector<int>{2});
    EXPECT_EQ(Item::alive, 2);
    EXPECT_EQ(owning.IndexOf(owning.Tail()), 1);
  }
  EXPECT_EQ(Item::alive, 0) << "an owning list frees what it holds";

  auto a = std::make_unique<Item>(1);
  auto b = std::make_unique<Item>(2);
  {
    // Append of a raw pointer returns 1 here, and this list never deletes a or b.
    CMyList<Item> plain;  // a new list does not own
    EXPECT_EQ(plain.mode(), ListMode::kNonOwning);
    EXPECT_EQ(plain.Append(a.get()), 1);
    EXPECT_EQ(plain.Append(b.get()), 1);
    EXPECT_TRUE(plain.RemoveElement(a.get()));
    EXPECT_FALSE(plain.RemoveElement(a.get()));
    EXPECT_EQ(plain.IndexOf(a.get()), -1);
  }
  // Both items outlive the non-owning list and are freed by their unique_ptrs.
  EXPECT_EQ(Item::alive, 2);
}

}  // namespace
}  // namespace nimbrel
