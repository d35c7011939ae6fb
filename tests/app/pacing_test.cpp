// Frame pacing on the headless kit's virtual clock: 30 frames per second in groups of
// 30, a small delay made up within its group, a stall followed by a fresh group.
#include <cstdint>
#include <vector>

#include "kit/input.h"
#include "program_fixture.h"

namespace {

using kit::headless::Frame;
using testing_support::ProgramTest;

// Where frame i of a run of groups lies after the run's first frame (at 0).
std::uint32_t GridMs(int i) { return (i / 30) * 1000 + (i % 30) * 1000 / 30; }

std::vector<std::uint32_t> PresentTimes(const kit::headless::Harness& h) {
  std::vector<std::uint32_t> times;
  for (int i = 0; i < h.PresentCount(); ++i) times.push_back(h.GetFrame(i).timeMs);
  return times;
}

TEST_F(ProgramTest, FramesArePacedInGroupsOfThirty) {
  harness_.KeepFrames(true);
  Close(90);
  Run();
  const std::uint32_t start = harness_.GetFrame(0).timeMs;
  for (int i = 0; i < 90; ++i) {
    ASSERT_EQ(harness_.GetFrame(i).timeMs, start + GridMs(i)) << "frame " << i;
  }
}

TEST_F(ProgramTest, PacingSurvivesTheClockWrapping) {
  for (std::uint32_t startClock : {0x7FFFFE00u, 0xFFFFFE00u}) {
    kit::headless::Harness h;
    h.KeepFrames(true);
    h.SetClock(startClock);
    h.AnswerMessageBoxes({kit::kAnswerNo});
    h.AtFrame(60, [](kit::headless::Input& in) { in.CloseWindow(); });
    EXPECT_EQ(QuillmoorMain(), 0);
    ASSERT_EQ(h.PresentCount(), 60);
    for (int i = 1; i < 60; ++i) {
      const std::uint32_t d = h.GetFrame(i).timeMs - h.GetFrame(i - 1).timeMs;
      EXPECT_GE(d, 33u) << "frame " << i << " from 0x" << std::hex << startClock;
      EXPECT_LE(d, 34u) << "frame " << i << " from 0x" << std::hex << startClock;
    }
  }
}

// The clock jumps by `delayMs` between two frames of the menu, as if the frame before
// had stalled. Up to one frame (33.3 ms) late, the frames race to catch up and the group
// keeps its schedule; later than that, the late frame starts a new group and every
// frame after it is shown for a whole frame. Also across the wrap of the 31-bit clock.
TEST_F(ProgramTest, ADelayOfMoreThanAFrameStartsANewGroup) {
  constexpr int kLateFrame = 10;  // the first frame presented after the jump
  struct Case {
    int delayMs;
    bool newGroup;
  };
  for (std::uint32_t startClock : {0x1000u, 0x7FFFFE80u}) {
    for (const Case c : {Case{33, false}, Case{34, true}, Case{700, true}}) {
      SCOPED_TRACE(::testing::Message()
                   << "delay " << c.delayMs << " ms from 0x" << std::hex << startClock);
      kit::headless::Harness h;
      h.KeepFrames(true);
      h.SetClock(startClock);
      h.AnswerMessageBoxes({kit::kAnswerNo});
      h.AtFrame(kLateFrame, [&h, c](kit::headless::Input&) {
        h.SetClock(h.Clock() + static_cast<std::uint32_t>(c.delayMs));
      });
      h.AtFrame(75, [](kit::headless::Input& in) { in.CloseWindow(); });
      ASSERT_EQ(QuillmoorMain(), 0);
      const std::vector<std::uint32_t> t = PresentTimes(h);
      ASSERT_EQ(t.size(), 75u);
      for (int i = 0; i < kLateFrame; ++i) ASSERT_EQ(t[i] - t[0], GridMs(i)) << "frame " << i;
      ASSERT_EQ(t[kLateFrame] - t[0], GridMs(kLateFrame) + static_cast<std::uint32_t>(c.delayMs));
      if (c.newGroup) {
        for (int i = kLateFrame; i < 75; ++i) {
          ASSERT_EQ(t[i] - t[kLateFrame], GridMs(i - kLateFrame)) << "frame " << i;
        }
      } else {
        // The frame after the late one follows at once; the group is back on time
        // within a few frames and keeps its schedule from there.
        EXPECT_LT(t[kLateFrame + 1] - t[kLateFrame], 33u);
        for (int i = kLateFrame + 3; i < 75; ++i) {
          ASSERT_EQ(t[i] - t[0], GridMs(i)) << "frame " << i;
        }
      }
    }
  }
}

// The End screen's gradient: (39, 39, 39) on row 0, (1, 1, 1) on row 479.
bool IsEndFrame(const Frame& f) {
  return f.Pixel(0, 0) == 0x272727u && f.Pixel(0, 479) == 0x010101u;
}

// Choosing 終了 stalls the loop twice: the enter sound plays to its end, then the menu
// fades out over 19 presents. The credits after that still run at 30 per second, their
// 151 frames over 5 seconds.
TEST_F(ProgramTest, CreditsAfterTheEnterSoundAndTheFadeRunAtThirtyPerSecond) {
  harness_.KeepFrames(true);
  Tap(2, kit::key::kUp);
  Tap(5, kit::key::kEnter);
  ASSERT_EQ(Run(), 0);
  std::vector<std::uint32_t> credits;
  for (int i = 0; i < harness_.PresentCount(); ++i) {
    if (IsEndFrame(harness_.GetFrame(i))) credits.push_back(harness_.GetFrame(i).timeMs);
  }
  ASSERT_EQ(credits.size(), 151u);
  for (std::size_t i = 1; i < credits.size(); ++i) {
    const std::uint32_t gap = credits[i] - credits[i - 1];
    EXPECT_GE(gap, 33u) << "credits frame " << i;
    EXPECT_LE(gap, 34u) << "credits frame " << i;
  }
  EXPECT_EQ(credits.back() - credits.front(), 5000u);
}

}  // namespace
