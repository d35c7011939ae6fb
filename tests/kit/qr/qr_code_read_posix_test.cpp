// The kit's QR codes read back by a real reader (zbarimg), drawn plainly: the modules
// as squares of pixels on white with the quiet zone.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "kit/qr_code.h"
#include "support/picture.h"
#include "support/qr_reader.h"

namespace {

// The side counts the quiet zone twice: 21 modules at scale 4 with a quiet zone of 4 give (21 + 8)
// * 4 = 116 pixels. The picture starts white, so only dark modules are painted and the margin
// needs no drawing.
testing_support::Picture Render(const kit::QrCode& qr, int scale, int quietZone) {
  const int side = (qr.size + 2 * quietZone) * scale;
  testing_support::Picture picture(side, side, 0xFFFFFFu);
  for (int y = 0; y < qr.size; ++y) {
    for (int x = 0; x < qr.size; ++x) {
      if (!qr.Dark(x, y)) continue;
      for (int py = 0; py < scale; ++py) {
        for (int px = 0; px < scale; ++px) {
          picture.At((x + quietZone) * scale + px, (y + quietZone) * scale + py) = 0;
        }
      }
    }
  }
  return picture;
}

class QrCodeReadTest : public ::testing::TestWithParam<std::string> {};

TEST_P(QrCodeReadTest, ReadsBackAsTheText) {
  const kit::QrCode qr = kit::MakeQrCode(GetParam());
  // Size 0 means no code was made; stopping here keeps that apart from a reading failure.
  ASSERT_GT(qr.size, 0);
  // The whole list is compared, so an extra code read fails too.
  EXPECT_EQ(testing_support::ReadQrCodes(Render(qr, 4, kit::kQrQuietZone)),
            std::vector<std::string>{GetParam()});
}

// The addresses fit in 29 modules a side or fewer; the 300 bytes need a larger code.
INSTANTIATE_TEST_SUITE_P(Texts, QrCodeReadTest,
                         ::testing::Values("http://127.0.0.1:8470/",
                                           "http://192.168.1.10:8470/remote",
                                           "http://255.255.255.255:65535/remote",
                                           std::string(300, 'x')));

// A blank picture must give an empty list, which shows that the texts read above come from the
// drawn modules.
TEST(QrCodeReadTest, NothingIsReadWithoutTheCode) {
  EXPECT_TRUE(testing_support::ReadQrCodes(testing_support::Picture(100, 100, 0xFFFFFFu)).empty());
}

}  // namespace
