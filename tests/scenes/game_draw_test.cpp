// The timer screen's picture: field sides, the clock and its glow, "TIME UP", the
// banners, the outlined score buttons, names and scores.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "game_fixture.h"

namespace {

using kit::headless::Frame;
using testing_support::GameTest;

// This red differs from the pure 0xFF0000 of "TIME UP". The tests compare whole pixel values, so
// they can tell a team's banner from that text.
constexpr std::uint32_t kRed = 0xFF3300u;
constexpr std::uint32_t kBlue = 0x007FFFu;

// The limits start reversed so that the first match sets them. Check Empty() before CentreX():
// with no match the centre comes out as (640 - 1) / 2 = 319.5, which would pass as a well-centred
// text.
struct Extent {
  int minX = 640, maxX = -1, minY = 480, maxY = -1;
  int count = 0;
  bool Empty() const { return count == 0; }
  double CentreX() const { return (minX + maxX) / 2.0; }
};
// Searches the half-open box, so x2 and y2 are left out, and hands `pred` the whole pixel value.
template <typename Pred>
Extent Find(const Frame& f, int x1, int y1, int x2, int y2, Pred pred) {
  Extent e;
  for (int y = y1; y < y2; ++y)
    for (int x = x1; x < x2; ++x)
      if (pred(f.Pixel(x, y))) {
        e.minX = std::min(e.minX, x);
        e.maxX = std::max(e.maxX, x);
        e.minY = std::min(e.minY, y);
        e.maxY = std::max(e.maxY, y);
        ++e.count;
      }
  return e;
}
// Only pure white counts, so blended glyph edges and the glow stay out of the extent.
bool IsWhite(std::uint32_t p) { return p == 0xFFFFFFu; }

// Each pass writes its settings before Initialize and ends with Finalize and Shutdown, so the
// second side order is loaded by a fresh Game on a restarted kit.
TEST_F(GameTest, FieldSidesFollowTheSettingWithTheDividerBetween) {
  for (const bool redOnLeft : {true, false}) {
    WriteSettings(3, 0, redOnLeft);
    StartKit();
    Game game(&changer_);
    game.Initialize();
    game.Update();
    kit::ClearDrawTarget();
    game.Draw();
    kit::Present();
    const Frame& f = harness_.LastFrame();
    EXPECT_EQ(f.Pixel(30, 340), redOnLeft ? kRed : kBlue);
    EXPECT_EQ(f.Pixel(350, 340), redOnLeft ? kBlue : kRed);
    // These four neighbouring pixels pin the divider to exactly two columns, 319 and 320.
    EXPECT_EQ(f.Pixel(318, 400), redOnLeft ? kRed : kBlue);
    EXPECT_EQ(f.Pixel(319, 400), 0u);
    EXPECT_EQ(f.Pixel(320, 400), 0u);
    EXPECT_EQ(f.Pixel(321, 400), redOnLeft ? kBlue : kRed);
    // Top bar.
    EXPECT_EQ(f.Pixel(380, 10), 0x18222Cu);
    game.Finalize();
    kit::Shutdown();
  }
}

TEST_F(GameTest, ScoreButtonsAreBlackOutlinesWithYellowLabelsOverTheAreaColour) {
  WriteSettings(3, 0);
  Enter();
  RunFrame();
  const Frame& f = harness_.LastFrame();
  // Eight buttons, 80 pixels wide, fill the bottom row. Each spans x1 to x1 + 79 and y 450 to 479,
  // and the first four lie on the left team's area.
  for (int x1 : {0, 80, 160, 240, 320, 400, 480, 560}) {
    const std::uint32_t area = x1 < 320 ? kRed : kBlue;
    EXPECT_EQ(f.Pixel(x1, 465), 0u) << x1;        // left edge
    EXPECT_EQ(f.Pixel(x1 + 79, 465), 0u) << x1;   // right edge
    EXPECT_EQ(f.Pixel(x1 + 5, 450), 0u) << x1;    // top edge
    EXPECT_EQ(f.Pixel(x1 + 5, 479), 0u) << x1;    // bottom edge
    EXPECT_EQ(f.Pixel(x1 + 5, 465), area) << x1;  // inside: the area shows through
    // The search begins one pixel inside the outline and ends before the right and bottom edges.
    const Extent label =
        Find(f, x1 + 1, 451, x1 + 79, 479, [](std::uint32_t p) { return p == 0xFFFF00u; });
    ASSERT_FALSE(label.Empty()) << x1;
    EXPECT_GE(label.minY, 455) << x1;
    EXPECT_NEAR(label.CentreX(), x1 + 40, 4) << x1;
  }
}

TEST_F(GameTest, ClockGlowsWhileStandingAndTimeUpReplacesItAtZero) {
  WriteSettings(0, 1);
  Enter();
  RunFrame();
  {
    // The block keeps this `f` apart from the one taken after the clock has run out.
    const Frame& f = harness_.LastFrame();
    const Extent digits = Find(f, 40, 50, 600, 280, IsWhite);
    ASSERT_FALSE(digits.Empty());
    EXPECT_NEAR(digits.CentreX(), 330, 20);
    // The glow lays a halo: lit, non-white pixels just outside the digits.
    const Extent halo =
        Find(f, 40, 50, 600, 280, [](std::uint32_t p) { return p != 0 && p != 0xFFFFFFu; });
    // Lit pixels above the topmost white one can't belong to the digits, so they show the halo
    // reaching past them.
    EXPECT_LT(halo.minY, digits.minY);
    EXPECT_EQ(Find(f, 0, 90, 640, 210, [](std::uint32_t p) { return p == 0xFF0000u; }).count, 0);
  }
  // With the countdown off, Space starts the clock directly, and the one-second reset time can run
  // out within the frames below.
  ClickAt(555, 10);  // countdown OFF
  TapKey(kit::key::kSpace);
  Frames(40);
  ASSERT_EQ(game_->remainingMs, 0);
  const Frame& f = harness_.LastFrame();
  const Extent timeUp = Find(f, 0, 90, 640, 210, [](std::uint32_t p) { return p == 0xFF0000u; });
  ASSERT_FALSE(timeUp.Empty());
  EXPECT_NEAR(timeUp.CentreX(), 320, 15);
  // Between the image buttons and the AllReset and V labels: no clock digit.
  EXPECT_EQ(Find(f, 40, 60, 600, 250, IsWhite).count, 0);
}

TEST_F(GameTest, VictoryBannerReplacesClockAndTimeUpAndButtonsAreExclusive) {
  WriteSettings(0, 0);  // "TIME UP" from the start
  Enter();
  RunFrame();
  ClickAt(20, 270);  // team 1's V
  EXPECT_EQ(game_->victory1, 1);
  const Frame& f = harness_.LastFrame();
  // This box must stay clear of the team areas, which have the same colours. The check further
  // down that no red is left relies on that.
  const Extent banner = Find(f, 0, 100, 640, 200, [](std::uint32_t p) { return p == kRed; });
  ASSERT_FALSE(banner.Empty());
  EXPECT_NEAR(banner.CentreX(), 320, 15);
  EXPECT_EQ(Find(f, 0, 90, 640, 210, [](std::uint32_t p) { return p == 0xFF0000u; }).count, 0);
  EXPECT_EQ(Plays("sound/victory.mp3"), 1);

  ClickAt(620, 270);  // team 2's V: team 1's banner goes, the sound restarts
  EXPECT_EQ(game_->victory1, 0);
  EXPECT_EQ(game_->victory2, 1);
  EXPECT_EQ(Plays("sound/victory.mp3"), 2);
  const Extent blue =
      Find(harness_.LastFrame(), 0, 100, 640, 200, [](std::uint32_t p) { return p == kBlue; });
  EXPECT_FALSE(blue.Empty());
  EXPECT_EQ(
      Find(harness_.LastFrame(), 0, 100, 640, 200, [](std::uint32_t p) { return p == kRed; }).count,
      0);

  // Earlier clicks may have logged stops of this sound too, so only the difference made by the
  // next click is checked.
  const auto stopsBefore =
      harness_.SoundEvents(kit::headless::SoundAction::kStop, "sound/victory.mp3").size();
  ClickAt(620, 270);  // again: hidden, the sound stops
  EXPECT_EQ(game_->victory2, 0);
  EXPECT_EQ(harness_.SoundEvents(kit::headless::SoundAction::kStop, "sound/victory.mp3").size(),
            stopsBefore + 1);
  EXPECT_EQ(Plays("sound/victory.mp3"), 2);
}

TEST_F(GameTest, ScoresAnyValueDrawnCentredAndNameBoxOutlinedUnderTheMouse) {
  WriteSettings(3, 0);
  Enter();
  // Three times -5 and once -1 give -16, and 21 times +5 gives 105: one score below zero and one
  // with three digits.
  for (int i = 0; i < 3; ++i) ClickAt(40, 465);  // -5 three times
  ClickAt(120, 465);                             // -1
  EXPECT_EQ(game_->score1, -16);
  for (int i = 0; i < 21; ++i) ClickAt(600, 465);  // +5 21 times
  EXPECT_EQ(game_->score2, 105);
  // Moving the mouse changes the picture only once another frame has been drawn.
  MoveTo(100, 300);  // over team 1's name
  RunFrame();
  const Frame& f = harness_.LastFrame();
  // Each half is searched between the name boxes and the score buttons, so the only white found
  // should be the score, centred at 160 or 480.
  const Extent s1 = Find(f, 0, 320, 320, 440, IsWhite);
  const Extent s2 = Find(f, 320, 320, 640, 440, IsWhite);
  ASSERT_FALSE(s1.Empty());
  ASSERT_FALSE(s2.Empty());
  EXPECT_NEAR(s1.CentreX(), 160, 8);
  EXPECT_NEAR(s2.CentreX(), 480, 8);
  // Team 1's box is only an outline now; team 2's is filled black.
  EXPECT_EQ(f.Pixel(10, 300), 0u);
  // Five pixels in from the edge the area colour shows through, so the box isn't filled.
  EXPECT_EQ(f.Pixel(15, 300), kRed);
  EXPECT_EQ(f.Pixel(335, 300), 0u);
  // Setting this variable to a path saves the frame there for viewing; the checks don't depend on
  // it.
  if (const char* dump = std::getenv("QUILLMOOR_DUMP_PNG")) f.SavePng(dump);
}

}  // namespace
