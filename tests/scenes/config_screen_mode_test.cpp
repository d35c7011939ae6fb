// F and W on the settings screen: a live switch to full screen and back, after which
// the screen's font choices are re-applied (face "MSゴシック", which no system here has,
// so the kit's fallback draws) and every text still draws, on this screen and the next.
#include <string>
#include <vector>

#include "kit/input.h"
#include "kit/text.h"
#include "scenes/config_fixture.h"

namespace {

using kit::headless::Frame;
using testing_support::ConfigTest;

struct Seen {
  bool windowed;
  bool cursorVisible;
  std::string face;
};

// Bright pixels in a box: text ink on the dark or coloured background.
int CountInk(const Frame& f, int x1, int y1, int x2, int y2) {
  int n = 0;
  for (int y = y1; y < y2; ++y)
    for (int x = x1; x < x2; ++x) n += f.Red(x, y) > 160 && f.Green(x, y) > 160;
  return n;
}

TEST_F(ConfigTest, FAndWSwitchLiveAndTheFaceHoldsInEveryScene) {
  std::vector<Seen> seen;
  harness_.OnPresent([&](const Frame&) {
    seen.push_back({harness_.Windowed(), harness_.CursorVisible(), kit::GetFontFace()});
  });
  EnterConfig();
  KeyDown(27, kit::key::kF);  // held for two frames: acts in both
  KeyUp(29, kit::key::kF);
  KeyDown(31, kit::key::kW);
  KeyUp(32, kit::key::kW);
  MoveTo(34, TopPoint());
  Press(34);
  const int next = AnswerDialog(34, YesButton());
  Close(next + 4);
  Run();

  ASSERT_EQ(seen.size(), static_cast<std::size_t>(next + 4));
  EXPECT_TRUE(seen[kFirstFrame].windowed);
  EXPECT_EQ(seen[kFirstFrame].face, "ぼくたちのゴシック");
  for (int i : {27, 28, 29, 30}) {
    EXPECT_FALSE(seen[i].windowed) << i;
    EXPECT_TRUE(seen[i].cursorVisible) << i;
    EXPECT_EQ(seen[i].face, "MSゴシック") << i;
  }
  for (int i = 31; i < next + 4; ++i) {
    EXPECT_TRUE(seen[i].windowed) << i;
    EXPECT_TRUE(seen[i].cursorVisible) << i;
    EXPECT_EQ(seen[i].face, "MSゴシック") << i;
  }
  // The menu draws after the switch too.
  EXPECT_FALSE(IsConfigFrame(harness_.GetFrame(next + 1)));

  // Every text still draws in the fallback face, Japanese included.
  const Frame& before = harness_.GetFrame(kFirstFrame);
  for (int i : {28, 33}) {
    const Frame& after = harness_.GetFrame(i);
    ASSERT_TRUE(IsConfigFrame(after)) << i;
    struct Box {
      const char* what;
      int x1, y1, x2, y2;
    };
    for (const Box& b :
         {Box{"設定画面", 250, 30, 390, 52}, Box{"Press F:", 100, 100, 400, 120},
          Box{"Press W:", 100, 120, 400, 140}, Box{"フィールドセット", 200, 310, 440, 336},
          Box{"SAVE", 280, 418, 360, 442}}) {
      const int inkBefore = CountInk(before, b.x1, b.y1, b.x2, b.y2);
      const int inkAfter = CountInk(after, b.x1, b.y1, b.x2, b.y2);
      EXPECT_GT(inkBefore, 20) << b.what;
      EXPECT_GT(inkAfter, inkBefore / 2) << b.what << " in frame " << i;
    }
  }
}

TEST_F(ConfigTest, TypingTheLetterFIntoAPathAlsoSwitchesToFullScreen) {
  EnterConfig();
  ClickAt(27, MusicPoint());
  // Typing on a real keyboard sends the key and the character.
  harness_.AtFrame(29, [](kit::headless::Input& in) {
    in.KeyDown(kit::key::kF);
    in.TypeText("f");
  });
  KeyUp(30, kit::key::kF);
  Tap(31, kit::key::kEnter);
  Close(34);
  Run();
  EXPECT_STREQ(settings.musicPath, "sound/f");
  EXPECT_FALSE(harness_.Windowed());
}

}  // namespace
