// The road of one match through the real entry: the menu's "タイマー", the countdown,
// the clock running out with its cues, a score and a banner, "top" and "はい" back to
// the menu, and the program's normal end.
#include <cstdio>
#include <string>
#include <vector>

#include "kit/input.h"
#include "program_fixture.h"
#include "settings/settings.h"

namespace {

using kit::headless::Frame;
using kit::headless::Input;
using kit::headless::SoundAction;
using testing_support::ProgramTest;

enum class Screen { kOther, kMenu, kCountdown, kClock, kTimeUp, kBanner, kEnd };

Screen Classify(const Frame& f) {
  if (f.Pixel(320, 10) == 0xE1E1FFu) return Screen::kCountdown;
  if (f.Pixel(0, 0) == 0x272727u && f.Pixel(0, 479) == 0x010101u) return Screen::kEnd;
  if (f.Pixel(380, 10) == 0x18222Cu) {
    int white = 0, timeUpRed = 0, teamRed = 0;
    for (int y = 100; y < 200; y += 2)
      for (int x = 40; x < 600; x += 2) {
        const std::uint32_t p = f.Pixel(x, y);
        white += p == 0xFFFFFFu;
        timeUpRed += p == 0xFF0000u;
        teamRed += p == 0xFF3300u;
      }
    if (timeUpRed > 0) return Screen::kTimeUp;
    if (teamRed > 0) return Screen::kBanner;
    if (white > 0) return Screen::kClock;
    return Screen::kOther;
  }
  if (f.Pixel(300, 160) != 0 || f.Pixel(10, 10) != 0) return Screen::kMenu;
  return Screen::kOther;
}

TEST_F(ProgramTest, RoadOfOneMatch) {
  settings = DefaultSettings();
  settings.resetMinutes = 0;
  settings.resetSeconds = 5;
  std::snprintf(settings.musicPath, sizeof settings.musicPath, "%s", "sound/bgm.mp3");
  std::snprintf(settings.victorySoundPath, sizeof settings.victorySoundPath, "%s",
                "sound/victory.mp3");
  ASSERT_EQ(SaveSettings(), 0);
  settings = DefaultSettings();

  harness_.SetPresentLimit(3000);
  std::vector<Screen> seen;
  harness_.OnPresent([&seen](const Frame& f) {
    const Screen s = Classify(f);
    if (seen.empty() || seen.back() != s) seen.push_back(s);
  });

  Tap(2, kit::key::kEnter);  // "タイマー"
  Tap(60, kit::key::kSpace);
  // The countdown (about 300 presents) and five seconds of clock (150 frames) later:
  Move(560, 200, 465);  // team 1 +1
  Press(561);
  Release(562);
  Move(570, 20, 270);  // team 1's V
  Press(571);
  Release(572);
  Tap(580, kit::key::kR);
  Move(590, 25, 10);  // "top"
  Press(591);
  Release(592);
  // The dialog moved the cursor away; "はい" is then clicked.
  Move(596, 200, 265);
  Press(597);
  Release(598);
  // Back on the menu: "終了" by keys, then the credits end the program.
  Tap(640, kit::key::kUp);
  Tap(644, kit::key::kEnter);
  EXPECT_EQ(Run(), 0);

  std::string trace;
  for (Screen s : seen) trace += std::to_string(static_cast<int>(s)) + " ";
  // R brings back full time, but the banner stays until its V is pressed again.
  const std::vector<Screen> road = {Screen::kMenu,   Screen::kCountdown, Screen::kClock,
                                    Screen::kTimeUp, Screen::kBanner,    Screen::kMenu,
                                    Screen::kEnd};
  std::size_t at = 0;
  for (Screen s : seen) {
    if (at < road.size() && s == road[at]) ++at;
  }
  EXPECT_EQ(at, road.size()) << "screens seen: " << trace;

  EXPECT_EQ(CountPlays("start_count.mp3"), 3);
  EXPECT_EQ(CountPlays("menu_3.mp3"), 3);
  EXPECT_EQ(CountPlays("whistle.mp3"), 2);  // start and end
  EXPECT_EQ(CountPlays("sound/bgm.mp3"), 1);
  EXPECT_EQ(CountPlays("sound/victory.mp3"), 1);
  // Leaving the timer released its seven sounds.
  EXPECT_EQ(harness_.SoundEvents(SoundAction::kRelease, "sound/bgm.mp3").size(), 1u);
}

}  // namespace
