// The program from the start-up question to the end, on the headless kit.
#include <algorithm>
#include <cstring>

#include "app/key_hold_frames.h"
#include "kit/input.h"
#include "program_fixture.h"

namespace {

using kit::headless::Frame;
using kit::headless::SoundAction;
using testing_support::ProgramTest;

constexpr int kEnter = kit::key::kEnter;
constexpr int kUp = kit::key::kUp;
constexpr int kDown = kit::key::kDown;
constexpr int kEsc = kit::key::kEscape;

// The End screen's gradient: (39, 39, 39) on row 0, (1, 1, 1) on row 479.
bool IsEndFrame(const Frame& f) {
  return f.Pixel(0, 0) == 0x272727u && f.Pixel(0, 479) == 0x010101u;
}

int CountEndFrames(const kit::headless::Harness& h) {
  int n = 0;
  for (int i = 0; i < h.PresentCount(); ++i) n += h.HasFrame(i) && IsEndFrame(h.GetFrame(i));
  return n;
}

// True when a pure white pixel lies in the marker column beside the item at y1.
bool MarkerAt(const Frame& f, int y1) {
  for (int y = y1; y < y1 + 20; ++y) {
    for (int x = 250; x < 272; ++x) {
      if (f.Pixel(x, y) == 0xFFFFFFu) return true;
    }
  }
  return false;
}

TEST_F(ProgramTest, StartupQuestionChoosesWindowOrFullScreen) {
  struct Case {
    int answer;
    bool windowed;
  };
  for (const Case c : {Case{kit::kAnswerNo, true}, Case{kit::kAnswerYes, false}}) {
    kit::headless::Harness h;  // a fresh kit for each run
    h.AnswerMessageBoxes({c.answer});
    h.AtFrame(2, [](kit::headless::Input& in) { in.CloseWindow(); });
    EXPECT_EQ(QuillmoorMain(), 0);
    ASSERT_GE(h.MessageBoxes().size(), 1u);
    EXPECT_EQ(h.MessageBoxes()[0].text, "フルスクリーンモードで起動しますか？");
    EXPECT_EQ(h.MessageBoxes()[0].caption, "Quillmoor");
    EXPECT_TRUE(h.MessageBoxes()[0].yesNo);
    EXPECT_EQ(h.Windowed(), c.windowed);
    EXPECT_TRUE(h.CursorVisible());
    EXPECT_EQ(h.WindowTitle(), "Quillmoor");
    EXPECT_EQ(h.PresentCount(), 2);
  }
}

TEST_F(ProgramTest, KitThatCannotStartEndsWithMinusOne) {
  harness_.FailStart(true);
  EXPECT_EQ(Run(), -1);
  EXPECT_EQ(harness_.PresentCount(), 0);
}

TEST_F(ProgramTest, StartupSoundPlaysOnce) {
  Close(1);
  Run();
  EXPECT_EQ(CountPlays("sound/system/start.mp3"), 1);
}

TEST_F(ProgramTest, MissingFontFilesAreReportedAndTheProgramGoesOn) {
  RemoveData("font");
  Close(3);
  EXPECT_EQ(Run(), 0);
  ASSERT_EQ(harness_.MessageBoxes().size(), 3u);
  EXPECT_EQ(harness_.MessageBoxes()[1].text, "フォント読込失敗");
  EXPECT_EQ(harness_.MessageBoxes()[1].caption, "");
  EXPECT_FALSE(harness_.MessageBoxes()[1].yesNo);
  EXPECT_EQ(harness_.MessageBoxes()[2].text, "タイマーフォント読込失敗");
  EXPECT_EQ(harness_.PresentCount(), 3);
}

TEST_F(ProgramTest, PackFontsRegisterWithoutNotice) {
  Close(1);
  Run();
  EXPECT_EQ(harness_.MessageBoxes().size(), 1u);
}

TEST_F(ProgramTest, EnterHeldFromTheQuestionDoesNotChoose) {
  harness_.Now([](kit::headless::Input& in) { in.KeyDown(kEnter); });
  KeyUp(3, kEnter);
  Close(6);
  Run();
  EXPECT_EQ(CountPlays("sound/system/enter.mp3"), 0);
  EXPECT_EQ(harness_.PresentCount(), 6);
}

TEST_F(ProgramTest, KeyHoldFramesCountConsecutiveFramesAndClearOnRelease) {
  std::vector<int> seen;
  harness_.OnPresent([&seen](const Frame&) { seen.push_back(KeyHoldFrames[kit::key::kR]); });
  KeyDown(2, kit::key::kR);
  KeyUp(5, kit::key::kR);
  Close(7);
  Run();
  EXPECT_EQ(seen, (std::vector<int>{0, 0, 1, 2, 3, 0, 0}));
}

TEST_F(ProgramTest, HoverSoundOncePerItemChangeAndNoneWhileResting) {
  harness_.KeepFrames(true);
  Move(2, 300, 280);  // onto item 1
  Move(4, 305, 284);  // within item 1
  Move(6, 300, 310);  // onto item 2
  Move(8, 100, 100);  // off every item: the selection stays
  Close(12);
  Run();
  EXPECT_EQ(CountPlays("sound/system/menu_4.mp3"), 2);
  EXPECT_TRUE(MarkerAt(harness_.GetFrame(11), 300));
  EXPECT_FALSE(MarkerAt(harness_.GetFrame(11), 240));
}

TEST_F(ProgramTest, UpAndDownWrapAndMoveTheCursorToTheItemCentre) {
  harness_.KeepFrames(true);
  struct Step {
    int key;
    int y1;
    int cursorX, cursorY;
  };
  const Step steps[] = {{kUp, 300, 300, 310}, {kDown, 240, 320, 250}, {kDown, 270, 300, 280}};
  std::vector<std::pair<int, int>> cursor;
  harness_.OnPresent(
      [&](const Frame&) { cursor.emplace_back(harness_.MouseX(), harness_.MouseY()); });
  int frame = 2;
  for (const Step& s : steps) {
    Tap(frame, s.key);
    frame += 3;
  }
  Close(frame);
  Run();
  frame = 2;
  for (const Step& s : steps) {
    EXPECT_TRUE(MarkerAt(harness_.GetFrame(frame), s.y1)) << "after key at frame " << frame;
    EXPECT_EQ(cursor[frame], std::make_pair(s.cursorX, s.cursorY));
    frame += 3;
  }
  // One hover sound per key; the cursor then rests on the item and adds none.
  EXPECT_EQ(CountPlays("sound/system/menu_4.mp3"), 3);
}

TEST_F(ProgramTest, UpAndDownInTheSameFrameCancelOut) {
  harness_.KeepFrames(true);
  KeyDown(2, kUp);
  KeyDown(2, kDown);
  Close(4);
  Run();
  EXPECT_TRUE(MarkerAt(harness_.GetFrame(2), 240));
  EXPECT_EQ(CountPlays("sound/system/menu_4.mp3"), 2);
}

TEST_F(ProgramTest, ButtonAlreadyDownOnArrivalDoesNotChoose) {
  Press(2);
  Move(4, 300, 310);
  Close(10);
  Run();
  EXPECT_EQ(CountPlays("sound/system/enter.mp3"), 0);
  EXPECT_EQ(harness_.PresentCount(), 10);
}

TEST_F(ProgramTest, ClickPlaysEnterToItsEndThenFadesAndChangesInTheNextFrame) {
  harness_.KeepFrames(true);
  Move(2, 300, 310);  // 終了
  Press(3);
  Release(5);
  EXPECT_EQ(Run(), 0);

  auto plays = harness_.SoundEvents(SoundAction::kPlay, "sound/system/enter.mp3");
  auto ends = harness_.SoundEvents(SoundAction::kFinished, "sound/system/enter.mp3");
  ASSERT_EQ(plays.size(), 1u);
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(plays[0].mode, 2);
  // Frame 3 is the menu's last picture, presented only after the sound has finished.
  EXPECT_GE(harness_.GetFrame(3).timeMs, ends[0].timeMs);
  EXPECT_FALSE(IsEndFrame(harness_.GetFrame(3)));

  // The fade: 19 presents of the last picture at brightness 255, 255, 241, ..., 17.
  const Frame& last = harness_.GetFrame(3);
  int wx = -1, wy = -1;
  for (int y = 300; y < 320 && wx < 0; ++y) {
    for (int x = 250; x < 272; ++x) {
      if (last.Pixel(x, y) == 0xFFFFFFu) {
        wx = x, wy = y;
        break;
      }
    }
  }
  ASSERT_GE(wx, 0) << "no white marker pixel to follow";
  for (int k = 0; k < 19; ++k) {
    const int brightness = k == 0 ? 255 : 255 - 14 * (k - 1);
    EXPECT_EQ(harness_.GetFrame(4 + k).Red(wx, wy), brightness) << "fade step " << k;
  }
  EXPECT_TRUE(IsEndFrame(harness_.GetFrame(23)));
  EXPECT_EQ(CountEndFrames(harness_), 151);
  EXPECT_EQ(harness_.PresentCount(), 23 + 151);
}

TEST_F(ProgramTest, TapShorterThanAFrameStillChooses) {
  harness_.KeepFrames(true);
  Move(2, 300, 310);
  harness_.AtFrame(3, [](kit::headless::Input& in) {
    in.MouseDown(1);
    in.MouseUp(1);
  });
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(CountPlays("sound/system/enter.mp3"), 1);
  EXPECT_EQ(CountEndFrames(harness_), 151);
}

TEST_F(ProgramTest, KeyTapShorterThanAFrameStillCounts) {
  harness_.KeepFrames(true);
  harness_.AtFrame(2, [](kit::headless::Input& in) {
    in.KeyDown(kUp);
    in.KeyUp(kUp);
  });
  Close(4);
  Run();
  EXPECT_TRUE(MarkerAt(harness_.GetFrame(2), 300));
  EXPECT_TRUE(MarkerAt(harness_.GetFrame(3), 300));
  EXPECT_EQ(CountPlays("sound/system/menu_4.mp3"), 1);
}

TEST_F(ProgramTest, EnterChoosesTheSelectedItem) {
  harness_.KeepFrames(true);
  Tap(2, kUp);  // 終了
  Tap(5, kEnter);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(CountPlays("sound/system/enter.mp3"), 1);
  EXPECT_EQ(CountEndFrames(harness_), 151);
  EXPECT_EQ(harness_.PresentCount(), 6 + 19 + 151);
}

TEST_F(ProgramTest, EscOnTheEndScreenReturnsToTheMenu) {
  harness_.KeepFrames(true);
  Tap(2, kUp);
  Tap(5, kEnter);
  // End frames start at present 25; Esc in its fifth frame.
  KeyDown(29, kEsc);
  KeyUp(30, kEsc);
  Close(40);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(CountEndFrames(harness_), 5);
  EXPECT_TRUE(IsEndFrame(harness_.GetFrame(29)));
  // The End screen has no fade-out: the menu is the very next picture, with the item
  // under the cursor (left on 終了 by the Up key) selected.
  EXPECT_TRUE(MarkerAt(harness_.GetFrame(30), 300));
  EXPECT_EQ(harness_.PresentCount(), 40);
}

TEST_F(ProgramTest, EscInTheLastEndFrameStillEnds) {
  harness_.KeepFrames(true);
  Tap(2, kUp);
  Tap(5, kEnter);
  KeyDown(25 + 150, kEsc);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(CountEndFrames(harness_), 151);
  EXPECT_EQ(harness_.PresentCount(), 25 + 151);
}

TEST_F(ProgramTest, ClosingTheWindowEndsWithoutTheFadeOut) {
  Tap(2, kEnter);  // the menu asks for the timer in frame 2
  Close(3);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(harness_.PresentCount(), 3);
}

TEST_F(ProgramTest, MenuHighlightsTheSelectedItem) {
  harness_.KeepFrames(true);
  Tap(2, kDown);  // 設定
  Close(6);
  Run();
  const Frame& first = harness_.GetFrame(1);   // item 0 selected
  const Frame& second = harness_.GetFrame(4);  // item 1 selected
  // The dark red box, screened over its own blur by the glow, in the grown rectangle's
  // corner; the other item's corner shows the background.
  EXPECT_GE(first.Red(276, 236), 30);
  EXPECT_GT(first.Red(276, 236), first.Green(276, 236) + 20);
  EXPECT_NE(first.Pixel(276, 236), second.Pixel(276, 236));
  EXPECT_GT(second.Red(276, 266), second.Green(276, 266) + 20);
  EXPECT_TRUE(MarkerAt(first, 240));
  EXPECT_FALSE(MarkerAt(first, 270));
  EXPECT_TRUE(MarkerAt(second, 270));
  // Nothing of the marker left of x = 250.
  for (int y = 270; y < 290; ++y) EXPECT_NE(second.Pixel(249, y), 0xFFFFFFu);
}

}  // namespace
