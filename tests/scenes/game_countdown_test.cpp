// The five-second start countdown: its frames, its sounds and the clock it starts.
#include <cmath>
#include <limits>
#include <vector>

#include "game_fixture.h"

namespace {

using kit::headless::Frame;
using kit::headless::SoundAction;
using testing_support::GameTest;

constexpr std::uint32_t kSector = 0xDCDC00u;
constexpr std::uint32_t kCrossHair = 0xE1E1FFu;
constexpr std::uint32_t kRing = 0x00337Fu;

// Points in the middle of the sector's band (radius 195) at 3, 6 and 9 o'clock.
struct RingPoints {
  bool right, bottom, left;
};
RingPoints SectorAt(const Frame& f) {
  return {f.Pixel(515, 240) == kSector, f.Pixel(320, 435) == kSector, f.Pixel(125, 240) == kSector};
}

int WhitePixels(const Frame& f, int x1, int y1, int x2, int y2) {
  int n = 0;
  for (int y = y1; y < y2; ++y)
    for (int x = x1; x < x2; ++x) n += f.Pixel(x, y) == 0xFFFFFFu;
  return n;
}

struct Seen {
  std::uint32_t timeMs;
  RingPoints sector;
  bool ring, background;
  int digitPixels;
};

class CountdownTest : public GameTest {
 protected:
  // Runs a match start by Space from full time with the countdown ON, recording every
  // countdown frame (they alone have the cross-hair at the top of the screen).
  void StartWithCountdown() {
    WriteSettings(3, 0);
    Enter();
    harness_.OnPresent([this](const Frame& f) {
      if (f.Pixel(320, 10) != kCrossHair) return;
      seen_.push_back({f.timeMs, SectorAt(f), f.Pixel(320, 60) == kRing, f.Pixel(10, 30) == 0,
                       WhitePixels(f, 220, 95, 420, 395)});
    });
    RunFrame();
    Do([](kit::headless::Input& in) { in.KeyDown(kit::key::kSpace); });
    RunFrame();
  }
  int RemainingAt(const Seen& s) const {
    return static_cast<int>(seen_.front().timeMs + 4999u - s.timeMs);
  }

  std::vector<Seen> seen_;
};

TEST_F(CountdownTest, FramesSweepTheSectorAndCountFiveToOne) {
  StartWithCountdown();
  ASSERT_GT(seen_.size(), 250u);
  for (const Seen& s : seen_) {
    EXPECT_TRUE(s.ring && s.background);
    EXPECT_GT(s.digitPixels, 300) << "no digit at " << RemainingAt(s);
  }
  // First frame: "5" with 999 counter-clockwise steps from the top, almost the full ring.
  const Seen& first = seen_.front();
  EXPECT_TRUE(first.sector.right && first.sector.bottom && first.sector.left);

  // Near 3,500 ms left: "4", clockwise from the top round to the bottom.
  const Seen* mid = nullptr;
  for (const Seen& s : seen_) {
    if (mid == nullptr || std::abs(RemainingAt(s) - 3500) < std::abs(RemainingAt(*mid) - 3500)) {
      mid = &s;
    }
  }
  ASSERT_LE(std::abs(RemainingAt(*mid) - 3500), 20);
  EXPECT_TRUE(mid->sector.right);
  EXPECT_FALSE(mid->sector.left);

  // During "5" the sector shrinks counter-clockwise toward the top: with 30 to 45 %
  // left it reaches past 9 o'clock but not round to 6 or 3.
  int checked = 0;
  for (const Seen& s : seen_) {
    const int r = RemainingAt(s);
    if (r >= 4300 && r <= 4450) {
      ++checked;
      EXPECT_TRUE(s.sector.left) << r;
      EXPECT_FALSE(s.sector.bottom || s.sector.right) << r;
    }
  }
  EXPECT_GT(checked, 5);

  // The last frame: "1" and no sector.
  const Seen& last = seen_.back();
  EXPECT_LE(RemainingAt(last), 0);
  EXPECT_GT(RemainingAt(seen_[seen_.size() - 2]), 0);
  EXPECT_FALSE(last.sector.right || last.sector.bottom || last.sector.left);
}

TEST_F(CountdownTest, CountSoundsAtTheFirstFramesOfThreeTwoOneThenWhistleClockAndMusic) {
  StartWithCountdown();
  ASSERT_FALSE(seen_.empty());
  const auto counts = harness_.SoundEvents(SoundAction::kPlay, "start_count.mp3");
  ASSERT_EQ(counts.size(), 3u);
  int k = 0;
  for (int limit : {2999, 1999, 999}) {
    const Seen* firstOfDigit = nullptr;
    for (const Seen& s : seen_) {
      if (RemainingAt(s) <= limit) {
        firstOfDigit = &s;
        break;
      }
    }
    ASSERT_NE(firstOfDigit, nullptr);
    EXPECT_EQ(counts[k++].timeMs, firstOfDigit->timeMs) << limit;
  }

  const auto whistles = harness_.SoundEvents(SoundAction::kPlay, "whistle.mp3");
  ASSERT_EQ(whistles.size(), 1u);
  EXPECT_GE(whistles[0].timeMs, seen_.back().timeMs);
  const auto music = harness_.SoundEvents(SoundAction::kPlay, "sound/bgm.mp3");
  ASSERT_EQ(music.size(), 1u);
  EXPECT_EQ(music[0].mode, 1);  // looped
  EXPECT_TRUE(music[0].fromTop);

  // The clock runs from the full reset time.
  EXPECT_TRUE(game_->running);
  EXPECT_EQ(game_->pausedRemainingMs, 180000);
  Do([](kit::headless::Input& in) { in.KeyUp(kit::key::kSpace); });
  RunFrame();
  EXPECT_GT(game_->remainingMs, 179900);
  EXPECT_LT(game_->remainingMs, 180000);
  EXPECT_STREQ(game_->timeText, "03:00");
}

TEST_F(GameTest, WedgeCoversTheRingByProgressAndNothingOutsideZeroToHundred) {
  StartKit();
  struct Case {
    int direction;
    double progress;
    RingPoints expected;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const Case c : {Case{1, 100, {true, true, true}}, Case{0, 100, {true, true, true}},
                       Case{1, 45, {false, false, true}}, Case{0, 45, {true, false, false}},
                       Case{1, 55, {false, true, true}}, Case{0, 55, {true, true, false}},
                       Case{0, 30, {true, false, false}}, Case{1, 0.05, {false, false, false}},
                       Case{1, -1, {false, false, false}}, Case{0, 100.5, {false, false, false}},
                       Case{0, nan, {false, false, false}}}) {
    kit::ClearDrawTarget();
    DrawCountdownWedge(c.direction, kit::MakeColour(220, 220, 0), 90, c.progress);
    kit::Present();
    const RingPoints got = SectorAt(harness_.LastFrame());
    EXPECT_EQ(got.right, c.expected.right) << c.direction << " " << c.progress;
    EXPECT_EQ(got.bottom, c.expected.bottom) << c.direction << " " << c.progress;
    EXPECT_EQ(got.left, c.expected.left) << c.direction << " " << c.progress;
    if (!(c.progress >= 0.1 && c.progress <= 100)) {
      EXPECT_EQ(WhitePixels(harness_.LastFrame(), 0, 0, 640, 480), 0);
      int lit = 0;
      for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) lit += harness_.LastFrame().Pixel(x, y) != 0;
      EXPECT_EQ(lit, 0) << c.progress;
    }
  }
}

TEST_F(GameTest, CountdownDigitIsCentredWithItsTopHalfASizeAboveTheMiddle) {
  StartKit();
  kit::ClearDrawTarget();
  kit::SetFontSize(300);
  DrawCountdownDigit("3", kit::MakeColour(255, 255, 255));
  kit::Present();
  const Frame& f = harness_.LastFrame();
  int minX = 640, maxX = -1, minY = 480;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      if (f.Pixel(x, y) != 0) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
      }
  ASSERT_GE(maxX, 0);
  EXPECT_NEAR((minX + maxX) / 2.0, 320, 12);
  EXPECT_GE(minY, 95);  // the line box starts at 95; the glyph's ink a little below
  EXPECT_LT(minY, 160);
}

}  // namespace
