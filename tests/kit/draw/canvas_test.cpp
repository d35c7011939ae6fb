// Pixel-exact checks of the kit's shapes, blend modes, brightness, clip and draw targets.
#include "draw/canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "kit/draw.h"
#include "kit/image.h"

namespace {

using kit::BlendMode;
using kit::Colour;
using kit::detail::BackBuffer;
using PixelSet = std::set<std::pair<int, int>>;

constexpr Colour kWhite = 0xFFFFFF;

// The kit keeps its images, draw state and back buffer as global state, so tests would leak into
// one another without SetUp. The helpers read BackBuffer() directly, so they see the screen even
// while a surface is the draw target.
class CanvasTest : public ::testing::Test {
 protected:
  // Tests also call this by hand between cases, since the framework runs it once per test. The
  // fill writes the pixels directly, so no clip, blend mode or brightness can affect it, and
  // leaves them opaque black, which Lit and DrawOnce take as their starting point.
  void SetUp() override {
    kit::detail::ReleaseAllImages();
    kit::detail::ResetDrawState();
    std::fill(BackBuffer().pixels.begin(), BackBuffer().pixels.end(), 0xFF000000u);
  }

  // Back-buffer pixel with its alpha byte.
  static std::uint32_t Px(int x, int y) { return BackBuffer().At(x, y); }

  // Every back-buffer pixel that is no longer black.
  static PixelSet Lit() {
    // The alpha byte is masked off, so black drawn over the picture counts as unlit.
    // ClipAreaLimitsEveryShape relies on this to see a white box painted out.
    PixelSet lit;
    const auto& bb = BackBuffer();
    for (int y = 0; y < bb.height; ++y) {
      for (int x = 0; x < bb.width; ++x) {
        if ((bb.At(x, y) & 0xFFFFFF) != 0) lit.insert({x, y});
      }
    }
    return lit;
  }

  // Draws white with alpha 127 over black: a pixel written once reads 127, a pixel
  // written twice more. Fails when any lit pixel was written more than once.
  static PixelSet DrawOnce(const std::function<void()>& draw) {
    // One write over black gives 255*127/255 = 127, or 0x7F; a second would add about half of the
    // remaining 128 and give about 190. The back buffer must be black beforehand, because Lit also
    // returns what earlier calls drew. The mode goes back to kNone so that later draws in the same
    // test are plain.
    kit::SetBlendMode(BlendMode::kAlpha, 127);
    draw();
    kit::SetBlendMode(BlendMode::kNone, 255);
    PixelSet lit = Lit();
    for (auto [x, y] : lit) {
      // An EXPECT rather than an ASSERT, because a fatal assertion returns void and cannot be used
      // in a function that returns a set.
      EXPECT_EQ(Px(x, y), 0xFF7F7F7Fu) << "pixel (" << x << ", " << y << ") written twice";
    }
    return lit;
  }

  // The right and bottom ends are left out, as in DrawBox, and an empty or reversed range gives an
  // empty set. Nothing is clipped to the back buffer, so callers pass visible coordinates.
  static PixelSet Rect(int x1, int y1, int x2, int y2) {
    PixelSet s;
    for (int y = y1; y < y2; ++y) {
      for (int x = x1; x < x2; ++x) s.insert({x, y});
    }
    return s;
  }
};

// --- Boxes ---------------------------------------------------------------------------

TEST_F(CanvasTest, BoxesCoverTheirAreaWithTheEndsLeftOut) {
  struct Case {
    int x1, y1, x2, y2;
    bool filled;
  };
  // The one-pixel-wide and one-pixel-high outlines make opposite sides coincide, where a careless
  // outline would write pixels twice. Zero width (8 to 8) and reversed ends (9 to 5) must draw
  // nothing: the ends are not swapped. The last outline is cut by the top left corner and leaves
  // just (1, 0), (1, 1), (0, 2) and (1, 2).
  const Case cases[] = {
      {10, 20, 15, 24, true}, {10, 20, 15, 24, false}, {3, 3, 4, 9, false},
      {3, 3, 9, 4, false},    {3, 3, 4, 4, false},     {5, 5, 7, 7, false},
      {8, 8, 8, 12, true},    {9, 9, 5, 12, true},     {-5, -5, 2, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "box (" << c.x1 << ", " << c.y1 << ")-(" << c.x2 << ", "
                                      << c.y2 << ") filled " << c.filled);
    SetUp();
    const PixelSet lit = DrawOnce([&] { kit::DrawBox(c.x1, c.y1, c.x2, c.y2, kWhite, c.filled); });
    PixelSet expected;
    for (int y = std::max(c.y1, 0); y < c.y2; ++y) {
      for (int x = std::max(c.x1, 0); x < c.x2; ++x) {
        // Borders are judged by the box's own coordinates, not the clipped ones, so column 0 and
        // row 0 do not become sides of a box that starts at -5.
        const bool border = x == c.x1 || x == c.x2 - 1 || y == c.y1 || y == c.y2 - 1;
        if (c.filled || border) expected.insert({x, y});
      }
    }
    EXPECT_EQ(lit, expected);
  }
}

// --- Lines ---------------------------------------------------------------------------

TEST_F(CanvasTest, StraightLinesLeaveOutTheirEndPoint) {
  struct Case {
    int x1, y1, x2, y2;
    PixelSet expected;
  };
  // Direction matters: (2, 5)-(6, 5) covers x 2 to 5, while the reverse covers 6 down to 3. A line
  // whose ends are equal has no pixel left once its end is dropped. In the last case x -2 and -1
  // fall off the screen and 0 and 1 remain.
  const Case cases[] = {
      {2, 5, 6, 5, {{2, 5}, {3, 5}, {4, 5}, {5, 5}}},
      {6, 5, 2, 5, {{6, 5}, {5, 5}, {4, 5}, {3, 5}}},
      {3, 1, 3, 4, {{3, 1}, {3, 2}, {3, 3}}},
      {3, 4, 3, 1, {{3, 4}, {3, 3}, {3, 2}}},
      {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}}},
      {5, 0, 2, 3, {{5, 0}, {4, 1}, {3, 2}}},
      {4, 4, 4, 4, {}},
      {-2, 1, 2, 1, {{0, 1}, {1, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "line (" << c.x1 << ", " << c.y1 << ")-(" << c.x2 << ", " << c.y2 << ")");
    SetUp();
    EXPECT_EQ(DrawOnce([&] { kit::DrawLine(c.x1, c.y1, c.x2, c.y2, kWhite); }), c.expected);
  }
}

TEST_F(CanvasTest, SlopedLinesStepOnePixelAlongTheLongAxisAndStayOnTheLine) {
  struct Case {
    int x1, y1, x2, y2;
  };
  // Three slopes, each drawn both ways: 30 by 7 is long in x, 7 by 30 long in y, and 25 by 12 runs
  // up one way and down the other.
  const Case cases[] = {{10, 10, 40, 17}, {40, 17, 10, 10}, {10, 10, 17, 40},
                        {17, 40, 10, 10}, {30, 10, 5, 22},  {5, 22, 30, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "line (" << c.x1 << ", " << c.y1 << ")-(" << c.x2 << ", " << c.y2 << ")");
    SetUp();
    const PixelSet lit = DrawOnce([&] { kit::DrawLine(c.x1, c.y1, c.x2, c.y2, kWhite); });
    const int dx = c.x2 - c.x1, dy = c.y2 - c.y1;
    const int steps = std::max(std::abs(dx), std::abs(dy));
    // One pixel for each step of the long axis, with the end left out: (10, 10)-(40, 17) has 30
    // pixels, x 10 to 39.
    EXPECT_EQ(lit.size(), static_cast<std::size_t>(steps));
    EXPECT_TRUE(lit.count({c.x1, c.y1}));
    EXPECT_FALSE(lit.count({c.x2, c.y2}));
    for (auto [x, y] : lit) {
      // Distance from the ideal line, measured across the long axis.
      const double along = std::abs(dx) >= std::abs(dy) ? x - c.x1 : y - c.y1;
      // For a line drawn backwards both the offset and the length are negative, so t still runs
      // from 0 up to, but not including, 1. On (10, 10)-(40, 17) at x = 25, t is 0.5 and the ideal
      // y is 13.5, so the limit of 0.5 accepts row 13 or 14.
      const double t = along / (std::abs(dx) >= std::abs(dy) ? dx : dy);
      const double off = std::abs(dx) >= std::abs(dy) ? y - (c.y1 + t * dy) : x - (c.x1 + t * dx);
      EXPECT_LE(std::abs(off), 0.5) << "(" << x << ", " << y << ")";
      EXPECT_GE(t, 0.0);
      EXPECT_LT(t, 1.0);
    }
  }
}

TEST_F(CanvasTest, FarAwayEndsDrawJustTheVisiblePart) {
  // The ends are 4000000000 apart, more than a 32-bit int holds, so the length must be worked out
  // in a wider type. Stepping along the whole line would also be far too slow.
  kit::DrawLine(-2000000000, 10, 2000000000, 10, kWhite);
  EXPECT_EQ(Lit(), Rect(0, 10, 640, 11));
  SetUp();
  kit::DrawLine(-1000000, -1000000, 1000000, 1000000, kWhite);
  PixelSet diagonal;
  // The diagonal leaves through the bottom edge, so the height of 480 ends it, not the width of
  // 640.
  for (int i = 0; i < 480; ++i) diagonal.insert({i, i});
  EXPECT_EQ(Lit(), diagonal);
  SetUp();
  // These three shapes lie wholly off the screen, and one check covers them together. The circle
  // centres sit at the limits of int, where adding or subtracting the radius would overflow. The
  // lowest int is spelt -2147483647 - 1 because 2147483648 is not an int literal.
  kit::DrawLine(-1000000, 5, -900000, 2000000000, kWhite);
  kit::DrawCircle(2147483647, -2147483647 - 1, 100, kWhite, true);
  kit::DrawCircle(-2147483647 - 1, 100, 65536, kWhite, false);
  EXPECT_TRUE(Lit().empty());
}

TEST_F(CanvasTest, ThickHorizontalLineIsABandCentredOnTheRow) {
  // Width 3 takes one row on each side of row 10, so rows 9 to 11. The end point at x = 8 is still
  // left out.
  kit::DrawLine(2, 10, 8, 10, kWhite, 3);
  EXPECT_EQ(Lit(), Rect(2, 9, 8, 12));
}

// --- Circles -------------------------------------------------------------------------

TEST_F(CanvasTest, CircleOutlineIsASymmetricRingOfItsRadius) {
  const int cx = 100, cy = 100;
  for (int r : {0, 1, 2, 5, 10, 37}) {
    SCOPED_TRACE(::testing::Message() << "radius " << r);
    SetUp();
    // DrawOnce matters here because a circle drawn by mirroring one eighth meets itself on the
    // axes and diagonals, where a point equals its own mirror image and could be written twice.
    const PixelSet lit = DrawOnce([&] { kit::DrawCircle(cx, cy, r, kWhite, false); });
    EXPECT_TRUE(lit.count({cx + r, cy}) && lit.count({cx - r, cy}) && lit.count({cx, cy + r}) &&
                lit.count({cx, cy - r}));
    for (auto [x, y] : lit) {
      const int dx = x - cx, dy = y - cy;
      // The eight mirror images are all there.
      for (auto [mx, my] : {std::pair{dx, dy},
                            {-dx, dy},
                            {dx, -dy},
                            {-dx, -dy},
                            {dy, dx},
                            {-dy, dx},
                            {dy, -dx},
                            {-dy, -dx}}) {
        EXPECT_TRUE(lit.count({cx + mx, cy + my})) << "mirror of (" << dx << ", " << dy << ")";
      }
      EXPECT_LT(std::abs(std::hypot(dx, dy) - r), 1.0) << "(" << dx << ", " << dy << ")";
    }
    // Radius 0 is a single pixel, so its row cannot hold two. For larger radii the rows stay
    // within half the radius of the centre (98 to 102 for radius 5), since near the top and bottom
    // the ring runs flat and a row holds more than two.
    if (r >= 2) {
      // A closed one-pixel ring: each row crossing the middle has exactly two pixels.
      for (int y = cy - r / 2; y <= cy + r / 2; ++y) {
        int n = 0;
        for (auto [x, py] : lit) n += py == y;
        EXPECT_EQ(n, 2) << "row " << y;
      }
    }
  }
}

TEST_F(CanvasTest, FilledCircleIsTheOutlineAndEverythingInside) {
  const int cx = 60, cy = 50;
  for (int r : {0, 1, 3, 12, 40}) {
    SCOPED_TRACE(::testing::Message() << "radius " << r);
    SetUp();
    // The outline drawn here is the reference for the disc, so this test depends on the outline
    // being right, which the test above checks. The largest radius, 40, still fits on the screen
    // around (60, 50), so clipping plays no part.
    kit::DrawCircle(cx, cy, r, kWhite, false);
    const PixelSet ring = Lit();
    SetUp();
    const PixelSet disc = DrawOnce([&] { kit::DrawCircle(cx, cy, r, kWhite, true); });
    // Each row of the disc is the span between the ring's leftmost and rightmost pixel.
    PixelSet expected;
    for (int y = cy - r; y <= cy + r; ++y) {
      // The start values lie beyond any column on the screen, so a row without ring pixels leaves
      // hi below lo and the assertion stops the test instead of expecting an empty row.
      int lo = 1 << 20, hi = -1;
      for (auto [x, py] : ring) {
        if (py == y) lo = std::min(lo, x), hi = std::max(hi, x);
      }
      ASSERT_GE(hi, lo) << "ring has no pixel in row " << y;
      for (int x = lo; x <= hi; ++x) expected.insert({x, y});
    }
    EXPECT_EQ(disc, expected);
  }
}

TEST_F(CanvasTest, NegativeOrHugeRadiusDrawsNothing) {
  kit::DrawCircle(10, 10, -1, kWhite, false);
  kit::DrawCircle(10, 10, -1, kWhite, true);
  // A disc this large around (10, 10) would cover the whole screen by geometry. The empty result
  // shows that such a radius is refused, not clipped.
  kit::DrawCircle(10, 10, 2000000000, kWhite, true);
  EXPECT_TRUE(Lit().empty());
}

// --- Quadrangles ---------------------------------------------------------------------

TEST_F(CanvasTest, FilledQuadrangleOfABoxIsThatBoxInEitherWinding) {
  // The returned set is not needed, but DrawOnce still checks for double writes. The box's right
  // and bottom edges are left out, so a filled quadrangle matches DrawBox for the same corners.
  DrawOnce([] { kit::DrawQuadrangle(10, 10, 20, 10, 20, 15, 10, 15, kWhite, true); });
  EXPECT_EQ(Lit(), Rect(10, 10, 20, 15));
  SetUp();
  DrawOnce([] { kit::DrawQuadrangle(10, 10, 10, 15, 20, 15, 20, 10, kWhite, true); });
  EXPECT_EQ(Lit(), Rect(10, 10, 20, 15));
  SetUp();
  kit::DrawQuadrangle(-10, -10, 5, -10, 5, 5, -10, 5, kWhite, true);
  EXPECT_EQ(Lit(), Rect(0, 0, 5, 5));
}

TEST_F(CanvasTest, QuadranglesSharingAnEdgeNeitherOverlapNorLeaveAGap) {
  // Two quadrangles splitting a box along a slanted edge, as the countdown ring's steps do.
  const PixelSet lit = DrawOnce([] {
    // The two run along the shared edge in opposite directions, (20, 7) to (0, 13) and back. Both
    // are drawn inside one DrawOnce: an overlap shows as a pixel blended twice, a gap as a pixel
    // missing from the 20 by 20 square.
    kit::DrawQuadrangle(0, 0, 20, 0, 20, 7, 0, 13, kWhite, true);
    kit::DrawQuadrangle(0, 13, 20, 7, 20, 20, 0, 20, kWhite, true);
  });
  EXPECT_EQ(lit, Rect(0, 0, 20, 20));
}

TEST_F(CanvasTest, SlantedQuadrangleFillsThePixelsWhoseCentreIsInside) {
  // A diamond around (30, 20), reach 10: centres strictly inside are filled, centres
  // outside are not; those exactly on an edge go to one side only, so that neighbours
  // sharing the edge never both take them.
  kit::DrawQuadrangle(30, 10, 40, 20, 30, 30, 20, 20, kWhite, true);
  const PixelSet lit = Lit();
  for (int y = 0; y < 40; ++y) {
    for (int x = 10; x < 50; ++x) {
      // The sum of the two distances is constant along the diamond's edges: (30, 15) gives 5 and
      // is filled, (36, 26) gives 12 and is not. The scan reaches beyond the diamond on each side
      // to catch spill.
      const int d = std::abs(x - 30) + std::abs(y - 20);
      if (d != 10) {
        EXPECT_EQ(lit.count({x, y}), d < 10 ? 1u : 0u) << x << ", " << y;
      }
    }
  }
}

TEST_F(CanvasTest, DegenerateQuadranglesDrawNoArea) {
  // In turn a single point, a diagonal that doubles back on itself, and a box of no height. The
  // huge quadrangle further down must still fill the screen exactly, with its corners far outside.
  kit::DrawQuadrangle(5, 5, 5, 5, 5, 5, 5, 5, kWhite, true);
  kit::DrawQuadrangle(0, 0, 10, 10, 20, 20, 10, 10, kWhite, true);
  kit::DrawQuadrangle(0, 30, 50, 30, 50, 30, 0, 30, kWhite, true);
  EXPECT_TRUE(Lit().empty());
  kit::DrawQuadrangle(-100000, -100000, 100000, -100000, 100000, 100000, -100000, 100000, kWhite,
                      true);
  EXPECT_EQ(Lit().size(), 640u * 480u);
}

TEST_F(CanvasTest, QuadrangleOutlineIsItsFourSides) {
  const PixelSet lit =
      DrawOnce([] { kit::DrawQuadrangle(10, 10, 14, 10, 14, 13, 10, 13, kWhite, false); });
  // Unlike the filled shape, the outline includes column 14 and row 13, because its corners lie on
  // the sides. Each side leaves out its end, where the next begins, so corners are written once: 4
  // + 3 + 4 + 3 = 14 pixels, the 5 by 4 block less its 3 by 2 inside.
  PixelSet expected = Rect(10, 10, 15, 14);
  for (auto p : Rect(11, 11, 14, 13)) expected.erase(p);
  EXPECT_EQ(lit, expected);
}

// --- Blend modes and brightness --------------------------------------------------------

// Every way of putting a colour on the target goes through the same blending.
struct Painter {
  const char* name;
  // Must colour exactly the pixel (x, y) under the blend mode and brightness in force. The test
  // also checks that (x + 1, y) keeps its colour.
  std::function<void(int x, int y, Colour)> paint;
};

class BlendTest : public CanvasTest, public ::testing::WithParamInterface<Painter> {};

TEST_P(BlendTest, EachModeFollowsItsFormula) {
  struct Case {
    BlendMode mode;
    int param;
    int brightR, brightG, brightB;
    Colour dst, src, expected;
  };
  // The usual target 0x6496C8 is (100, 150, 200) and the usual source 0xFA3200 is (250, 50, 0).
  // Divisions drop the fraction, and brightness scales the source before it is blended, never the
  // target.
  const Case cases[] = {
      {BlendMode::kNone, 255, 255, 255, 255, 0x6496C8, 0xFA3200, 0xFA3200},
      {BlendMode::kNone, 40, 255, 255, 255, 0x6496C8, 0xFA3200, 0xFA3200},  // param ignored
      // 100 + 150*127/255 = 174; 150 - 100*127/255 = 101; 200 - 200*127/255 = 101
      {BlendMode::kAlpha, 127, 255, 255, 255, 0x6496C8, 0xFA3200, 0xAE6565},
      {BlendMode::kAlpha, 255, 255, 255, 255, 0x6496C8, 0xFA3200, 0xFA3200},
      {BlendMode::kAlpha, 0, 255, 255, 255, 0x6496C8, 0xFA3200, 0x6496C8},
      // 100 + 250*52/255 = 150; 150 + 50*52/255 = 160; 200 + 0
      {BlendMode::kAdditive, 52, 255, 255, 255, 0x6496C8, 0xFA3200, 0x96A0C8},
      // 240 + 50 and 250 + 10 saturate at 255
      {BlendMode::kAdditive, 52, 255, 255, 255, 0xF0FAC8, 0xFA3200, 0xFFFFC8},
      {BlendMode::kAdditive, 255, 255, 255, 255, 0x808080, 0x808080, 0xFFFFFF},
      // brightness 128: 250*128/255 = 125; 0 keeps nothing of the channel
      {BlendMode::kNone, 255, 128, 255, 0, 0x6496C8, 0xFA3200, 0x7D3200},
      // dimmed source, then alpha 127: 100 + 25*127/255 = 112; 150 - 100*127/255; 200 - 99
      {BlendMode::kAlpha, 127, 128, 255, 0, 0x6496C8, 0xFA3200, 0x706565},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << GetParam().name << " mode " << static_cast<int>(c.mode) << " param " << c.param
                 << " brightness " << c.brightR << "," << c.brightG << "," << c.brightB);
    SetUp();
    // The background goes down before the mode and brightness are set, as they would change it
    // too.
    kit::DrawBox(0, 0, 8, 8, c.dst, true);
    kit::SetBlendMode(c.mode, c.param);
    kit::SetDrawBrightness(c.brightR, c.brightG, c.brightB);
    GetParam().paint(2, 3, c.src);
    kit::SetBlendMode(BlendMode::kNone, 255);
    kit::SetDrawBrightness(255, 255, 255);
    EXPECT_EQ(Px(2, 3), 0xFF000000u | c.expected);
    EXPECT_EQ(Px(3, 3), 0xFF000000u | c.dst);  // neighbours untouched
  }
}

INSTANTIATE_TEST_SUITE_P(
    Painters, BlendTest,
    ::testing::Values(
        Painter{"box", [](int x, int y, Colour c) { kit::DrawBox(x, y, x + 1, y + 1, c, true); }},
        Painter{"pixel", [](int x, int y, Colour c) { kit::DrawPixel(x, y, c); }},
        Painter{"line", [](int x, int y, Colour c) { kit::DrawLine(x, y, x, y + 1, c); }},
        Painter{"circle", [](int x, int y, Colour c) { kit::DrawCircle(x, y, 0, c, true); }},
        Painter{"quadrangle",
                [](int x, int y, Colour c) {
                  // A unit square covers one pixel, since its right and bottom edges are left out.
                  kit::DrawQuadrangle(x, y, x + 1, y, x + 1, y + 1, x, y + 1, c, true);
                }},
        Painter{"image",
                [](int x, int y, Colour c) {
                  const int img = kit::MakeBlankImage(1, 1);
                  // The colour is stored directly because the blend mode and brightness under test
                  // are already set; drawing it into the image would apply them twice. The opaque
                  // alpha byte keeps the pixel visible when drawn with transparency.
                  kit::detail::FindImage(img)->pixels[0] = 0xFF000000u | c;
                  kit::DrawImage(x, y, img, true);
                  kit::DeleteImage(img);
                }},
        Painter{"stretched image",
                [](int x, int y, Colour c) {
                  const int img = kit::MakeSurface(3, 3, true);
                  // The nine pixels are alike, so shrinking them to one gives the same colour
                  // whichever of them the stretch samples or averages.
                  kit::detail::FindImage(img)->pixels.assign(9, 0xFF000000u | c);
                  kit::DrawImageStretched(x, y, x + 1, y + 1, img, false);
                  kit::DeleteImage(img);
                }}),
    [](const ::testing::TestParamInfo<Painter>& info) {
      std::string n = info.param.name;
      // Test names may not contain spaces, so "stretched image" becomes "stretched_image".
      std::replace(n.begin(), n.end(), ' ', '_');
      return n;
    });

// --- Clip area and draw targets ---------------------------------------------------------

TEST_F(CanvasTest, ClipAreaLimitsEveryShape) {
  kit::SetClipArea(5, 6, 10, 12);
  kit::DrawBox(0, 0, 20, 20, kWhite, true);
  EXPECT_EQ(Lit(), Rect(5, 6, 10, 12));
  SetUp();
  // SetUp has reset the draw state, so the clip is set again.
  kit::SetClipArea(5, 6, 10, 12);
  kit::DrawLine(0, 8, 20, 8, kWhite);
  kit::DrawCircle(5, 6, 3, kWhite, false);
  // This covers the clip area completely, so the line and circle before it add nothing to the
  // expected set: they fail the test just by lighting a pixel outside the clip.
  kit::DrawQuadrangle(0, 0, 30, 0, 30, 30, 0, 30, kWhite, true);
  const int img = kit::MakeSurface(40, 40, false);
  kit::SetBlendMode(BlendMode::kAdditive, 255);
  kit::DrawImage(-3, -3, img, false);  // black added: the box stays as it was
  kit::SetBlendMode(BlendMode::kNone, 255);
  EXPECT_EQ(Lit(), Rect(5, 6, 10, 12));
  // Drawn plainly, the black image paints out the white box. It spans -3 to 37 both ways, so it
  // too reaches past the clip on each side.
  kit::DrawImage(-3, -3, img, false);
  EXPECT_TRUE(Lit().empty());
  kit::ResetClipArea();
  kit::DrawBox(0, 0, 640, 480, kWhite, true);
  EXPECT_EQ(Lit().size(), 640u * 480u);
}

TEST_F(CanvasTest, DrawingOnASurfaceLeavesTheBackBufferAlone) {
  const int surface = kit::MakeSurface(30, 20, true);
  ASSERT_NE(surface, -1);
  const auto& s = *kit::detail::FindImage(surface);
  for (std::uint32_t px : s.pixels) ASSERT_EQ(px, 0x00000000u);  // new: fully transparent

  // This small clip belongs to the back buffer and would hide the box at (5, 5) if it carried over
  // to the surface.
  kit::SetClipArea(2, 2, 4, 4);
  kit::SetDrawTarget(surface);
  EXPECT_EQ(kit::GetDrawTarget(), surface);
  kit::DrawBox(5, 5, 10, 8, 0x3366CC, true);  // the clip is the new target's whole area
  kit::DrawLine(0, 19, 30, 19, kWhite);
  // ReadPixel reads the current draw target and gives the colour without its alpha byte, which is
  // why the alpha is checked through s below.
  EXPECT_EQ(kit::ReadPixel(5, 5), 0x3366CCu);
  EXPECT_TRUE(Lit().empty());

  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 30; ++x) {
      const bool drawn = (x >= 5 && x < 10 && y >= 5 && y < 8) || y == 19;
      ASSERT_EQ(s.At(x, y) >> 24, drawn ? 0xFFu : 0u) << x << ", " << y;
    }
  }

  kit::SetDrawTargetToBackBuffer();
  EXPECT_EQ(kit::GetDrawTarget(), -1);
  // Filling the whole screen also shows that the old 2 by 2 clip did not come back with the back
  // buffer; otherwise most pixels would count as changed below.
  kit::DrawBox(0, 0, 640, 480, 0x102030, true);
  kit::DrawImage(100, 50, surface, true);
  PixelSet changed;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      if (Px(x, y) != 0xFF102030u) changed.insert({x, y});
    }
  }
  // The surface's pixels moved by (100, 50): its box at (5, 5)-(10, 8) and its line in row 19. Its
  // untouched pixels have alpha 0 and must leave the background showing.
  PixelSet expected = Rect(105, 55, 110, 58);
  for (auto p : Rect(100, 69, 130, 70)) expected.insert(p);
  EXPECT_EQ(changed, expected);
  EXPECT_EQ(Px(107, 56), 0xFF3366CCu);

  // Without transparency the whole surface shows, its empty part as black.
  kit::DrawImage(100, 50, surface, false);
  EXPECT_EQ(Px(100, 50), 0xFF000000u);
  EXPECT_EQ(Px(107, 56), 0xFF3366CCu);
}

TEST_F(CanvasTest, BlendingOntoATransparentSurfaceMakesThePixelOpaque) {
  const int surface = kit::MakeSurface(4, 4, true);
  kit::SetDrawTarget(surface);
  kit::SetBlendMode(BlendMode::kAlpha, 255);
  kit::DrawBox(0, 0, 2, 2, 0x274E7F, true);
  kit::SetBlendMode(BlendMode::kAdditive, 100);
  kit::DrawPixel(3, 3, 0xFF0000);
  const auto& s = *kit::detail::FindImage(surface);
  // The alpha byte goes from 0 to 255 on any write, even when the added colour is dim. The box
  // ends before (2, 2), which shows that unwritten pixels stay transparent.
  EXPECT_EQ(s.At(1, 1), 0xFF274E7Fu);
  EXPECT_EQ(s.At(3, 3), 0xFF640000u);  // 255*100/255 added to transparent black
  EXPECT_EQ(s.At(2, 2), 0x00000000u);
}

TEST_F(CanvasTest, DeletingTheTargetSurfaceFallsBackToTheBackBuffer) {
  const int surface = kit::MakeSurface(8, 8, true);
  kit::SetDrawTarget(surface);
  // Deleting the current target must also drop it as the target, or later draws would go to an
  // image that no longer exists.
  kit::DeleteImage(surface);
  EXPECT_EQ(kit::GetDrawTarget(), -1);
  // This box lies far outside the surface's 8 by 8 area, so a clip left over from it would hide
  // the box.
  kit::DrawBox(600, 400, 640, 480, kWhite, true);  // clip is the whole back buffer again
  EXPECT_EQ(Lit(), Rect(600, 400, 640, 480));
  kit::SetDrawTarget(surface);  // gone: nothing changes
  EXPECT_EQ(kit::GetDrawTarget(), -1);
}

TEST_F(CanvasTest, ImageHandlesWrapWithoutReachingALiveImage) {
  const int kept = kit::MakeSurface(4, 4, true);
  // The largest int is still handed out as a handle, but counting on from it would overflow, so
  // the count has to wrap.
  kit::detail::SetNextImageHandleForTest(INT_MAX);
  const int last = kit::MakeSurface(4, 4, true);
  EXPECT_EQ(last, INT_MAX);
  kit::detail::SetNextImageHandleForTest(kept);  // as if the count had come round
  // The count now stands on a handle still in use, so it must be skipped. A shared handle would
  // let the delete below take the kept image with it.
  const int next = kit::MakeSurface(4, 4, true);
  EXPECT_GT(next, 0);
  EXPECT_NE(next, kept);
  EXPECT_NE(next, last);
  kit::DeleteImage(next);
  EXPECT_NE(kit::detail::FindImage(kept), nullptr);
}

}  // namespace
