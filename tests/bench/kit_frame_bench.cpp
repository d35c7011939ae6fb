// The fixed cost of every frame: clearing and presenting the 640x480 back buffer
// (headless: the present copies the picture out, as the SDL backend uploads it). The
// kit draws every call at once here: this is the bare frame other frames are measured
// against. Recorded, a clear and present that shows nothing new is skipped.
#include <benchmark/benchmark.h>

#include "draw/draw_record.h"
#include "kit/headless.h"
#include "kit/kit.h"

namespace {

void BM_ClearAndPresent(benchmark::State& state) {
  kit::detail::SetDrawRecording(false);
  kit::headless::Harness harness;
  kit::Start();
  for (auto _ : state) {
    kit::ClearDrawTarget();
    kit::Present();
  }
  kit::Shutdown();
  kit::detail::SetDrawRecording(true);
}
BENCHMARK(BM_ClearAndPresent)->Unit(benchmark::kMicrosecond);

}  // namespace
