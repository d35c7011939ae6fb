// Keys and clicks made while a nested loop runs (the "top" question, the start
// countdown) end with it: through the real entry, none of them acts on the screen after
// the loop, whether it was shorter than a frame or spanned a few.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "kit/input.h"
#include "program_fixture.h"
#include "settings/settings.h"

namespace {

using kit::headless::Frame;
using kit::headless::Input;
using testing_support::ProgramTest;

bool IsDialogFrame(const Frame& f) {
  return f.Pixel(90, 130) == 0x002C78u && f.Pixel(550, 155) == 0x002C78u;
}
bool IsCountdownFrame(const Frame& f) { return f.Pixel(320, 10) == 0xE1E1FFu; }
bool IsConfigFrame(const Frame& f) {
  return f.Pixel(55, 95) == 0x00C800u && f.Pixel(585, 145) == 0x00C800u;
}

class NestedLoopInputTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    // The pack's sounds: no notice before the timer screen.
    std::snprintf(settings.musicPath, sizeof settings.musicPath, "%s", "sound/bgm.mp3");
    std::snprintf(settings.victorySoundPath, sizeof settings.victorySoundPath, "%s",
                  "sound/victory.mp3");
    ASSERT_EQ(SaveSettings(), 0);
    settings = DefaultSettings();
    harness_.SetPresentLimit(1500);
    harness_.OnPresent([this](const Frame& f) {
      if (IsDialogFrame(f)) dialogFrames_.push_back(f.index);
      if (IsCountdownFrame(f)) countdownFrames_.push_back(f.index);
      if (IsConfigFrame(f)) configFrames_.push_back(f.index);
    });
    Tap(2, kit::key::kEnter);  // "タイマー"
  }

  // A key pressed at `frame`: let go in the same frame (`frames` 0) or that many later.
  void KeyPress(int frame, int code, int frames) {
    if (frames == 0) {
      harness_.AtFrame(frame, [code](Input& in) {
        in.KeyDown(code);
        in.KeyUp(code);
      });
    } else {
      KeyDown(frame, code);
      KeyUp(frame + frames, code);
    }
  }
  void Click(int frame, int x, int y) {
    Move(frame, x, y);
    Press(frame + 1);
    Release(frame + 2);
  }
  bool DialogShownAt(int frame) const {
    for (int f : dialogFrames_)
      if (f == frame) return true;
    return false;
  }

  std::vector<int> dialogFrames_, countdownFrames_, configFrames_;
};

// "top", keys while the question waits, then its answer; the keys are let go in the
// frame they were pressed in (0) or two frames later.
class TopQuestionKeysTest : public NestedLoopInputTest,
                            public ::testing::WithParamInterface<int> {};

TEST_P(TopQuestionKeysTest, SpaceThenNoDoesNotStartTheCountdown) {
  Click(60, 25, 10);
  KeyPress(70, kit::key::kSpace, GetParam());
  Click(80, 435, 265);  // "いいえ"
  Close(300);
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(DialogShownAt(70) && DialogShownAt(78)) << "the question was not up";
  EXPECT_TRUE(countdownFrames_.empty()) << "countdown from frame " << countdownFrames_[0];
  EXPECT_EQ(CountPlays("start_count.mp3"), 0);
}

TEST_P(TopQuestionKeysTest, DownAndEnterThenYesOpensTheMenuAndItStays) {
  Click(60, 25, 10);
  KeyPress(70, kit::key::kDown, GetParam());
  KeyPress(74, kit::key::kEnter, GetParam());
  Click(80, 200, 265);  // "はい"
  Close(300);
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(DialogShownAt(70) && DialogShownAt(78)) << "the question was not up";
  EXPECT_TRUE(configFrames_.empty()) << "settings screen at frame " << configFrames_[0];
  // Once for "タイマー"; not again for an item chosen by the keys.
  EXPECT_EQ(CountPlays("enter.mp3"), 1);
}

INSTANTIATE_TEST_SUITE_P(PressLength, TopQuestionKeysTest, ::testing::Values(0, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return info.param == 0 ? std::string("WithinAFrame")
                                                  : std::string("OverTwoFrames");
                         });

// A click on "top" while the start countdown runs (no one reads the mouse then) does not
// open the question once the clock runs.
TEST_F(NestedLoopInputTest, AClickDuringTheStartCountdownDoesNotActAfterIt) {
  Tap(60, kit::key::kSpace);
  Move(150, 25, 10);
  harness_.AtFrame(151, [](Input& in) {
    in.MouseDown(kit::kMouseLeft);
    in.MouseUp(kit::kMouseLeft);
  });
  Press(200);
  Release(202);
  // The cursor stays on "top" after the countdown.
  Close(500);
  EXPECT_EQ(Run(), 0);
  ASSERT_FALSE(countdownFrames_.empty());
  EXPECT_LE(countdownFrames_.front(), 151);
  EXPECT_GE(countdownFrames_.back(), 202) << "the clicks came after the countdown";
  EXPECT_TRUE(dialogFrames_.empty()) << "question at frame " << dialogFrames_[0];
}

}  // namespace
