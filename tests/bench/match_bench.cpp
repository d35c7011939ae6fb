// Cost of the timer screen's frames on the headless kit with the default data pack:
// one frame (update, clear, draw, present) with the clock running, in the frames whose
// shown time is the previous frame's and in the frame where a new second shows, and one
// frame of the start countdown with a full sector. Compare with BM_ClearAndPresent, the
// bare frame, in the same run (scripts/measure/match_frame_ratios.sh does).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "app/key_hold_frames.h"
#include "app/scene_mgr.h"
#include "draw/draw_record.h"
#include "kit/headless.h"
#include "kit/kit.h"
#include "scenes/game.h"

namespace {

// Arg 1: the kit records drawing and skips frames that show nothing new, as the program
// runs; arg 0: it draws every call at once, as it did before it recorded.
void UseRecording(benchmark::State& state) {
  kit::detail::SetDrawRecording(state.range(0) != 0);
  state.SetLabel(state.range(0) != 0 ? "recorded" : "drawn at once");
}

// The program on the timer screen with the clock running, as after Space and the start
// countdown with the pack's default Settings.dat (music playing).
class MatchRun {
 public:
  MatchRun() {
    if (chdir(QUILLMOOR_PACK_DIR) != 0) {
      error_ = "cannot enter the data pack's folder";
      return;
    }
    // Without it the timer screen would wait for its notice to be answered.
    if (access("Settings.dat", R_OK) != 0) {
      error_ = "no Settings.dat in the data pack (build the data_pack target)";
      return;
    }
    kit::Start();
    kit::RegisterPrivateFont("font/bokutachi.otf");
    kit::RegisterPrivateFont("font/7barP.ttf");
    kit::SetFontFace("ぼくたちのゴシック", 0);
    kit::SetFontType(kit::FontType::kAntiAliased);
    kit::SetFontThickness(4);
    manager_.Initialize();
    Frame();
    manager_.ChangeScene(SceneId::Game);
    Frame();  // the menu's fade-out and the timer screen's first frame
    game_ = dynamic_cast<Game*>(manager_.currentScene);
    if (game_ == nullptr) {
      error_ = "the timer screen did not open";
      return;
    }
    harness_.Now([](kit::headless::Input& in) { in.KeyDown(kit::key::kSpace); });
    Frame();  // runs the whole start countdown
    harness_.Now([](kit::headless::Input& in) { in.KeyUp(kit::key::kSpace); });
    Frame();
    if (!game_->running) error_ = "the clock does not run after Space";
  }
  ~MatchRun() { kit::Shutdown(); }

  void Frame() {
    RefreshKeyHoldFrames();
    manager_.Update();
    kit::ClearDrawTarget();
    manager_.Draw();
    kit::Present();
  }

  // Gives the running match the given time left at the next frame. The clock is held
  // where the countdown left it (a present moves it on by a refresh), so that the sound
  // mixer does the same little work in every frame whatever time is shown.
  void SetRemaining(std::int32_t ms) {
    harness_.SetClock(game_->startTick);
    game_->pausedRemainingMs = ms;
  }

  const char* error() const { return error_; }
  Game& game() { return *game_; }

 private:
  kit::headless::Harness harness_;
  SceneMgr manager_;
  Game* game_ = nullptr;
  const char* error_ = nullptr;
};

// The typical frame: 29 of 30 frames show the time the previous frame showed.
void BM_MatchFrameSameSecond(benchmark::State& state) {
  UseRecording(state);
  MatchRun run;
  if (run.error() != nullptr) {
    state.SkipWithError(run.error());
    return;
  }
  constexpr std::int32_t kLeftMs = 150'500;  // shows 02:31
  run.SetRemaining(kLeftMs);
  run.Frame();
  for (auto _ : state) {
    run.SetRemaining(kLeftMs);
    run.Frame();
  }
  if (!run.game().running || std::strcmp(run.game().timeText, "02:31") != 0) {
    state.SkipWithError("the clock did not stay at 02:31");
  }
}
BENCHMARK(BM_MatchFrameSameSecond)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The frame in which a new second shows: every frame here shows a time that none of the
// last hundred frames showed.
void BM_MatchFrameNewSecond(benchmark::State& state) {
  UseRecording(state);
  MatchRun run;
  if (run.error() != nullptr) {
    state.SkipWithError(run.error());
    return;
  }
  constexpr std::int32_t kFirstLeftMs = 170'500;
  constexpr int kDistinctSeconds = 120;
  int k = 0;
  char previous[30] = {};
  std::int64_t repeats = 0;
  for (auto _ : state) {
    run.SetRemaining(kFirstLeftMs - 1000 * k);
    k = (k + 1) % kDistinctSeconds;
    run.Frame();
    if (std::strcmp(previous, run.game().timeText) == 0) ++repeats;
    std::memcpy(previous, run.game().timeText, sizeof previous);
  }
  if (!run.game().running || repeats != 0) {
    state.SkipWithError("a frame showed the previous frame's time");
  }
}
BENCHMARK(BM_MatchFrameNewSecond)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One frame of the start countdown as its loop draws it, with the sector at 99.9 %
// (999 quadrangles), as in the first frame of "5".
void BM_CountdownFrameFullSector(benchmark::State& state) {
  UseRecording(state);
  MatchRun run;
  if (run.error() != nullptr) {
    state.SkipWithError(run.error());
    return;
  }
  const kit::Colour black = kit::MakeColour(0, 0, 0);
  const kit::Colour crossHair = kit::MakeColour(225, 225, 255);
  const kit::Colour ring = kit::MakeColour(0, 51, 127);
  const kit::Colour sector = kit::MakeColour(220, 220, 0);
  const kit::Colour white = kit::MakeColour(255, 255, 255);
  kit::SetFontSize(300);
  for (auto _ : state) {
    kit::ClearDrawTarget();
    kit::DrawBox(0, 0, 640, 480, black, true);
    kit::DrawLine(320, 0, 320, 480, crossHair, 1);
    kit::DrawLine(0, 240, 640, 240, crossHair, 1);
    for (int radius : {180, 182, 208, 210}) kit::DrawCircle(320, 240, radius, ring, false);
    DrawCountdownWedge(1, sector, 90, 99.9);
    DrawCountdownDigit("5", white);
    kit::Present();
  }
}
BENCHMARK(BM_CountdownFrameFullSector)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
