// Images and surfaces: creation, drawing, capture, blur, screen blend, files.
#include "kit/image.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "draw/canvas.h"
#include "kit/draw.h"
#include "kit/hostile_images.h"

namespace {

using kit::detail::BackBuffer;
using kit::detail::FindImage;
using kit::detail::Surface;

// Gives its tests a known start: an empty image table, reset draw state, an opaque black back
// buffer and a temporary folder of their own. The images and the back buffer belong to the kit,
// not to the fixture, so SetUp clears what an earlier test left; one test ends with a surface
// still set as the draw target. A typical test builds its input with ImageOf, makes a kit call and
// compares exact ARGB pixels through FindImage or BackBuffer. BlurTest below adds a standard
// blurred picture to this. TearDown removes the folder but no images, which stay until the next
// SetUp.
class ImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::detail::ReleaseAllImages();
    kit::detail::ResetDrawState();
    // Tests count on this exact value, alpha included, as the colour of pixels that nothing has
    // drawn on.
    std::fill(BackBuffer().pixels.begin(), BackBuffer().pixels.end(), 0xFF000000u);
    // mkdtemp replaces the six X characters in place, so it needs a writable string, and dir_ can
    // be copied from it only afterwards.
    std::string pattern = ::testing::TempDir() + "kit_image_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    // The quotes keep the path one shell word. The removal is recursive because a test may make a
    // folder inside this one.
    const std::string cmd = "rm -rf '" + dir_ + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
  }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  // Binary mode keeps bytes such as 0x0A as they are. An empty vector still creates the file, with
  // no bytes in it, which is how empty.png is made.
  static void WriteFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  // A file that can't be opened gives an empty vector, so the caller checks the size before it
  // uses the bytes.
  static std::vector<unsigned char> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // An image holding the given ARGB pixels, row by row.
  static int ImageOf(int w, int h, const std::vector<std::uint32_t>& pixels, bool alpha) {
    const int handle = kit::MakeSurface(w, h, alpha);
    // The pixels are put in directly rather than drawn, so colour and alpha are stored exactly as
    // given. This replaces the whole buffer and leaves the width and height alone, so the vector
    // must hold w * h entries.
    FindImage(handle)->pixels = pixels;
    return handle;
  }

  // Shift 16 gives red, 8 green, 0 blue: 0xFF123456 with shift 16 gives 0x12. The result is a
  // signed int, so it compares with plain numbers without sign trouble.
  static int Channel(std::uint32_t px, int shift) { return static_cast<int>((px >> shift) & 0xFF); }

  std::string dir_;
};

// A 24-bit bottom-up BMP of the given top-down RGB pixels, written by hand.
std::vector<unsigned char> MakeBmp(int w, int h, const std::vector<std::uint32_t>& rgb) {
  // BMP rows are padded to a multiple of four bytes. For w = 3 the 9 bytes become 12; for w = 4
  // the 12 bytes stay 12.
  const int stride = (w * 3 + 3) & ~3;
  const int size = 54 + stride * h;
  std::vector<unsigned char> b(static_cast<std::size_t>(size), 0);
  // Stores a 32-bit header field lowest byte first, as BMP wants it, whatever the byte order of
  // the machine.
  auto put32 = [&](int at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, static_cast<std::uint32_t>(size));
  put32(10, 54);  // pixel data offset
  put32(14, 40);  // BITMAPINFOHEADER
  put32(18, static_cast<std::uint32_t>(w));
  // A positive height is what tells a reader that the rows are stored bottom-up.
  put32(22, static_cast<std::uint32_t>(h));
  b[26] = 1;   // planes
  b[28] = 24;  // bits per pixel
  put32(34, static_cast<std::uint32_t>(stride * h));
  for (int y = 0; y < h; ++y) {
    // The top row goes last in the file: with w = 3 and h = 2, row 0 starts at 54 + 12 = 66 and
    // row 1 at 54. Padding bytes keep the zero they were created with.
    unsigned char* row = &b[54 + static_cast<std::size_t>(h - 1 - y) * stride];
    for (int x = 0; x < w; ++x) {
      const std::uint32_t c = rgb[y * w + x];
      // The file stores blue, green, red, so 0x102030 is written as 30 20 10.
      row[3 * x] = c & 0xFF;
      row[3 * x + 1] = (c >> 8) & 0xFF;
      row[3 * x + 2] = (c >> 16) & 0xFF;
    }
  }
  return b;
}

// --- Creation and drawing ------------------------------------------------------------

TEST_F(ImageTest, NewImagesAndSurfacesStartAsDocumented) {
  const int blank = kit::MakeBlankImage(3, 2);
  const int opaque = kit::MakeSurface(3, 2, false);
  const int clear = kit::MakeSurface(3, 2, true);
  for (int h : {blank, opaque, clear}) {
    int w = 0, hh = 0;
    ASSERT_TRUE(kit::GetImageSize(h, &w, &hh));
    EXPECT_EQ(w, 3);
    EXPECT_EQ(hh, 2);
  }
  EXPECT_EQ(FindImage(blank)->pixels, std::vector<std::uint32_t>(6, 0xFF000000u));
  EXPECT_EQ(FindImage(opaque)->pixels, std::vector<std::uint32_t>(6, 0xFF000000u));
  EXPECT_EQ(FindImage(clear)->pixels, std::vector<std::uint32_t>(6, 0x00000000u));
  // Zero and negative sides are refused, and so is 100000 x 10: it has just a million pixels, but
  // one side is far too long.
  for (auto [w, h] : {std::pair{0, 5}, {5, 0}, {-1, 5}, {100000, 10}}) {
    EXPECT_EQ(kit::MakeBlankImage(w, h), -1);
    EXPECT_EQ(kit::MakeSurface(w, h, true), -1);
  }
}

// The colour result is d + (s - d) * a / 255 with the fraction dropped, and the back buffer stays
// opaque whatever alpha the image has.
TEST_F(ImageTest, TransparencyWeighsEachPixelByItsAlpha) {
  const int img = ImageOf(4, 1, {0x00FFFFFF, 0x80FFFFFF, 0xFFFFFFFF, 0x40FF0000}, true);
  // A grey ground lets the colours move both ways: the last pixel, a weak red, raises red from 32
  // to 87 and lowers green and blue from 32 to 24.
  std::fill(BackBuffer().pixels.begin(), BackBuffer().pixels.end(), 0xFF202020u);
  kit::DrawImage(10, 10, img, true);
  EXPECT_EQ(BackBuffer().At(10, 10), 0xFF202020u);
  EXPECT_EQ(BackBuffer().At(11, 10), 0xFF8F8F8Fu);  // 32 + 223*128/255 = 143
  EXPECT_EQ(BackBuffer().At(12, 10), 0xFFFFFFFFu);
  EXPECT_EQ(BackBuffer().At(13, 10), 0xFF571818u);  // 32 + 223*64/255, 32 - 32*64/255
  // With an alpha blend in force both weights apply: p = 127 * 128 / 255 = 63.
  kit::SetBlendMode(kit::BlendMode::kAlpha, 127);
  // A new row for each mode, so the ground is still the plain grey and no earlier result is
  // blended in.
  kit::DrawImage(10, 11, img, true);
  EXPECT_EQ(BackBuffer().At(11, 11), 0xFF575757u);  // 32 + 223*63/255 = 87
  // Without transparency the alpha is ignored.
  kit::SetBlendMode(kit::BlendMode::kNone, 255);
  kit::DrawImage(10, 12, img, false);
  // This pixel has alpha 0, yet it now lands as full white.
  EXPECT_EQ(BackBuffer().At(10, 12), 0xFFFFFFFFu);
  EXPECT_EQ(BackBuffer().At(13, 12), 0xFFFF0000u);
}

TEST_F(ImageTest, StretchedDrawingPicksTheNearestPixel) {
  const int img = ImageOf(2, 2, {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004}, false);
  kit::DrawImageStretched(0, 0, 4, 6, img, false);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 4; ++x) {
      // The box is twice as wide and three times as high as the image, so x / 2 and y / 3 give the
      // source pixel. At (3, 5) that is 1 + 1 + 2 = 4, the bottom-right one.
      EXPECT_EQ(BackBuffer().At(x, y), 0xFF000000u | (1 + x / 2 + 2 * (y / 3))) << x << ", " << y;
    }
  }
  // The right and bottom edges of the box are exclusive: column 4 and row 6 stay black.
  EXPECT_EQ(BackBuffer().At(4, 0), 0xFF000000u);
  EXPECT_EQ(BackBuffer().At(0, 6), 0xFF000000u);
  // Shrinking samples the middle of each covered block; an empty box draws nothing.
  const int big = ImageOf(4, 1, {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004}, false);
  kit::DrawImageStretched(10, 10, 12, 11, big, false);
  // Four pixels shrink to two. The middle of target pixel 0 falls at 0.5 * 4 / 2 = 1, source index
  // 1 with value 2; that of pixel 1 falls at 1.5 * 2 = 3, value 4.
  EXPECT_EQ(BackBuffer().At(10, 10), 0xFF000002u);
  EXPECT_EQ(BackBuffer().At(11, 10), 0xFF000004u);
  kit::DrawImageStretched(20, 20, 20, 30, big, false);
  // The right edge lies left of the left one. Such a box isn't mirrored but counts as empty, so
  // the pixel at x = 26, between the two, stays black.
  kit::DrawImageStretched(30, 20, 25, 30, big, false);
  EXPECT_EQ(BackBuffer().At(20, 20), 0xFF000000u);
  EXPECT_EQ(BackBuffer().At(26, 20), 0xFF000000u);
}

TEST_F(ImageTest, DrawingASurfaceOntoItselfUsesItsOldPixels) {
  const int s = ImageOf(3, 1, {0xFF000001, 0xFF000002, 0xFF000003}, false);
  kit::SetDrawTarget(s);
  kit::DrawImage(1, 0, s, false);
  // Copying in place from left to right would read pixels already overwritten and give 1, 1, 1.
  // The old pixels give 1, 1, 2, and the third source pixel falls off the right edge.
  EXPECT_EQ(FindImage(s)->pixels, (std::vector<std::uint32_t>{0xFF000001, 0xFF000001, 0xFF000002}));
}

// --- Capture -------------------------------------------------------------------------

TEST_F(ImageTest, CaptureNeedsTheExactSizeAndGivesAnOpaqueCopy) {
  // Paints two pixels, (10, 10) and (11, 10). The capture starts one column to the left, so they
  // must land in columns 1 and 2 of its first row.
  kit::DrawBox(10, 10, 12, 11, 0x123456, true);
  const int img = kit::MakeSurface(3, 2, true);
  EXPECT_EQ(kit::CaptureDrawTarget(9, 10, 12, 12, img), 0);
  EXPECT_EQ(FindImage(img)->pixels,
            (std::vector<std::uint32_t>{0xFF000000, 0xFF123456, 0xFF123456, 0xFF000000, 0xFF000000,
                                        0xFF000000}));
  // A marker colour, so that a refused capture that still wrote something would show. The two
  // areas that follow are 4 x 2 and 3 x 1 against an image of 3 x 2.
  FindImage(img)->pixels.assign(6, 0x00ABCDEFu);
  EXPECT_EQ(kit::CaptureDrawTarget(9, 10, 13, 12, img), -1);
  EXPECT_EQ(kit::CaptureDrawTarget(9, 10, 12, 11, img), -1);
  EXPECT_EQ(FindImage(img)->pixels, std::vector<std::uint32_t>(6, 0x00ABCDEFu));

  // From a transparent surface the copy is still opaque; outside the target it is black.
  const int surface = kit::MakeSurface(4, 4, true);
  kit::SetDrawTarget(surface);
  kit::DrawPixel(3, 3, 0x00FF00);
  // The area covers columns 2 to 4 of a surface 4 wide, so its last column lies outside. The green
  // pixel at (3, 3) lands at (1, 1) of the copy, index 1 * 3 + 1 = 4.
  EXPECT_EQ(kit::CaptureDrawTarget(2, 2, 5, 4, img), 0);
  EXPECT_EQ(FindImage(img)->pixels,
            (std::vector<std::uint32_t>{0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF00FF00,
                                        0xFF000000}));
  // The fade-out captures the whole back buffer.
  kit::SetDrawTargetToBackBuffer();
  const int whole = kit::MakeBlankImage(640, 480);
  EXPECT_EQ(kit::CaptureDrawTarget(0, 0, 640, 480, whole), 0);
  EXPECT_EQ(FindImage(whole)->pixels, BackBuffer().pixels);
}

// --- Blur ----------------------------------------------------------------------------

class BlurTest : public ImageTest {
 protected:
  // An odd side has a true middle pixel with 20 pixels on either side, so the mirrored positions
  // used by the tests stay inside the picture.
  static constexpr int kSize = 41, kMid = 20;
  // An opaque black square with one white pixel in the middle, blurred.
  int BlurredDot(int param) {
    std::vector<std::uint32_t> px(kSize * kSize, 0xFF000000u);
    px[kMid * kSize + kMid] = 0xFFFFFFFFu;
    const int img = ImageOf(kSize, kSize, px, true);
    kit::GaussianBlur(img, 8, param);
    return img;
  }
  // The dot is white on black and blurs to greys, so one channel stands for all three.
  static int Red(int img, int x, int y) { return Channel(FindImage(img)->At(x, y), 16); }
};

TEST_F(BlurTest, ADotSpreadsSymmetricallyAndKeepsItsTotal) {
  for (int param : {100, 200, 300}) {
    SCOPED_TRACE(::testing::Message() << "param " << param);
    const int img = BlurredDot(param);
    const Surface& s = *FindImage(img);
    long total = 0;
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        const std::uint32_t p = s.At(x, y);
        ASSERT_EQ(p >> 24, 0xFFu);  // an opaque image stays opaque
        ASSERT_EQ(Channel(p, 16), Channel(p, 8));
        ASSERT_EQ(Channel(p, 16), Channel(p, 0));
        const int v = Channel(p, 16), dx = x - kMid, dy = y - kMid;
        // Left and right, then top and bottom, and last the two axes swapped: the horizontal and
        // the vertical pass must spread light alike.
        ASSERT_EQ(v, Red(img, kMid - dx, y)) << x << ", " << y;
        ASSERT_EQ(v, Red(img, x, kMid - dy)) << x << ", " << y;
        ASSERT_EQ(v, Red(img, kMid + dy, kMid + dx)) << x << ", " << y;
        total += v;
      }
    }
    EXPECT_LT(Red(img, kMid, kMid), 255);
    EXPECT_GT(Red(img, kMid + 1, kMid), 0);
    // Blurring moves light about without adding or losing any, so the sum should stay 255.
    // Rounding in the many faint pixels shifts it a little, hence the margin.
    EXPECT_NEAR(total, 255, 40);
  }
}

TEST_F(BlurTest, LargerParamReachesFurther) {
  // Counts the lit pixels in a row to the right of the middle. The bound is tested before the
  // pixel is read, so the count ends at 20 at most, at the picture's edge.
  auto reach = [&](int img) {
    int r = 0;
    while (kMid + r + 1 < kSize && Red(img, kMid + r + 1, kMid) > 0) ++r;
    return r;
  };
  const int b200 = BlurredDot(200), b300 = BlurredDot(300);
  EXPECT_GE(reach(b200), 2);
  EXPECT_GT(reach(b300), reach(b200));
  // A wider blur is also flatter: less light stays in the middle and more arrives four pixels out.
  EXPECT_LT(Red(b300, kMid, kMid), Red(b200, kMid, kMid));
  EXPECT_GT(Red(b300, kMid + 4, kMid), Red(b200, kMid + 4, kMid));
}

// The blur keeps its last results for unchanged input: a repeated blur must give exactly
// what a fresh one gives, and a one-pixel change must not be served the old result.
TEST_F(BlurTest, RepeatedInputGivesTheSameResultAndChangedInputANewOne) {
  auto pixels = [](int img) { return kit::detail::FindImage(img)->pixels; };
  const int first = BlurredDot(300);
  // A second image with equal pixels but a handle of its own, so what repeats here is the content,
  // not the handle.
  const int again = BlurredDot(300);
  EXPECT_EQ(pixels(first), pixels(again));

  // The same dot with one more grey pixel, far enough from it to stand out.
  std::vector<std::uint32_t> px(kSize * kSize, 0xFF000000u);
  px[kMid * kSize + kMid] = 0xFFFFFFFFu;
  px[3 * kSize + 3] = 0xFF808080u;
  const int changed = ImageOf(kSize, kSize, px, true);
  kit::GaussianBlur(changed, 8, 300);
  EXPECT_NE(pixels(changed), pixels(first));
  EXPECT_GT(Red(changed, 3, 4), Red(first, 3, 4));
  // The grey pixel is 17 columns and 17 rows from the middle, too far for its light to reach it.
  EXPECT_EQ(Red(changed, kMid, kMid), Red(first, kMid, kMid));
}

// A picture that differs from the one blurred just before it in a part only is blurred
// from the earlier result: every pixel must come out as a blur from scratch makes it,
// with the change inside, at the edges and corners, and spread over most of the picture.
TEST_F(BlurTest, APartlyChangedPictureBlursAsAFreshOne) {
  // The sides differ, so code that mixes up width and height can't pass by luck.
  constexpr int kW = 97, kH = 53;
  std::vector<std::uint32_t> base(kW * kH);
  std::uint32_t seed = 12345;
  for (std::uint32_t& p : base) {
    // A fixed seed makes the same noise in every run. The unsigned product wraps, as intended, and
    // the shift mixes high bits into the weaker low ones. Alpha is noise too, so its blur is also
    // compared.
    seed = seed * 1103515245u + 12345u;
    p = seed ^ (seed >> 13);
  }
  struct Change {
    const char* where;
    std::vector<std::pair<int, int>> pixels;
  };
  // The last entry changes two pixels near opposite corners, (1, 1) and (95, 51). A rectangle
  // around both covers 95 * 51 = 4845 of the 5141 pixels, so a small change in count can still be
  // a large one in area.
  const Change changes[] = {
      {"one pixel inside", {{48, 26}}},
      {"top-left corner", {{0, 0}, {2, 1}}},
      {"bottom-right corner", {{kW - 1, kH - 1}}},
      {"along the top edge", {{10, 0}, {40, 0}}},
      {"at the left edge, mid-height", {{0, 30}}},
      {"far apart", {{1, 1}, {kW - 2, kH - 2}}},
  };
  // Returns a copy of the pixels, so the result stays as it was while later calls make more
  // images.
  auto blurred = [](const std::vector<std::uint32_t>& px, int kernelWidth) {
    const int img = ImageOf(kW, kH, px, true);
    kit::GaussianBlur(img, kernelWidth, 300);
    return FindImage(img)->pixels;
  };
  for (int kernelWidth : {8, 16}) {
    for (const Change& change : changes) {
      SCOPED_TRACE(::testing::Message() << change.where << ", kernel " << kernelWidth);
      std::vector<std::uint32_t> changed = base;
      // Flips the colour bits and keeps alpha. A channel v becomes 255 - v, which never equals v,
      // so all three channels of the pixel really change.
      for (auto [x, y] : change.pixels) changed[y * kW + x] ^= 0x00FFFFFFu;
      // The order matters. After a reset the base is blurred, so the blur of the changed picture
      // can build on it; after the second reset the same picture is blurred from nothing. Without
      // that second reset the comparison could be between a kept result and itself.
      kit::detail::ResetBlurCaches();
      const std::vector<std::uint32_t> before = blurred(base, kernelWidth);
      const std::vector<std::uint32_t> after = blurred(changed, kernelWidth);
      kit::detail::ResetBlurCaches();
      EXPECT_EQ(after, blurred(changed, kernelWidth));
      // Makes sure the change shows in the result at all; otherwise an old result handed out again
      // could pass.
      EXPECT_NE(after, before);
    }
  }
}

TEST_F(BlurTest, ZeroOrNegativeParamLeavesTheImage) {
  // BlurredDot passes the value on to the blur, so an untouched picture means the dot is still
  // full white with a black neighbour.
  for (int param : {0, -100}) {
    const int img = BlurredDot(param);
    EXPECT_EQ(Red(img, kMid, kMid), 255);
    EXPECT_EQ(Red(img, kMid + 1, kMid), 0);
  }
}

TEST_F(BlurTest, EdgesRepeatAndFlatAreasStayExact) {
  // Left half white, right half black: the image's own edge is repeated, so the white
  // side's border column keeps its full value; a flat colour is unchanged.
  std::vector<std::uint32_t> px(40 * 6);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 40; ++x) px[y * 40 + x] = x < 20 ? 0xFFFFFFFFu : 0xFF000000u;
  }
  const int img = ImageOf(40, 6, px, false);
  kit::GaussianBlur(img, 8, 300);
  const Surface& s = *FindImage(img);
  for (int y = 0; y < 6; ++y) {
    // Column 0 is 20 columns from the boundary between the halves. If the area outside the picture
    // counted as black or transparent, this column would darken.
    EXPECT_EQ(s.At(0, y), 0xFFFFFFFFu);
    EXPECT_EQ(s.At(39, y), 0xFF000000u);
    EXPECT_GT(Channel(s.At(19, y), 16), Channel(s.At(20, y), 16));
    EXPECT_LT(Channel(s.At(19, y), 16), 255);
    EXPECT_EQ(s.At(19, y), s.At(19, 0));  // each column is flat vertically
  }
  // Half-transparent on purpose: a flat picture must return bit for bit, alpha included, so
  // rounding may not lose even one level, here with the wider kernel.
  const int flat = ImageOf(9, 9, std::vector<std::uint32_t>(81, 0x80336699u), true);
  kit::GaussianBlur(flat, 16, 300);
  EXPECT_EQ(FindImage(flat)->pixels, std::vector<std::uint32_t>(81, 0x80336699u));
}

// --- Screen blend --------------------------------------------------------------------

TEST_F(ImageTest, ScreenBlendBrightensAndKeepsTheDestinationAlpha) {
  struct Case {
    int a, b, ratio, expected;
  };
  // a is the source and b the destination. The full result is a + b - a * b / 255: 90 and 30 give
  // 120 - 10 = 110. The ratio then moves from b towards it, so ratio 0 leaves b as it was.
  const Case cases[] = {
      {128, 128, 255, 192}, {0, 77, 255, 77},     {255, 77, 255, 255},
      {200, 0, 255, 200},   {128, 128, 128, 160},  // 128 + (192 - 128) * 128 / 255
      {128, 128, 0, 128},   {255, 255, 255, 255}, {90, 30, 300, 110},  // ratio above 255 is full
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "a " << c.a << " b " << c.b << " ratio " << c.ratio);
    // Multiplying by 0x010101 copies the value into all three colour channels: 0xC0 becomes
    // 0xC0C0C0.
    const auto grey = [](int v, std::uint32_t alpha) {
      return alpha << 24 | static_cast<std::uint32_t>(v) * 0x010101u;
    };
    // One source pixel is transparent and one opaque, and both must give the same colour: the
    // source's alpha plays no part, and the destination keeps its own, 0x40 or 0xFF.
    const int src = ImageOf(2, 1, {grey(c.a, 0x00), grey(c.a, 0xFF)}, true);
    const int dst = ImageOf(2, 1, {grey(c.b, 0x40), grey(c.b, 0xFF)}, true);
    kit::ScreenBlend(src, dst, c.ratio);
    EXPECT_EQ(FindImage(dst)->At(0, 0), grey(c.expected, 0x40));
    EXPECT_EQ(FindImage(dst)->At(1, 0), grey(c.expected, 0xFF));
  }
  // Channels are blended one by one; sizes that differ meet at the top-left corner.
  const int src = ImageOf(1, 1, {0xFF804000}, false);
  const int dst = ImageOf(2, 1, {0xFF408020, 0xFF010203}, false);
  kit::ScreenBlend(src, dst, 255);
  EXPECT_EQ(FindImage(dst)->At(0, 0), 0xFFA0A020u);  // 128+64-32, 64+128-32, 0+32-0
  // The source is one pixel wide, so the second destination pixel has no partner and stays as it
  // was.
  EXPECT_EQ(FindImage(dst)->At(1, 0), 0xFF010203u);
}

TEST_F(ImageTest, GlowShowsOverItsWholeRectangleAndOnlyBrightens) {
  // The glow as the menu builds it: capture twice, blur one, screen the sharp copy into
  // it and draw it with transparency.
  kit::DrawBox(0, 0, 640, 480, 0x1E0000, true);
  kit::DrawBox(300, 245, 306, 251, 0xFFFFFF, true);
  const std::vector<std::uint32_t> before = BackBuffer().pixels;
  // A rectangle of 90 x 30 around the white square, with right and bottom edges exclusive as in
  // the other calls.
  const int x1 = 275, y1 = 235, x2 = 365, y2 = 265;
  const int a = kit::MakeSurface(x2 - x1, y2 - y1, true);
  const int b = kit::MakeSurface(x2 - x1, y2 - y1, true);
  ASSERT_EQ(kit::CaptureDrawTarget(x1, y1, x2, y2, a), 0);
  // Both captures come before anything is drawn back, so they hold the same sharp picture. The
  // second becomes the blurred one and also receives the blend, so it is the one drawn.
  ASSERT_EQ(kit::CaptureDrawTarget(x1, y1, x2, y2, b), 0);
  kit::GaussianBlur(b, 8, 300);
  kit::ScreenBlend(a, b, 255);
  kit::DrawImage(x1, y1, b, true);
  int brighter = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const std::uint32_t was = before[y * 640 + x], now = BackBuffer().At(x, y);
      const bool inside = x >= x1 && x < x2 && y >= y1 && y < y2;
      if (!inside) {
        ASSERT_EQ(now, was) << x << ", " << y;
        continue;
      }
      // A full screen blend is never darker than either of its inputs, and one of them is the
      // sharp picture itself. On the plain ground, 30 with 30 gives 30 + 30 - 3 = 57.
      for (int shift : {0, 8, 16}) ASSERT_GE(Channel(now, shift), Channel(was, shift));
      brighter += now != was;
    }
  }
  EXPECT_EQ(BackBuffer().At(303, 248), 0xFFFFFFFFu);
  // The square ends at column 305 and the ground has no blue, so blue at column 308 can only have
  // come from the blur.
  EXPECT_GT(Channel(BackBuffer().At(308, 248), 0), 0);  // the halo around the white square
  // The square has 6 * 6 = 36 pixels that are white already and can't get brighter, so the ones
  // counted here lie around it.
  EXPECT_GT(brighter, 36);
}

// --- Files ---------------------------------------------------------------------------

TEST_F(ImageTest, PngRoundTripKeepsColoursAndAlpha) {
  const std::vector<std::uint32_t> px = {0xFF102030, 0x80FFFFFF, 0x00000000,
                                         0xFFFF0000, 0x4000FF00, 0xFF0000FF};
  const int img = ImageOf(3, 2, px, true);
  ASSERT_EQ(kit::SaveImagePng(img, Path("a.png").c_str()), 0);
  const int loaded = kit::LoadImage(Path("a.png").c_str());
  ASSERT_NE(loaded, -1);
  // Comparing whole values also covers the half-transparent pixels, whose colours would change if
  // they were stored multiplied by their alpha.
  EXPECT_EQ(FindImage(loaded)->pixels, px);

  // -1 saves the back buffer, opaque.
  kit::DrawBox(1, 0, 2, 1, 0x445566, true);
  ASSERT_EQ(kit::SaveImagePng(-1, Path("screen.png").c_str()), 0);
  const int screen = kit::LoadImage(Path("screen.png").c_str());
  ASSERT_NE(screen, -1);
  EXPECT_EQ(FindImage(screen)->pixels, BackBuffer().pixels);
}

TEST_F(ImageTest, LoadsAHandWrittenBmp) {
  // 3 x 2 so that each row carries padding; rows are stored bottom-up.
  const std::vector<std::uint32_t> rgb = {0xFF0000, 0x00FF00, 0x0000FF,
                                          0x102030, 0xFFFFFF, 0x000000};
  WriteFile(Path("b.bmp"), MakeBmp(3, 2, rgb));
  const int img = kit::LoadImage(Path("b.bmp").c_str());
  ASSERT_NE(img, -1);
  int w = 0, h = 0;
  ASSERT_TRUE(kit::GetImageSize(img, &w, &h));
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
  // The file has no alpha, so the loader must fill in 0xFF. The drawing with transparency below
  // relies on that to show the picture at full strength.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(FindImage(img)->pixels[i], 0xFF000000u | rgb[i]) << i;
  kit::DrawImage(0, 0, img, true);
  EXPECT_EQ(BackBuffer().At(2, 0), 0xFF0000FFu);
}

// Leaves a pattern in the stack memory that the next calls will use, as earlier work
// would.
[[gnu::noinline]] void DirtyTheStack() {
  // volatile keeps the compiler from dropping writes that nobody reads, and noinline gives the
  // array a stack frame of its own, which is free again for the next call.
  volatile unsigned char junk[1 << 16];
  for (auto& b : junk) b = 0xAB;
}

// The decoder looks palette indices up in a table of its own: indices beyond the file's
// palette must come out black, not as whatever that memory held before.
TEST_F(ImageTest, PaletteIndicesBeyondThePaletteComeOutBlack) {
  using testing_support::PutBe32;
  using testing_support::PutPngChunk;
  // PNG, 4 x 1 at 2 bits per pixel, palette red and blue, indices 0 1 2 3.
  std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // Width 4, height 1, 2 bits per pixel, colour type 3 for a palette. The palette that follows has
  // two entries, so indices 2 and 3 have none.
  PutPngChunk(png, "IHDR", {0, 0, 0, 4, 0, 0, 0, 1, 2, 3, 0, 0, 0});
  PutPngChunk(png, "PLTE", {0xFF, 0, 0, 0, 0, 0xFF});
  // zlib, one stored block: filter byte 0 and the indices 00 01 10 11, then Adler-32.
  std::vector<unsigned char> idat = {0x78, 0x01, 0x01, 2, 0, 0xFD, 0xFF, 0x00, 0x1B};
  // Adler-32 over the bytes 00 and 1B: the low sum is 1 + 0 + 27 = 28 (0x1C), the high one 1 + 28
  // = 29 (0x1D).
  PutBe32(idat, 0x001D001C);
  PutPngChunk(png, "IDAT", idat);
  PutPngChunk(png, "IEND", {});
  // BMP, 4 x 1 at 8 bits per pixel, two palette entries, indices 0 1 200 255.
  std::vector<unsigned char> bmp = testing_support::BmpHeaders(4, 1, 8, 54 + 8);
  bmp[46] = 2;  // colours used
  // Two palette entries as blue, green, red and a zero, so 30 20 10 is 0x102030, then white. The
  // last four bytes are the indices, a row of four that needs no padding.
  for (unsigned char b : {0x30, 0x20, 0x10, 0, 0xFF, 0xFF, 0xFF, 0, 0, 1, 200, 255}) {
    bmp.push_back(b);
  }

  struct Case {
    const char* name;
    // A reference, so the byte vectors above must outlive the table.
    const std::vector<unsigned char>& bytes;
    std::vector<std::uint32_t> rgb;
  };
  const Case cases[] = {
      {"palette.png", png, {0xFF0000, 0x0000FF, 0, 0}},
      {"palette.bmp", bmp, {0x102030, 0xFFFFFF, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(Path(c.name), c.bytes);
    // Comes after the file is written and right before the load, so that other calls overwrite as
    // little of the pattern as possible.
    DirtyTheStack();
    const int img = kit::LoadImage(Path(c.name).c_str());
    ASSERT_NE(img, -1);
    ASSERT_EQ(FindImage(img)->pixels.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(FindImage(img)->pixels[i] & 0xFFFFFF, c.rgb[i]) << i;
  }
}

// PNG allows empty IDAT chunks; one that comes first must not stop the decoder.
TEST_F(ImageTest, APngWhoseFirstDataChunkIsEmptyLoads) {
  using testing_support::PutBe32;
  using testing_support::PutPngChunk;
  std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  PutPngChunk(png, "IHDR", {0, 0, 0, 2, 0, 0, 0, 1, 8, 0, 0, 0, 0});  // 2 x 1 grey
  PutPngChunk(png, "IDAT", {});
  // zlib, one stored block: filter byte 0, then grey 0x40 and 0xC0, then Adler-32.
  std::vector<unsigned char> idat = {0x78, 0x01, 0x01, 3, 0, 0xFC, 0xFF, 0x00, 0x40, 0xC0};
  // The low sum is 1 + 0 + 0x40 + 0xC0 = 257 (0x101), the high one 1 + 65 + 257 = 323 (0x143).
  PutBe32(idat, 0x01430101);
  PutPngChunk(png, "IDAT", idat);
  PutPngChunk(png, "IEND", {});
  WriteFile(Path("empty_idat.png"), png);
  const int img = kit::LoadImage(Path("empty_idat.png").c_str());
  ASSERT_NE(img, -1);
  EXPECT_EQ(FindImage(img)->pixels, (std::vector<std::uint32_t>{0xFF404040, 0xFFC0C0C0}));
}

TEST_F(ImageTest, Cp932PathsAreOpenedAsUtf8) {
  const int img = ImageOf(1, 1, {0xFF0A0B0C}, false);
  // The file is saved under UTF-8 bytes and loaded under CP932 bytes for the same name, so the
  // load succeeds only if the path is converted. The cast below is needed because char8_t is a
  // type apart from char.
  const std::u8string utf8Name = u8"/画像.png";
  ASSERT_EQ(
      kit::SaveImagePng(img, (dir_ + reinterpret_cast<const char*>(utf8Name.c_str())).c_str()), 0);
  const int loaded = kit::LoadImage((dir_ + "/画像.png").c_str());  // CP932 bytes
  ASSERT_NE(loaded, -1);
  EXPECT_EQ(FindImage(loaded)->pixels[0], 0xFF0A0B0Cu);
}

TEST_F(ImageTest, UnreadableFilesGiveMinusOne) {
  const int img = ImageOf(8, 8, std::vector<std::uint32_t>(64, 0xFF336699u), false);
  ASSERT_EQ(kit::SaveImagePng(img, Path("good.png").c_str()), 0);
  const std::vector<unsigned char> png = ReadFile(Path("good.png"));
  // Half of the file must reach well past the 8-byte signature, so that truncated.png breaks off
  // later than header_only.png does.
  ASSERT_GT(png.size(), 40u);
  const std::vector<unsigned char> bmp = MakeBmp(4, 4, std::vector<std::uint32_t>(16, 0x808080));

  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
  };
  // The BMP is cut at 60 bytes: its 54 header bytes are whole, but only 6 of the 48 pixel bytes
  // are there.
  const Case files[] = {
      {"empty.png", {}},
      {"garbage.png", {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'}},
      {"truncated.png", {png.begin(), png.begin() + static_cast<long>(png.size() / 2)}},
      {"header_only.png", {png.begin(), png.begin() + 8}},
      {"truncated.bmp", {bmp.begin(), bmp.begin() + 60}},
      {"gif.gif", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0x3B}},
  };
  for (const Case& f : files) {
    WriteFile(Path(f.name), f.bytes);
    EXPECT_EQ(kit::LoadImage(Path(f.name).c_str()), -1) << f.name;
  }
  // On many systems a folder can be opened like a file and fails only when it is read, so it is a
  // case apart from a missing file.
  ASSERT_EQ(mkdir(Path("folder.png").c_str(), 0700), 0);
  EXPECT_EQ(kit::LoadImage(Path("folder.png").c_str()), -1);
  EXPECT_EQ(kit::LoadImage(Path("missing.png").c_str()), -1);
  EXPECT_EQ(kit::LoadImage(""), -1);
  EXPECT_EQ(kit::LoadImage(nullptr), -1);
  EXPECT_EQ(kit::SaveImagePng(img, Path("no/such/folder.png").c_str()), -1);
}

TEST_F(ImageTest, LoadsTheDataPackImages) {
  const std::string pack = QUILLMOOR_PACK_DIR;
  const int back = kit::LoadImage((pack + "/image/back.bmp").c_str());
  int w = 0, h = 0;
  // GetImageSize is false for the handle -1, so this also catches a failed load.
  ASSERT_TRUE(kit::GetImageSize(back, &w, &h));
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  for (const char* name :
       {"start", "start_hover", "pause", "pause_hover", "reset", "reset_hover"}) {
    EXPECT_NE(kit::LoadImage((pack + "/image/" + name + ".png").c_str()), -1) << name;
  }
}

// --- Invalid handles -----------------------------------------------------------------

TEST_F(ImageTest, InvalidHandlesDoNothing) {
  // A handle that was good once. The image was 4 x 4, the size captured below, so the refusal
  // there is due to the handle and not to the size.
  const int gone = kit::MakeSurface(4, 4, true);
  kit::DeleteImage(gone);
  // Made after the delete and expected to survive the loop, which deletes the old handle again:
  // this holds only if the new image wasn't given the same number.
  const int valid = ImageOf(1, 1, {0xFF123456}, false);
  const std::vector<std::uint32_t> screen = BackBuffer().pixels;
  for (int h : {-1, 0, gone, 9999}) {
    SCOPED_TRACE(::testing::Message() << "handle " << h);
    kit::DrawImage(0, 0, h, true);
    kit::DrawImageStretched(0, 0, 100, 100, h, false);
    kit::GaussianBlur(h, 8, 300);
    // The bad handle is tried as source and as destination, and the good image on the other side
    // must keep its pixel.
    kit::ScreenBlend(h, valid, 255);
    kit::ScreenBlend(valid, h, 255);
    kit::DeleteImage(h);
    int w = 7, hh = 7;
    EXPECT_FALSE(kit::GetImageSize(h, &w, &hh));
    EXPECT_EQ(kit::CaptureDrawTarget(0, 0, 4, 4, h), -1);
    if (h != -1) {  // -1 is the back buffer there
      EXPECT_EQ(kit::SaveImagePng(h, Path("x.png").c_str()), -1);
    }
  }
  EXPECT_EQ(BackBuffer().pixels, screen);
  EXPECT_EQ(FindImage(valid)->pixels[0], 0xFF123456u);
}

}  // namespace
