// The modal dialog driven through the headless kit: answers by mouse, presses that do
// not answer, closing the window, the state it leaves, and the panel's pixels.
#include "widgets/message_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "kit/headless.h"
#include "kit/kit.h"
#include "support/pixel_compare.h"

namespace {

using kit::headless::Frame;
using kit::headless::Harness;
using kit::headless::Input;

kit::Colour Rgb(int r, int g, int b) { return kit::MakeColour(r, g, b); }

// The fill of a button at rest and of one under the cursor. The tests read a single pixel of the
// fill to learn which button is highlighted.
const kit::Colour kButton = Rgb(42, 42, 42);
const kit::Colour kHoveredButton = Rgb(0, 52, 127);

// A fresh kit for one dialog call, keeping every frame the dialog presents.
class KitRun {
 public:
  KitRun() {
    // The tests read earlier frames through GetFrame after the dialog has returned, so they must
    // be kept from the start.
    h.KeepFrames(true);
    started_ = kit::Start() == 0;
  }
  // Runs before the harness member is destroyed, so the kit shuts down while its harness still
  // exists.
  ~KitRun() { kit::Shutdown(); }
  // A constructor cannot use ASSERT_TRUE to end a test, so each test asks here before it calls the
  // dialog.
  bool started() const { return started_; }
  Harness h;

  // After `frame` presents: the cursor to (x, y) and the buttons down.
  void PressAt(int frame, int x, int y, int buttons) {
    // The values are captured by copy because the lambda runs later, inside the dialog's loop. A
    // press set for frame n already shows in GetFrame(n), and when it answers, the black frame n +
    // 1 follows.
    h.AtFrame(frame, [=](Input& in) {
      in.MouseMove(x, y);
      in.MouseDown(buttons);
    });
  }
  void CloseAt(int frame) {
    // Closing at n leaves the panel in frames 0 to n - 1 and makes frame n the black one.
    h.AtFrame(frame, [](Input& in) { in.CloseWindow(); });
  }

 private:
  bool started_ = false;
};

int Ask(int kind) { return ShowMessageDialog("Top画面に戻りますか？", "確認", kind); }

TEST(MessageDialog, AnyMouseButtonDownInsideAButtonAnswers) {
  struct Case {
    int kind, x, y, buttons, answer;
    int boxX, boxY;  // a pixel of the answered button's fill, clear of its label
  };
  // The OK button spans x 270..370, Yes 110..300 and No 340..530, all with y 230..300. Besides
  // their middles, the cases press the outermost points that still answer, one pixel in from the
  // edges, such as (271, 231) and (369, 299). Between them they use each mouse button and a pair
  // held together.
  for (const Case& c : {
           Case{kDialogOk, 320, 265, kit::kMouseLeft, kDialogAnswerOk, 273, 233},
           Case{kDialogOk, 271, 231, kit::kMouseRight, kDialogAnswerOk, 273, 233},
           Case{kDialogOk, 369, 299, kit::kMouseMiddle, kDialogAnswerOk, 273, 233},
           Case{kDialogYesNo, 205, 265, kit::kMouseLeft, kDialogAnswerYes, 113, 233},
           Case{kDialogYesNo, 111, 231, kit::kMouseMiddle, kDialogAnswerYes, 113, 233},
           Case{kDialogYesNo, 435, 265, kit::kMouseRight, kDialogAnswerNo, 343, 233},
           Case{kDialogYesNo, 529, 299, kit::kMouseLeft | kit::kMouseRight, kDialogAnswerNo, 343,
                233},
       }) {
    KitRun run;
    ASSERT_TRUE(run.started());
    run.PressAt(0, c.x, c.y, c.buttons);
    EXPECT_EQ(Ask(c.kind), c.answer) << c.x << "," << c.y << " buttons " << c.buttons;
    // The frame of the click, with the button highlighted, then the black frame.
    ASSERT_EQ(run.h.PresentCount(), 2) << c.x << "," << c.y;
    EXPECT_EQ(run.h.GetFrame(0).Pixel(c.boxX, c.boxY), kHoveredButton) << c.x << "," << c.y;
    if (c.kind == kDialogYesNo) {
      // Only the button under the cursor may be highlighted, so the other one is read as well.
      const int otherX = c.answer == kDialogAnswerYes ? 343 : 113;
      EXPECT_EQ(run.h.GetFrame(0).Pixel(otherX, 233), kButton) << c.x << "," << c.y;
    }
  }
}

TEST(MessageDialog, PressesOnAnEdgeOrOutsideTheButtonsDoNothing) {
  struct Case {
    int kind, x, y;
  };
  // The edge coordinates themselves, such as 270 and 370, do not count as inside. (320, 312) is
  // where the dialog puts the cursor on opening, and x 300, 320 and 340 test the gap between Yes
  // and No with both of its edges.
  for (const Case& c :
       {Case{kDialogOk, 270, 265}, Case{kDialogOk, 370, 265}, Case{kDialogOk, 320, 230},
        Case{kDialogOk, 320, 300}, Case{kDialogOk, 320, 312}, Case{kDialogOk, 20, 20},
        Case{kDialogYesNo, 110, 265}, Case{kDialogYesNo, 300, 265}, Case{kDialogYesNo, 320, 265},
        Case{kDialogYesNo, 340, 265}, Case{kDialogYesNo, 205, 230}, Case{kDialogYesNo, 435, 300},
        Case{kDialogYesNo, 530, 265}}) {
    KitRun run;
    ASSERT_TRUE(run.started());
    run.PressAt(0, c.x, c.y, kit::kMouseLeft | kit::kMouseRight | kit::kMouseMiddle);
    // None of these presses answers, so closing the window is what ends the dialog's loop. The
    // count of 4 is three frames with the panel and the black one.
    run.CloseAt(3);
    EXPECT_EQ(Ask(c.kind), kDialogClosed) << c.x << "," << c.y;
    EXPECT_EQ(run.h.PresentCount(), 4) << c.x << "," << c.y;
    // No button is highlighted either: the cursor is over none.
    const int boxes[2] = {c.kind == kDialogOk ? 273 : 113, 343};
    for (int i = 0; i < (c.kind == kDialogOk ? 1 : 2); ++i) {
      // Frame 2 is the last with the panel, after the press has been held for three frames.
      EXPECT_EQ(run.h.GetFrame(2).Pixel(boxes[i], 233), kButton) << c.x << "," << c.y;
    }
  }
}

// The click that opened the dialog is still held: it answers only once the cursor is
// moved into a button, and then in that very pass.
TEST(MessageDialog, AButtonHeldFromBeforeAnswersOnlyWhenMovedIntoABox) {
  KitRun run;
  ASSERT_TRUE(run.started());
  // Now applies the input before the dialog is called, so the button is already down when it
  // opens.
  run.h.Now([](Input& in) {
    in.MouseMove(205, 265);  // over "はい" once the dialog is up
    in.MouseDown(kit::kMouseLeft);
  });
  int firstX = -1, firstY = -1;
  run.h.OnPresent([&](const Frame& f) {
    // Read during the first present, this shows that the dialog has moved the cursor to (320,
    // 312), below both buttons. Otherwise the held button would have answered Yes right away.
    if (f.index == 0) kit::GetMousePosition(&firstX, &firstY);
  });
  run.h.AtFrame(3, [](Input& in) { in.MouseMove(435, 265); });
  // There is no new press after the move to (435, 265). What counts is a button being down inside
  // the box, not the moment it goes down.
  EXPECT_EQ(Ask(kDialogYesNo), kDialogAnswerNo);
  EXPECT_EQ(firstX, 320);
  EXPECT_EQ(firstY, 312);
  // Three frames without a highlight, the one with No highlighted, and the black one.
  ASSERT_EQ(run.h.PresentCount(), 5);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(run.h.GetFrame(i).Pixel(113, 233), kButton) << "frame " << i;
    EXPECT_EQ(run.h.GetFrame(i).Pixel(343, 233), kButton) << "frame " << i;
  }
  EXPECT_EQ(run.h.GetFrame(3).Pixel(343, 233), kHoveredButton);
}

bool AllBlack(const Frame& frame) {
  return std::all_of(frame.pixels.begin(), frame.pixels.end(),
                     [](std::uint32_t p) { return (p & 0xFFFFFFu) == 0; });
}

TEST(MessageDialog, LeavesABlackFrameSize20AndTheCallersBlendMode) {
  struct Case {
    // closeAfter counts just when closeWindow is set; the other case presses OK at frame 1.
    bool closeWindow;
    int closeAfter;
    int answer;
  };
  for (const Case& c : {Case{false, 0, kDialogAnswerOk}, Case{true, 0, kDialogClosed},
                        Case{true, 2, kDialogClosed}}) {
    KitRun run;
    ASSERT_TRUE(run.started());
    kit::DrawBox(0, 0, 640, 480, Rgb(200, 100, 50), true);
    // Settings the dialog would not choose itself, so the checks can tell what it restores from
    // what it leaves changed. The blend mode and its parameter come back, while the font size ends
    // at 20 and not at 33.
    kit::SetBlendMode(kit::BlendMode::kAdditive, 99);
    kit::SetFontSize(33);
    if (c.closeWindow) {
      run.CloseAt(c.closeAfter);
    } else {
      run.PressAt(1, 320, 265, kit::kMouseLeft);
    }
    EXPECT_EQ(ShowMessageDialog("設定ファイルをセーブしました。", "セーブ完了", kDialogOk),
              c.answer);
    EXPECT_TRUE(AllBlack(run.h.LastFrame())) << "close " << c.closeWindow << " " << c.closeAfter;
    // The back buffer must be black as well, not just the frame that was presented.
    EXPECT_EQ(kit::ReadPixel(300, 200), 0u);
    kit::BlendMode mode;
    int param = 0;
    kit::GetBlendMode(&mode, &param);
    EXPECT_EQ(mode, kit::BlendMode::kAdditive);
    EXPECT_EQ(param, 99);
    EXPECT_EQ(kit::GetFontSize(), 20);
    EXPECT_EQ(kit::GetDrawTarget(), -1);
    if (c.closeWindow) {
      // The cursor stays where the dialog put it, since nothing moved it. The OK case is left out
      // because its press moved the cursor to the button.
      EXPECT_EQ(run.h.MouseX(), 320);
      EXPECT_EQ(run.h.MouseY(), 312);
      EXPECT_EQ(run.h.PresentCount(), c.closeAfter + 1);
    }
  }
}

TEST(MessageDialog, OtherKindsReturnMinusOneAtOnce) {
  // None of these is kDialogOk or kDialogYesNo.
  for (const int kind : {1, 2, 3, 5, -1}) {
    KitRun run;
    ASSERT_TRUE(run.started());
    run.h.Now([](Input& in) { in.MouseMove(10, 10); });
    kit::DrawBox(0, 0, 640, 480, Rgb(200, 100, 50), true);
    EXPECT_EQ(Ask(kind), -1) << kind;
    // No frame, no moved cursor and no darkened picture together show that the kind is checked
    // before the dialog touches anything.
    EXPECT_EQ(run.h.PresentCount(), 0) << kind;
    EXPECT_EQ(run.h.MouseX(), 10) << kind;
    EXPECT_EQ(kit::ReadPixel(5, 5), Rgb(200, 100, 50)) << "not darkened, kind " << kind;
  }
}

// Checks that the white pixels of the frame in (x1, y1)-(x2, y2) are exactly those of
// the text drawn by the kit at (x, y) at the given size. Draws on the back buffer.
void ExpectTextAt(const Frame& f, int x1, int y1, int x2, int y2, const char* text, int size, int x,
                  int y) {
  kit::SetDrawTargetToBackBuffer();
  // The caller's blend mode and older drawing would change which pixels end up white, so both are
  // cleared before the reference text is drawn.
  kit::SetBlendMode(kit::BlendMode::kNone, 255);
  kit::ClearDrawTarget();
  kit::SetFontSize(size);
  kit::DrawText(x, y, text, Rgb(255, 255, 255));
  const testing_support::Picture expected = testing_support::PictureOfDrawTarget();
  int inked = 0;
  for (int py = y1; py < y2; ++py) {
    for (int px = x1; px < x2; ++px) inked += expected.At(px, py) == Rgb(255, 255, 255);
  }
  // Makes sure the reference has text inside the box; with a wrong position both sides could be
  // without white and still agree.
  EXPECT_GT(inked, 20) << "text at " << x << "," << y;
  // Only the white pixels count: the reference has no panel behind its text.
  const auto sameInk = [](std::uint32_t a, std::uint32_t e) {
    return (a == 0xFFFFFFu) == (e == 0xFFFFFFu);
  };
  EXPECT_TRUE(testing_support::PicturesMatch(
      f, expected, {x1, y1, x2, y2}, "text at " + std::to_string(x) + "," + std::to_string(y),
      sameInk));
}

int HalfWidth(const char* text, int size) {
  // Measuring depends on the current font size, so this sets it and leaves it changed;
  // ExpectTextAt sets its own size again. An odd width is halved rounding down, and the expected
  // positions rely on that.
  kit::SetFontSize(size);
  return kit::GetTextWidth(text, -1) / 2;
}

// Alpha 127 towards black: c + (0 - c) * 127 / 255, so (200, 100, 50) becomes
// (101, 51, 26).
TEST(MessageDialog, PanelOverTheDarkenedPicture) {
  KitRun run;
  ASSERT_TRUE(run.started());
  kit::DrawBox(0, 0, 640, 480, Rgb(200, 100, 50), true);
  // Frames 0 and 1 show the panel with the cursor off the button, frame 2 the highlighted button
  // and frame 3 is black.
  run.PressAt(2, 320, 265, kit::kMouseLeft);
  const char* caption = "セーブ完了";
  const char* message = "設定ファイルをセーブしました。";
  EXPECT_EQ(ShowMessageDialog(message, caption, kDialogOk), kDialogAnswerOk);
  ASSERT_EQ(run.h.PresentCount(), 4);
  const Frame& f = run.h.GetFrame(0);
  // For red, 200 * 127 / 255 is 99 after rounding down, and 200 - 99 = 101. In the same way 100 -
  // 49 = 51 and 50 - 24 = 26.
  const kit::Colour darkened = Rgb(101, 51, 26);
  struct Case {
    int x, y;
    kit::Colour expected;
    const char* what;
  };
  // The points go from the outside in: the outer frame has its corners at (80, 120) and (559,
  // 319), the body frame at (85, 125) and (554, 314). The band between them still shows the
  // darkened picture, so the panel does not fill it. Inside come the caption bar down to y = 159,
  // a black rule at 160 and the body from 161.
  for (const Case& c : {
           Case{10, 10, darkened, "around the panel"},
           Case{79, 200, darkened, "left of the panel"},
           Case{560, 200, darkened, "right of the panel"},
           Case{300, 320, darkened, "below the panel"},
           Case{80, 120, Rgb(225, 225, 255), "outer frame"},
           Case{559, 319, Rgb(225, 225, 255), "outer frame"},
           Case{300, 120, Rgb(225, 225, 255), "outer frame"},
           Case{81, 200, darkened, "band between the frames"},
           Case{84, 200, darkened, "band between the frames"},
           Case{300, 123, darkened, "band between the frames"},
           Case{555, 316, darkened, "band between the frames"},
           Case{85, 125, Rgb(127, 127, 255), "body frame"},
           Case{554, 314, Rgb(127, 127, 255), "body frame"},
           Case{90, 130, Rgb(0, 44, 120), "caption bar"},
           Case{549, 159, Rgb(0, 44, 120), "caption bar"},
           Case{100, 160, Rgb(0, 0, 0), "rule under the caption bar"},
           Case{549, 160, Rgb(0, 0, 0), "rule under the caption bar"},
           Case{100, 161, Rgb(39, 39, 39), "body"},
           Case{549, 310, Rgb(39, 39, 39), "body"},
           Case{270, 230, Rgb(0, 0, 0), "button outline"},
           Case{369, 299, Rgb(0, 0, 0), "button outline"},
           Case{273, 233, kButton, "button not hovered"},
           Case{370, 265, Rgb(39, 39, 39), "body right of the button"},
       }) {
    EXPECT_EQ(f.Pixel(c.x, c.y), c.expected) << c.what << " at " << c.x << "," << c.y;
  }
  EXPECT_EQ(run.h.GetFrame(2).Pixel(273, 233), kHoveredButton);

  // The three boxes do not overlap, so each holds the white pixels of one text alone. All three
  // texts are centred on x = 320, the middle of the 640-pixel picture.
  ExpectTextAt(f, 85, 125, 555, 160, caption, 24, 320 - HalfWidth(caption, 24), 130);
  ExpectTextAt(f, 85, 161, 555, 229, message, 20, 320 - HalfWidth(message, 20), 190);
  ExpectTextAt(f, 271, 231, 369, 299, "了解", 20, 320 - HalfWidth("了解", 20), 255);
}

TEST(MessageDialog, YesNoLabelsAreCentredInTheirButtons) {
  KitRun run;
  ASSERT_TRUE(run.started());
  // Frame 0 is enough for the labels; closing at frame 1 ends the dialog, and its answer does not
  // matter here.
  run.CloseAt(1);
  Ask(kDialogYesNo);
  const Frame& f = run.h.GetFrame(0);
  // The centres are the middles of the buttons: (110 + 300) / 2 = 205 and (340 + 530) / 2 = 435.
  ExpectTextAt(f, 111, 231, 299, 299, "はい", 20, 205 - HalfWidth("はい", 20), 255);
  ExpectTextAt(f, 341, 231, 529, 299, "いいえ", 20, 435 - HalfWidth("いいえ", 20), 255);
  EXPECT_EQ(f.Pixel(300, 265), Rgb(39, 39, 39)) << "body between the buttons";
  // The outline's last column is x = 299, one less than the edge at 300 that the press tests use.
  EXPECT_EQ(f.Pixel(299, 265), Rgb(0, 0, 0)) << "yes outline";
  EXPECT_EQ(f.Pixel(340, 265), Rgb(0, 0, 0)) << "no outline";
}

}  // namespace
