// The two-way switch: which half the mouse is over, what a click selects, and the
// pixels it draws over a known background.
#include "widgets/toggle_switch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "kit/headless.h"
#include "kit/kit.h"

namespace {

kit::Colour Rgb(int r, int g, int b) { return kit::MakeColour(r, g, b); }

// The kit has to be running before a test body uses the switches, and a failed start ends SetUp
// and skips the body. The switches are globals that a test may alter, so each test begins by
// putting them back to their initial state.
class ToggleSwitchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(kit::Start(), 0);
    ResetToggleSwitches();
  }
  void TearDown() override { kit::Shutdown(); }

  // As a member it is built before SetUp and destroyed after TearDown, so it is there for the
  // whole span from kit::Start to kit::Shutdown.
  kit::headless::Harness harness_;
};

TEST_F(ToggleSwitchTest, InstancesStartWithTheirLabelsAndGeometry) {
  struct Case {
    const ToggleSwitch* toggle;
    const char *first, *second;
    int x, y, width, height, fontSize;
  };
  for (const Case& c : {Case{&countdownSwitch, "ON", "OFF", 510, 1, 60, 18, 14},
                        Case{&fieldSideSwitch, "Left Red", "Right Red", 120, 340, 400, 30, 24}}) {
    EXPECT_STREQ(c.toggle->firstLabel, c.first);
    EXPECT_STREQ(c.toggle->secondLabel, c.second);
    EXPECT_EQ(c.toggle->x, c.x);
    EXPECT_EQ(c.toggle->y, c.y);
    EXPECT_EQ(c.toggle->width, c.width);
    EXPECT_EQ(c.toggle->height, c.height);
    EXPECT_EQ(c.toggle->fontSize, c.fontSize);
    EXPECT_EQ(c.toggle->value, 0);
    EXPECT_EQ(c.toggle->hover, -1);
  }
  // Value, hover and a label are each moved off their initial state first, so the checks below can
  // pass only if the reset rewrites them.
  countdownSwitch.value = 1;
  countdownSwitch.hover = 0;
  std::strcpy(fieldSideSwitch.firstLabel, "x");
  ResetToggleSwitches();
  EXPECT_EQ(countdownSwitch.value, 0);
  EXPECT_EQ(countdownSwitch.hover, -1);
  EXPECT_STREQ(fieldSideSwitch.firstLabel, "Left Red");
}

// countdownSwitch: box (510, 1)-(570, 19), halves of 30, the column x = 540 in neither.
TEST_F(ToggleSwitchTest, HoverAndClickFollowTheStrictHalves) {
  struct Case {
    int x, y, hover;
  };
  // The left half answers 1 and the right half 0. With strict edges the left takes x 511 to 539,
  // the right 541 to 569, and both take y 2 to 18; a point on an edge gives -1.
  for (const Case c :
       {Case{525, 10, 1}, Case{555, 10, 0}, Case{540, 10, -1}, Case{539, 10, 1}, Case{541, 10, 0},
        Case{510, 10, -1}, Case{511, 10, 1}, Case{569, 10, 0}, Case{570, 10, -1}, Case{525, 1, -1},
        Case{525, 2, 1}, Case{555, 18, 0}, Case{555, 19, -1}, Case{300, 200, -1}}) {
    // Running from both values shows that a miss keeps the old value, and that a hit sets the
    // half's number rather than flipping it.
    for (const int before : {0, 1}) {
      // Working on a copy leaves the global untouched, so every pass starts from the same reset
      // switch.
      ToggleSwitch toggle = countdownSwitch;
      toggle.value = static_cast<std::uint8_t>(before);
      EXPECT_EQ(UpdateToggleSwitch(toggle, c.x, c.y, 1), 1);
      EXPECT_EQ(toggle.hover, c.hover) << c.x << "," << c.y;
      EXPECT_EQ(toggle.value, c.hover == -1 ? before : c.hover)
          << c.x << "," << c.y << " from " << before;
    }
  }
}

TEST_F(ToggleSwitchTest, OnlyAClickFlagOfOneSelectsAndTheFlagComesBack) {
  for (const int flag : {0, 2, -1}) {
    ToggleSwitch toggle = fieldSideSwitch;
    toggle.value = 0;
    // The point (150, 355) lies in the left half, 120 to 320 across and 340 to 370 down, so hover
    // becomes 1. An accepted click would turn value from 0 to 1, which makes a wrongly accepted
    // flag visible.
    EXPECT_EQ(UpdateToggleSwitch(toggle, 150, 355, flag), flag);
    EXPECT_EQ(toggle.hover, 1);
    EXPECT_EQ(toggle.value, 0) << "flag " << flag;
  }
}

class ToggleSwitchDrawTest : public ToggleSwitchTest {
 protected:
  // A known picture under the switch, to see what is painted and what lightened.
  void SetUp() override {
    // The base SetUp starts the kit, so it has to come before the drawing calls.
    ToggleSwitchTest::SetUp();
    kit::SetDrawTargetToBackBuffer();
    kit::DrawBox(0, 0, 640, 480, Rgb(10, 20, 30), true);
  }
  static void DrawCountdown(int value, int hover) {
    ToggleSwitch toggle = countdownSwitch;
    toggle.value = static_cast<std::uint8_t>(value);
    toggle.hover = hover;
    DrawToggleSwitch(toggle, Rgb(0, 52, 127), Rgb(255, 255, 255), Rgb(39, 39, 39));
  }
  static kit::Colour At(int x, int y) { return kit::ReadPixel(x, y); }
};

// Additive 52 adds src * 52 / 255: 15 for the (75, 75, 75) outline, 52 for 255.
TEST_F(ToggleSwitchDrawTest, HalvesDividerAndAdditiveOutline) {
  struct Case {
    int value, hover, x, y;
    kit::Colour expected;
    const char* what;
  };
  // The divider covers columns 538 to 541. Hovering adds (52, 52, 0) to its half from x = 540 on:
  // 39 + 52 gives (91, 91, 39), and the divider's 140 becomes (192, 192, 140). The outline then
  // adds 15 to each channel, so the hovered corner ends at (106, 106, 54).
  for (const Case& c : {
           Case{1, -1, 511, 2, Rgb(0, 52, 127), "selected left half"},
           Case{1, -1, 537, 2, Rgb(0, 52, 127), "left of the divider"},
           Case{1, -1, 538, 2, Rgb(140, 140, 140), "divider"},
           Case{1, -1, 541, 17, Rgb(140, 140, 140), "divider"},
           Case{1, -1, 542, 2, Rgb(39, 39, 39), "right of the divider"},
           Case{1, -1, 568, 17, Rgb(39, 39, 39), "background right half"},
           Case{1, -1, 510, 1, Rgb(15, 67, 142), "outline over the selected half"},
           Case{1, -1, 569, 18, Rgb(54, 54, 54), "outline over the background"},
           Case{1, -1, 540, 1, Rgb(155, 155, 155), "outline over the divider"},
           Case{1, -1, 509, 5, Rgb(10, 20, 30), "left of the box"},
           Case{1, -1, 570, 5, Rgb(10, 20, 30), "right of the box"},
           Case{1, -1, 530, 19, Rgb(10, 20, 30), "below the box"},
           Case{0, -1, 511, 2, Rgb(39, 39, 39), "background left half"},
           Case{0, -1, 568, 2, Rgb(0, 52, 127), "selected right half"},
           Case{1, 0, 568, 2, Rgb(91, 91, 39), "hovered right half"},
           Case{1, 0, 540, 10, Rgb(192, 192, 140), "hovered right half over the divider"},
           Case{1, 0, 511, 2, Rgb(0, 52, 127), "left half not hovered"},
           Case{1, 0, 569, 18, Rgb(106, 106, 54), "outline over the hovered half"},
           Case{1, 1, 511, 2, Rgb(52, 104, 127), "hovered selected half"},
           Case{1, 1, 568, 2, Rgb(39, 39, 39), "right half not hovered"},
       }) {
    // The picture is painted once in SetUp and each case draws over the one before. The fill must
    // therefore cover the outline's pixels too, or the added light would pile up from case to
    // case.
    DrawCountdown(c.value, c.hover);
    EXPECT_EQ(At(c.x, c.y), c.expected)
        << c.what << " at " << c.x << "," << c.y << " value " << c.value << " hover " << c.hover;
  }
}

TEST_F(ToggleSwitchDrawTest, LeavesBlendModeAndFontSizeAsTheyWere) {
  // Alpha 200 and size 33 differ from the additive 52 and the font size 14 used for this switch,
  // so a setting left behind would show.
  kit::SetBlendMode(kit::BlendMode::kAlpha, 200);
  kit::SetFontSize(33);
  DrawCountdown(1, 1);
  kit::BlendMode mode;
  int param = 0;
  kit::GetBlendMode(&mode, &param);
  EXPECT_EQ(mode, kit::BlendMode::kAlpha);
  EXPECT_EQ(param, 200);
  EXPECT_EQ(kit::GetFontSize(), 33);
}

// White label pixels in a column range, as a box.
struct Ink {
  // The bounds start inside out, so the first white pixel replaces all four; right still at -1
  // means none was found.
  int left = 640, right = -1, top = 480, bottom = -1;
};
Ink WhiteInk(int x1, int x2, int y1, int y2) {
  Ink ink;
  for (int y = y1; y < y2; ++y) {
    for (int x = x1; x < x2; ++x) {
      // Only exact white counts, so a glyph edge blended with the fill is left out of the box.
      if (kit::ReadPixel(x, y) != Rgb(255, 255, 255)) continue;
      ink.left = std::min(ink.left, x);
      ink.right = std::max(ink.right, x);
      ink.top = std::min(ink.top, y);
      ink.bottom = std::max(ink.bottom, y);
    }
  }
  return ink;
}

// fieldSideSwitch: labels centred on x = 220 and 420, their line box from y = 343.
TEST_F(ToggleSwitchDrawTest, LabelsAreCentredOnTheirHalves) {
  DrawToggleSwitch(fieldSideSwitch, Rgb(255, 51, 0), Rgb(255, 255, 255), Rgb(32, 32, 32));
  const Ink left = WhiteInk(120, 320, 340, 370);
  const Ink right = WhiteInk(320, 520, 340, 370);
  // Without ink the bounds stay 640 and -1, whose middle of 319.5 says nothing about centring, so
  // the test stops here.
  ASSERT_GE(left.right, 0);
  ASSERT_GE(right.right, 0);
  EXPECT_NEAR((left.left + left.right) / 2.0, 220.0, 3.0);
  EXPECT_NEAR((right.left + right.right) / 2.0, 420.0, 3.0);
  for (const Ink& ink : {left, right}) {
    // The line box starts at 340 + 30 / 2 - 24 / 2 = 343 and is as tall as the font size, so ink
    // may lie in rows 343 to 366.
    EXPECT_GE(ink.top, 343);
    EXPECT_LT(ink.bottom, 343 + 24);
  }
}

}  // namespace
