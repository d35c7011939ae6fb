// The QR codes the kit makes: their size follows the text's length, and the fixed
// patterns a reader looks for first are where they belong.
#include "kit/qr_code.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// The 7x7 finder pattern with its light separator, its top-left module at (x, y): a
// dark ring, a light ring, a dark 3x3 centre.
void ExpectFinderAt(const kit::QrCode& qr, int x, int y) {
  for (int dy = -1; dy <= 7; ++dy) {
    for (int dx = -1; dx <= 7; ++dx) {
      const int mx = x + dx, my = y + dy;
      if (mx < 0 || my < 0 || mx >= qr.size || my >= qr.size) continue;
      const int ring = std::max(std::abs(dx - 3), std::abs(dy - 3));
      const bool dark = ring == 3 || ring <= 1;  // ring 4: the separator
      EXPECT_EQ(qr.Dark(mx, my), dark) << "module (" << mx << ", " << my << ")";
    }
  }
}

struct SizeCase {
  const char* name;
  std::string text;
  int size;  // 17 + 4 * version; 0: no code
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class QrCodeSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(QrCodeSizeTest, TakesTheSmallestVersionThatHoldsTheText) {
  const SizeCase& c = GetParam();
  const kit::QrCode qr = kit::MakeQrCode(c.text);
  EXPECT_EQ(qr.size, c.size);
  EXPECT_EQ(qr.dark.size(), static_cast<std::size_t>(c.size * c.size));
}

// Eight-bit capacities at level M: version 1 holds 14 bytes, 2 holds 26, 3 holds 42,
// 40 holds 2331.
INSTANTIATE_TEST_SUITE_P(
    Texts, QrCodeSizeTest,
    ::testing::Values(SizeCase{"Empty", "", 0}, SizeCase{"OneByte", "a", 21},
                      SizeCase{"FullVersion1", std::string(14, 'a'), 21},
                      SizeCase{"JustOverVersion1", std::string(15, 'a'), 25},
                      SizeCase{"AudienceUrl", "http://192.168.1.10:8470/", 25},
                      SizeCase{"RemoteUrl", "http://192.168.1.10:8470/remote", 29},
                      SizeCase{"LongestRemoteUrl", "http://255.255.255.255:65535/remote", 29},
                      SizeCase{"ZeroByteInside", std::string("ab\0cd", 5), 21},
                      SizeCase{"FullVersion40", std::string(2331, 'a'), 177},
                      SizeCase{"TooLongForAnyVersion", std::string(2332, 'a'), 0}),
    [](const ::testing::TestParamInfo<SizeCase>& info) { return info.param.name; });

TEST(QrCodeTest, FinderPatternsStandAtThreeCornersAndTimingRunsBetween) {
  const kit::QrCode qr = kit::MakeQrCode("http://192.168.1.10:8470/remote");
  ASSERT_EQ(qr.size, 29);
  ExpectFinderAt(qr, 0, 0);
  ExpectFinderAt(qr, qr.size - 7, 0);
  ExpectFinderAt(qr, 0, qr.size - 7);
  // The fourth corner holds data, not a finder: its 7x7 block is not the ring.
  int sameAsFinder = 0;
  for (int dy = 0; dy < 7; ++dy) {
    for (int dx = 0; dx < 7; ++dx) {
      const int ring = std::max(std::abs(dx - 3), std::abs(dy - 3));
      sameAsFinder += qr.Dark(qr.size - 7 + dx, qr.size - 7 + dy) == (ring == 3 || ring <= 1);
    }
  }
  EXPECT_LT(sameAsFinder, 49);
  // Row 6 and column 6 alternate between the finders, dark on even modules.
  for (int i = 8; i < qr.size - 8; ++i) {
    EXPECT_EQ(qr.Dark(i, 6), i % 2 == 0) << "row 6, module " << i;
    EXPECT_EQ(qr.Dark(6, i), i % 2 == 0) << "column 6, module " << i;
  }
  // The dark module beside the lower-left finder, in every version.
  EXPECT_TRUE(qr.Dark(8, qr.size - 8));
}

TEST(QrCodeTest, DifferentTextsGiveDifferentCodes) {
  const kit::QrCode a = kit::MakeQrCode("http://10.0.0.1:8470/");
  const kit::QrCode b = kit::MakeQrCode("http://10.0.0.2:8470/");
  ASSERT_EQ(a.size, b.size);
  EXPECT_NE(a.dark, b.dark);
  EXPECT_EQ(kit::MakeQrCode("http://10.0.0.1:8470/").dark, a.dark);
}

}  // namespace
