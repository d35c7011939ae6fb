// Cost of one frame (update, clear, draw, present) of each scene, on the headless kit
// with the default data pack.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include "app/key_hold_frames.h"
#include "app/scene_mgr.h"
#include "draw/draw_record.h"
#include "kit/headless.h"
#include "kit/kit.h"

namespace {

// Arg 1: the kit records drawing and skips frames that show nothing new; arg 0: it
// draws every call at once.
void UseRecording(benchmark::State& state) {
  kit::detail::SetDrawRecording(state.range(0) != 0);
  state.SetLabel(state.range(0) != 0 ? "recorded" : "drawn at once");
}

class SceneRun {
 public:
  SceneRun() {
    if (chdir(QUILLMOOR_PACK_DIR) != 0) return;
    kit::Start();
    kit::RegisterPrivateFont("font/bokutachi.otf");
    kit::RegisterPrivateFont("font/7barP.ttf");
    kit::SetFontFace("ぼくたちのゴシック", 0);
    kit::SetFontType(kit::FontType::kAntiAliased);
    kit::SetFontThickness(4);
    manager_.Initialize();
  }
  ~SceneRun() { kit::Shutdown(); }

  void Frame() {
    RefreshKeyHoldFrames();
    manager_.Update();
    kit::ClearDrawTarget();
    manager_.Draw();
    kit::Present();
  }
  SceneMgr& manager() { return manager_; }

 private:
  kit::headless::Harness harness_;
  SceneMgr manager_;
};

void BM_MenuFrame(benchmark::State& state) {
  UseRecording(state);
  SceneRun run;
  run.Frame();
  for (auto _ : state) run.Frame();
}
BENCHMARK(BM_MenuFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_EndFrame(benchmark::State& state) {
  UseRecording(state);
  SceneRun run;
  run.manager().ChangeScene(SceneId::End);
  run.Frame();  // the menu's fade-out and the first End frame
  for (auto _ : state) run.Frame();
}
BENCHMARK(BM_EndFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
