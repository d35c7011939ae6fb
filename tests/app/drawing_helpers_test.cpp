// The shared drawing helpers, drawn onto the kit's back buffer and read back.
#include "widgets/drawing_helpers.h"

#include <gtest/gtest.h>

#include "draw/canvas.h"
#include "kit/kit.h"

namespace {

kit::Colour Rgb(int r, int g, int b) { return kit::MakeColour(r, g, b); }

// The kit's drawing state and back buffer are shared by the whole process, so each test starts
// from a reset state and a cleared buffer. A pixel that reads 0 afterwards means that nothing lit
// was drawn there.
class DrawingHelpersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::detail::ResetDrawState();
    kit::SetDrawTargetToBackBuffer();
    kit::ClearDrawTarget();
  }
  static kit::Colour At(int x, int y) { return kit::ReadPixel(x, y); }
};

// Derives width and height from the corners, so a test cannot set up a rectangle whose size
// contradicts them.
ButtonRect Button(int x1, int y1, int x2, int y2, unsigned fontSize = 20) {
  return ButtonRect{fontSize,
                    0,
                    0,
                    x1,
                    y1,
                    x2,
                    y2,
                    static_cast<unsigned>(x2 - x1),
                    static_cast<unsigned>(y2 - y1)};
}

TEST_F(DrawingHelpersTest, InsideTestIsStrictOnAllFourEdges) {
  const ButtonRect b = Button(10, 20, 50, 40);
  struct Case {
    int x, y, inside;
  };
  // For x from 10 to 50 the inside is 11 to 49, and for y from 20 to 40 it is 21 to 39. The first
  // four cases each lie on one edge, the next two in opposite corners of the inside.
  for (const Case c : {Case{10, 30, 0}, Case{50, 30, 0}, Case{30, 20, 0}, Case{30, 40, 0},
                       Case{11, 21, 1}, Case{49, 39, 1}, Case{30, 30, 1}, Case{9, 30, 0}}) {
    EXPECT_EQ(IsInsideButton(b, c.x, c.y), c.inside) << c.x << "," << c.y;
  }
  // Too thin to have an inside.
  EXPECT_EQ(IsInsideButton(Button(10, 20, 11, 40), 10, 30), 0);
}

TEST_F(DrawingHelpersTest, SplitColourGivesBackTheChannels) {
  // Three different values, so that swapped channels would show.
  const ColourChannels c = SplitColour(Rgb(64, 44, 24));
  EXPECT_EQ(c.r, 64);
  EXPECT_EQ(c.g, 44);
  EXPECT_EQ(c.b, 24);
}

TEST_F(DrawingHelpersTest, GradientRowsRoundTowardZero) {
  struct Case {
    int top, bottom;
    int rows[3];
  };
  // Over three rows the change at row i is 10 * i / 3, cut to 0, 3 and 6. Falling from 10 this
  // gives 10, 7 and 4: the change is rounded, not the resulting colour, which would give 10, 6 and
  // 3.
  for (const Case c : {Case{0, 10, {0, 3, 6}}, Case{10, 0, {10, 7, 4}}}) {
    FillVerticalGradient(5, 100, 15, 103, Rgb(c.top, c.top, c.top),
                         Rgb(c.bottom, c.bottom, c.bottom));
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(At(5, 100 + i), Rgb(c.rows[i], c.rows[i], c.rows[i])) << "row " << i;
      // The box spans x 5 to 15, so 14 is the last column drawn.
      EXPECT_EQ(At(14, 100 + i), Rgb(c.rows[i], c.rows[i], c.rows[i])) << "row " << i;
    }
    // Lines leave out their end point; nothing below the last row.
    EXPECT_EQ(At(15, 101), 0u);
    EXPECT_EQ(At(5, 103), 0u);
  }
}

TEST_F(DrawingHelpersTest, FullScreenGradientEndsOneStepShortOfBlack) {
  FillVerticalGradient(0, 0, 640, 480, Rgb(39, 39, 39), Rgb(0, 0, 0));
  EXPECT_EQ(At(0, 0), Rgb(39, 39, 39));
  // The last row is 479 of 480: 39 * 479 / 480 is 38.9, cut to 38, which leaves 1.
  EXPECT_EQ(At(639, 479), Rgb(1, 1, 1));
}

TEST_F(DrawingHelpersTest, ReversedGradientDrawsAsSwappedAndAFlatOneIsOneLine) {
  // Only the y coordinates are swapped, not the colours: the first colour must end up on top
  // either way.
  FillVerticalGradient(0, 10, 4, 0, Rgb(0, 0, 0), Rgb(100, 100, 100));
  std::vector<kit::Colour> reversed;
  for (int y = 0; y < 10; ++y) reversed.push_back(At(2, y));
  kit::ClearDrawTarget();
  FillVerticalGradient(0, 0, 4, 10, Rgb(0, 0, 0), Rgb(100, 100, 100));
  for (int y = 0; y < 10; ++y) EXPECT_EQ(At(2, y), reversed[y]) << "row " << y;

  kit::ClearDrawTarget();
  // With equal y values there is no height to divide by; one line in the first colour is expected.
  FillVerticalGradient(0, 50, 4, 50, Rgb(200, 0, 0), Rgb(0, 0, 200));
  EXPECT_EQ(At(0, 50), Rgb(200, 0, 0));
  EXPECT_EQ(At(0, 51), 0u);
  EXPECT_EQ(At(0, 49), 0u);
}

TEST_F(DrawingHelpersTest, FillButtonOutlineKeepsTheInside) {
  // A bright background shows which pixels the outline leaves alone, since the outline itself is
  // black like a cleared buffer.
  kit::DrawBox(0, 0, 640, 480, Rgb(255, 51, 0), true);
  FillButton(Button(80, 450, 160, 480), Rgb(0, 0, 0), 0);
  EXPECT_EQ(At(80, 450), 0u);
  EXPECT_EQ(At(159, 479), 0u);
  EXPECT_EQ(At(120, 450), 0u);
  EXPECT_EQ(At(120, 465), Rgb(255, 51, 0));
  // x2 is exclusive: 159 is the right edge and 160 is already outside.
  EXPECT_EQ(At(160, 465), Rgb(255, 51, 0));
  // Drawing a button must not leave a different draw target selected.
  EXPECT_EQ(kit::GetDrawTarget(), -1);
}

TEST_F(DrawingHelpersTest, FillButtonFilledCoversExactlyTheBox) {
  FillButton(Button(284, 260, 356, 275), Rgb(39, 39, 39), 1);
  EXPECT_EQ(At(284, 260), Rgb(39, 39, 39));
  EXPECT_EQ(At(355, 274), Rgb(39, 39, 39));
  EXPECT_EQ(At(356, 270), 0u);
  EXPECT_EQ(At(300, 275), 0u);
  EXPECT_EQ(At(283, 270), 0u);
}

// The label is white up to r + g + b = 350 and black from 351.
TEST_F(DrawingHelpersTest, FilledButtonLabelContrastsWithTheFill) {
  struct Case {
    int r, g, b;
    bool whiteLabel;
  };
  // The last two fills add up to 350 and 351, one on each side of the switch.
  for (const Case c : {Case{64, 44, 24, true}, Case{39, 39, 39, true}, Case{255, 255, 0, false},
                       Case{150, 100, 100, true}, Case{151, 100, 100, false}}) {
    kit::ClearDrawTarget();
    const ButtonRect b = Button(0, 260, 40, 280);
    DrawFilledButton(b, Rgb(c.r, c.g, c.b), "V");
    int lighter = 0, darker = 0;
    for (int y = 260; y < 280; ++y) {
      for (int x = 0; x < 40; ++x) {
        const ColourChannels p = SplitColour(At(x, y));
        const int sum = p.r + p.g + p.b, fill = c.r + c.g + c.b;
        // The margin of 30 keeps the fill itself, and pixels close to it, out of both counts.
        lighter += sum > fill + 30;
        darker += sum < fill - 30;
      }
    }
    // A white label can only brighten a dark fill and a black one only darken a light fill, so one
    // count must show a drawn label and the other must stay at zero.
    if (c.whiteLabel) {
      EXPECT_GT(lighter, 10) << c.r << "," << c.g << "," << c.b;
      EXPECT_EQ(darker, 0) << c.r << "," << c.g << "," << c.b;
    } else {
      EXPECT_GT(darker, 10) << c.r << "," << c.g << "," << c.b;
      EXPECT_EQ(lighter, 0) << c.r << "," << c.g << "," << c.b;
    }
  }
}

// Rows and columns of the back buffer that hold any lit pixel.
struct Ink {
  // The limits start inside out, so the first lit pixel sets all four; a blank buffer keeps bottom
  // and right at -1.
  int top = 480, bottom = -1, left = 640, right = -1;
};
Ink InkOf() {
  Ink ink;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      // Black pixels do not count, so measured text needs a cleared buffer and a colour other than
      // black.
      if (kit::ReadPixel(x, y) == 0) continue;
      ink.top = std::min(ink.top, y);
      ink.bottom = std::max(ink.bottom, y);
      ink.left = std::min(ink.left, x);
      ink.right = std::max(ink.right, x);
    }
  }
  return ink;
}

TEST_F(DrawingHelpersTest, ButtonLabelSitsHalfAFontSizeAboveTheMiddleAndKeepsTheSize) {
  // Differs from the button's size of 20, so a label that did not put the old size back would be
  // noticed.
  kit::SetFontSize(33);
  DrawButtonLabel(Button(0, 450, 80, 480, 20), "-5", Rgb(255, 255, 0));
  EXPECT_EQ(kit::GetFontSize(), 33);
  const Ink ink = InkOf();
  // The text's line box starts at 450 + 15 - 10 = 455 and is 20 pixels tall.
  EXPECT_GE(ink.top, 455);
  EXPECT_LT(ink.bottom, 475);
  // Centred on x = 40.
  EXPECT_NEAR((ink.left + ink.right) / 2.0, 40.0, 3.0);
}

TEST_F(DrawingHelpersTest, CentredTextsCentreOnTheirPoint) {
  kit::SetFontSize(20);
  DrawTextCentredOnScreen("AllReset", 100, Rgb(255, 255, 255));
  Ink ink = InkOf();
  EXPECT_NEAR((ink.left + ink.right) / 2.0, 320.0, 3.0);
  EXPECT_GE(ink.top, 100);

  kit::ClearDrawTarget();
  // A negative number checks that the minus sign is counted in the width being centred.
  DrawFormatCentred(160, 320, Rgb(255, 255, 255), "%d", -12);
  ink = InkOf();
  EXPECT_NEAR((ink.left + ink.right) / 2.0, 160.0, 3.0);
  EXPECT_GE(ink.top, 320);
}

TEST_F(DrawingHelpersTest, TextWiderThanTheScreenIsClippedNotWrapped) {
  const char* text = "TIME UP TIME UP TIME UP";
  kit::SetFontSize(100);
  // If the text fitted the screen, the checks below would prove nothing about clipping.
  ASSERT_GT(kit::GetTextWidth(text, -1), 640);
  DrawTextCentredOnScreen(text, 100, Rgb(255, 0, 0));
  const Ink ink = InkOf();
  // It starts left of the screen and runs past its right edge, on one line.
  EXPECT_LE(ink.left, 10);
  EXPECT_GE(ink.right, 590);
  // One line of size 100 starting at y = 100 ends above 200; a wrapped second line would go below
  // that.
  EXPECT_LT(ink.bottom, 200);
}

}  // namespace
