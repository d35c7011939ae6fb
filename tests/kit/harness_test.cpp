// The kit's clocks, input and life cycle as the headless harness drives them, and the
// program's CP932 literals.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "input/input_state.h"
#include "kit/headless.h"
#include "kit/kit.h"

namespace {

using kit::headless::Harness;
using kit::headless::Input;

TEST(Cp932Literals, AreCompiledToShiftJisBytes) {
  struct Case {
    std::string literal, bytes;
  };
  for (const Case& c :
       {Case{"ソ", "\x83\x5C"}, Case{"表", "\x95\x5C"}, Case{"了解", "\x97\xB9\x89\xF0"},
        Case{"■", "\x81\xA1"}, Case{"Quillmoor", "Quillmoor"}}) {
    EXPECT_EQ(c.literal, c.bytes);
  }
}

TEST(Clock, DifferencesAreWrapSafe) {
  struct Case {
    int later, earlier, diff;
  };
  for (const Case c : {Case{100, 40, 60}, Case{40, 100, -60}, Case{5, INT_MAX - 4, 10},
                       Case{INT_MAX - 4, 5, -10}, Case{0, INT_MAX, 1}}) {
    EXPECT_EQ(kit::DiffMs(c.later, c.earlier), c.diff) << c.later << " - " << c.earlier;
  }
}

TEST(Clock, ThirtyOneBitClockIsTheCountWithTheTopBitCleared) {
  Harness h;
  h.SetClock(0xFFFFFFF0u);
  EXPECT_EQ(kit::TimerMs(), 0xFFFFFFF0u);
  EXPECT_EQ(kit::NowMs(), 0x7FFFFFF0);
  const int before = kit::NowMs();
  kit::SleepMs(40);  // across the wrap of both clocks
  EXPECT_EQ(kit::TimerMs(), 0x18u);
  EXPECT_EQ(kit::NowMs(), 0x18);
  EXPECT_EQ(kit::DiffMs(kit::NowMs(), before), 40);
}

TEST(Harness, PresentsAdvanceTheClockSixtyTimesASecond) {
  Harness h;
  h.SetClock(1000);
  ASSERT_EQ(kit::Start(), 0);
  for (int i = 0; i < 60; ++i) kit::Present();
  EXPECT_EQ(kit::TimerMs(), 2000u);
  EXPECT_EQ(h.PresentCount(), 60);
  kit::Shutdown();
}

// Frames are 1.2 MB each: earlier ones are kept only on request, the last one always,
// and the OnPresent callbacks see every one either way.
TEST(Harness, EarlierFramesAreKeptOnlyWhenAsked) {
  const std::uint32_t colours[] = {0x102030u, 0x405060u, 0x708090u, 0xA0B0C0u};
  for (const bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "kept" : "not kept");
    Harness h;
    if (keep) h.KeepFrames(true);
    std::vector<std::uint32_t> seen;
    h.OnPresent([&seen](const kit::headless::Frame& f) { seen.push_back(f.Pixel(5, 5)); });
    ASSERT_EQ(kit::Start(), 0);
    auto present = [](std::uint32_t colour) {
      kit::DrawBox(0, 0, kit::kScreenWidth, kit::kScreenHeight, colour, true);
      kit::Present();
    };
    for (int i = 0; i < 3; ++i) present(colours[i]);
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{colours[0], colours[1], colours[2]}));
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(h.HasFrame(i), keep) << i;
      if (keep) {
        EXPECT_EQ(h.GetFrame(i).Pixel(5, 5), colours[i]) << i;
      } else {
        EXPECT_THROW(h.GetFrame(i), std::out_of_range) << i;
      }
    }
    ASSERT_TRUE(h.HasFrame(2));
    const kit::headless::Frame& third = h.GetFrame(2);
    EXPECT_EQ(third.Pixel(5, 5), colours[2]);
    EXPECT_FALSE(h.HasFrame(3));
    // A kept frame stays as it was shown when the next one comes; the last one moves on.
    present(colours[3]);
    EXPECT_EQ(h.HasFrame(2), keep);
    if (keep) {
      EXPECT_EQ(third.Pixel(5, 5), colours[2]);
    }
    EXPECT_EQ(h.GetFrame(3).Pixel(5, 5), colours[3]);
    EXPECT_EQ(h.LastFrame().index, 3);
    kit::Shutdown();
  }
}

TEST(Harness, StepsArriveWithMessageProcessingByFrameOrTime) {
  Harness h;
  h.SetClock(0);
  h.AtFrame(1, [](Input& in) { in.KeyDown(kit::key::kSpace); });
  h.AtTime(100, [](Input& in) { in.MouseMove(10, 20); });
  ASSERT_EQ(kit::Start(), 0);
  std::uint8_t keys[256];
  kit::ProcessMessages();
  kit::GetKeyStates(keys);
  EXPECT_EQ(keys[kit::key::kSpace], 0);
  kit::Present();
  kit::GetKeyStates(keys);
  EXPECT_EQ(keys[kit::key::kSpace], 0) << "input arrives with message processing";
  kit::ProcessMessages();
  kit::GetKeyStates(keys);
  EXPECT_EQ(keys[kit::key::kSpace], 1);

  int x = -1, y = -1;
  kit::SleepMs(99 - static_cast<int>(kit::TimerMs()));
  kit::ProcessMessages();
  kit::GetMousePosition(&x, &y);
  EXPECT_EQ(x, 0);
  kit::SleepMs(1);
  kit::ProcessMessages();
  kit::GetMousePosition(&x, &y);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 20);
  kit::Shutdown();
}

TEST(Harness, TimeStepsRunInClockOrderAcrossTheWrap) {
  Harness h;
  h.SetClock(0xFFFFFE00u);
  std::string order;
  // Given out of order: the step after the wrap first, then two due together.
  h.AtTime(0x100u, [&order](Input&) { order += "c"; });
  h.AtTime(0xFFFFFF10u, [&order](Input&) { order += "a"; });
  h.AtTime(0xFFFFFF10u, [&order](Input&) { order += "b"; });
  ASSERT_EQ(kit::Start(), 0);
  kit::SleepMs(0x10F);  // 0xFFFFFF0F
  kit::ProcessMessages();
  EXPECT_EQ(order, "");
  kit::SleepMs(1);
  kit::ProcessMessages();
  EXPECT_EQ(order, "ab") << "a step due before the wrap is not held back by one after it";
  kit::SleepMs(0x1EF);  // 0xFF
  kit::ProcessMessages();
  EXPECT_EQ(order, "ab");
  kit::SleepMs(1);
  kit::ProcessMessages();
  EXPECT_EQ(order, "abc");
  // Both overdue when the messages are next processed: the earlier one runs first.
  h.AtTime(0x300u, [&order](Input&) { order += "e"; });
  h.AtTime(0x200u, [&order](Input&) { order += "d"; });
  kit::SleepMs(0x400);
  kit::ProcessMessages();
  EXPECT_EQ(order, "abcde");
  kit::Shutdown();
}

TEST(Harness, ClosingTheWindowIsReportedFromThenOn) {
  Harness h;
  h.AtFrame(0, [](Input& in) { in.CloseWindow(); });
  ASSERT_EQ(kit::Start(), 0);
  EXPECT_NE(kit::ProcessMessages(), 0);
  EXPECT_NE(kit::ProcessMessages(), 0);
  kit::Shutdown();
}

TEST(Harness, MessageBoxesAreAnsweredInOrderThenByTheirDefault) {
  Harness h;
  h.AnswerMessageBoxes({kit::kAnswerNo});
  EXPECT_EQ(
      kit::ShowMessageBox("a", "b", kit::MessageBoxButtons::kYesNo, kit::MessageBoxIcon::kQuestion),
      kit::kAnswerNo);
  EXPECT_EQ(
      kit::ShowMessageBox("c", "", kit::MessageBoxButtons::kYesNo, kit::MessageBoxIcon::kQuestion),
      kit::kAnswerYes);
  EXPECT_EQ(kit::ShowMessageBox("d", "", kit::MessageBoxButtons::kOk, kit::MessageBoxIcon::kNone),
            kit::kAnswerOk);
  ASSERT_EQ(h.MessageBoxes().size(), 3u);
  EXPECT_EQ(h.MessageBoxes()[0].text, "a");
  EXPECT_EQ(h.MessageBoxes()[0].caption, "b");
}

TEST(Input, WheelNotchesKeepTheirRemainder) {
  Harness h;
  // Half notches, as fine-grained wheels and touchpads send them: two make one.
  kit::detail::Input().wheelEighths += 4;
  EXPECT_EQ(kit::TakeWheelNotches(), 0);
  kit::detail::Input().wheelEighths += 4;
  EXPECT_EQ(kit::TakeWheelNotches(), 1);
  kit::detail::Input().wheelEighths -= 12;
  EXPECT_EQ(kit::TakeWheelNotches(), -1);
  EXPECT_EQ(kit::TakeWheelNotches(), 0);
  kit::detail::Input().wheelEighths -= 4;
  EXPECT_EQ(kit::TakeWheelNotches(), -1);
  h.Now([](Input& in) { in.Wheel(2); });
  EXPECT_EQ(kit::TakeWheelNotches(), 2);
  EXPECT_EQ(kit::TakeWheelNotches(), 0);
  h.Now([](Input& in) { in.Wheel(-3); });
  EXPECT_EQ(kit::TakeWheelNotches(), -3);
}

TEST(Input, AShortTapIsSeenOnceThenTheButtonIsUp) {
  Harness h;
  h.Now([](Input& in) {
    in.MouseDown(kit::kMouseRight);
    in.MouseUp(kit::kMouseRight);
  });
  EXPECT_EQ(kit::GetMouseButtons(), kit::kMouseRight);
  EXPECT_EQ(kit::GetMouseButtons(), 0);
  h.Now([](Input& in) { in.MouseDown(kit::kMouseLeft); });
  EXPECT_EQ(kit::GetMouseButtons(), kit::kMouseLeft);
  EXPECT_EQ(kit::GetMouseButtons(), kit::kMouseLeft);
}

TEST(Input, AKeyPressShorterThanAFrameIsSeenOnce) {
  Harness h;
  h.Now([](Input& in) {
    in.KeyDown(kit::key::kUp);
    in.KeyUp(kit::key::kUp);
  });
  std::uint8_t keys[256];
  kit::GetKeyStates(keys);
  EXPECT_EQ(keys[kit::key::kUp], 1);
  kit::GetKeyStates(keys);
  EXPECT_EQ(keys[kit::key::kUp], 0);
}

// A press read in its own frame counts there; one nobody read (the program was in a
// nested loop that looks at other input) is gone when the next frame begins, also for
// the mouse buttons and the wheel. What is still held stays seen.
TEST(Input, APressUnreadInItsFrameIsGoneInTheNext) {
  struct Case {
    const char* name;
    std::function<void(Input&)> press;
    std::function<bool()> seen;  // reads the input as the program would
  };
  const std::vector<Case> cases = {
      {"key",
       [](Input& in) {
         in.KeyDown(kit::key::kSpace);
         in.KeyUp(kit::key::kSpace);
       },
       [] {
         std::uint8_t keys[256];
         kit::GetKeyStates(keys);
         return keys[kit::key::kSpace] != 0;
       }},
      {"button",
       [](Input& in) {
         in.MouseDown(kit::kMouseLeft);
         in.MouseUp(kit::kMouseLeft);
       },
       [] { return kit::GetMouseButtons() != 0; }},
      {"wheel", [](Input& in) { in.Wheel(2); }, [] { return kit::TakeWheelNotches() != 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    ASSERT_EQ(kit::Start(), 0);
    h.AtFrame(0, c.press);
    kit::ProcessMessages();
    EXPECT_TRUE(c.seen()) << "read in the frame it came in";
    h.AtFrame(0, c.press);
    kit::ProcessMessages();  // a frame in which nobody reads it
    kit::Present();
    kit::ProcessMessages();
    EXPECT_FALSE(c.seen()) << "read a frame later";
    kit::Shutdown();
  }

  Harness h;
  ASSERT_EQ(kit::Start(), 0);
  h.AtFrame(0, [](Input& in) {
    in.KeyDown(kit::key::kDown);
    in.MouseDown(kit::kMouseLeft);
  });
  kit::ProcessMessages();
  kit::ProcessMessages();
  std::uint8_t keys[256];
  kit::GetKeyStates(keys);
  EXPECT_EQ(keys[kit::key::kDown], 1) << "a held key";
  EXPECT_EQ(kit::GetMouseButtons(), kit::kMouseLeft) << "a held button";
  // Half notches read every frame still add up to one.
  kit::detail::Input().wheelEighths += 4;
  EXPECT_EQ(kit::TakeWheelNotches(), 0);
  kit::ProcessMessages();
  kit::detail::Input().wheelEighths += 4;
  EXPECT_EQ(kit::TakeWheelNotches(), 1);
  kit::Shutdown();
}

TEST(Input, TypedTextReachesTheActiveFieldAsCp932AndKeysStayReadable) {
  Harness h;
  const int field = kit::MakeTextField(31, {});
  kit::SetActiveTextField(field);
  h.Now([](Input& in) {
    in.KeyDown(kit::key::kR);
    // "r表😀" in UTF-8, as the window system sends it; the emoji has no CP932 form.
    in.TypeText("r\xE8\xA1\xA8\xF0\x9F\x98\x80");
  });
  char text[32] = {};
  kit::GetTextFieldText(field, text, sizeof text);
  EXPECT_EQ(std::string(text), "r表");
  std::uint8_t keys[256];
  kit::GetKeyStates(keys);
  EXPECT_EQ(keys[kit::key::kR], 1);
  kit::DeleteTextField(field);
}

TEST(Lifecycle, AFailedStartReturnsMinusOneAndShutdownIsSafe) {
  Harness h;
  h.FailStart(true);
  EXPECT_EQ(kit::Start(), -1);
  EXPECT_FALSE(kit::IsStarted());
  kit::Shutdown();
}

TEST(Lifecycle, SwitchingTheWindowModeResetsFontAndTargetAndTheCursorDefault) {
  Harness h;
  ASSERT_EQ(kit::Start(), 0);
  EXPECT_TRUE(h.Windowed());
  const int surface = kit::MakeSurface(8, 8, true);
  kit::SetDrawTarget(surface);
  kit::SetFontSize(40);
  EXPECT_EQ(kit::ChangeWindowMode(true), 0);  // the mode in force: nothing happens
  EXPECT_EQ(kit::GetDrawTarget(), surface);
  EXPECT_EQ(kit::GetFontSize(), 40);
  kit::ChangeWindowMode(false);
  EXPECT_FALSE(h.Windowed());
  EXPECT_EQ(kit::GetDrawTarget(), -1);
  EXPECT_NE(kit::GetFontSize(), 40);
  EXPECT_FALSE(h.CursorVisible());
  kit::Shutdown();
}

}  // namespace
