// The program on the timer screen with the clock running, for the benchmarks of its
// frames (match_bench.cpp, web_frame_posix_bench.cpp).
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>

#include "app/key_hold_frames.h"
#include "app/scene_mgr.h"
#include "app/web_bridge.h"
#include "draw/draw_record.h"
#include "kit/headless.h"
#include "kit/kit.h"
#include "scenes/game.h"

namespace bench_support {

// Arg 1: the kit records drawing and skips frames that show nothing new, as the program
// runs; arg 0: it draws every call at once, as it did before it recorded.
inline void UseRecording(benchmark::State& state) {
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

  // One frame as the program's loop runs it; with `web`, also the web interface's part
  // of it (its commands taken, its state handed over).
  void Frame(bool web = false) {
    RefreshKeyHoldFrames();
    if (web) ApplyWebCommands(manager_);
    manager_.Update();
    kit::ClearDrawTarget();
    manager_.Draw();
    if (web) PublishWebState(manager_);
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

}  // namespace bench_support
