// Where the 640x480 picture lands on screens of every common size, and how the mouse maps
// back to picture pixels.
#include "sdl/window_scaling.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using kit::detail::LayOutPicture;
using kit::detail::OutputToPicture;
using kit::detail::PictureLayout;
using kit::detail::PictureToOutput;

struct LayoutCase {
  int screenW, screenH;
  int factor, x, y, w, h;
  bool exact;
};

std::string Name(const LayoutCase& c) {
  return std::to_string(c.screenW) + "x" + std::to_string(c.screenH);
}

// The common screens, a window of the picture's own size, screens taller than 4:3, odd
// sizes where rounding and centring show, and screens smaller than the picture.
const LayoutCase kLayouts[] = {
    {640, 480, 1, 0, 0, 640, 480, true},         // a window: one to one
    {1920, 1080, 2, 240, 0, 1440, 1080, false},  // 2x, then 1.125 linearly
    {1280, 1024, 2, 0, 32, 1280, 960, true},     // 2x fills the width: bars above and below
    {1280, 960, 2, 0, 0, 1280, 960, true},
    {1920, 1440, 3, 0, 0, 1920, 1440, true},
    {2560, 1440, 3, 320, 0, 1920, 1440, true},   // 3x fills the height exactly
    {3840, 2160, 4, 480, 0, 2880, 2160, false},  // 4x, then 1.125
    {1366, 768, 1, 171, 0, 1024, 768, false},    // below 2x: linear only
    {1024, 768, 1, 0, 0, 1024, 768, false},
    {800, 600, 1, 0, 0, 800, 600, false},
    {1280, 800, 1, 106, 0, 1067, 800, false},  // 1066.67 rounded, centred in 213
    {1280, 720, 1, 160, 0, 960, 720, false},
    {1921, 1081, 2, 240, 0, 1441, 1081, false},  // odd sizes: 1441.33 rounded, bars 240/240
    {1281, 960, 2, 0, 0, 1280, 960, true},       // one spare column: the bar right
    {641, 481, 1, 0, 0, 641, 481, false},
    {320, 240, 1, 0, 0, 320, 240, false},    // smaller than the picture: scaled down
    {100, 1000, 1, 0, 462, 100, 75, false},  // very tall
    {0, 0, 1, 0, 0, 640, 480, true},         // minimised: nothing to fit
};

TEST(WindowScalingTest, LaysOutEveryScreenSize) {
  for (const LayoutCase& c : kLayouts) {
    SCOPED_TRACE(Name(c));
    const PictureLayout l = LayOutPicture(c.screenW, c.screenH);
    EXPECT_EQ(l.factor, c.factor);
    EXPECT_EQ(l.x, c.x);
    EXPECT_EQ(l.y, c.y);
    EXPECT_EQ(l.width, c.w);
    EXPECT_EQ(l.height, c.h);
    EXPECT_EQ(l.Exact(), c.exact);
    if (c.screenW > 0 && c.screenH > 0) {
      // Inside the screen, centred to the pixel (the odd one goes right or below).
      EXPECT_LE(l.x + l.width, c.screenW);
      EXPECT_LE(l.y + l.height, c.screenH);
      EXPECT_LE(c.screenW - l.width - 2 * l.x, 1);
      EXPECT_LE(c.screenH - l.height - 2 * l.y, 1);
    }
  }
}

// Every picture pixel warped to the screen comes back as itself, on every screen at
// least as large as the picture; and every screen pixel of the picture maps into it.
TEST(WindowScalingTest, MouseMapsBothWaysExactly) {
  for (const LayoutCase& c : kLayouts) {
    if (c.screenW < 640 || c.screenH < 480) continue;
    SCOPED_TRACE(Name(c));
    const PictureLayout l = LayOutPicture(c.screenW, c.screenH);
    for (int px = 0; px < 640; ++px) {
      int sx = 0, back = -1;
      PictureToOutput(l, px, 0, &sx, nullptr);
      OutputToPicture(l, sx, 0, &back, nullptr);
      ASSERT_EQ(back, px) << "screen x " << sx;
    }
    for (int py = 0; py < 480; ++py) {
      int sy = 0, back = -1;
      PictureToOutput(l, 0, py, nullptr, &sy);
      OutputToPicture(l, 0, sy, nullptr, &back);
      ASSERT_EQ(back, py) << "screen y " << sy;
    }
    int first = -1, last = -1;
    OutputToPicture(l, l.x, l.y, &first, nullptr);
    OutputToPicture(l, l.x + l.width - 1, l.y + l.height - 1, &last, nullptr);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 639);
  }
}

// With a whole factor every picture pixel is a k x k square; the bars map outside the
// picture, negative on the left and above, so that a click there hits nothing.
TEST(WindowScalingTest, WholeFactorsAndBars) {
  struct Point {
    int screenW, screenH, sx, sy, px, py;
  };
  const Point points[] = {
      {1280, 1024, 0, 32, 0, 0},          {1280, 1024, 1, 33, 0, 0},
      {1280, 1024, 2, 34, 1, 1},          {1280, 1024, 1279, 991, 639, 479},
      {1280, 1024, 0, 31, 0, -1},         {1280, 1024, 0, 992, 0, 480},
      {1920, 1080, 239, 0, -1, 0},        {1920, 1080, 0, 0, -107, 0},
      {1920, 1080, 1680, 1079, 640, 479}, {1920, 1080, 240, 0, 0, 0},
      {1920, 1080, 959, 539, 319, 239},   {640, 480, 17, 401, 17, 401},
  };
  for (const Point& p : points) {
    SCOPED_TRACE(std::to_string(p.screenW) + "x" + std::to_string(p.screenH) + " at " +
                 std::to_string(p.sx) + "," + std::to_string(p.sy));
    int px = 0, py = 0;
    OutputToPicture(LayOutPicture(p.screenW, p.screenH), p.sx, p.sy, &px, &py);
    EXPECT_EQ(px, p.px);
    EXPECT_EQ(py, p.py);
  }
}

}  // namespace
