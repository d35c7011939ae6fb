// Cutting CP932 text at character boundaries.
#include "settings/shift_jis_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>

namespace {

TEST(ShiftJisTextTest, LeadBytesAreTheTwoCp932Ranges) {
  // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
  // never end.
  for (int byte = 0; byte < 256; ++byte) {
    // The gap from 0xA0 to 0xDF holds the half-width katakana, which are single bytes and must not
    // swallow the byte after them.
    bool lead = (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    EXPECT_EQ(IsShiftJisLeadByte(static_cast<unsigned char>(byte)), lead) << std::hex << byte;
  }
}

struct CutCase {
  const char* name;
  std::string text;
  int maxBytes;
  int length;
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

class ShiftJisCutTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(ShiftJisCutTest, CutsAtACharacterBoundary) {
  const CutCase& c = GetParam();
  // Only the first maxBytes bytes exist (no terminator unless the text has one), so a
  // read beyond them is caught by the sanitizer.
  std::size_t size = std::max<std::size_t>(static_cast<std::size_t>(std::max(c.maxBytes, 0)), 1);
  auto text = std::make_unique<char[]>(size);
  // The terminator is copied only where it fits: "abc" with limit 10 brings 4 bytes, "abcdef" with
  // limit 4 brings 4 and no zero. For a limit of zero or less the single byte is 'a', so the
  // length 0 has to come from the limit and not from a terminator.
  std::memcpy(text.get(), c.text.data(), std::min(size, c.text.size() + 1));
  // Characters are counted from the start, not judged by the last byte: 88 9F 88 with limit 3
  // gives 2, because 9F is used up as a trail byte and the second 88 has no partner within the
  // limit.
  EXPECT_EQ(ShiftJisCutLength(text.get(), c.maxBytes), c.length);
}

// "ソ" is 83 5C, "亜" is 88 9F, "ｱ" (half-width) is B1.
INSTANTIATE_TEST_SUITE_P(Texts, ShiftJisCutTest,
                         ::testing::Values(CutCase{"stopsAtTerminator", "abc", 10, 3},
                                           CutCase{"stopsAtLimit", "abcdef", 4, 4},
                                           CutCase{"wholeCharacterFits", "aソ", 3, 3},
                                           CutCase{"characterCutByLimit", "aソ", 2, 1},
                                           CutCase{"trailLooksLikeLead", "亜亜", 3, 2},
                                           CutCase{"trailIsBackslash", "ソソ", 4, 4},
                                           CutCase{"halfWidthKanaIsOneByte", "ｱｱｱ", 2, 2},
                                           CutCase{"leadWithoutTrail", "ab\x88", 10, 2},
                                           CutCase{"zeroLimit", "abc", 0, 0},
                                           CutCase{"negativeLimit", "abc", -5, 0}),
                         [](const ::testing::TestParamInfo<CutCase>& info) {
                           return info.param.name;
                         });

TEST(ShiftJisTextTest, BoundedCopyTerminatesAndKeepsWholeCharacters) {
  // The source has exactly 5 bytes and no terminator.
  auto source = std::make_unique<char[]>(5);
  std::memcpy(source.get(), "abソ\x88", 5);
  // The limit leaves out the terminator, so a limit of 5 needs 6 bytes here.
  char dest[6];
  std::memset(dest, 'Z', sizeof dest);
  // The bytes are 61 62 83 5C 88. The last one is a lead byte with its trail beyond the limit, so
  // it is dropped and the zero follows the fourth byte.
  CopyShiftJisBounded(dest, source.get(), 5);
  EXPECT_STREQ(dest, "abソ");
  // `dest` still starts with 'a' from the first copy, so the empty text shows that a zero limit
  // writes the terminator too.
  CopyShiftJisBounded(dest, source.get(), 0);
  EXPECT_STREQ(dest, "");
}

}  // namespace
