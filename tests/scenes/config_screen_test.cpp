// The settings screen's picture: the coloured bands, the SAVE box and the texts in
// their places, the hovered value in yellow, and loaded reset times outside 0-99.
#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>

#include "scenes/config_fixture.h"

namespace {

using kit::headless::Frame;
using testing_support::ConfigTest;
using testing_support::PicturesMatch;

// Bright, not yellow: white text, antialiased over any background.
bool IsWhiteInk(const Frame& f, int x, int y) {
  return f.Red(x, y) > 160 && f.Green(x, y) > 160 && f.Blue(x, y) > 160;
}
// The channel limits leave a gap: blue from 60 to 160 is neither white nor yellow, so the blended
// edges of a glyph may fall out of both counts. The tests therefore ask for "more than 10" pixels
// and not for an exact number.
bool IsYellowInk(const Frame& f, int x, int y) {
  return f.Red(x, y) > 160 && f.Green(x, y) > 160 && f.Blue(x, y) < 60;
}

// `left` and `right` start reversed, so the first ink pixel sets both. When no ink is found they
// keep 1 << 30 and -1, so the positions mean something only if `count` is above 0. `right` is the
// last ink column itself, not one past it.
struct InkSpan {
  int count = 0, left = 1 << 30, right = -1;
};
// The box is half-open: column x2 and row y2 are not searched.
InkSpan WhiteInk(const Frame& f, int x1, int y1, int x2, int y2) {
  InkSpan s;
  for (int y = y1; y < y2; ++y)
    for (int x = x1; x < x2; ++x) {
      if (!IsWhiteInk(f, x, y)) continue;
      ++s.count;
      s.left = std::min(s.left, x);
      s.right = std::max(s.right, x);
    }
  return s;
}

TEST_F(ConfigTest, BandsBoxesAndTextsAreInTheirPlaces) {
  EnterConfig();
  Close(kFirstFrame + 2);
  Run();
  const Frame& f = harness_.GetFrame(kFirstFrame);

  struct Band {
    int x1, y1, x2, y2;
    std::uint32_t colour;
  };
  // The far corner is exclusive. The first band fills x 50 to 589 and y 90 to 149, so (589, 149)
  // has the colour while (590, 149) and (50, 150) are already black.
  for (const Band& b : {Band{50, 90, 590, 150, 0x00C800u}, Band{50, 160, 590, 230, 0xC80000u},
                        Band{50, 240, 590, 280, 0x0000FFu}}) {
    EXPECT_EQ(f.Pixel(b.x1, b.y1), b.colour);
    EXPECT_EQ(f.Pixel(b.x2 - 1, b.y2 - 1), b.colour);
    EXPECT_EQ(f.Pixel(b.x1 - 1, b.y1), 0u);
    EXPECT_EQ(f.Pixel(b.x2, b.y2 - 1), 0u);
    EXPECT_EQ(f.Pixel(b.x1, b.y2), 0u);
  }

  // SAVE: (39, 39, 39) inside a white one-pixel outline of (275, 410)-(365, 450).
  EXPECT_EQ(f.Pixel(278, 413), 0x272727u);
  // The first pair fixes the element type, which the bare braces after it take over. The points
  // are the four corners and the middle of the top edge.
  for (auto [x, y] : {std::pair{275, 410}, {364, 410}, {275, 449}, {364, 449}, {320, 410}})
    EXPECT_EQ(f.Pixel(x, y), 0xFFFFFFu) << x << "," << y;
  EXPECT_EQ(f.Pixel(274, 430), 0u);
  EXPECT_EQ(f.Pixel(365, 430), 0u);

  // The centred texts sit around x = 320; the others start at their points.
  struct Text {
    const char* what;
    int x1, y1, x2, y2;
    bool centred;
  };
  // Each box is wider than its text, so that a shifted text is still found and then fails on its
  // position and not on its ink count.
  for (const Text& t :
       {Text{"設定画面", 150, 30, 490, 50, true},
        Text{"フィールドセット", 100, 310, 540, 334, true}, Text{"SAVE", 277, 420, 363, 440, true},
        Text{"top", 10, 0, 60, 20, false}, Text{"Press F", 100, 100, 200, 120, false},
        Text{"BGM FilePath: ", 100, 170, 240, 190, false},
        Text{"ResetTime: ", 100, 250, 210, 270, false}}) {
    const InkSpan s = WhiteInk(f, t.x1, t.y1, t.x2, t.y2);
    EXPECT_GT(s.count, 10) << t.what;
    if (t.centred) {
      // `right` is inclusive, hence the + 1: ink from 300 to 339 gives (300 + 339 + 1) / 2 = 320.
      EXPECT_NEAR((s.left + s.right + 1) / 2, 320, 3) << t.what;
    } else {
      // A glyph's ink need not begin exactly at the drawing point, so a few pixels are allowed.
      EXPECT_NEAR(s.left, t.x1, 3) << t.what;
    }
  }
}

enum class Target { kMusic, kVictory, kMinutes, kSeconds, kSave };

// The enum value indexes `names`, so the array must keep the order of Target.
void PrintTo(Target t, std::ostream* os) {
  const char* names[] = {"Music", "Victory", "Minutes", "Seconds", "Save"};
  *os << names[static_cast<int>(t)];
}

class HoverTest : public ConfigTest, public ::testing::WithParamInterface<Target> {
 protected:
  // kSave leaves the switch and gets the return below it, so the function returns a point whatever
  // the value.
  std::pair<int, int> PointOver(Target t) const {
    switch (t) {
      case Target::kMusic:
        return MusicPoint();
      case Target::kVictory:
        return VictoryPoint();
      case Target::kMinutes:
        return MinutesPoint();
      case Target::kSeconds:
        return SecondsPoint();
      case Target::kSave:
        break;
    }
    return SavePoint();
  }
  // The box where a row's value is drawn.
  struct Box {
    int x1, y1, x2, y2;
  };
  // The minutes box stops at the colon and the seconds box is `w00` wide, so neither takes in its
  // neighbour's ink. kSave would get the seconds box, but the test asks for the four rows only.
  Box ValueBox(Target t) const {
    switch (t) {
      case Target::kMusic:
        return {layout_.MusicX(), 170, 590, 190};
      case Target::kVictory:
        return {layout_.VictoryX(), 200, 590, 220};
      case Target::kMinutes:
        return {layout_.MinutesX(), 250, layout_.ColonX(), 270};
      case Target::kSeconds:
      case Target::kSave:
        break;
    }
    return {layout_.SecondsX(), 250, layout_.SecondsX() + layout_.w00, 270};
  }
};

TEST_P(HoverTest, OnlyTheHoveredValueIsYellow) {
  EnterConfig();
  MoveTo(26, PointOver(GetParam()));
  Close(28);
  Run();
  const Frame& f = harness_.GetFrame(27);
  // With kSave as the parameter no row matches, so all four must be free of yellow and only the
  // fill of the SAVE box changes.
  for (Target row : {Target::kMusic, Target::kVictory, Target::kMinutes, Target::kSeconds}) {
    const Box b = ValueBox(row);
    int yellow = 0;
    for (int y = b.y1; y < b.y2; ++y)
      for (int x = b.x1; x < b.x2; ++x) yellow += IsYellowInk(f, x, y);
    if (row == GetParam()) {
      EXPECT_GT(yellow, 10);
    } else {
      EXPECT_EQ(yellow, 0);
    }
  }
  EXPECT_EQ(f.Pixel(278, 413), GetParam() == Target::kSave ? 0x00347Fu : 0x272727u);
}

INSTANTIATE_TEST_SUITE_P(Targets, HoverTest,
                         ::testing::Values(Target::kMusic, Target::kVictory, Target::kMinutes,
                                           Target::kSeconds, Target::kSave));

TEST_F(ConfigTest, RowAreasAreStrictlyInside) {
  // The minutes area's left edge (x = 100 + wR) and the rows' top edge are outside.
  EnterConfig();
  // Each position is judged one frame after its move. The first is on the left edge at a height
  // inside the row, the second is inside by x but on the top edge, and the third is one pixel
  // inside both, so only the third may light the value.
  Move(26, layout_.MinutesX(), 260);
  Move(28, layout_.MinutesX() + 1, 250);
  Move(30, layout_.MinutesX() + 1, 251);
  Close(32);
  Run();
  auto minutesYellow = [&](int frame) {
    const Frame& f = harness_.GetFrame(frame);
    int n = 0;
    for (int y = 250; y < 270; ++y)
      for (int x = layout_.MinutesX(); x < layout_.ColonX(); ++x) n += IsYellowInk(f, x, y);
    return n;
  };
  EXPECT_EQ(minutesYellow(27), 0);
  EXPECT_EQ(minutesYellow(29), 0);
  EXPECT_GT(minutesYellow(31), 10);
}

// The numbers go into the settings file; the strings are what the row must show for them.
struct Loaded {
  int minutes, seconds;
  const char* shownMinutes;
  const char* shownSeconds;
};

void PrintTo(const Loaded& l, std::ostream* os) { *os << l.minutes << ":" << l.seconds; }

class LoadedTimeTest : public ConfigTest, public ::testing::WithParamInterface<Loaded> {};

TEST_P(LoadedTimeTest, IsShownWithItsSignAndAllItsDigits) {
  SettingsRecord record = DefaultSettings();
  record.resetMinutes = GetParam().minutes;
  record.resetSeconds = GetParam().seconds;
  // The file has to exist before the screen is entered, because the screen loads it on the way in.
  WriteSettingsFile(record);
  EnterConfig();
  Close(kFirstFrame + 2);
  Run();
  EXPECT_TRUE(PicturesMatch(harness_.GetFrame(kFirstFrame + 1),
                            ResetTimeRowReference(GetParam().shownMinutes, GetParam().shownSeconds),
                            ResetRow(), "reset-time row"));
}

// Together the values cover padding to two digits (7 as "07"), a negative that gets no zero (-5),
// and three digits with and without a sign.
INSTANTIATE_TEST_SUITE_P(Values, LoadedTimeTest,
                         ::testing::Values(Loaded{-5, 123, "-5", "123"},
                                           Loaded{100, -100, "100", "-100"},
                                           Loaded{7, 10, "07", "10"}));

}  // namespace
