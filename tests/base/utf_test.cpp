/*
 * Checks that UTF-8 and UTF-16 convert both ways, with malformed input turned into U+FFFD. Also
 * checks that fixed-size UTF-16 fields get a terminator, never split a surrogate pair, and can
 * still be read when unterminated.
 */
#include <gtest/gtest.h>

#include "base/utf.h"

namespace nimbrel {
namespace {

TEST(Utf, RoundTripsAndReplacesMalformedInput) {
  EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16("Maus Ü €  😀")), "Maus Ü €  😀");
  EXPECT_EQ(Utf8ToUtf16("\xC3"), u"\uFFFD");           // truncated sequence
  EXPECT_EQ(Utf8ToUtf16("\xE0\x80\x80"), u"\uFFFD\uFFFD\uFFFD");  // overlong
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");  // lone surrogate
}

TEST(Utf, FixedFieldsAreTerminatedAndCutWholeCharacters) {
  char16_t field[4];
  EXPECT_TRUE(WriteFixedUtf16(field, 4, "abc"));
  EXPECT_EQ(ReadFixedUtf16(field, 4), "abc");
  // Four units would need 'a', 'b', the two-unit pair and a terminator, which is five, so the
  // write reports false and keeps "ab".
  EXPECT_FALSE(WriteFixedUtf16(field, 4, "ab😀"));  // the pair does not fit after "ab"
  EXPECT_EQ(ReadFixedUtf16(field, 4), "ab");
  const char16_t unterminated[3] = {u'x', u'y', u'z'};
  EXPECT_FALSE(IsTerminated(unterminated, 3));
  EXPECT_EQ(ReadFixedUtf16(unterminated, 3), "xyz");
}

}  // namespace
}  // namespace nimbrel
