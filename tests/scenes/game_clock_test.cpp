// The timer screen's clock: entering the screen, the split of the shown time, pausing,
// the time cues, and 32-bit wrap-around of the clock and of the reset time.
#include <climits>
#include <cstring>

#include "game_fixture.h"
#include "widgets/drop_down_list.h"
#include "widgets/toggle_switch.h"

namespace {

using kit::headless::SoundAction;
using testing_support::GameTest;

TEST_F(GameTest, EnteringWithoutSettingsFileShowsLoadingThenTheNoticeAndUsesDefaults) {
  harness_.KeepFrames(true);
  AnswerDialogAt(320, 265);  // "了解"
  Enter();
  // The first present is the loading screen: "Loading..." at the bottom right.
  const kit::headless::Frame& loading = harness_.GetFrame(0);
  bool whiteBottomRight = false;
  for (int y = 440; y < 470; ++y)
    for (int x = 500; x < 630; ++x) whiteBottomRight |= loading.Pixel(x, y) == 0xFFFFFFu;
  EXPECT_TRUE(whiteBottomRight);
  EXPECT_EQ(loading.Pixel(100, 100), 0u);
  // Then the notice: its caption bar is (0, 44, 120).
  ASSERT_GE(harness_.PresentCount(), 3);
  EXPECT_EQ(harness_.GetFrame(1).Pixel(320, 140), 0x002C78u);
  EXPECT_EQ(harness_.LastFrame().Pixel(320, 140), 0u);  // the dialog's black last frame

  RunFrame();
  EXPECT_EQ(game_->resetMs, 180000);
  EXPECT_STREQ(game_->timeText, "03:00");
  EXPECT_EQ(minuteTensList.selected, 0);
  EXPECT_EQ(minuteUnitsList.selected, 3);
  EXPECT_EQ(countdownSwitch.value, 1);
  // The default paths name a folder: both sounds fail to load, quietly.
  EXPECT_EQ(harness_.SoundEvents(SoundAction::kLoadFailed, "sound/").size(), 2u);
}

TEST_F(GameTest, SettingsFileGivesResetTimeDigitsAndSoundsWithoutNotice) {
  WriteSettings(10, 26);
  Enter();
  EXPECT_EQ(harness_.PresentCount(), 1);  // only the loading screen
  EXPECT_EQ(game_->resetMs, 626000);
  EXPECT_EQ(minuteTensList.selected, 1);
  EXPECT_EQ(minuteUnitsList.selected, 0);
  EXPECT_EQ(secondTensList.selected, 2);
  EXPECT_EQ(secondUnitsList.selected, 6);
  ASSERT_EQ(minuteTensList.items.size(), 6u);
  ASSERT_EQ(minuteUnitsList.items.size(), 10u);
  EXPECT_STREQ(minuteUnitsList.items[9], "9");
  EXPECT_EQ(harness_.SoundEvents(SoundAction::kLoad, "sound/bgm.mp3").size(), 1u);
  EXPECT_EQ(harness_.SoundEvents(SoundAction::kLoad, "sound/victory.mp3").size(), 1u);
  RunFrame();
  EXPECT_STREQ(game_->timeText, "10:26");
}

TEST_F(GameTest, ShownTimeCountsWholeSecondsRoundedUp) {
  WriteSettings(3, 0);
  Enter();
  struct Case {
    std::int32_t remaining;
    const char* text;
  };
  for (const Case c :
       {Case{180000, "03:00"}, Case{179999, "03:00"}, Case{3000, "00:03"}, Case{2001, "00:03"},
        Case{1000, "00:01"}, Case{1, "00:01"}, Case{59001, "01:00"}, Case{3599001, "00:00"}}) {
    game_->remainingMs = c.remaining;
    game_->AdvanceClock();
    EXPECT_STREQ(game_->timeText, c.text) << c.remaining;
  }
  // 59:59.001 rounds up into the hours, which are never shown.
  EXPECT_EQ(game_->hours, 1);
}

TEST_F(GameTest, PausingAt83400ShowsOneTwentyFourAndResumesFromThere) {
  WriteSettings(1, 30);
  Enter();
  game_->ResumeClock();
  kit::SleepMs(6600);
  game_->PauseClock();
  game_->AdvanceClock();
  EXPECT_EQ(game_->remainingMs, 83400);
  EXPECT_STREQ(game_->timeText, "01:24");
  kit::SleepMs(5000);  // paused: nothing moves
  game_->AdvanceClock();
  EXPECT_EQ(game_->remainingMs, 83400);
  game_->ResumeClock();
  kit::SleepMs(400);
  game_->AdvanceClock();
  EXPECT_EQ(game_->remainingMs, 83000);
  EXPECT_STREQ(game_->timeText, "01:23");
}

TEST_F(GameTest, ThreeSecondResetWarnsAtOnceAndTheOtherCuesFollowOnce) {
  WriteSettings(0, 3);
  Enter();
  RunFrame();
  EXPECT_EQ(Plays("menu_3.mp3"), 1);  // standing at full time already shows 3
  Frames(5);
  EXPECT_EQ(Plays("menu_3.mp3"), 1);
  ClickAt(555, 10);  // countdown OFF
  TapKey(kit::key::kSpace);
  EXPECT_TRUE(game_->running);
  Frames(100);
  EXPECT_FALSE(game_->running);
  EXPECT_EQ(game_->remainingMs, 0);
  EXPECT_EQ(Plays("menu_3.mp3"), 3);
  EXPECT_EQ(Plays("whistle.mp3"), 1);
  // Each cue stops the music (never started here, so only the stop is logged).
  EXPECT_GE(harness_.SoundEvents(SoundAction::kStop, "sound/bgm.mp3").size(), 4u);

  // Run out: Space does nothing, R brings back full time and the cues.
  const int clicks = Plays("enter.mp3");
  TapKey(kit::key::kSpace);
  EXPECT_FALSE(game_->running);
  EXPECT_EQ(Plays("enter.mp3"), clicks);
  TapKey(kit::key::kR);
  EXPECT_EQ(game_->remainingMs, 3000);
  EXPECT_EQ(Plays("menu_3.mp3"), 4);
  TapKey(kit::key::kSpace);
  Frames(100);
  EXPECT_EQ(Plays("menu_3.mp3"), 6);
  EXPECT_EQ(Plays("whistle.mp3"), 2);
}

TEST_F(GameTest, ZeroResetTimeWhistlesAtOnceAndRunsOutAgainAfterTheCountdown) {
  WriteSettings(0, 0);
  Enter();
  RunFrame();
  EXPECT_EQ(Plays("whistle.mp3"), 1);
  EXPECT_EQ(game_->remainingMs, 0);
  // Full time is 0 here, so Space runs the countdown, which starts the clock at 0.
  Do([](kit::headless::Input& in) { in.KeyDown(kit::key::kSpace); });
  RunFrame();
  EXPECT_EQ(Plays("start_count.mp3"), 3);
  EXPECT_TRUE(game_->running);
  Do([](kit::headless::Input& in) { in.KeyUp(kit::key::kSpace); });
  RunFrame();
  EXPECT_FALSE(game_->running);
  EXPECT_EQ(game_->remainingMs, 0);
  EXPECT_EQ(Plays("whistle.mp3"), 2);  // the start whistle; the end cue was spent
}

TEST_F(GameTest, MatchAcrossTheClockWrapCountsDownWithoutAJump) {
  WriteSettings(0, 10);
  harness_.SetClock(0xFFFFFFFFu - 3000u);
  Enter();
  ClickAt(555, 10);  // countdown OFF
  TapKey(kit::key::kSpace);
  ASSERT_TRUE(game_->running);
  std::int32_t last = game_->remainingMs;
  bool crossed = false;
  for (int i = 0; i < 400 && game_->running; ++i) {
    const std::uint32_t before = kit::TimerMs();
    RunFrame();
    crossed |= kit::TimerMs() < before;
    if (!game_->running) break;
    EXPECT_LE(game_->remainingMs, last);
    EXPECT_GE(game_->remainingMs, last - 40) << "a jump at frame " << i;
    last = game_->remainingMs;
  }
  EXPECT_TRUE(crossed);
  EXPECT_EQ(game_->remainingMs, 0);
  EXPECT_EQ(Plays("whistle.mp3"), 1);
}

TEST_F(GameTest, AnyStoredResetTimeGivesTwosComplementMillisecondsWithoutOverflow) {
  struct Case {
    std::int32_t minutes, seconds, resetMs;
  };
  for (const Case c : {Case{35792, 0, -2147447296}, Case{-1, 0, -60000}, Case{INT_MAX, 59, -1000},
                       Case{INT_MIN, INT_MIN, 0}, Case{0, -1, -1000}, Case{99, 99, 6039000}}) {
    WriteSettings(c.minutes, c.seconds);
    StartKit();
    Game game(&changer_);
    game.Initialize();
    game.Update();
    kit::ClearDrawTarget();
    game.Draw();
    EXPECT_EQ(game.resetMs, c.resetMs) << c.minutes << ":" << c.seconds;
    // Starting and running a little must not misbehave either.
    game.ResumeClock();
    kit::SleepMs(1500);
    game.AdvanceClock();
    EXPECT_LT(std::strlen(game.timeText), sizeof game.timeText);
    game.Finalize();
    kit::Shutdown();
  }
}

}  // namespace

namespace {

// A music path with Japanese characters, as the settings screen stores it (CP932), names
// a file whose name the file system holds in UTF-8.
TEST_F(GameTest, JapaneseMusicPathFromSettingsLoadsAndPlays) {
  namespace fs = std::filesystem;
  const fs::path folder = work_ / fs::path(u8"音楽");
  fs::create_directory(folder);
  fs::copy_file(fs::path(QUILLMOOR_PACK_DIR) / "sound" / "bgm.mp3",
                folder / fs::path(u8"試合の曲.mp3"));
  settings = DefaultSettings();
  settings.resetMinutes = 1;
  std::snprintf(settings.musicPath, sizeof settings.musicPath, "%s", "音楽/試合の曲.mp3");
  ASSERT_EQ(SaveSettings(), 0);
  settings = DefaultSettings();

  Enter();
  RunFrame();
  EXPECT_TRUE(harness_.SoundEvents(SoundAction::kLoadFailed, ".mp3").empty());
  TapKey(kit::key::kSpace);  // through the countdown, which starts the music
  const auto plays = harness_.SoundEvents(SoundAction::kPlay, "試合の曲.mp3");
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_EQ(plays[0].mode, 1);
}

}  // namespace
